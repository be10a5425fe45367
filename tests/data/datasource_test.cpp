// The datasource over a client dataset: setters that change only what
// differs, reported getter failures, saved positions, new records with the
// standard columns, soft and hard delete, and the record checksum.
#include "datasource_fixture.h"

#include <QRegularExpression>

#include "data/temp_datasource.h"
#include "platform/exceptions.h"

namespace {

// Box texts break their lines with CR LF. The tests append it to a place text to check that the
// line ends right after the field name.
const QString kCrLf = QStringLiteral("\r\n");

// Each setter returns true only when it actually wrote a value. The fixture's create builds the
// dataset from the column spec and one row per inner list, and an empty QString leaves that cell
// NULL.
TEST_F(DatasourceTest, SettersChangeOnlyWhatDiffers) {
  create(QStringLiteral("NR:i;NAME:s;DATUM:d"), {{QString(), QStringLiteral("abc"), QString()}});
  // NR starts out NULL, so writing 0 counts as a change and puts the dataset into edit state.
  EXPECT_TRUE(ds.asInteger(QStringLiteral("NR"), 0)) << "NULL never counts as unchanged";
  ds.post();
  // After the post the stored 0 equals the new 0, so the setter returns false and the dataset
  // stays in browse.
  EXPECT_FALSE(ds.asInteger(QStringLiteral("NR"), 0));
  EXPECT_EQ(cds->State(), dsBrowse);
  // With the third argument true the setter reports a write even though the value is equal.
  EXPECT_TRUE(ds.asInteger(QStringLiteral("NR"), 0, true));
  ds.post();

  // The comparison is case-sensitive: "abc" over "abc" is unchanged, while "ABC" over "abc" is a
  // change.
  EXPECT_FALSE(ds.asString(QStringLiteral("NAME"), QStringLiteral("abc")));
  EXPECT_TRUE(ds.asString(QStringLiteral("NAME"), QStringLiteral("ABC")));
  EXPECT_EQ(ds.asString(QStringLiteral("NAME")), QStringLiteral("ABC"));
  ds.post();

  // A date of 0 over a NULL date still reports a change and enters edit, yet the field stays NULL,
  // so 0 is stored as NULL.
  EXPECT_TRUE(ds.asDate(QStringLiteral("DATUM"), 0));
  EXPECT_EQ(cds->State(), dsEdit);
  EXPECT_TRUE(ds.FindField(QStringLiteral("DATUM"))->IsNull());
  ds.post();
  const TDateTime day = EncodeDate(2024, 3, 1);
  EXPECT_TRUE(ds.asDateTime(QStringLiteral("DATUM"), day));
  ds.post();
  // asDate compares against the value that asDateTime stored, so the same day gives false.
  EXPECT_FALSE(ds.asDate(QStringLiteral("DATUM"), day));
  // Writing 0 over a set date clears it to NULL and counts as a change.
  EXPECT_TRUE(ds.asDate(QStringLiteral("DATUM"), 0));
  EXPECT_TRUE(ds.FindField(QStringLiteral("DATUM"))->IsNull());
}

// A getter on a missing field returns an empty value and shows one box that names the method and
// the field.
TEST_F(DatasourceTest, GetterFailuresAreReportedWithTheirPlace) {
  create(QStringLiteral("NR:i"), {{QStringLiteral("1")}});
  EXPECT_TRUE(ds.asVariant(QStringLiteral("NOPE")).IsNull());
  EXPECT_EQ(ds.AsInteger(QStringLiteral("NOPE")), 0);
  EXPECT_EQ(ds.asString(QStringLiteral("NOPE")), QString());
  const QStringList texts = boxTexts();
  // The three failed calls give exactly three boxes, in call order.
  ASSERT_EQ(texts.size(), 3);
  // Only the asVariant text closes the parenthesis after the field name. The AsInteger and
  // asString texts break the line right after the name.
  EXPECT_TRUE(texts[0].contains(QStringLiteral("TnmqDatasource.asVariant (NOPE)"))) << texts[0].toStdString();
  EXPECT_TRUE(texts[1].contains(QStringLiteral("TnmqDatasource.AsInteger (NOPE") + kCrLf)) << texts[1].toStdString();
  EXPECT_TRUE(texts[2].contains(QStringLiteral("TnmqDatasource.asString (NOPE") + kCrLf)) << texts[2].toStdString();
}

// saveID pushes the value of the named column and resetID pops it and moves back to that record.
// saveRecno and resetRecno do the same with the record number.
TEST_F(DatasourceTest, SavedIdentitiesAndRecordNumbers) {
  create(QStringLiteral("ID:s"), {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
  // On an empty stack resetID returns false and warns. The count stays 0 instead of going
  // negative.
  EXPECT_FALSE(ds.resetID());
  EXPECT_EQ(warnings.lines, QStringList{QStringLiteral(
                                "TnmqDatasource.resetID : inkonsistenter SaveID-Stack, StackZaehler ist negativ !!")});
  EXPECT_EQ(ds.SavedIDCount(), 0);

  // The pushes are b, then c, and they pop last-in-first-out: the first reset goes to c, the
  // second to b.
  ds.next();
  ds.saveID(QStringLiteral("ID"));
  ds.last();
  ds.saveID(QStringLiteral("ID"));
  ds.first();
  EXPECT_TRUE(ds.resetID());
  EXPECT_EQ(ds.asString(QStringLiteral("ID")), QStringLiteral("c"));
  EXPECT_TRUE(ds.resetID());
  EXPECT_EQ(ds.asString(QStringLiteral("ID")), QStringLiteral("b"));

  // The current record here is b, record number 2, which is what the resets below return to.
  ds.saveRecno();
  ds.first();
  EXPECT_TRUE(ds.resetRecno());
  // resetRecno does not consume the saved number, so a second call still finds it.
  EXPECT_TRUE(ds.resetRecno()) << "one saveRecno serves several resetRecno";
  EXPECT_EQ(ds.recno(), 2);

  // A number saved while the dataset is closed gives resetRecno nothing to return to, so it
  // answers false.
  cds->Close();
  ds.saveRecno();
  EXPECT_FALSE(ds.resetRecno());
}

// appendNmq appends a record and fills every standard column the dataset has. With the main-table
// params set, MASTER_ID is copied from the master's current ID.
TEST_F(DatasourceTest, NewRecordGetsTheStandardColumns) {
  create(QStringLiteral("ID:s;MANDANT:s;FB:s;ZB:s;VIP:i;ZUGRIFF:i;INS_USER:s;INS_DATE:d;DELETED:i;MASTER_ID:s"));
  TnmqDatasource master;
  auto *masterData = new TnmqClientDataSet(&master);
  master.SetDataSet(masterData);
  AddFieldDef(masterData, ftString, QStringLiteral("ID"), 32);
  CreateMemDataSet(masterData);
  masterData->Append();
  masterData->FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("M1"));
  masterData->Post();
  // The three settings together link the new record to the master: Enabled turns the link on,
  // MainDataSource gives the source, and MainIDFieldName names the column that receives the
  // master's ID.
  ds.nmqMainTableParams()->Enabled = true;
  ds.nmqMainTableParams()->MainDataSource = &master;
  ds.nmqMainTableParams()->MainIDFieldName = QStringLiteral("MASTER_ID");

  ASSERT_TRUE(ds.appendNmq());
  // The generated ID is exactly 32 uppercase hex digits.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(ds.asString(QStringLiteral("ID"))).hasMatch());
  EXPECT_EQ(ds.asString(QStringLiteral("MANDANT")), QStringLiteral("3"));
  EXPECT_EQ(ds.asString(QStringLiteral("FB")), QStringLiteral("%"));
  EXPECT_EQ(ds.asString(QStringLiteral("ZB")), QStringLiteral("%"));
  EXPECT_EQ(ds.AsInteger(QStringLiteral("VIP")), 1);
  EXPECT_EQ(ds.AsInteger(QStringLiteral("ZUGRIFF")), 0);
  EXPECT_EQ(ds.asString(QStringLiteral("INS_USER")), QStringLiteral("5"));
  // The exact comparison holds only while Now() returns the same value at both reads.
  EXPECT_EQ(double(ds.asDateTime(QStringLiteral("INS_DATE"))), double(Now()));
  EXPECT_EQ(ds.AsInteger(QStringLiteral("DELETED")), 0);
  // DELETED is written as 0, not left NULL.
  EXPECT_FALSE(ds.FindField(QStringLiteral("DELETED"))->IsNull());
  EXPECT_EQ(ds.asString(QStringLiteral("MASTER_ID")), QStringLiteral("M1"));
  // With every standard column present, appendNmq raises no warning.
  EXPECT_TRUE(warnings.lines.isEmpty());
}

// Without a MANDANT column appendNmq still succeeds and fills the other columns. It warns once,
// and the warning quotes the last info text as LastSQL.
TEST_F(DatasourceTest, MissingMandantIsWarnedAboutAndTheRestFilled) {
  create(QStringLiteral("ID:s;VIP:i"));
  ds.SetInternLastInfo(QStringLiteral("select * from T"));
  ASSERT_TRUE(ds.appendNmq());
  EXPECT_EQ(warnings.lines,
            QStringList{QStringLiteral("Feld Mandant fehlt in der Datenmenge, LastSQL: select * from T")});
  EXPECT_EQ(ds.AsInteger(QStringLiteral("VIP")), 1);
  EXPECT_FALSE(ds.isEmptyField(QStringLiteral("ID")));
}

// HasFieldSID makes appendNmq draw a number for SID. With no connection the draw fails, SID stays
// NULL and the call answers false, yet the other columns are still set.
TEST_F(DatasourceTest, FailedNumberDrawLeavesSidNullAndAnswersFalse) {
  create(QStringLiteral("ID:s;SID:i;MANDANT:s;VIP:i"));
  ds.SetTableName(QStringLiteral("T"));
  ds.nmqStandardFieldParams()->HasFieldSID = true;
  EXPECT_FALSE(ds.appendNmq());  // no connection: no number can be drawn
  EXPECT_TRUE(ds.FindField(QStringLiteral("SID"))->IsNull());
  EXPECT_EQ(ds.AsInteger(QStringLiteral("VIP")), 1) << "the other columns are still filled";
}

// setDeleted writes DELETED -2 and setInactive writes DELETED -1. setDeleted also fills DEL_USER
// and DEL_DATE.
TEST_F(DatasourceTest, SoftDeleteWritesTheMarksOrRemovesUnsavedRecords) {
  create(QStringLiteral("ID:s;DELETED:i;DEL_USER:s;DEL_DATE:d"),
         {{QStringLiteral("a"), QStringLiteral("0")}, {QStringLiteral("b"), QStringLiteral("0")}});
  EXPECT_TRUE(ds.setDeleted());
  EXPECT_EQ(ds.AsInteger(QStringLiteral("DELETED")), -2);
  EXPECT_EQ(ds.asString(QStringLiteral("DEL_USER")), QStringLiteral("5"));
  EXPECT_EQ(double(ds.asDateTime(QStringLiteral("DEL_DATE"))), double(Now()));
  ds.last();
  EXPECT_TRUE(ds.setInactive());
  EXPECT_EQ(ds.AsInteger(QStringLiteral("DELETED")), -1);

  // This record is posted only to the client dataset, so setDeleted removes it and the count falls
  // back from 3 to 2 instead of marking it.
  ASSERT_TRUE(ds.append());
  ds.asString(QStringLiteral("ID"), QStringLiteral("new"));
  ds.post();
  EXPECT_TRUE(ds.setDeleted()) << "an unsaved record is removed";
  EXPECT_EQ(ds.RecordCount(), 2);
  // None of the soft deletes above shows a box.
  EXPECT_TRUE(boxTexts().isEmpty());
}

// Without a DELETED column the record is deleted hard. The call answers false and warns with the
// method name.
TEST_F(DatasourceTest, SoftDeleteWithoutDeletedColumnDeletesHard) {
  create(QStringLiteral("ID:s"), {{QStringLiteral("a")}});
  EXPECT_FALSE(ds.setDeleted());
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_EQ(warnings.lines, QStringList{QStringLiteral(
                                "CheckSystemFields in TnmqDatasource.SetDelInactive : Feld 'DELETED' nicht "
                                "gefunden, Datensatz wird hart geloescht")});
}

// Delete(true) asks only when there are records. Cancelling keeps the record yet still answers
// true. Only a delete that raises answers false.
TEST_F(DatasourceTest, DeleteAsksOnlyWithRecordsAndAnswersFalseWhenItFailed) {
  create(QStringLiteral("ID:s"));
  EXPECT_TRUE(ds.Delete(true));
  EXPECT_TRUE(boxTexts().isEmpty());

  create(QStringLiteral("ID:s"), {{QStringLiteral("a")}});
  // queueAnswer sets the result of the next question box.
  ui->queueAnswer(mrCancel);
  EXPECT_TRUE(ds.Delete(true));
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Wollen Sie den Datensatz wirlich löschen ?")});

  // Raising in BeforeDelete makes the delete fail. The error text ends the failure box.
  cds->BeforeDelete = [](TDataSet *) { throw EDatabaseError(QStringLiteral("gesperrt")); };
  EXPECT_FALSE(ds.Delete(false));
  EXPECT_EQ(ds.RecordCount(), 1);
  // boxTexts accumulates, so index 0 is the earlier question and index 1 is the failure box.
  ASSERT_GE(boxTexts().size(), 2);
  EXPECT_EQ(boxTexts()[1], QStringLiteral("DataSource: dsT\r\nDelete fehlgeschlagen \r\ngesperrt"));
}

// Both rows differ only in CHECKSUM, so they get the same checksum. setChecksum stores it, and the
// column is also found as lowercase "checksum".
TEST_F(DatasourceTest, ChecksumCoversEveryFieldButItself) {
  create(QStringLiteral("A:s;B:s;CHECKSUM:s"), {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")},
                                                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("y")}});
  EXPECT_EQ(ds.getChecksum(), QStringLiteral("2567EB350343A4D52C5B2BCDB110A67F"));
  ds.next();
  EXPECT_EQ(ds.getChecksum(), QStringLiteral("2567EB350343A4D52C5B2BCDB110A67F"));
  EXPECT_TRUE(ds.setChecksum());
  EXPECT_EQ(ds.asString(QStringLiteral("checksum")), QStringLiteral("2567EB350343A4D52C5B2BCDB110A67F"));
}

// emptyDataset answers false on an inactive dataset and removes every record from an open one.
// setIndex on a datasource without a client dataset raises a text that names the object.
TEST_F(DatasourceTest, ClientDatasetOnlyOperations) {
  EXPECT_FALSE(ds.emptyDataset()) << "inactive";
  create(QStringLiteral("ID:s"), {{QStringLiteral("a")}});
  EXPECT_TRUE(ds.emptyDataset());
  EXPECT_EQ(ds.RecordCount(), 0);

  TnmqDatasource plain;
  plain.setObjectName(QStringLiteral("dsPlain"));
  try {
    plain.setIndex(QStringLiteral("ID"));
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("TnmqDatasource.setIndex: nur fuer ClientDataset implementiert dsPlain"));
  }
}

// setIndex switches the index but stays on the current record (b). Only first() then shows the new
// order. resetIndex restores the previous index field names, NR.
TEST_F(DatasourceTest, IndexIsSetAndReset) {
  create(QStringLiteral("ID:s;NR:i"), {{QStringLiteral("b"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("2")}});
  cds->SetIndexFieldNames(QStringLiteral("NR"));
  ds.setIndex(QStringLiteral("ID"));
  EXPECT_EQ(ds.asString(QStringLiteral("ID")), QStringLiteral("b"));
  ds.first();
  EXPECT_EQ(ds.asString(QStringLiteral("ID")), QStringLiteral("a"));
  ds.resetIndex();
  EXPECT_EQ(cds->IndexFieldNames(), QStringLiteral("NR"));
}

// close deactivates the dataset and clears both the last info and the last SQL. RecordCount
// answers -1 once the dataset is inactive.
TEST_F(DatasourceTest, CloseEmptiesAndForgetsTheLastRequest) {
  create(QStringLiteral("ID:s"), {{QStringLiteral("a")}});
  ds.SetInternLastInfo(QStringLiteral("select * from T"));
  ds.SetInternLastSQL(QStringLiteral("select * from T where 1=1"));
  EXPECT_TRUE(ds.close());
  EXPECT_FALSE(cds->Active());
  EXPECT_EQ(ds.GetInternLastInfo(), QString());
  EXPECT_EQ(ds.GetInternLastSQL(), QString());
  EXPECT_EQ(ds.RecordCount(), -1);
}

// CreateRemoteDataset builds a datasource named dsDsInit over a client dataset named cdsDsInit
// with the given provider and standard fields disabled. FreeRemoteDataset frees it and nulls the
// caller's pointer.
TEST_F(DatasourceTest, TemporaryPairIsMadeAndFreed) {
  TnmqDatasource *pair = nullptr;
  ASSERT_TRUE(CreateRemoteDataset(nullptr, pair, QStringLiteral("p0"), true));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->objectName(), QStringLiteral("dsDsInit"));
  auto *data = qobject_cast<TnmqClientDataSet *>(pair->DataSet());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->objectName(), QStringLiteral("cdsDsInit"));
  EXPECT_EQ(data->ProviderName(), QStringLiteral("p0"));
  EXPECT_FALSE(pair->nmqStandardFieldParams()->Enabled);
  FreeRemoteDataset(pair);
  EXPECT_EQ(pair, nullptr);
}

// TempDatasource defaults to provider p0 with standard fields off. Passing false with "pADO" sets
// that provider and leaves standard fields on.
TEST_F(DatasourceTest, TemporaryPairHolderTakesProviderAndFilters) {
  const TempDatasource plain(nullptr);
  EXPECT_EQ(plain->DataSet()->objectName(), QStringLiteral("cdsDsInit"));
  EXPECT_EQ(qobject_cast<TnmqClientDataSet *>(plain->DataSet())->ProviderName(), QStringLiteral("p0"));
  EXPECT_FALSE(plain->nmqStandardFieldParams()->Enabled);
  const TempDatasource named(nullptr, false, QStringLiteral("pADO"));
  EXPECT_EQ(qobject_cast<TnmqClientDataSet *>(named->DataSet())->ProviderName(), QStringLiteral("pADO"));
  EXPECT_TRUE(named->nmqStandardFieldParams()->Enabled);
}

}  // namespace

namespace {

// resetDataset leaves the dataset open and empty, and clears its filter, the Filtered flag and the
// index field names.
TEST_F(DatasourceTest, ResetDatasetLeavesAnOpenEmptyUnfilteredDataset) {
  create(QStringLiteral("ID:s"), {{QStringLiteral("b")}, {QStringLiteral("a")}});
  cds->SetIndexFieldNames(QStringLiteral("ID"));
  cds->SetFilter(QStringLiteral("ID = 'a'"));
  cds->SetFiltered(true);
  resetDataset(cds, false);
  EXPECT_TRUE(cds->Active());
  EXPECT_EQ(cds->RecordCount(), 0);
  EXPECT_EQ(cds->Filter(), QString());
  EXPECT_FALSE(cds->Filtered());
  EXPECT_EQ(cds->IndexFieldNames(), QString());
}

}  // namespace
