// The text a server receives is the text the import checked: a header's
// WHERE whose literals hold comment marks, line breaks and '#$D#$A'
// reaches the recording driver of both dialects byte for byte as the
// grammar renders it, in the soft delete and in the delete, and on the
// embedded engine it marks exactly the rows it names.
#include <gtest/gtest.h>

#include <iterator>

#include "replication/checks/header_statement_check.h"
#include "replication/file/md5_sidecar.h"
#include "tests/replication/block_file.h"
#include "tests/replication/import_server_fixture.h"

namespace {

// WHEREs whose literals a cleaner that ignores them would change: each
// line of a literal read as a line of its own, comment marks inside, the
// program's line break joint as data. Each is written as the grammar
// renders it.
const char *const kWheres[] = {
    "name <> 'a\r\n-- x' and 1 = 0 and name <> 'y\r\nz'",
    "name <> '#$D#$A'",
    "name = 'a /* b' or name like '%*/ -- c%'",
    "name in ( 'a\r\n-- x' , '#$D#$A' ) or name = 'x'' || ''#$d#$a'' || ''y'",
    "name = '\r\n\r\n' or name = '--\r\n--'",
};

QString header(const char *where) { return QStringLiteral("select * from KVD_T01 where ") + QLatin1String(where); }

// The file "a.trp" with its sidecar, alone in the folder: one block of the
// header in the mode, with one row unless the mode reads none.
void writeFile(const QString &folder, const QString &sql, int mode) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QList<QStringList> rows = mode == 5 ? QList<QStringList>() : QList<QStringList>{{"9", "neun"}};
  const QString file = writeBlocks(folder + QStringLiteral("/a.trp"), {{sql, {"ID", "NAME"}, mode, rows}});
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(writeMd5File(file));
}

// ---- The recording driver ---------------------------------------------------------------

class ImportSentTextTest : public ImportOnServerTest {};

TEST_P(ImportSentTextTest, TheWhereReachesTheServerAsChecked) {
  for (const char *where : kWheres) {
    THeaderStatement checked;
    ASSERT_EQ(s(parseHeaderStatement(header(where), checked)), "") << where;
    const QString rendered = QStringLiteral("\r\nwhere ") + headerWhereText(checked);
    ASSERT_TRUE(rendered.endsWith(QLatin1String(where))) << s(rendered);  // the literals as written
    for (const int mode : {5, 2}) {
      SCOPED_TRACE(std::to_string(mode) + " " + where);
      writeFile(in, header(where), mode);
      ASSERT_TRUE(importDir()) << s(repliProtocolText);
      QStringList limited;
      for (const DbRecordedCall &call : db->calls())
        if (call.kind == DbRecordedCall::Kind::Execute && call.limits) limited << call.sql;
      ASSERT_EQ(limited.size(), 1) << s(db->statements().join("\n"));
      EXPECT_TRUE(limited.first().endsWith(rendered)) << s(limited.first());
      EXPECT_EQ(limited.first().count(QStringLiteral("\r\nwhere ")), 1) << s(limited.first());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dialects, ImportSentTextTest, ::testing::Values(Server::MsSql, Server::Oracle),
                         [](const auto &info) { return serverName(info.param); });

// ---- The embedded engine ------------------------------------------------------------------

class ImportSentTextEngineTest : public DataRequestTest {
 protected:
  void SetUp() override {
    DataRequestTest::SetUp();
    ASSERT_EQ(s(c->exec_script(QStringLiteral(
                  "create table KVD_T01 (id varchar2(32) primary key, name varchar2(40), upd_date date, "
                  "deleted number(2) default 0, del_date date, del_user varchar2(10))"))),
              "");
    auto insert = c->Session()->Connection().prepare(QStringLiteral("insert into KVD_T01 (id, name) values (?, ?)"));
    const char *const names[] = {"eins", "a\r\n-- x", "#$D#$A", "a /* b", "x */ -- c y", "x' || '#$d#$a' || 'y",
                                 "\r\n\r\n"};
    for (int i = 0; i < int(std::size(names)); ++i)
      ASSERT_TRUE(insert->bindValue(0, DbValue(QString::number(i + 1))) &&
                  insert->bindValue(1, DbValue(QString::fromLatin1(names[i]))) && insert->execute());
    run.emplace(dir.path());
  }
  void TearDown() override {
    run.reset();
    DataRequestTest::TearDown();
  }

  // The ids of the rows marked deleted.
  QString marked() {
    auto st = c->Session()->Connection().prepare(QStringLiteral("select id from KVD_T01 where deleted <> 0 order by id"));
    QStringList ids;
    if (st && st->execute())
      while (st->next()) ids << st->value(0).toText();
    return ids.join(QLatin1Char(' '));
  }

  std::optional<UnattendedImportRun> run;
  const QString in = path(QStringLiteral("in"));
};

TEST_F(ImportSentTextEngineTest, TheWhereMarksTheRowsItNames) {
  const char *const expected[] = {"", "1 2 4 5 6 7", "4 5", "2 3 6", "7"};
  for (int i = 0; i < int(std::size(kWheres)); ++i) {
    SCOPED_TRACE(kWheres[i]);
    ASSERT_TRUE(c->Session()->Connection().execute(QStringLiteral("update KVD_T01 set deleted = 0")));
    writeFile(in, header(kWheres[i]), 5);
    repliProtocolText.clear();
    ASSERT_TRUE(transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr, false,
                                   false))
        << s(repliProtocolText);
    EXPECT_EQ(s(marked()), expected[i]);
  }
}

}  // namespace
