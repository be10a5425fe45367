// Driver conformance for the run protocol's table KVD_D91 and the profile
// blobs of KVD_S50: the statements the table logger and the database
// profile send, on every configured driver.
#include "db_conformance_fixture.h"

namespace {

using conformance::DbConformance;

// Fixture for this suite: the tables are made by each test, and every test runs once for each
// driver that `conformance::drivers()` yields.
class ProtocolTables : public DbConformance {
 protected:
  // Makes both tables and inserts the KVD_S50 row with SID 17, so the profile UPDATE finds a row
  // to change. The row's other four columns start as NULL.
  void createTables() {
    exec("CREATE TABLE KVD_D91 (ID VARCHAR(32) PRIMARY KEY, TV_OWN VARCHAR(32), TV_POS INTEGER, BEZ VARCHAR(255), "
         "INS_DATE TIMESTAMP)");
    exec("CREATE TABLE KVD_S50 (SID INTEGER PRIMARY KEY, PROFILEVERSION TIMESTAMP, PROFILEDATA BLOB, "
         "PARAMVERSION TIMESTAMP, PARAMDATA BLOB)");
    exec("INSERT INTO KVD_S50 (SID) VALUES (17)");
  }
};

TEST_P(ProtocolTables, EmptyAppendResultOfKVD_D91TakesBoundInserts) {
  createTables();
  // The query keeps its CRLF breaks and trailing blanks. No row has ID '-99999', so the result is
  // empty, yet it must still describe all five columns.
  auto empty = prepare(QStringLiteral("SELECT * \r\nFROM KVD_D91 \r\nWHERE ID = '-99999' \r\n"));
  ASSERT_TRUE(empty && empty->execute()) << empty->lastError().text.toStdString();
  EXPECT_EQ(empty->columnCount(), 5);
  EXPECT_FALSE(empty->next());

  auto insert = prepare(QStringLiteral("INSERT INTO KVD_D91 (ID, TV_OWN, TV_POS, BEZ, INS_DATE) VALUES (?, ?, ?, ?, ?)"));
  ASSERT_TRUE(insert);
  // The ID is exactly 32 characters, the full width of its VARCHAR(32). The quotes in BEZ show
  // that a bound text is not spliced into the SQL.
  const DbValue values[] = {DbValue("0123456789ABCDEF0123456789ABCDEF"), DbValue("-1"), DbValue(3),
                            DbValue("Import: 'a' fertig"), DbValue(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)))};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(insert->bindValue(i, values[i]));
  ASSERT_TRUE(insert->execute()) << insert->lastError().text.toStdString();
  // INS_DATE is left out of the read-back, so only the four text and integer columns are compared.
  const auto got = rows(QStringLiteral("SELECT ID, TV_OWN, TV_POS, BEZ FROM KVD_D91"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0].toText(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_EQ(got[0][1].toText(), QStringLiteral("-1"));
  EXPECT_EQ(got[0][2].toInt(), 3);
  EXPECT_EQ(got[0][3].toText(), QStringLiteral("Import: 'a' fertig"));
}

TEST_P(ProtocolTables, ProfileBlobWithZeroBytesSurvivesUpdateAndAliasSelect) {
  createTables();
  // The explicit length of 24 keeps the embedded zero bytes; built from the literal alone, the
  // array would end at the first zero byte.
  const QByteArray blob("\x0b\x00\x00\x00Grid;Width;\x02\x01\x00\x00\x00\x01\x00\x00\x00\x00", 24);
  auto update = prepare(QStringLiteral("UPDATE KVD_S50 SET PROFILEVERSION = ?, PROFILEDATA = ? WHERE SID = ?"));
  ASSERT_TRUE(update);
  ASSERT_TRUE(update->bindValue(0, DbValue(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)))));
  ASSERT_TRUE(update->bindValue(1, DbValue(blob)));
  ASSERT_TRUE(update->bindValue(2, DbValue(17)));
  ASSERT_TRUE(update->execute()) << update->lastError().text.toStdString();

  // Both selects use the table alias S50, once with named columns and once with `*`.
  const auto two = rows(QStringLiteral("SELECT PROFILEVERSION, PROFILEDATA FROM KVD_S50 S50 WHERE SID = 17"));
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0][1].toBytes(), blob);
  const auto all = rows(QStringLiteral("SELECT * FROM KVD_S50 S50 WHERE SID = 17"));
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0].size(), 5u);
  EXPECT_EQ(all[0][2].toBytes(), blob);
  // PARAMDATA was never set by the UPDATE, so it keeps the NULL from `createTables()`.
  EXPECT_TRUE(all[0][4].isNull());
}

// Each instance is named after its driver, so a failure names the driver that failed.
INSTANTIATE_TEST_SUITE_P(Drivers, ProtocolTables, ::testing::ValuesIn(conformance::drivers()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
