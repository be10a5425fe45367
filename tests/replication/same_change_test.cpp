// Rows of the same latest change on both roads of mode 8 (the bulk road's
// MERGE on Oracle 11, the row-wise import on a newer server): a row whose
// contents differ in any way is written, an equal one is not.
#include <gtest/gtest.h>

#include "data/ora_session.h"
#include "foundation/temp_folder.h"
#include "platform/db/sqlite_driver.h"
#include "replication/transport_import.h"
#include "tests/replication/block_file.h"
#include "tests/replication/repli_fixture.h"

namespace {

class SameChange : public RepliTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    setTempFolder(dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));  // the loader's session
    SqliteConnection::setReportedVersion(GetParam() ? QString() : QStringLiteral("12.1.0.2.0"));
    SetUnattendedImport(true);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    SqliteConnection::setReportedVersion(QString());
    setTempFolder(QString());
    RepliTest::TearDown();
  }

  // Imports one block of rows into the table of db; the import must succeed.
  void importRows(TnmqCustomConnection *db, const QStringList &fields, const QList<QStringList> &rows) {
    TTransportImportArgs args;
    args.connection = db;
    args.fileName = writeBlocks(path(QStringLiteral("n.trp")),
                                {{QStringLiteral("select * from KVD_N01 where 1 = 1"), fields, 8, rows}});
    ASSERT_TRUE(transportImport(args)) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  }

  static QString firstValue(TnmqODACConnection *db, const QString &sql) {
    auto st = db->Session()->Connection().prepare(sql);
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<none>");
  }

  // Whether the import noted a row written late, for the export to send on
  // (the table is made with the first entry).
  static bool noted(TnmqODACConnection *db) {
    const QString count = firstValue(db, QStringLiteral("select count(*) from kvd_d1723"));
    return count != QStringLiteral("0") && count != QStringLiteral("<none>");
  }
};

// The target holds "Berg" / "Annalena"; each file row has the same change,
// a day before the fixture's today, so that a row written is noted.
TEST_P(SameChange, ARowOfOtherContentsIsWrittenAnEqualOneIsNot) {
  const struct {
    QStringList row;  // ID, NAME, VORNAME, UPD_DATE
    const char *expected;
    bool noted;  // to be sent on to the other participants
  } cases[] = {
      {{"X", "Berg", "Annalena", "06.03.2024 11:00:04"}, "Berg|Annalena", false},
      // Text moved from one column into the next.
      {{"X", "lenaBerg", "Anna", "06.03.2024 11:00:04"}, "lenaBerg|Anna", true},
      {{"X", "Berg", "", "06.03.2024 11:00:04"}, "Berg|", true},
  };
  for (const auto &c : cases) {
    auto db = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(db->openConnection(true, false));
    ASSERT_EQ(db->exec_script(QStringLiteral(
                  "create table KVD_N01 (id varchar2(32) primary key, name varchar2(20), vorname varchar2(20), "
                  "upd_date date, del_date date);\r\n"
                  "insert into KVD_N01 values ('X', 'Berg', 'Annalena', to_date('06.03.2024 11:00:04', "
                  "'dd.mm.yyyy hh24:mi:ss'), null)")),
              QString());
    importRows(db.get(), {"ID", "NAME", "VORNAME", "UPD_DATE"}, {c.row});
    EXPECT_EQ(firstValue(db.get(), QStringLiteral("select name || '|' || vorname from KVD_N01")).toStdString(),
              c.expected);
    EXPECT_EQ(noted(db.get()), c.noted) << c.row.join(u' ').toStdString();
  }
}

// The checksum column is each installation's own sum over the row (over
// its columns in its order): at the same change, a row that differs in it
// alone is the same row, left as it is and not noted to be sent on.
TEST_P(SameChange, AChecksumAloneTellsNoRowsApart) {
  const struct {
    QStringList row;  // ID, NAME, UPD_DATE, CHECKSUM
    const char *expected;
    bool noted;
  } cases[] = {
      {{"X", "Berg", "06.03.2024 11:00:04", "BBBB"}, "Berg|AAAA", false},
      {{"X", "Tal", "06.03.2024 11:00:04", "BBBB"}, "Tal|BBBB", true},
  };
  for (const auto &c : cases) {
    auto db = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(db->openConnection(true, false));
    ASSERT_EQ(db->exec_script(QStringLiteral(
                  "create table KVD_N01 (id varchar2(32) primary key, name varchar2(20), upd_date date, "
                  "del_date date, checksum varchar2(32));\r\n"
                  "insert into KVD_N01 values ('X', 'Berg', to_date('06.03.2024 11:00:04', "
                  "'dd.mm.yyyy hh24:mi:ss'), null, 'AAAA')")),
              QString());
    importRows(db.get(), {"ID", "NAME", "UPD_DATE", "CHECKSUM"}, {c.row});
    EXPECT_EQ(firstValue(db.get(), QStringLiteral("select name || '|' || checksum from KVD_N01")).toStdString(),
              c.expected);
    EXPECT_EQ(noted(db.get()), c.noted) << c.row.join(u' ').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, SameChange, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Merge" : "RowWise"); });

}  // namespace
