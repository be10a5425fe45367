// A datasource's record copies: duplicating the current record, copying all
// records into another dataset, deleting all records.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "qstring_printer.h"

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "platform/ui_service.h"

namespace {

class DatasourceCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    makeDataset(cds);
    makeDataset(destination);
    ds.SetDataSet(&cds);
    for (const char *name : {"Anna", "Bernd", "Carla"}) {
      cds.Append();
      cds.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("id") + QLatin1String(name));
      cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QLatin1String(name));
      cds.FieldByName(QStringLiteral("INS_USER"))->SetAsString(QStringLiteral("alt"));
      cds.Post();
    }
  }

  static void makeDataset(TnmqClientDataSet &d) {
    AddFieldDef(&d, ftString, QStringLiteral("ID"), 32);
    AddFieldDef(&d, ftString, QStringLiteral("NAME"), 20);
    AddFieldDef(&d, ftString, QStringLiteral("INS_USER"), 10);
    AddFieldDef(&d, ftString, QStringLiteral("MANDANT"), 10);
    CreateMemDataSet(&d);
  }

  QString text(TDataSet &d, const char *name) { return d.FieldByName(QLatin1String(name))->AsString(); }

  TnmqContextStorer storer;
  ScriptedUiGuard ui;
  TnmqClientDataSet cds, destination;
  TnmqDatasource ds;
};

TEST_F(DatasourceCopyTest, DuplicateCopiesTheRecordUnderANewID) {
  cds.SetRecNo(2);
  ASSERT_TRUE(ds.duplicate());
  EXPECT_EQ(cds.State(), dsInsert);
  EXPECT_EQ(text(cds, "NAME"), QStringLiteral("Bernd"));
  EXPECT_EQ(text(cds, "INS_USER"), QStringLiteral("alt"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(text(cds, "ID")).hasMatch())
      << text(cds, "ID").toStdString();
  cds.Post();
  EXPECT_EQ(cds.RecordCount(), 4);

  // duplicateNmq also fills the standard columns of a new record.
  nmqContext()->SetGloParamStr(QStringLiteral("GloUserSID"), QStringLiteral("42"));
  ASSERT_TRUE(ds.duplicateNmq());
  EXPECT_EQ(text(cds, "NAME"), QStringLiteral("Bernd"));
  EXPECT_EQ(text(cds, "INS_USER"), QStringLiteral("42"));
  cds.Cancel();

  cds.Close();
  EXPECT_FALSE(ds.duplicate());
  EXPECT_FALSE(ds.duplicateNmq());
}

TEST_F(DatasourceCopyTest, CopyRecordsToAppendsEveryRecordAndKeepsThePosition) {
  cds.SetRecNo(2);
  ASSERT_TRUE(ds.CopyRecordsTo(&destination));
  EXPECT_EQ(cds.RecNo(), 2);
  EXPECT_EQ(destination.State(), dsInsert);  // the last copy is left to the caller
  destination.Post();
  QStringList names;
  for (destination.First(); !destination.Eof(); destination.Next()) names.append(text(destination, "NAME"));
  EXPECT_EQ(names, (QStringList{"Anna", "Bernd", "Carla"}));

  ASSERT_TRUE(ds.CopyRecord(&destination, false));  // over the current record
  EXPECT_EQ(destination.RecordCount(), 3);
  EXPECT_EQ(text(destination, "NAME"), QStringLiteral("Bernd"));
  destination.Cancel();
  ASSERT_TRUE(ds.AppendRecordCopy(&destination));
  EXPECT_EQ(destination.State(), dsInsert);
  EXPECT_EQ(text(destination, "ID"), QStringLiteral("idBernd"));
}

TEST_F(DatasourceCopyTest, AnEmptyDatasourceCopiesNothing) {
  cds.EmptyDataSet();
  destination.Append();
  destination.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("bleibt"));
  EXPECT_TRUE(ds.CopyRecordsTo(&destination));
  EXPECT_EQ(destination.State(), dsInsert);
  EXPECT_EQ(text(destination, "NAME"), QStringLiteral("bleibt"));
}

TEST_F(DatasourceCopyTest, DeleteAllRecordsEmptiesAnOpenDatasetOnly) {
  EXPECT_TRUE(ds.DeleteAllRecords());
  EXPECT_EQ(cds.RecordCount(), 0);
  cds.Close();
  EXPECT_FALSE(ds.DeleteAllRecords());
}

}  // namespace
