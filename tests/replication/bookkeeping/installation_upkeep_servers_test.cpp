// The upkeep of an installation's own tables on the servers, on the
// recording driver: the late-import entries an import notes, their read
// and pruning, and the pruning of the import log compare their dates in
// the connection's dialect (SQL Server knows no to_date).
#include "replication/bookkeeping/import_log.h"
#include "replication/bookkeeping/imported_changes.h"
#include "replication/file/md5_sidecar.h"
#include "tests/replication/block_file.h"
#include "tests/replication/import_server_fixture.h"

namespace {

class UpkeepOnServer : public ImportOnServerTest {
 protected:
  // The statements sent that compare or write a date given as a bound
  // text, each with its values.
  QStringList boundDates() {
    QStringList found;
    for (const DbRecordedCall &call : db->calls()) {
      if (call.kind != DbRecordedCall::Kind::Execute || !call.sql.contains(QLatin1Char(':'))) continue;
      if (!call.sql.contains(QLatin1String("kvd_d1723"), Qt::CaseInsensitive) &&
          !call.sql.contains(QLatin1String("KVD_D91"), Qt::CaseInsensitive))
        continue;
      QStringList values;
      for (const DbValue &value : call.parameters) values << value.toText();
      found << call.sql.simplified() + QStringLiteral(" [") + values.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return found;
  }
};

TEST_P(UpkeepOnServer, DatesAreComparedInTheServersDialect) {
  // A row changed two days before the import, written by the import:
  // noted as late.
  const QString file = writeBlocks(in + QStringLiteral("/a.trp"),
                                   {{QStringLiteral("select * from KVD_T01"), {"ID", "NAME", "UPD_DATE"}, 3,
                                     {{"9", "neun", "05.03.2024 10:00:00"}}}});
  ASSERT_TRUE(writeMd5File(file));
  ASSERT_TRUE(importDir()) << s(repliProtocolText);
  QStringList sent = boundDates();
  QString error;
  db->clearCalls();
  TDateTime earliest = 0.0;
  EXPECT_TRUE(importedChangesSince(connection.get(), EncodeDate(2024, 3, 6), false, earliest, error)) << s(error);
  TFailureText logError;
  EXPECT_TRUE(pruneImportLog(connection.get(), 30, logError)) << s(logError.text);
  db->addAnswer(QStringLiteral("select last_repli from kvd_s1722"),
                DbScriptAnswer::withRows({QStringLiteral("LAST_REPLI")},
                                         {{DbValue(QDateTime(QDate(2024, 3, 6), QTime(14, 0)))}}));
  EXPECT_TRUE(pruneImportedChanges(connection.get(), logError)) << s(logError.text);
  sent << boundDates();

  // The bound date as the dialect reads it; a data request on SQL Server
  // declares its parameters as variables.
  const bool msSql = GetParam() == Server::MsSql;
  const auto date = [msSql](const char *param, bool declared = false) {
    const QString name = (declared && msSql ? QStringLiteral("@") : QStringLiteral(":")) + QLatin1String(param);
    return msSql ? QStringLiteral("convert( datetime, %1, 104)").arg(name)
                 : QStringLiteral("to_date(%1, 'dd.mm.yyyy hh24:mi:ss')").arg(name);
  };
  const QStringList expected{
      QStringLiteral("insert into kvd_d1723 (id, change_from, insert_from, ins_date) values (:id, ") +
          date("change_from") + QStringLiteral(", ") + date("insert_from") + QStringLiteral(", ") + date("ins_date") +
          QStringLiteral(") ["),
      QStringLiteral("select change_from from kvd_d1723 where ins_date >= ") + date("since", true),
      QStringLiteral("delete from KVD_D91 where ((CODE in ('TRANSIMP_OK', 'TRANSIMP_NAME') and INS_DATE < ") +
          date("BEFORE") + QStringLiteral(") or (CODE = 'TRANSIMP_PART' and INS_DATE < ") + date("PROGRESS_BEFORE") +
          QStringLiteral(")) and MLEVEL = 1 and TV_OWN = '-1' and REF_CODE0 is null [06.02.2024 14:05:09, 01.02.2023 14:05:09]"),
      QStringLiteral("delete from kvd_d1723 where ins_date < ") + date("before") + QStringLiteral(" [06.03.2024 13:00:00]"),
  };
  ASSERT_EQ(sent.size(), expected.size()) << s(sent.join(QStringLiteral("\n")));
  for (int i = 0; i < expected.size(); ++i) EXPECT_TRUE(sent[i].contains(expected[i])) << s(sent[i]);
  // The row's change date and the time of the note.
  EXPECT_TRUE(sent[0].endsWith(QStringLiteral(", 05.03.2024 10:00:00, , 07.03.2024 14:05:09]"))) << s(sent[0]);
  EXPECT_TRUE(sent[1].contains(QStringLiteral("06.03.2024 00:00:00"))) << s(sent[1]);
  for (const QString &statement : sent) EXPECT_EQ(statement.contains(QLatin1String("to_date")), !msSql) << s(statement);
}

INSTANTIATE_TEST_SUITE_P(Servers, UpkeepOnServer, ::testing::Values(Server::MsSql, Server::Oracle),
                         [](const auto &info) { return serverName(info.param); });

}  // namespace
