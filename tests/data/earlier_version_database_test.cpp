// A program of the framework other than the manager (this one) opens an
// earlier version's database through the data layer: one without the
// manager's tables, whose indexes that version wrote by its LIKE, which
// counted case, and by Oracle's upper. Its first open rebuilds them, so
// the rows whose answers changed are updated and deleted, and the engine's
// own check finds the file whole; the marks are kept in kvd_d1726.
#include "tests/data/connection_test_fixture.h"

#include <sqlite3.h>

#include "tests/earlier_version_functions.h"

namespace {

class EarlierVersionDatabase : public ConnectionTest {
 protected:
  // The rows of a query on a connection of the engine's own kind, "|"
  // between them.
  std::string raw(const char *sql) const {
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file()).constData(), &db);
    sqlite3_stmt *st = nullptr;
    std::string rows = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK ? "" : sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW)
      rows += (rows.empty() ? "" : "|") + std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }
  QString file() const { return path(QStringLiteral("app.db")); }
};

TEST_F(EarlierVersionDatabase, AnotherProgramOfTheFrameworkWritesItWhole) {
  ASSERT_EQ(earlier_version::write(QFile::encodeName(file()),
                                   "CREATE TABLE kvd_d20 (id TEXT PRIMARY KEY, name TEXT);"
                                   "CREATE INDEX kvd_d20_lager ON kvd_d20 (id) WHERE name LIKE 'Lager%';"
                                   "CREATE INDEX kvd_d20_up ON kvd_d20 (upper(name));"
                                   "INSERT INTO kvd_d20 VALUES ('A1', 'Lager 1'), ('A2', 'lager 2'), ('A3', 'LAGER 3'),"
                                   " ('M1', 'Müller');"),
            "");
  ASSERT_NE(raw("PRAGMA integrity_check"), "ok");
  {
    auto connection = newConnection(file());
    ASSERT_TRUE(connection->openConnection(true, false)) << connection->LastErrorText().toStdString();
    for (const char *sql : {"update kvd_d20 set name = 'Halle 2' where id = 'A2'", "delete from kvd_d20 where id = 'A3'",
                            "update kvd_d20 set name = 'Müller 2' where id = 'M1'"})
      EXPECT_EQ(connection->exec_sql(QString::fromUtf8(sql)), QString()) << sql;
  }
  EXPECT_EQ(raw("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(raw("select name from kvd_d20 order by id"), "Lager 1|Halle 2|Müller 2");
  EXPECT_EQ(raw("select id from kvd_d1726 order by id"), "FUNKTIONEN|LIKE");
}

}  // namespace
