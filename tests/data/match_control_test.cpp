// The lookup definition's defaults and its pick-list set-up.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "data/match_control.h"

// InitPickList puts the display column first in FieldList only when showKey is set. A display
// field that equals the key ignoring case, or is empty, leaves one column. Labels get an
// upper-case first letter, for example "bez" becomes "Bez".
TEST(MatchControlTest, PickListColumnsFollowKeyAndDisplayField) {
  const struct {
    const char *keys, *display;
    bool showKey;
    const char *pickFields, *fieldList, *labels, *searchField;
  } cases[] = {
      {"Code", "Bezeichnung", true, "Code;Bezeichnung", "Bezeichnung;Code", "Bezeichnung;Code",
       "Bezeichnung"},
      {"wert", "bez", false, "wert;bez", "bez", "Bez", "bez"},
      {"wert", "WERT", false, "wert", "wert", "Wert", "WERT"},
      {"wert", "", true, "wert", "wert", "Wert", "wert"},
  };
  for (const auto &c : cases) {
    TMatchControl match;
    EXPECT_TRUE(match.InitPickList(QStringLiteral("1;Januar\r\n2;Februar"), QStringLiteral("Monat"),
                                   QLatin1String(c.keys), QLatin1String(c.display), true, c.showKey));
    EXPECT_EQ(match.PickFields, QLatin1String(c.pickFields)) << c.keys << "/" << c.display;
    EXPECT_EQ(match.FieldList, QLatin1String(c.fieldList)) << c.keys << "/" << c.display;
    EXPECT_EQ(match.ColumnLabelList, QLatin1String(c.labels)) << c.keys << "/" << c.display;
    EXPECT_EQ(match.SearchField, QLatin1String(c.searchField));
    EXPECT_EQ(match.ResultFields, QLatin1String(c.keys));
    EXPECT_EQ(match.RefKeyField, QLatin1String(c.keys));
    EXPECT_EQ(match.PickItems.Count(), 2);
    EXPECT_EQ(match.PickItems[1], QStringLiteral("2;Februar"));
    EXPECT_EQ(match.Title, QStringLiteral("Monat"));
    EXPECT_TRUE(match.AcceptNoMatch);
  }
  // A fresh control defaults to key SID and search field BEZ, does not accept a missing match, and
  // has no handler.
  TMatchControl fresh;
  EXPECT_EQ(fresh.RefKeyField, QStringLiteral("SID"));
  EXPECT_EQ(fresh.SearchField, QStringLiteral("BEZ"));
  EXPECT_FALSE(fresh.AcceptNoMatch);
  EXPECT_FALSE(fresh.OnBeforeMatch);
}

// ---- Settings, stored definitions and derived values ----------------------------

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "platform/dataset/field.h"
#include "platform/ui_service.h"
#include "tests/box_texts.h"
#include "tests/warning_lines.h"

namespace {

// Converts to std::string so that failing comparisons print readable text.
std::string s(const QString &text) { return text.toStdString(); }

}  // namespace

TEST(MatchControlTest, StoredParamsKeepWhatTheyDoNotName) {
  TMatchControl match;
  match.Filter = QStringLiteral("X.A = 1");
  match.Title = QStringLiteral("published");
  match.NumSearchFieldName = QStringLiteral("NR");
  // Keys are matched ignoring case and blanks. An unknown SortModus gives the search-field sort,
  // "< Space >" gives a single blank, and "ja" is not true. The filter goes to DefinitionFilter,
  // and the own select is stored with a CR LF appended.
  match.LoadMatchParams(QStringLiteral("RefTableName=KVD_A0101\r\n Ref SKZ = 6\r\nfilter=BEZ is not null\r\n"
                                       "Title=\r\nSortModus=irgendwas\r\nMultiDisplaySeparator= < Space >\r\n"
                                       "MultiSelable=1\r\nMultiSelActive=1\r\nAcceptNoMatch=0\r\nTreeListable=ja\r\n"
                                       "MatchStyle=DropDown\r\nShowDescription=0\r\nFB_Filter=0\r\nRefKeyField=x"),
                        QStringLiteral("select 1 from dual"), QStringLiteral("ignored"),
                        QStringLiteral("1;eins\r\n2;zwei"));
  EXPECT_EQ(s(match.RefTableName), "KVD_A0101");
  EXPECT_EQ(match.RefSKZ, 6);  // keys ignore case and blanks
  EXPECT_EQ(s(match.DefinitionFilter), "BEZ is not null");
  EXPECT_EQ(s(match.Filter), "X.A = 1");  // the property keeps its own condition
  EXPECT_EQ(s(match.Title), "published");  // blank value: kept
  EXPECT_EQ(s(match.NumSearchFieldName), "NR");  // missing key: kept
  EXPECT_EQ(match.SortModus, mtSort_SearchField);
  EXPECT_EQ(s(match.MultiDisplaySeparator), " ");
  EXPECT_TRUE(match.MultiSelable());
  EXPECT_TRUE(match.MultiSelActive);
  EXPECT_FALSE(match.TreeListable);  // a Boolean is true only for "1..."
  EXPECT_EQ(s(match.DefinitionMatchStyle), "DropDown");
  EXPECT_FALSE(match.ShowDescription);
  EXPECT_FALSE(match.SetFilterFB);
  EXPECT_EQ(s(match.RefSQL.Text()), "select 1 from dual\r\n");
  EXPECT_EQ(match.PickItems.Count(), 2);
  // A second load changes only the keys it names; RefSKZ "abc" is not a number and becomes 0.
  match.LoadMatchParams(QStringLiteral("RefSKZ=abc\r\nSortModus= sortfield\r\nMultiSelable=0"), QString(), QString(),
                        QString());
  EXPECT_EQ(match.RefSKZ, 0);  // not a number
  EXPECT_EQ(match.SortModus, mtSort_SortField);
  EXPECT_FALSE(match.MultiSelable());
  // Switching MultiSelable off also switches MultiSelActive off.
  EXPECT_FALSE(match.MultiSelActive);  // switched off with MultiSelable
}

TEST(MatchControlTest, PickListIsBuiltAtFirstUseAndAfterEveryChange) {
  TMatchControl match;
  match.PickFields = QStringLiteral("Code;Bezeichnung");
  // Only the first ";" of an item splits its columns. An item without ";" fills only the first
  // column.
  match.PickItems.SetText(QStringLiteral("1;ist gleich\r\n7;ignorieren; anhängen\r\n3"));
  EXPECT_TRUE(match.PickListStale());  // set from the start: stored items are built
  match.CheckMatchDataSet();
  ASSERT_FALSE(match.PickListStale());
  TDataSet *ds = match.PickListDataSource()->DataSet();
  ASSERT_EQ(ds->RecordCount(), 3);
  // Once built, the pick-list source serves as the reference source.
  EXPECT_EQ(match.RefDataSource(), match.PickListDataSource());
  ds->First();
  ds->Next();  // a ";" in the text stays in the last column
  EXPECT_EQ(s(ds->FieldByName(QStringLiteral("Bezeichnung"))->AsString()), "ignorieren; anhängen");
  ds->Last();
  EXPECT_EQ(s(ds->FieldByName(QStringLiteral("Code"))->AsString()), "3");
  EXPECT_EQ(s(ds->FieldByName(QStringLiteral("Bezeichnung"))->AsString()), "");
  // Adding an item marks the list stale again, so the next check rebuilds it with four rows.
  match.PickItems.Add(QStringLiteral("4;vier"));
  EXPECT_TRUE(match.PickListStale());
  match.SetMultiSelable(true);
  match.CheckMatchDataSet();
  EXPECT_EQ(match.PickListDataSource()->DataSet()->RecordCount(), 4);
  // A multi-selectable pick list gets an extra Multi_Sel_KZ column.
  EXPECT_TRUE(match.PickListDataSource()->DataSet()->FindField(QStringLiteral("Multi_Sel_KZ")));
  TMatchControl empty;
  // The guard takes the UI output; with blank PickFields the build throws.
  ScriptedUiGuard ui;
  EXPECT_ANY_THROW(empty.CheckMatchDataSet());  // blank PickFields
}

TEST(MatchControlTest, DerivedValuesOfResultWidthsAndSearch) {
  WarningLines warnings;
  TMatchControl match;
  // Result names are matched ignoring case and surrounding blanks, so "code" finds " CODE" and
  // gets the third value, M1.
  match.ResultFields = QStringLiteral("SID;bez; CODE");
  match.ResultValue = QStringLiteral("17;Meyer;M1");
  EXPECT_EQ(s(match.GetResultValue(QStringLiteral("BEZ"))), "Meyer");
  EXPECT_EQ(s(match.GetResultValue(QStringLiteral("code"))), "M1");
  // An unknown result name gives an empty value and the first of the two warnings.
  EXPECT_EQ(s(match.GetResultValue(QStringLiteral("ORT"))), "");
  EXPECT_EQ(s(match.FirstResultField()), "SID");
  // Non-numeric widths are warned about and skipped: 100 + 0 + 50 = 150.
  match.ColumnWidthList = QStringLiteral("100;0;x;50");
  EXPECT_EQ(match.GetSummeColWidth(), 150);
  ASSERT_EQ(warnings.lines.size(), 2);
  EXPECT_TRUE(warnings.lines[0].startsWith(QStringLiteral("TMatchControl.GetResultValue : _ResultField nicht gefunden: ORT")));
  EXPECT_TRUE(warnings.lines[1].startsWith(QStringLiteral("GetSummeColWidth : numerischen Werte erwartet: x")));
  const struct {
    bool numSearchable;
    const char *field, *search;
    bool expected;
  } cases[] = {{true, "CODE", "123", true},  {true, "CODE", "M123", false}, {true, " ", "123", false},
               {false, "CODE", "123", false}, {true, "CODE", "", false},    {true, "CODE", " 1", false}};
  for (const auto &c : cases) {
    match.NumSearchable = c.numSearchable;
    match.NumSearchFieldName = QLatin1String(c.field);
    match.SearchText = QLatin1String(c.search);
    EXPECT_EQ(match.IsNumSearch(), c.expected) << c.search;
  }
}

TEST(MatchControlTest, AliasComesFromTableNameAndRecordKind) {
  const struct {
    const char *table, *alias, *refSql;
    int skz;
    const char *expected, *table2, *warning;
  } cases[] = {
      {"KVD_A0101", "", "", 6, "A0101_06", "KVD_A0101", ""},
      {"KVD_A0101", "", "", -1, "A0101", "KVD_A0101", ""},
      {"KVD_A0101", "", "", 12, "A0101_12", "KVD_A0101", ""},
      {" KVD_X0001 X", "", "", -1, "X0001", "KVD_X0001", "Matchen : Angabe des Alias im RefTableName nicht zulaessig !"},
      {"KVD_A0101", "kat", "", 6, "kat", "KVD_A0101", ""},
      {"KVD_A0101", "", "select kat.bez from kvd_a0101 kat", 6, "KAT", "KVD_A0101", ""},
      {"", "", "", -1, "", "", "TMatchControl.CalcActAlias : Alias konnte nicht ermittelt werden"},
  };
  for (const auto &c : cases) {
    WarningLines warnings;
    TMatchControl match;
    match.RefTableName = QLatin1String(c.table);
    match.RefTableAlias = QLatin1String(c.alias);
    match.RefSQL.SetText(QLatin1String(c.refSql));
    match.RefSKZ = c.skz;
    match.CalcActAlias();
    EXPECT_EQ(s(match.ActAlias), c.expected) << c.table;
    EXPECT_EQ(s(match.RefTableName), c.table2);
    EXPECT_EQ(s(match.AliasPrefix), *c.expected ? std::string(c.expected) + "." : "");
    // Compares the start of the first warning with the expected text.
    EXPECT_EQ(s(warnings.lines.value(0).section(QLatin1Char(' '), 0, -1).trimmed()).rfind(c.warning, 0), 0u) << c.table;
    // In cache mode the search alias is empty.
    match.CacheMode = 1;
    match.CalcActAlias();
    EXPECT_EQ(s(match.SearchAlias), "");
  }
}

TEST(MatchControlTest, AssignCopiesTheDefinitionButNotTheRunOfTheEdit) {
  TMatchControl source;
  source.RefTableName = QStringLiteral("KVD_A0101");
  source.SetMultiSelable(true);
  source.ForceDialog = true;
  source.CurrentValue = QStringLiteral("5");
  source.SearchText = QStringLiteral("M");
  source.ResultValue = QStringLiteral("7");
  source.DefinitionMatchStyle = QStringLiteral("DropDown");
  source.PickItems.SetText(QStringLiteral("1;a"));
  source.OnAfterMatch = [](QObject *, TField *, TMatchControl *, int, bool &) {};
  TMatchControl copy;
  // Assign copies the definition, the result value, the pick items and the handlers. It leaves
  // ForceDialog, the current value, the search text and the definition's match style at their
  // defaults, and the copied pick list is marked stale.
  copy.Assign(&source);
  EXPECT_EQ(s(copy.RefTableName), "KVD_A0101");
  EXPECT_TRUE(copy.MultiSelable());
  EXPECT_FALSE(copy.ForceDialog);
  EXPECT_EQ(s(copy.ResultValue), "7");
  EXPECT_TRUE(copy.CurrentValue.isEmpty());
  EXPECT_TRUE(copy.SearchText.isEmpty());
  EXPECT_TRUE(copy.DefinitionMatchStyle.isEmpty());
  EXPECT_EQ(s(copy.PickItems.Text()), "1;a\r\n");
  EXPECT_TRUE(copy.PickListStale());
  EXPECT_TRUE(copy.OnAfterMatch);
  // ClearDefinition(true) empties the table name, multi-select and handlers, but VIPSearch keeps
  // its value.
  copy.ClearDefinition(true);
  EXPECT_TRUE(copy.RefTableName.isEmpty());
  EXPECT_FALSE(copy.MultiSelable());
  EXPECT_FALSE(copy.OnAfterMatch);
  EXPECT_TRUE(copy.VIPSearch);  // kept
}

