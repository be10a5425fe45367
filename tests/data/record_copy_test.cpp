// Record copies between datasets by field name, field-name normalisation,
// field values by name, deleting all records and the field-type tests.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "data/client_dataset.h"
#include "data/record_copy.h"
#include "platform/ui_service.h"

namespace {

using Field = std::pair<TFieldType, const char *>;

// An open in-memory dataset with the fields given (strings of 40).
void makeDataset(TnmqClientDataSet &ds, std::initializer_list<Field> fields) {
  // String fields get size 40, every other type size 0. The dataset is created and opened only
  // after all field definitions.
  for (const auto &[type, name] : fields)
    AddFieldDef(&ds, type, QString::fromUtf8(name), type == ftString ? 40 : 0);
  CreateMemDataSet(&ds);
}

// Reads a field as text, for comparing values across field types.
QString text(TDataSet &ds, const char *name) { return ds.FieldByName(QLatin1String(name))->AsString(); }

class RecordCopyTest : public ::testing::Test {
 protected:
  // The one source record uses names differing in case from the destinations and a memo with CRLF,
  // so copies can be checked for name matching and line breaks.
  void SetUp() override {
    makeDataset(source, {{ftString, "id"}, {ftInteger, "Sid"}, {ftString, "IDX"},
                         {ftString, "BEZ"}, {ftMemo, "NOTIZ"}});
    source.Append();
    source.FieldByName(QStringLiteral("id"))->SetAsString(QStringLiteral("A1"));
    source.FieldByName(QStringLiteral("Sid"))->SetAsInteger(17);
    source.FieldByName(QStringLiteral("IDX"))->SetAsString(QStringLiteral("x1"));
    source.FieldByName(QStringLiteral("BEZ"))->SetAsString(QStringLiteral("Müller"));
    source.FieldByName(QStringLiteral("NOTIZ"))->SetAsString(QStringLiteral("a\r\nb"));
    source.Post();
  }

  TnmqClientDataSet source;
  TnmqClientDataSet destination;
  ScriptedUiGuard ui;
};

// "ID;SID" drops id and Sid but not IDX: entries match whole names, ignoring case. With the last
// argument true the new record is posted, leaving browse state and one record.
TEST_F(RecordCopyTest, ExcludedNamesMatchWholeEntriesIgnoringCase) {
  makeDataset(destination, {{ftString, "ID"}, {ftInteger, "SID"}, {ftString, "IDX"},
                            {ftString, "BEZ"}, {ftMemo, "NOTIZ"}});
  ASSERT_TRUE(RecordCopy(&source, &destination, true, QStringLiteral("ID;SID"), false, true));
  EXPECT_EQ(destination.State(), dsBrowse);
  EXPECT_EQ(destination.RecordCount(), 1);
  EXPECT_TRUE(destination.FieldByName(QStringLiteral("ID"))->IsNull());
  EXPECT_TRUE(destination.FieldByName(QStringLiteral("SID"))->IsNull());
  EXPECT_EQ(text(destination, "IDX"), QStringLiteral("x1"));
  EXPECT_EQ(text(destination, "BEZ"), QStringLiteral("Müller"));
  EXPECT_EQ(text(destination, "NOTIZ"), QStringLiteral("a\r\nb"));
}

// ANDERES has no source field and stays null, and the source fields with no destination are
// skipped without error. With the last argument false the appended record is left in insert state.
TEST_F(RecordCopyTest, MissingDestinationFieldsAreSkippedAndWithoutPostTheRecordStaysOpen) {
  makeDataset(destination, {{ftString, "BEZ"}, {ftString, "ANDERES"}});
  ASSERT_TRUE(RecordCopy(&source, &destination, true, QString(), false, false));
  EXPECT_EQ(destination.State(), dsInsert);
  EXPECT_EQ(text(destination, "BEZ"), QStringLiteral("Müller"));
  EXPECT_TRUE(destination.FieldByName(QStringLiteral("ANDERES"))->IsNull());
  // Without append the current record is overwritten.
  destination.Post();
  source.Edit();
  source.FieldByName(QStringLiteral("BEZ"))->SetAsString(QStringLiteral("Meier"));
  source.Post();
  ASSERT_TRUE(RecordCopy(&source, &destination, false, QString(), false, true));
  EXPECT_EQ(destination.RecordCount(), 1);
  EXPECT_EQ(text(destination, "BEZ"), QStringLiteral("Meier"));
}

// With normalising on, "Straße" becomes "Strasse" and "PLZ Ort" becomes "PLZ_ORT", as in the
// NormalizeFieldNames cases, and they still reach the upper-case destination fields.
TEST_F(RecordCopyTest, NormalisedNamesReachFileNameSafeDestinationFields) {
  TnmqClientDataSet umlauts;
  makeDataset(umlauts, {{ftString, "Straße"}, {ftString, "PLZ Ort"}});
  umlauts.Append();
  umlauts.FieldByName(QStringLiteral("Straße"))->SetAsString(QStringLiteral("Hauptstr. 1"));
  umlauts.FieldByName(QStringLiteral("PLZ Ort"))->SetAsString(QStringLiteral("12345 Dorf"));
  umlauts.Post();
  makeDataset(destination, {{ftString, "STRASSE"}, {ftString, "PLZ_ORT"}});
  ASSERT_TRUE(RecordCopy(&umlauts, &destination, true, QString(), true, true));
  EXPECT_EQ(text(destination, "STRASSE"), QStringLiteral("Hauptstr. 1"));
  EXPECT_EQ(text(destination, "PLZ_ORT"), QStringLiteral("12345 Dorf"));
}

// Writing "Müller" to an integer field fails inside the copy. The failure comes back as false plus
// exactly one message with the RecordCopy prefix, not as an exception.
TEST_F(RecordCopyTest, AFailedCopyIsReportedAndGivesFalse) {
  makeDataset(destination, {{ftInteger, "BEZ"}});  // "Müller" is no integer
  EXPECT_FALSE(RecordCopy(&source, &destination, true, QString(), false, false));
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_TRUE(ui->records().at(0).message.text.contains(QStringLiteral("Fehler bei RecordCopy(): ")));
}

// The dataset was never given fields or opened, so nothing is copied. The destination is left in
// browse, and no record is appended.
TEST_F(RecordCopyTest, ASourceWithoutFieldsCopiesNothing) {
  TnmqClientDataSet empty;
  makeDataset(destination, {{ftString, "BEZ"}});
  EXPECT_TRUE(RecordCopy(&empty, &destination, true, QString(), false, false));
  EXPECT_EQ(destination.State(), dsBrowse);
}

// Equal results are numbered _1, _2 in order, and unique names stay untouched. The two
// 32-character names agree in their first 30, so each is cut to 28 and numbered, giving 30
// characters. ö becomes oe, ß becomes ss, and "-" and " " become "_", so "a b" collides with
// "a_b".
TEST(NormalizeFieldNames, EqualNamesAreNumberedWithinThirtyCharacters) {
  const QString long32a = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234xx");
  const QString long32b = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234yy");
  const struct {
    QStringList in, out;
  } cases[] = {
      {{"A", "A", "B"}, {"A_1", "A_2", "B"}},
      {{long32a, long32b}, {long32a.left(28) + "_1", long32a.left(28) + "_2"}},
      {{"Größe", "Gr-ße"}, {"Groesse", "Gr_sse"}},
      {{"a b", "a_b", "C"}, {"a_b_1", "a_b_2", "C"}},
  };
  for (const auto &c : cases) {
    QStringList names = c.in;
    normalizeFieldNames(names);
    EXPECT_EQ(names, c.out) << c.in.join(QLatin1Char(',')).toStdString();
  }
}

// Any non-name character separates exclusion words, so (SID), ID and NOTIZ are excluded. IDX and
// BEZ are written at their own field positions 2 and 3, and the result is their count; entries 0,
// 1 and 4 keep their old name and "alt".
TEST_F(RecordCopyTest, FieldValuesByNameLeaveExcludedEntriesAlone) {
  QStringList names{"n0", "n1", "n2", "n3", "n4"};
  std::vector<Variant> values(5, Variant(QStringLiteral("alt")));
  // "IDX" is not the whole word "ID"; "(sid)" and "NOTIZ|" are.
  EXPECT_EQ(GetFieldValuesExcept(&source, names, QStringLiteral("(SID) ID,NOTIZ|"), values), 2);
  EXPECT_EQ(names, (QStringList{"n0", "n1", "IDX", "BEZ", "n4"}));
  EXPECT_EQ(values[1].ToString(), QStringLiteral("alt"));
  EXPECT_EQ(values[2].ToString(), QStringLiteral("x1"));

  // With an empty exclusion list, empty lists grow to all 5 source fields.
  QStringList grown;
  std::vector<Variant> grownValues;
  EXPECT_EQ(GetFieldValuesExcept(&source, grown, QString(), grownValues), 5);
  EXPECT_EQ(grown.size(), 5);

  makeDataset(destination, {{ftString, "IDX"}, {ftString, "BEZ"}});
  destination.Append();
  // Only the first 3 entries are put: id and Sid have no destination field and are skipped, IDX is
  // set, and BEZ at entry 3 is never reached.
  fieldsPutValues(&destination, grown, 3, grownValues);  // BEZ skipped
  EXPECT_EQ(text(destination, "IDX"), QStringLiteral("x1"));
  EXPECT_TRUE(destination.FieldByName(QStringLiteral("BEZ"))->IsNull());
}

// A null dataset and a closed one, which has a field definition but was never created, both give
// false. The open one loses all 3 records and is left with controls enabled.
TEST(DeleteAllDatasetRecords, DeletesEveryRecordOfAnOpenDatasetOnly) {
  TnmqClientDataSet ds;
  makeDataset(ds, {{ftInteger, "NR"}});
  for (int i = 0; i < 3; ++i) {
    ds.Append();
    ds.FieldByName(QStringLiteral("NR"))->SetAsInteger(i);
    ds.Post();
  }
  TnmqClientDataSet closed;
  AddFieldDef(&closed, ftInteger, QStringLiteral("NR"), 0);
  EXPECT_FALSE(deleteAllDatasetRecords(nullptr));
  EXPECT_FALSE(deleteAllDatasetRecords(&closed));
  EXPECT_TRUE(deleteAllDatasetRecords(&ds));
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_FALSE(ds.ControlsDisabled());
}

// WideMemo is not a blob type, Boolean is not numeric, and TimeStamp is not date-time. The field
// variants follow their field's type and give false for null.
TEST(FieldTypeTests, EachTestKnowsItsTypes) {
  const struct {
    TFieldType type;
    bool blob, numeric, dateTime;
  } cases[] = {
      {ftBlob, true, false, false},      {ftMemo, true, false, false},
      {ftOraBlob, true, false, false},   {ftOraClob, true, false, false},
      {ftWideMemo, false, false, false}, {ftSmallint, false, true, false},
      {ftInteger, false, true, false},   {ftWord, false, true, false},
      {ftFloat, false, true, false},     {ftLargeint, false, true, false},
      {ftAutoInc, false, true, false},   {ftCurrency, false, true, false},
      {ftBCD, false, true, false},       {ftFMTBcd, false, true, false},
      {ftBoolean, false, false, false},  {ftDate, false, false, true},
      {ftTime, false, false, true},      {ftDateTime, false, false, true},
      {ftTimeStamp, false, false, false}, {ftString, false, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(FieldTypeName(c.type).toStdString());
    EXPECT_EQ(IsBlobType(c.type), c.blob);
    EXPECT_EQ(IsNumericType(c.type), c.numeric);
    EXPECT_EQ(IsDateTimeType(c.type), c.dateTime);
  }
  TnmqClientDataSet ds;
  makeDataset(ds, {{ftMemo, "M"}, {ftInteger, "I"}, {ftDate, "D"}});
  EXPECT_TRUE(IsBlobField(ds.FieldByName(QStringLiteral("M"))));
  EXPECT_TRUE(IsNumericField(ds.FieldByName(QStringLiteral("I"))));
  EXPECT_TRUE(IsDateTimeField(ds.FieldByName(QStringLiteral("D"))));
  EXPECT_FALSE(IsBlobField(nullptr));
}

}  // namespace
