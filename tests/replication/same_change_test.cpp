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
};

// The target holds "Berg" / "Annalena"; each file row has the same change.
TEST_P(SameChange, ARowOfOtherContentsIsWrittenAnEqualOneIsNot) {
  const struct {
    QStringList row;  // ID, NAME, VORNAME, UPD_DATE
    const char *expected;
  } cases[] = {
      {{"X", "Berg", "Annalena", "07.03.2024 11:00:04"}, "Berg|Annalena"},
      // Text moved from one column into the next.
      {{"X", "lenaBerg", "Anna", "07.03.2024 11:00:04"}, "lenaBerg|Anna"},
      {{"X", "Berg", "", "07.03.2024 11:00:04"}, "Berg|"},
  };
  for (const auto &c : cases) {
    auto db = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(db->openConnection(true, false));
    ASSERT_EQ(db->exec_script(QStringLiteral(
                  "create table KVD_N01 (id varchar2(32) primary key, name varchar2(20), vorname varchar2(20), "
                  "upd_date date, del_date date);\r\n"
                  "insert into KVD_N01 values ('X', 'Berg', 'Annalena', to_date('07.03.2024 11:00:04', "
                  "'dd.mm.yyyy hh24:mi:ss'), null)")),
              QString());
    TTransportImportArgs args;
    args.connection = db.get();
    args.fileName = writeBlocks(path(QStringLiteral("n.trp")), {{QStringLiteral("select * from KVD_N01 where 1 = 1"),
                                                                 {"ID", "NAME", "VORNAME", "UPD_DATE"}, 8, {c.row}}});
    ASSERT_TRUE(transportImport(args)) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
    auto st = db->Session()->Connection().prepare(QStringLiteral("select name || '|' || vorname from KVD_N01"));
    ASSERT_TRUE(st && st->execute() && st->next());
    EXPECT_EQ(st->value(0).toText().toStdString(), c.expected) << c.row.join(u' ').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, SameChange, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Merge" : "RowWise"); });

}  // namespace
