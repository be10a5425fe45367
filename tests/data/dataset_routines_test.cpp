// Writing a field only when its value changes: the fieldPut family and
// fieldValueDiffers.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "data/client_dataset.h"
#include "data/dataset_routines.h"
#include "platform/date_time.h"
#include "warning_viewer.h"

namespace {

// Builds a one-record in-memory dataset with six typed fields and checks the helpers that write a
// field only when the new value differs. fieldValueDiffers decides whether a write is needed.
// fieldPutString and fieldPutValue find the field by name and warn when the dataset is closed or
// the name is missing. They switch the record into edit state only when the value really changes,
// and fieldPutStringByField converts the text according to the field's type. SetUp posts the
// record, so every test starts in browse state with NAME Anna, NR 7 and LFD 1.
class DatasetRoutinesTest : public ::testing::Test {
 protected:
  // The field definitions must be added before CreateMemDataSet opens the dataset; the object name
  // set here is the one the warning texts quote (cdsPut).
  void SetUp() override {
    cds.setObjectName(QStringLiteral("cdsPut"));
    AddFieldDef(&cds, ftString, QStringLiteral("NAME"), 20);
    AddFieldDef(&cds, ftInteger, QStringLiteral("NR"), 0);
    AddFieldDef(&cds, ftDate, QStringLiteral("TAG"), 0);
    AddFieldDef(&cds, ftDateTime, QStringLiteral("ZEIT"), 0);
    AddFieldDef(&cds, ftMemo, QStringLiteral("NOTIZ"), 0);
    AddFieldDef(&cds, ftAutoInc, QStringLiteral("LFD"), 0);
    CreateMemDataSet(&cds);
    // Append, set, Post: afterwards the single record is saved and the dataset is in browse state,
    // which the edit-state checks below rely on.
    cds.Append();
    cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Anna"));
    cds.FieldByName(QStringLiteral("NR"))->SetAsInteger(7);
    cds.FieldByName(QStringLiteral("LFD"))->SetAsInteger(1);
    cds.Post();
  }
  // Latin-1 lookup by name; the tests only pass names defined in SetUp.
  TField *f(const char *name) { return cds.FieldByName(QLatin1String(name)); }

  TnmqClientDataSet cds;
};

// Values are compared as text, so 7 and "7" are equal while case matters ("Anna" against "anna");
// a null field pointer, the autoincrement LFD and a read-only field never count as differing.
TEST_F(DatasetRoutinesTest, OnlyWritableDataFieldsWithAnotherTextDiffer) {
  EXPECT_FALSE(fieldValueDiffers(nullptr, Variant(QStringLiteral("x"))));
  EXPECT_FALSE(fieldValueDiffers(f("LFD"), Variant(5)));
  EXPECT_FALSE(fieldValueDiffers(f("NAME"), Variant(QStringLiteral("Anna"))));
  EXPECT_TRUE(fieldValueDiffers(f("NAME"), Variant(QStringLiteral("anna"))));
  EXPECT_FALSE(fieldValueDiffers(f("NR"), Variant(QStringLiteral("7"))));
  EXPECT_FALSE(fieldValueDiffers(f("TAG"), Variant::Null()));  // NULL and Null: both empty
  f("NAME")->SetReadOnly(true);
  EXPECT_FALSE(fieldValueDiffers(f("NAME"), Variant(QStringLiteral("Bernd"))));
}

// A missing field name and a closed dataset both return 0 and emit an internal warning naming the
// function and the dataset's object name; the inner block scopes the first viewer so each stub
// sees only its own warning.
TEST_F(DatasetRoutinesTest, FieldPutStringOnAClosedDatasetOrAMissingFieldWarns) {
  {
    ViewerStub viewer;
    EXPECT_EQ(fieldPutString(&cds, QStringLiteral("FEHLT"), QStringLiteral("x")), 0);
    EXPECT_TRUE(viewer.received(internalWarningBytes(
        QStringLiteral("fieldPutString: feldname 'FEHLT' nicht gefunden in cdsPut"))));
  }
  cds.Close();
  ViewerStub viewer;
  EXPECT_EQ(fieldPutString(&cds, QStringLiteral("NAME"), QStringLiteral("x")), 0);
  EXPECT_TRUE(viewer.received(internalWarningBytes(QStringLiteral("fieldPutString: ds nicht aktiv cdsPut"))));
}

// A return of 1 means the call was handled, not that anything was written: equal values and even
// an unknown name in fieldPutValue return 1 and stay in browse, and only 7 to 8 moves the record
// into dsEdit.
TEST_F(DatasetRoutinesTest, AnUnchangedValueLeavesTheRecordInBrowseState) {
  EXPECT_EQ(fieldPutString(&cds, QStringLiteral("NAME"), QStringLiteral("Anna")), 1);
  EXPECT_EQ(fieldPutValue(&cds, QStringLiteral("NR"), Variant(7)), 1);
  EXPECT_EQ(fieldPutValue(&cds, QStringLiteral("FEHLT"), Variant(7)), 1);
  EXPECT_EQ(cds.State(), dsBrowse);
  EXPECT_EQ(fieldPutValue(&cds, QStringLiteral("NR"), Variant(8)), 1);
  EXPECT_EQ(cds.State(), dsEdit);
  EXPECT_EQ(f("NR")->AsInteger(), 8);
}

// Each row gives the text written and the text read back, and the record is posted after each row
// so the next one starts from browse again; 01.01.1900 is stored as 31.12.1920, and a blank
// datetime text clears the ZEIT value set by the row before.
TEST_F(DatasetRoutinesTest, EachKindOfFieldTakesTheTextItsOwnWay) {
  const struct {
    const char *field, *text, *stored;
  } cases[] = {
      {"TAG", "01.01.1900", "31.12.1920"},       // before the earliest date
      {"TAG", "15.03.2024", "15.03.2024"},
      {"ZEIT", "15.03.2024 10:30:00", "15.03.2024 10:30:00"},
      {"ZEIT", "  ", ""},                        // blank after a value: NULL
      {"NOTIZ", "Zeile 1\r\nZeile 2", "Zeile 1\r\nZeile 2"},
      {"NR", "42", "42"},
      {"NAME", "Bernd", "Bernd"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(fieldPutStringByField(f(c.field), QLatin1String(c.text)), 1) << c.field << c.text;
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(f(c.field)->AsString(), QLatin1String(c.stored)) << c.field << " " << c.text;
    cds.Post();
  }
  // The blank ZEIT row left the field NULL, not an empty string, which AsString alone cannot tell
  // apart.
  EXPECT_TRUE(f("ZEIT")->IsNull());
}

}  // namespace
