// Typed filter-row entries and the condition texts they give, as a table;
// the conditions then run against SQLite.
#include "controls/filter_row_condition.h"

#include <gtest/gtest.h>

#include "grid_commands_fixture.h"

#include <sqlite3.h>

namespace {

using K = FilterFieldKind;

// A table row: the field kind, whether the field is a check column, the typed text, the expected
// condition on field F, and whether one info box is expected.
struct Case {
  K kind;
  bool checkBox;
  const char *typed;
  const char *condition;
  bool info;
};

// Text: one word gives a prefix LIKE, several words each give a contains LIKE joined by AND, "-"
// negates, "+" changes nothing, "*" gives contains or prefix, "?" becomes "_", quotes are doubled,
// a quoted phrase stays one word, and blanks give nothing. Numbers drop spaces and turn a decimal
// comma into a dot. A check cell takes only 1 or 0; 2 gives nothing. Dates: a full date is
// compared exactly, ".mm.yyyy" gives a month range (December reaches into the next year), and
// ".yyyy" gives a year range with times.
const Case kCases[] = {
    {K::Text, false, "abc", "(F like 'abc%'  )", false},
    {K::Text, false, "abc def", "(F like '%abc%'  ) AND (F like '%def%'  )", false},
    {K::Text, false, "-abc", " not(F like 'abc%'  )", false},
    {K::Text, false, "+abc", "(F like 'abc%'  )", false},
    {K::Text, false, "*abc", "(F like '%abc%'  OR F like 'abc%'  )", false},
    {K::Text, false, "a?c", "(F like 'a_c%'  )", false},
    {K::Text, false, "(LeEr)", "(F = '' OR F IS NULL ) ", false},
    {K::Text, false, "O'Neil", "(F like 'O''Neil%'  )", false},
    {K::Text, false, "x' OR 'a'='a", "(F like '%x''%'  ) AND (F like '%OR%'  ) AND (F like '%''a''=''a%'  )", false},
    {K::Text, false, "\"new york\" x", "(F like '%new york%'  ) AND (F like '%x%'  )", false},
    {K::Text, false, "   ", "", false},
    {K::Numeric, false, "42", "F = 42", false},
    {K::Numeric, false, ">= 10", "F >= 10", false},
    {K::Numeric, false, "<=10", "F <= 10", false},
    {K::Numeric, false, "> 1 0", "F > 10", false},
    {K::Numeric, false, "<-3", "F < -3", false},
    {K::Numeric, false, "1,5", "F = 1.5", false},
    {K::Numeric, false, ">=2,25", "F >= 2.25", false},
    {K::Numeric, false, "10-20", "", true},
    {K::Numeric, false, "1; drop table t", "", true},
    {K::Numeric, true, "1", "F = 1", false},
    {K::Numeric, true, "0", "F = 0", false},
    {K::Numeric, true, "2", "", false},
    {K::DateTime, false, "24.12.2007", "F = '24.12.2007'", false},
    {K::DateTime, false, ".03.2007", "(F >= '01.03.2007' and F < '01.04.2007' ) ", false},
    {K::DateTime, false, ".12.2007", "(F >= '01.12.2007' and F < '01.01.2008' ) ", false},
    {K::DateTime, false, ".2007", "(F >= '01.01.2007 00:00:00' and F < '01.01.2008 00:00:00' ) ", false},
    {K::DateTime, false, ".13.2007", "", true},
    {K::DateTime, false, "2007-03-01", "", true},
};

TEST(FilterRowConditionTest, TypedEntriesGiveTheirConditions) {
  for (const Case &c : kCases) {
    const FilterRowCondition r =
        buildFilterRowCondition({{QStringLiteral("F"), c.kind, c.checkBox, QString::fromUtf8(c.typed)}});
    EXPECT_EQ(r.condition, QString::fromUtf8(c.condition)) << c.typed;
    EXPECT_EQ(r.infoBoxes.size(), c.info ? 1 : 0) << c.typed;
  }
}

// Cells join by AND, and an empty cell (B) is left out of the field lists; the wrong date in D
// empties the condition built from A and C, so only E's remains, yet D is still listed with its
// text.
TEST(FilterRowConditionTest, RowJoinsCellsAndAWrongEntryEmptiesWhatCameBefore) {
  const FilterRowCondition r = buildFilterRowCondition({{"A", K::Text, false, "abc"},
                                                        {"B", K::Numeric, false, ""},
                                                        {"C", K::Numeric, false, "5"},
                                                        {"D", K::DateTime, false, "x"},
                                                        {"E", K::Numeric, false, "7"}});
  EXPECT_EQ(r.condition, "E = 7");
  EXPECT_EQ(r.fieldNames, QStringList({"A", "C", "D", "E"}));
  EXPECT_EQ(r.fieldTexts, QStringList({"abc", "5", "x", "7"}));
  EXPECT_EQ(r.infoBoxes, QStringList({"Falsches Datumsformat:\r\n99.99.9999\r\n.99.9999\r\n.9999"}));
  EXPECT_EQ(buildFilterRowCondition({{"A", K::Text, false, "a"}, {"C", K::Numeric, false, "5"}}).condition,
            "(A like 'a%'  ) AND C = 5");
  EXPECT_EQ(filterNumberFormatMessage(), "Falsches Zahlenformat:\r\n>=9999\r\n<=9999\r\n>9999\r\n<9999\r\n9999");
  // A check value other than 1 or 0, here 3, gives no condition and a warning instead of an info
  // box.
  const FilterRowCondition check = buildFilterRowCondition({{"K", K::Numeric, true, "3"}});
  EXPECT_EQ(check.condition, "");
  EXPECT_EQ(check.warnings, QStringList({"Falscher Wert fuer Checkspalte : 3"}));
}

// The conditions run as real SQL; since quotes are doubled, the text that looks like injection
// only matches the one row that holds all three of its words.
TEST(FilterRowConditionTest, ConditionsRunAgainstSqlite) {
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const auto exec = [&](const QString &sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  ASSERT_TRUE(exec("create table T (F varchar(40), N numeric)"));
  for (const char *row : {"'abc', 1.5", "'xabcy', 2", "'O''Neil', 10", "'x'' OR ''a''=''a', 3", "'', 20"})
    ASSERT_TRUE(exec(QStringLiteral("insert into T values (%1)").arg(QString::fromLatin1(row))));
  const auto count = [&](K kind, const char *field, const QString &typed) {
    const QString c = buildFilterRowCondition({{field, kind, false, typed}}).condition;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = ("select count(*) from T where " + c).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sql.constData();
    // Gives -1 when preparing failed or no row came back.
    const int n = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  };
  EXPECT_EQ(count(K::Text, "F", "abc"), 1);
  EXPECT_EQ(count(K::Text, "F", "*abc"), 2);
  EXPECT_EQ(count(K::Text, "F", "O'Neil"), 1);
  EXPECT_EQ(count(K::Text, "F", "x' OR 'a'='a"), 1);
  // Lower-case "(leer)" is also recognised and matches the single '' row (no NULLs were inserted).
  EXPECT_EQ(count(K::Text, "F", "(leer)"), 1);
  // N >= 10 matches 10 and 20, and "1,5" matches only 1.5.
  EXPECT_EQ(count(K::Numeric, "N", ">= 10"), 2);
  EXPECT_EQ(count(K::Numeric, "N", "1,5"), 1);
  sqlite3_close(db);
}

using FilterRowDatasourceTest = GridCommandsTest;

// The rows of one filter grid each admit their records (the datasource
// joins kind-5 items by OR); an emptied row lifts only its own condition.
TEST_F(FilterRowDatasourceTest, RowsFilterTheMasterByTheirIds) {
  // applyFilterRowCondition files each row's condition under its ID as a kind-5 item captioned
  // "Filterzeile", and replaces the item when the same ID comes again.
  grid = makeGrid({});
  const auto row = [](const char *field, K kind, const char *typed) {
    return buildFilterRowCondition({{QString::fromLatin1(field), kind, false, QString::fromUtf8(typed)}});
  };
  EXPECT_FALSE(applyFilterRowCondition(ds, "row1", row("NAME", K::Text, "an")));
  EXPECT_EQ(rows(), "Anna5");
  // row2 is ORed with row1: Erna1 and Dora2 (LFDNR <= 2) join Anna5.
  EXPECT_FALSE(applyFilterRowCondition(ds, "row2", row("LFDNR", K::Numeric, "<= 2")));
  EXPECT_EQ(rows(), "Erna1 Dora2 Anna5");
  EXPECT_EQ(ds.GetFilterText({5}, " AND "), "(NAME like 'an%'  ) AND LFDNR <= 2");
  EXPECT_EQ(ds.FilterList().Items(0)->Caption, "Filterzeile");
  // An emptied row1 lifts only its own item; row2's records remain.
  EXPECT_FALSE(applyFilterRowCondition(ds, "row1", row("NAME", K::Text, "")));
  EXPECT_EQ(rows(), "Erna1 Dora2");
  // "x" is not a number, so row2's condition is lifted too and all five records show.
  EXPECT_FALSE(applyFilterRowCondition(ds, "row2", row("LFDNR", K::Numeric, "x")));
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5");
}

}  // namespace
