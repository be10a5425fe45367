// Dataset look-ups and field-name texts on an in-memory client dataset:
// locating by text (numbers as they are written, other texts of a number
// field as -1), by value and by a field list, and the field-name lists.
#include <gtest/gtest.h>

#include "../data/qstring_printer.h"

#include "foundation/dataset_field_names.h"
#include "foundation/dataset_lookups.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/data_source.h"

namespace {

// Four fields of different types, with Tag left empty in every row. Keiner holds -1 in both number
// fields, so text that does not convert lands on that row.
class DatasetLookupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cds.FieldDefs().Add(QStringLiteral("NR"), ftInteger);
    cds.FieldDefs().Add(QStringLiteral("Betrag"), ftFloat);
    cds.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
    cds.FieldDefs().Add(QStringLiteral("Tag"), ftDate);
    cds.CreateDataSet();
    row(12, 7.0, "Anna");
    row(-5, 2.5, "Bernd");
    row(-1, -1.0, "Keiner");
    row(5, -1.5, "Müller");
    cds.First();
  }
  // Appends and posts one row; Tag stays unset.
  void row(int nr, double betrag, const char *name) {
    cds.Append();
    cds.FieldByName(QStringLiteral("NR"))->SetAsInteger(nr);
    cds.FieldByName(QStringLiteral("Betrag"))->SetAsFloat(betrag);
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(name));
    cds.Post();
  }
  // The Name of the current record shows where the cursor is.
  QString name() const { return cds.FieldByName(QStringLiteral("Name"))->AsString(); }

  TClientDataSet cds;
};

TEST_F(DatasetLookupsTest, LocateFieldTextTakesNumbersAsTheyAreWritten) {
  // Number fields take an optional sign and a decimal comma. Text that does not convert fully is
  // searched as -1, so "12a", "2,5" on NR, "2.5" and "x" all find Keiner. Text fields match
  // without regard to case.
  const struct {
    const char *field, *text;
    bool found;
    const char *row;  // the record current afterwards
  } cases[] = {
      {"NR", "-5", true, "Bernd"},     // a sign is part of the number
      {"NR", "+5", true, "Müller"},
      {"NR", "12a", true, "Keiner"},   // no number: located as -1
      {"NR", "2,5", true, "Keiner"},   // no integer either
      {"Betrag", "2,5", true, "Bernd"},  // the decimal comma
      {"Betrag", "-1,5", true, "Müller"},
      {"Betrag", "2.5", true, "Keiner"},
      {"Betrag", "x", true, "Keiner"},
      {"NR", "99", false, "Anna"},     // not found: the cursor stays
      {"Name", "müller", true, "Müller"},
      {"Name", "nobody", false, "Anna"},
  };
  // Each case starts on the first record, so the cursor afterwards reflects only that lookup.
  for (const auto &c : cases) {
    cds.First();
    EXPECT_EQ(locateFieldText(&cds, QLatin1String(c.field), QString::fromUtf8(c.text)), c.found)
        << c.field << " " << c.text;
    EXPECT_EQ(name(), QString::fromUtf8(c.row)) << c.field << " " << c.text;
  }
}

TEST_F(DatasetLookupsTest, LocateFieldTextAnswersFromTheCurrentRecordFirst) {
  // The last record already matches NR 5, so it is found without moving, at RecNo 4. A failed
  // search also leaves the cursor there.
  cds.Last();
  EXPECT_TRUE(locateFieldText(&cds, QStringLiteral("NR"), QStringLiteral("5")));
  EXPECT_EQ(cds.RecNo(), 4);
  EXPECT_FALSE(locateFieldText(&cds, QStringLiteral("Name"), QString::fromUtf8("müllers")));
  EXPECT_EQ(cds.RecNo(), 4);
  // Blank text, a blank field name, an unknown field, a null dataset and a closed dataset each
  // return false.
  for (const auto &blank : {QString(), QStringLiteral("  ")}) {
    EXPECT_FALSE(locateFieldText(&cds, QStringLiteral("Name"), blank));
    EXPECT_FALSE(locateFieldText(&cds, blank, QStringLiteral("Anna")));
  }
  EXPECT_FALSE(locateFieldText(&cds, QStringLiteral("Fehlt"), QStringLiteral("Anna")));
  EXPECT_FALSE(locateFieldText(nullptr, QStringLiteral("Name"), QStringLiteral("Anna")));
  cds.Close();
  EXPECT_FALSE(locateFieldText(&cds, QStringLiteral("Name"), QStringLiteral("Anna")));
}

TEST_F(DatasetLookupsTest, LocateFieldValueAndFieldListIgnoreCase) {
  // A value that differs only in case matches. Searching -5 while already on Bernd succeeds, while
  // null or blank values and unknown fields fail and keep the cursor.
  EXPECT_TRUE(locateFieldValue(&cds, QStringLiteral("name"), Variant(QStringLiteral("BERND"))));
  EXPECT_EQ(name(), QStringLiteral("Bernd"));
  EXPECT_TRUE(locateFieldValue(&cds, QStringLiteral("NR"), Variant(-5)));  // already there
  EXPECT_FALSE(locateFieldValue(&cds, QStringLiteral("NR"), Variant(99)));
  EXPECT_FALSE(locateFieldValue(&cds, QStringLiteral("Name"), Variant::Null()));
  EXPECT_FALSE(locateFieldValue(&cds, QStringLiteral("Name"), Variant(QStringLiteral(" "))));
  EXPECT_FALSE(locateFieldValue(&cds, QStringLiteral("Fehlt"), Variant(1)));
  EXPECT_EQ(name(), QStringLiteral("Bernd"));

  // Values are trimmed and matched without regard to case. Three fields with two values still
  // finds Anna.
  EXPECT_TRUE(locateByFieldList(&cds, QStringLiteral("Name;NR;Betrag"), QStringLiteral(" anna ; 12")));
  EXPECT_EQ(name(), QStringLiteral("Anna"));
  // Anna has NR 12 and NR 5 belongs to Müller, so no row matches both given values.
  EXPECT_FALSE(locateByFieldList(&cds, QStringLiteral("Name;NR"), QStringLiteral("Anna;5")));
  EXPECT_FALSE(locateByFieldList(&cds, QStringLiteral(" "), QStringLiteral("Anna")));
  EXPECT_FALSE(locateByFieldList(&cds, QStringLiteral("Name"), QString()));
  EXPECT_EQ(name(), QStringLiteral("Anna"));
}

TEST_F(DatasetLookupsTest, FieldNameTexts) {
  QString text = QStringLiteral("X;");
  // Appends each upper-cased name followed by ";" to the existing text. fieldNamesText instead
  // keeps each name's own case and adds no trailing separator.
  dataSetFieldNames(&cds, text);
  EXPECT_EQ(text, QStringLiteral("X;NR;BETRAG;NAME;TAG;"));
  EXPECT_EQ(fieldNamesText(&cds), QStringLiteral("NR;Betrag;Name;Tag"));
  EXPECT_EQ(fieldNamesText(nullptr), QString());

  // A blank list counts as existing, and names are trimmed and matched without regard to case. An
  // empty entry, including one after a trailing semicolon, makes the check fail.
  const struct {
    const char *names;
    bool exist;
  } cases[] = {{"", true}, {"nr", true}, {" NR ; Name", true}, {"NR;;Name", false},
               {"NR;Fehlt", false}, {"NR;", false}};
  // Every case is checked both on the dataset and through a data source bound to it, and both must
  // give the same answer.
  TDataSource source;
  source.SetDataSet(&cds);
  for (const auto &c : cases) {
    EXPECT_EQ(fieldsExist(QLatin1String(c.names), &cds), c.exist) << c.names;
    EXPECT_EQ(fieldsExistInSource(QLatin1String(c.names), &source), c.exist) << c.names;
  }
  EXPECT_FALSE(fieldsExistInSource(QStringLiteral("NR"), nullptr));
  EXPECT_FALSE(fieldsExist(QStringLiteral("NR"), nullptr));

  // Only the date field counts, and a null field gives false.
  EXPECT_TRUE(isDateTimeField(cds.FieldByName(QStringLiteral("Tag"))));
  EXPECT_FALSE(isDateTimeField(cds.FieldByName(QStringLiteral("NR"))));
  EXPECT_FALSE(isDateTimeField(nullptr));

  EXPECT_TRUE(isDataSetActive(&cds));
  EXPECT_TRUE(isDataSourceActive(&source));
  // Closing the dataset makes both the dataset and its source inactive. A source with no dataset
  // is inactive too.
  cds.Close();
  EXPECT_FALSE(isDataSetActive(&cds));
  EXPECT_FALSE(isDataSourceActive(&source));
  EXPECT_FALSE(isDataSourceActive(nullptr));
  TDataSource empty;
  EXPECT_FALSE(isDataSourceActive(&empty));
}

}  // namespace
