// Record copies and duplicates of a datasource, requested from and saved to
// the embedded engine.
#include "data/apply_updates.h"
#include "tests/data/data_request_fixture.h"

namespace {

// Copies the records of a datasource into a second table and duplicates one record, saves both
// through apply_updates_ds and reads the tables back from the engine. SetUp creates the empty
// target table KVD_K02 and binds the target datasource to its own client dataset with standard
// field handling switched off. The test expects the source table KVD_K01 to hold A, B and C with
// nr 1 to 3.
class DatasourceCopySavingTest : public DataRequestTest {
 protected:
  void SetUp() override {
    DataRequestTest::SetUp();
    ASSERT_EQ(s(c->exec_script(QStringLiteral(
                  "create table KVD_K02 (id varchar2(32) primary key, nr number(5), name varchar2(40));\r\n"))),
              "");
    target.SetDataSet(&targetCds);
    target.nmqStandardFieldParams()->Enabled = false;
  }

  // "id:nr:name" of the table's rows in the order of nr.
  QStringList rows(const QString &table) {
    // Requests the whole table again before reading, so the list shows what the engine stored
    // rather than the dataset's cached state; ordering by nr, then name, puts the duplicate right
    // after its original.
    EXPECT_EQ(data_request(c.get(), &target, "select * from " + table + " order by nr, name", {}, QString(), true), 0);
    QStringList out;
    for (targetCds.First(); !targetCds.Eof(); targetCds.Next())
      out << targetCds.FieldByName(QStringLiteral("ID"))->AsString() + ":" +
                 targetCds.FieldByName(QStringLiteral("NR"))->AsString() + ":" +
                 targetCds.FieldByName(QStringLiteral("NAME"))->AsString();
    return out;
  }

  TnmqClientDataSet targetCds;
  TnmqDatasource target;
};

TEST_F(DatasourceCopySavingTest, CopiedRecordsAndADuplicateReachTheTables) {
  ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_K01 order by nr")), 0);
  // Requesting the empty KVD_K02 opens the target dataset with the table's columns, which the
  // copies are then written into.
  ASSERT_EQ(data_request(c.get(), &target, QStringLiteral("select * from KVD_K02")), 0);
  ASSERT_TRUE(ds.CopyRecordsTo(&targetCds));
  ASSERT_EQ(apply_updates_ds(c.get(), &target, false), 0);  // the last copy is posted by the save
  EXPECT_EQ(rows(QStringLiteral("KVD_K02")), QStringList({"A:1:Anna", "B:2:Bernd", "C:3:Carla"}));

  ASSERT_TRUE(ds.locate(QStringLiteral("NAME"), QStringLiteral("Bernd")));
  ASSERT_TRUE(ds.duplicate());
  // The duplicate's ID is read before saving, since it is generated by duplicate; the copy keeps
  // nr 2 and Bernd, so it sorts between B and C.
  const QString newId = ds.asString(QStringLiteral("ID"));
  ASSERT_EQ(apply_updates_ds(c.get(), &ds, false), 0);
  EXPECT_EQ(rows(QStringLiteral("KVD_K01")),
            QStringList({"A:1:Anna", "B:2:Bernd", newId + ":2:Bernd", "C:3:Carla"}));
  EXPECT_EQ(newId.size(), 32);
  // No message box may have appeared during the copies or the saves.
  EXPECT_TRUE(boxes().isEmpty());
}

}  // namespace
