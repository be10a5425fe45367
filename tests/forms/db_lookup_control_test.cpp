// The data-aware lookup display against the embedded database.
#include "controls/db_lookup_control.h"
#include "controls/edit_control.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "platform/dataset/field.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

// The fixture builds a two-row kvd_lk table and a one-record memory dataset whose CODE is X1. The
// lookup maps a CODE value through the table's code column to its bez text.
class DBLookupControlTest : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    openDatabase(QStringLiteral(
        "create table kvd_lk (id varchar(32), code varchar(10), bez varchar(40), skz integer, deleted integer);\n"
        "insert into kvd_lk values ('1', 'X1', 'Erste Art', 2, 0);\n"
        "insert into kvd_lk values ('2', 'X2', 'Zweite Art', 3, 0);\n"));
    ds.SetDataSet(cds);
    AddFieldDef(cds, ftString, QStringLiteral("CODE"), 10);
    CreateMemDataSet(cds);
    cds->Append();
    cds->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("X1"));
    cds->Post();
    lookup.LookupTable = QStringLiteral("kvd_lk");
    lookup.LookupField = QStringLiteral("bez");
    lookup.LookupKeyField = QStringLiteral("code");
  }

  TnmqDatasource ds;
  TnmqClientDataSet *cds = new TnmqClientDataSet(&ds);
  TnmqDBLookupControl lookup;
};

// The lookup text is worked out from the bound field's current value. It is empty until a
// connection is set.
TEST_F(DBLookupControlTest, ShowsTheLookedUpValueOfTheBoundFieldAndFollowsTheRecord) {
  lookup.SetDataSource(&ds);
  lookup.SetDataField(QStringLiteral("CODE"));
  EXPECT_EQ(lookup.text(), "");  // no connection yet
  // The test expects -5 to read back as -1. With -1 no SKZ condition is applied, so the X1 row is
  // found even though its skz is 2.
  lookup.SetLookupSKZ(-5);
  EXPECT_EQ(lookup.LookupSKZ(), -1);
  lookup.SetConnection(connection.get());
  EXPECT_EQ(lookup.text(), "Erste Art");  // without the SKZ condition
  // The field is changed in edit state without a Post, and the lookup text already follows the new
  // value X2.
  cds->Edit();
  cds->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("X2"));
  EXPECT_EQ(lookup.text(), "Zweite Art");
  // With SKZ 2 the X2 row no longer qualifies because its skz is 3, so nothing is found and the
  // text is empty.
  lookup.SetLookupSKZ(2);
  EXPECT_EQ(lookup.text(), "");  // X2 has SKZ 3
  lookup.SetLookupSKZ(3);
  EXPECT_EQ(lookup.text(), "Zweite Art");
}

// The edit part stays disabled after loading and even after enable(true, false), and the control
// reports itself read-only.
TEST_F(DBLookupControlTest, IsAlwaysDisabledAndForgetsAFreedConnection) {
  lookup.SetDataSource(&ds);
  lookup.SetDataField(QStringLiteral("CODE"));
  lookup.SetConnection(connection.get());
  lookup.Loaded();
  EXPECT_FALSE(lookup.EditControl()->Enabled());
  lookup.enable(true, false);
  EXPECT_FALSE(lookup.EditControl()->Enabled());
  EXPECT_TRUE(lookup.isReadOnly());
  // Both the default connection and the fixture's own connection are released. The lookup is
  // expected to drop its pointer to it and show no text afterwards.
  SetDefaultConnection(nullptr);
  connection.reset();
  EXPECT_EQ(lookup.Connection(), nullptr);
  EXPECT_EQ(lookup.text(), "");
}

}  // namespace
