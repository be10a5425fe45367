// What keeps a pass as cheap in year three as on day one, on the embedded
// engine: the start gives an installation what it lacks and says so once,
// no statement of a start or a pass reads a table that grows with every
// pass from end to end, and a pass removes the folder import's entries
// older than their retention.
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

#include "data/odac_connection.h"
#include "data/ora_session.h"
#include "platform/db/sqlite_driver.h"
#include "tests/manager/manager_fixture.h"

namespace {

class InstallationUpkeep : public ManagerTest {
 protected:
  // The statements the core's connection runs while it is traced.
  static int trace(unsigned, void *statements, void *statement, void *) {
    if (const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement)))
      static_cast<QSet<QString> *>(statements)->insert(QString::fromUtf8(sql));
    return 0;
  }
  sqlite3 *handle() {
    auto *oracle = static_cast<TnmqODACConnection *>(core->Connection());
    return dynamic_cast<SqliteConnection &>(*oracle->Session()->Driver()).handle();
  }

  // The plan's steps that read one of the tables from end to end.
  QStringList scansOfGrowingTables(const QString &sql) {
    static const QRegularExpression named(QStringLiteral("\\b(kvd_d1722|kvd_d1723|kvd_d91|kvd_d92)\\b(?:\\s+(?:as\\s+)?(\\w+))?"),
                                          QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;  // the tables and their aliases
    for (auto it = named.globalMatch(sql); it.hasNext();) {
      const auto m = it.next();
      names << m.captured(1).toLower() << m.captured(2).toLower();
    }
    QStringList scans;
    // A look at a table's columns stops before its first row.
    if (names.isEmpty() || sql.endsWith(QLatin1String(" where 1 = 2"))) return scans;
    sqlite3_stmt *plan = nullptr;
    // A statement over a loader table dropped since cannot be planned again.
    if (sqlite3_prepare_v2(handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &plan, nullptr) != SQLITE_OK)
      return scans;
    while (sqlite3_step(plan) == SQLITE_ROW) {
      const QString step = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
      const auto scan = QRegularExpression(QStringLiteral("^SCAN (\\w+)")).match(step);
      if (scan.hasMatch() && names.contains(scan.captured(1).toLower())) scans << step + QStringLiteral(": ") + sql;
    }
    sqlite3_finalize(plan);
    return scans;
  }

  void writeImportLogDays(const QString &line) {
    writeIni(QStringLiteral("[App]\r\nConnection=") + root + QStringLiteral("conn.ini\r\n[Options]\r\n") + line +
             QStringLiteral("\r\n"));
  }
};

TEST_F(InstallationUpkeep, AStartGivesTheDatabaseWhatItLacksAndSaysItOnce) {
  createDatabase(QStringLiteral("drop table KVD_D91;\r\ndrop index kvd_d1722_ins_date;\r\n"
                                "drop index kvd_d1723_ins_date"));
  for (const QStringList &expected :
       {QStringList{QStringLiteral("APP|0|Programmstart"),
                    QStringLiteral("APP|0|Datenbank ergänzt: Index kvd_d1722_ins_date, Index kvd_d1723_ins_date, "
                                   "Tabelle KVD_D91, Index KVD_D91_INFO, Index KVD_D91_CODE_INS_DATE")},
        QStringList{QStringLiteral("APP|0|Programmstart")}}) {
    exec(QStringLiteral("delete from kvd_d1722"));
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(core->DatabaseUpToDate());
    EXPECT_EQ(protocol(), expected);
    EXPECT_EQ(boxes(), QStringList());
    core->frmnmqStdFormDestroy();
    core.reset();
    releaseTempWorkFolder();
  }
}

// A database the start cannot bring up to date: a start someone watches
// says so in a box, one left to itself (autostart) in none; the passes
// only write their row, as nobody may be there to answer.
TEST_F(InstallationUpkeep, OnlyAWatchedStartShowsTheMissingObjectsInABox) {
  const QString refusal =
      QStringLiteral("Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: Spalten INFO_4 der Tabelle KVD_D91, "
                     "Index KVD_D91_INFO.");
  const struct {
    const char *params;
    bool boxed;
  } cases[] = {{"time_int=60", true}, {"time_int=60\r\nautostart=1", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.params);
    createDatabase(settings(QString::fromLatin1(c.params)) + 
                   QStringLiteral("drop index KVD_D91_INFO;\r\nalter table KVD_D91 drop column INFO_4"));
    ui->clear();
    ASSERT_EQ(start(), 0);
    EXPECT_FALSE(core->DatabaseUpToDate());
    EXPECT_EQ(boxes(), c.boxed ? QStringList{refusal} : QStringList());
    ui->clear();
    for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(core->ReplicateParticipants(true, false, true, rkImportExport));
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from kvd_d1722 where bez like 'Die Teilnehmer werden nicht repliziert%'")),
              QStringList{QStringLiteral("2")});
    core->frmnmqStdFormDestroy();
    core.reset();
    releaseTempWorkFolder();
  }
}

// A participant imports an archive its installation exported for another
// and exports its rows; the start's read of the protocol and the pass are
// traced, and each statement that names one of the tables that grow with
// every pass is planned again: none reads it from end to end.
TEST_F(InstallationUpkeep, NoStatementOfAPassReadsAGrowingTableThrough) {
  createDatabase(line(1, QStringLiteral("select * from kvd_a01 a01"), QStringLiteral("ADD_LAST_TRANS_REPLI_DATE=1")) +
                 participant(QStringLiteral("A"), {}, QStringLiteral("outA")) +
                 participant(QStringLiteral("B"), QStringLiteral("inB"), QStringLiteral("outB")) +
                 QStringLiteral("insert into kvd_a01 (id, name, mandant, upd_date) values ('R1', 'x', -1, "
                                "to_date('06.03.2024 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"));
  ASSERT_EQ(start(), 0);
  ASSERT_TRUE(core->ReplicateParticipants(true, false, true, rkImportExport));
  const QStringList archives = files(QStringLiteral("outA")).filter(QStringLiteral(".zip"));
  ASSERT_EQ(archives.size(), 1);
  QDir().mkpath(root + QStringLiteral("inB"));
  ASSERT_TRUE(QFile::copy(root + QStringLiteral("outA/") + archives.first(), root + QStringLiteral("inB/") + archives.first()));

  QSet<QString> statements;
  sqlite3_trace_v2(handle(), SQLITE_TRACE_STMT, trace, &statements);
  ASSERT_TRUE(core->OpenManagerData(true));
  EXPECT_TRUE(core->ReplicateParticipants(true, false, true, rkImportExport));
  sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
  EXPECT_EQ(files(QStringLiteral("inB")), QStringList());
  EXPECT_EQ(rows(QStringLiteral("select count(*) from KVD_D91 where CODE = 'TRANSIMP_OK'")), QStringList{QStringLiteral("1")});

  QStringList scans;
  QSet<QString> seen;  // the growing tables the traced statements name
  for (const QString &sql : statements) {
    for (const char *table : {"kvd_d1722", "kvd_d1723", "kvd_d91"})
      if (sql.contains(QLatin1String(table), Qt::CaseInsensitive)) seen << QLatin1String(table);
    scans << scansOfGrowingTables(sql);
  }
  EXPECT_EQ(seen.size(), 3);
  EXPECT_TRUE(scans.isEmpty()) << scans.join(u'\n').toStdString();
}

// The folder import's own entries ("TRANSIMP_OK", written by no logger,
// and the progress of a file stopped part-way, "TRANSIMP_PART") older than
// the retention go at a pass that may change something; the entries a
// logger wrote and those of other codes stay.
TEST_F(InstallationUpkeep, APassRemovesTheFolderImportsEntriesPastTheirRetention) {
  const struct {
    const char *setting;
    bool information;
    const char *left;
  } cases[] = {
      {"", false, "fremd,jung,logger,mittel"},
      {"ImportLogDays=30", false, "fremd,jung,logger"},
      {"ImportLogDays=0", false, "fremd,jung,logger,mittel"},
      {"ImportLogDays=30", true, "alt,fremd,halb,jung,logger,mittel"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting + std::string(c.information ? " information" : ""));
    writeImportLogDays(QLatin1String(c.setting));
    QFile::remove(root + QStringLiteral("db.sqlite"));
    // The clock stands at 07.03.2024 14:05: 500, 100 and 10 days back.
    const auto entry = [](const char *id, const char *owner, const char *code, const char *section, const char *at) {
      return QStringLiteral("insert into KVD_D91 (ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, MLEVEL, REF_CODE, REF_CODE0, "
                            "INFO_1, INFO_4, INS_DATE, UPD_DATE) values ('%1', '%2', 1, 0, '%3', "
                            "'TransportImport erfolgreich', 1, %4, %4, '%1', '0123456789abcdef0123456789abcdef', "
                            "'%5', '%5');\r\n")
          .arg(QLatin1String(id), QLatin1String(owner), QLatin1String(code), QLatin1String(section),
               QLatin1String(at));
    };
    createDatabase(entry("alt", "-1", "TRANSIMP_OK", "null", "2022-10-24 14:00:00") +
                   entry("mittel", "-1", "TRANSIMP_OK", "null", "2023-11-28 14:00:00") +
                   entry("jung", "-1", "TRANSIMP_OK", "null", "2024-02-26 14:00:00") +
                   entry("logger", "ABC", "TRANSIMP_OK", "'Import'", "2022-10-24 14:00:00") +
                   entry("halb", "-1", "TRANSIMP_PART", "null", "2022-10-24 14:00:00") +
                   entry("fremd", "-1", "REPLI_NOTEBOOK_CLIENT", "null", "2022-10-24 14:00:00"));
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(core->ReplicateParticipants(false, c.information, true, rkImportExport));
    EXPECT_EQ(rows(QStringLiteral("select group_concat(ID, ',') from (select ID from KVD_D91 order by ID)")),
              QStringList{QLatin1String(c.left)});
    core->frmnmqStdFormDestroy();
    core.reset();
    releaseTempWorkFolder();
  }
}

}  // namespace
