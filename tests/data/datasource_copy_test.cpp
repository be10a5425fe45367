// A datasource's record copies: duplicating the current record, copying all
// records into another dataset, deleting all records.
#include <QRegularExpression>

#include "datasource_fixture.h"

namespace {

// Checks record copying on a three-row datasource. duplicate and duplicateNmq open an insert that
// carries the current record's values and a fresh ID, and DeleteAllRecords empties the source.
// CopyRecordsTo, CopyRecord and AppendRecordCopy write into a separate in-memory destination.
// SetUp gives source and destination the same four string columns, and INS_USER starts as 1 in
// every row.
class DatasourceCopyTest : public DatasourceTest {
 protected:
  void SetUp() override {
    DatasourceTest::SetUp();
    create(QStringLiteral("ID:s;NAME:s;INS_USER:s;MANDANT:s"),
           {{"idAnna", "Anna", "1"}, {"idBernd", "Bernd", "1"}, {"idCarla", "Carla", "1"}});
    // The destination gets the same column names with 40 characters each and stays empty until a
    // test copies into it.
    for (const char *name : {"ID", "NAME", "INS_USER", "MANDANT"})
      AddFieldDef(&destination, ftString, QLatin1String(name), 40);
    CreateMemDataSet(&destination);
  }

  static QString text(TDataSet *d, const char *name) { return d->FieldByName(QLatin1String(name))->AsString(); }

  TnmqClientDataSet destination;
};

TEST_F(DatasourceCopyTest, DuplicateCopiesTheRecordUnderANewID) {
  cds->SetRecNo(2);
  ASSERT_TRUE(ds.duplicate());
  EXPECT_EQ(cds->State(), dsInsert);
  EXPECT_EQ(text(cds, "NAME"), QStringLiteral("Bernd"));
  EXPECT_EQ(text(cds, "INS_USER"), QStringLiteral("1"));
  // The new ID has to be 32 uppercase hex characters, unlike the idBernd style IDs of the seeded
  // rows.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(text(cds, "ID")).hasMatch())
      << text(cds, "ID").toStdString();
  cds->Post();
  EXPECT_EQ(cds->RecordCount(), 4);

  // duplicateNmq also fills the standard columns of a new record.
  ASSERT_TRUE(ds.duplicateNmq());
  EXPECT_EQ(text(cds, "NAME"), QStringLiteral("Bernd"));
  // 5 and 3 are the GloUserSID and GloMandantSID values set by the fixture, so duplicateNmq
  // replaces the copied INS_USER 1.
  EXPECT_EQ(text(cds, "INS_USER"), QStringLiteral("5"));
  EXPECT_EQ(text(cds, "MANDANT"), QStringLiteral("3"));
  cds->Cancel();

  cds->Close();
  // On a closed dataset both kinds of duplicate answer false instead of raising.
  EXPECT_FALSE(ds.duplicate());
  EXPECT_FALSE(ds.duplicateNmq());
}

TEST_F(DatasourceCopyTest, CopyRecordsToAppendsEveryRecordAndKeepsThePosition) {
  cds->SetRecNo(2);
  ASSERT_TRUE(ds.CopyRecordsTo(&destination));
  // CopyRecordsTo walks every source record but puts the source back on record 2 afterwards.
  EXPECT_EQ(cds->RecNo(), 2);
  EXPECT_EQ(destination.State(), dsInsert);  // the last copy is left to the caller
  destination.Post();
  QStringList names;
  for (destination.First(); !destination.Eof(); destination.Next()) names.append(text(&destination, "NAME"));
  EXPECT_EQ(names, (QStringList{"Anna", "Bernd", "Carla"}));

  // With false, CopyRecord writes into the destination's current record instead of adding one, so
  // the count stays 3; the Cancel below drops that edit.
  ASSERT_TRUE(ds.CopyRecord(&destination, false));  // over the current record
  EXPECT_EQ(destination.RecordCount(), 3);
  EXPECT_EQ(text(&destination, "NAME"), QStringLiteral("Bernd"));
  destination.Cancel();
  // AppendRecordCopy adds a new record holding the source's values, ID included, unlike duplicate,
  // which generates a new ID.
  ASSERT_TRUE(ds.AppendRecordCopy(&destination));
  EXPECT_EQ(destination.State(), dsInsert);
  EXPECT_EQ(text(&destination, "ID"), QStringLiteral("idBernd"));
}

TEST_F(DatasourceCopyTest, AnEmptyDatasourceCopiesNothing) {
  cds->EmptyDataSet();
  destination.Append();
  destination.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("bleibt"));
  // With no source records CopyRecordsTo still answers true and leaves the destination's pending
  // insert and its value untouched.
  EXPECT_TRUE(ds.CopyRecordsTo(&destination));
  EXPECT_EQ(destination.State(), dsInsert);
  EXPECT_EQ(text(&destination, "NAME"), QStringLiteral("bleibt"));
}

TEST_F(DatasourceCopyTest, DeleteAllRecordsEmptiesAnOpenDatasetOnly) {
  EXPECT_TRUE(ds.DeleteAllRecords());
  EXPECT_EQ(cds->RecordCount(), 0);
  cds->Close();
  EXPECT_FALSE(ds.DeleteAllRecords());
}

}  // namespace
