// String routines: padding, trimming, quoting, search, replacement,
// comparison, conversions and SQL fragments.
#include "foundation/string_routines.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/exceptions.h"

// Readable texts in failure messages.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Line break pair for building inputs and expectations.
const QString CRLF = QStringLiteral("\r\n");

// One expected text per computed text, so a table reads as pairs.
struct TextCase {
  QString actual;
  QString expected;
};

// The scoped trace names the failing row by its zero-based index.
void expectTexts(const std::vector<TextCase> &cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(cases[i].actual, cases[i].expected);
  }
}

}  // namespace

// A text longer than the width is cut to its left part. A fill of several characters is appended
// whole, so ab with xy to width 5 gives abxyxy. The number formatters cut the same way: 100 at
// width two gives 10.
TEST(StringRoutines, PaddingAndCutting) {
  // Positions count from 1, and position 0 acts like 1. Negative counts, and starts past the end,
  // give an empty text.
  expectTexts({
      {padLeft("7", 3, "0"), "007"},
      {padLeft("12345", 3, "0"), "123"},  // cut, not widened
      {padRight("ab", 5, "xy"), "abxyxy"},  // a long fill overshoots
      {padRight("abc", 0, "x"), ""},
      {padLeft("a", 3, ""), "a"},  // an empty fill must not hang
      {padLeftBlanks("a", 3), "  a"},
      {padRightBlanks("a", 3), "a  "},
      {intToStr2(5), "05"},
      {intToStr2(100), "10"},
      {intToStr3(123), "123"},
      {intToStr3(-5), "0-5"},
      {intToStr10(42), "0000000042"},
      {int64ToStr(Q_INT64_C(-9000000000)), "-9000000000"},
      {leftStr("abc", 5), "abc"},
      {leftStr("abc", -1), ""},
      {rightStr("abc", 2), "bc"},
      {rightStr("abc", 3), "abc"},
      {rightStr("abc", 0), ""},
      {copyFrom("abc", 2), "bc"},
      {copyFrom("abc", 4), ""},
      {copyStr("abcdef", 2, 3), "bcd"},
      {copyStr("abc", 0, 2), "ab"},
      {copyStr("abc", 2, 0), ""},
      {firstChar("xyz"), "x"},
      {firstChar(""), ""},
      {repeatStr("ab", 3), "ababab"},
      {repeatStr("ab", -1), ""},
  });
}

// A count of 0 removes all copies. Only whole copies of a longer string count, so a lone LF stays
// when CRLF is the unit.
TEST(StringRoutines, TrimmingAndRemoving) {
  // removeBlanks keeps the blanks after the first stop character. replaceLineBreaks replaces CR
  // and LF each on its own, so one pair gives two marks.
  expectTexts({
      {trimTrailingStr("a;;", ";", 1), "a;"},
      {trimTrailingStr("a;;", ";", 0), "a"},
      {trimTrailingStr(";;", ";", 0), ""},
      {trimTrailingStr("ab" + CRLF + CRLF, CRLF, 0), "ab"},
      {trimTrailingStr("ab\n", CRLF, 0), "ab\n"},  // only whole copies go
      {trimTrailingStr("abc", "", 0), "abc"},
      {trimLeadingStr("--x--", "-", 0), "x--"},
      {trimLeadingStr("--x", "-", 1), "-x"},
      {trimLeadingBlanks("  a "), "a "},
      {trimTrailingBlanks("  a  "), "  a"},
      {removeBlanks("a b = c d", "="), "ab= c d"},
      {removeBlanks("a b = c d", " "), "ab=cd"},
      {removeBlanks("a b c", "="), "abc"},  // no stop character: all blanks
      {cutTrailingChar("ab;;", ';'), "ab;"},
      {cutTrailingChar("ab", ';'), "ab"},
      {removeText("xAbyaBz", "ab"), "xyz"},
      {collapseRepeats("a,,,,b", ","), "a,b"},
      {collapseRepeats("a  bXxXx", "x"), "a  bx"},  // each pair becomes s as given
      {crLfToBlank("a" + CRLF + "b\nc"), "a b\nc"},
      {replaceLineBreaks("a" + CRLF + "b\rc\nd", '#'), "a##b#c#d"},
  });
}

// With the last argument false, a pair inside single quotes is kept; with true, it goes too. An
// unclosed start changes nothing. An empty end cuts to the end of the text, and an empty start
// cuts from the beginning but keeps the end marker.
TEST(StringRoutines, DeleteBetween) {
  expectTexts({
      {deleteBetween("select 1 /* x */ from t", "/*", "*/", false), "select 1  from t"},
      {deleteBetween("a /* x */ b /* y */", "/*", "*/", false), "a  b "},
      {deleteBetween("select '/* k */' /* x */ from t", "/*", "*/", false),
       "select '/* k */'  from t"},
      {deleteBetween("select '/* k */' from t", "/*", "*/", true), "select '' from t"},
      {deleteBetween("a /* open", "/*", "*/", false), "a /* open"},
      {deleteBetween("abc -- x", "--", "", true), "abc "},
      {deleteBetween("head]body", "", "]", true), "]body"},
      {deleteBetween("abc", " ", "", true), "abc"},
  });
}

// With false, stripQuotes checks only the start and then cuts the quote's length from both ends,
// so 'abc gives ab. With true, both ends must hold the quote.
TEST(StringRoutines, Quoting) {
  expectTexts({
      {doubleQuotes("O'Neil's"), "O''Neil''s"},
      {stripQuotes("'abc'", "'", true), "abc"},
      {stripQuotes("'abc", "'", true), "'abc"},
      {stripQuotes("'abc", "'", false), "ab"},
      {stripQuotes("abc'", "'", false), "abc'"},
      {stripQuotes("'", "'", true), ""},
      {stripQuotes("[[x]]", "[[", false), "x"},
      {unquoteStr("  'a b' "), "a b"},
      {balanceQuoteChars("''a'", '\''), "'a'"},
      {balanceQuoteChars("'a'''", '\''), "'a'"},
      {balanceQuoteChars("a", '\''), "a"},
      {unquoteTokens("'a'', b ,''c'", '\'', ","), "a,b,c"},
  });
}

TEST(StringRoutines, SearchFromStart) {
  // Positions count from 1 and 0 means not found. With true, strPosFrom compares case, so B is
  // absent from abab.
  EXPECT_EQ(strPosFrom("b", "abab", 1, true), 2);
  EXPECT_EQ(strPosFrom("b", "abab", 3, true), 4);
  EXPECT_EQ(strPosFrom("b", "abab", 0, false), 4);
  EXPECT_EQ(strPosFrom("B", "abab", 1, true), 0);
  // The base searches start at the given position of the whole text.
  EXPECT_EQ(posOutsideQuotesFrom(",", "a,'b,c',d", 3), 8);
  // From 3 the search begins on the opening quote, so the commas of 'b,c' are skipped and 8 is
  // found.
  EXPECT_EQ(posOutsideQuotesFrom(",", "a,'b,c',d", 1), 2);
  // A hit that is the text's last character counts as absent.
  EXPECT_EQ(posOutsideQuotesFrom(",", "ab,", 1), 0);
  EXPECT_EQ(posOutsideQuotesFrom(",", "abc", 1), 0);
  EXPECT_EQ(posOutsideBracketsAndQuotesFrom(",", "x,f(a,b),c", 3), 9);
  EXPECT_EQ(posOutsideBracketsFrom(",", "f(a,b),c", 1), 7);
  EXPECT_EQ(posOutsideDoubleQuotesFrom(",", "\"a,b\",c", 1), 6);
  // The from inside parentheses is skipped. Starting at 12, inside the first from, the search
  // finds the next one at 17.
  EXPECT_EQ(posSqlKeywordFrom("from", "select x from (select y from z)", 1), 10);
  EXPECT_EQ(posSqlKeywordFrom("from", "select x from t from u", 12), 17);
  EXPECT_EQ(posSqlKeywordFrom("from", "select x", 1), 0);
  EXPECT_EQ(posSqlWord("id", "select t.id from t", 1), 10);
  EXPECT_EQ(posSqlWord("id", "select t.id from t", 11), 0);
  // wordAfter matches the keyword with case and gives an empty text when no word follows.
  EXPECT_EQ(wordAfter("  create  table   kvd_s17 (", "table"), "kvd_s17");
  EXPECT_EQ(wordAfter("create table", "table"), "");
  EXPECT_EQ(wordAfter("create TABLE x", "table"), "");
}

// The fourth argument of strReplace ignores case and the fifth replaces every hit. Replaced text
// is not searched again, so a to aa on aaa gives six letters.
TEST(StringRoutines, Replacement) {
  // replaceWholeWord skips quoted text and longer words such as Select. replaceSqlWord matches
  // after a dot and inside parentheses, but not in id2 or id=1.
  expectTexts({
      {strReplace("aAa", "a", "b", true, true), "bbb"},
      {strReplace("aAa", "a", "b", false, true), "bAb"},
      {strReplace("aAa", "a", "b", true, false), "bAa"},
      {strReplace("aaa", "a", "aa", false, true), "aaaaaa"},
      {strReplace("abab", "ab", "", false, true), ""},
      {strReplace("abc", "", "x", false, true), "abc"},
      {strReplace("", "a", "x", false, true), ""},
      {strReplace("äÄ", "ä", "e", true, true), "ee"},  // fast search folds umlauts
      {replaceFirstText("x AND y and z", "and", "or"), "x or y and z"},
      {replaceWholeWord("Select a, sel from t where x = 'sel'", "SEL", "b"),
       "Select a, b from t where x = 'sel'"},
      {replaceWholeWord("ab ab ab", "ab", "ab ab"), "ab ab ab ab ab ab"},
      {replaceSqlWord("t.id = id2 or id=1 or (id)", "id", "k"), "t.k = id2 or id=1 or (k)"},
  });
}

TEST(StringRoutines, ComparisonAndTests) {
  // Both sides are trimmed before the case-folded comparison.
  EXPECT_TRUE(isSameText(" Abc", "aBC "));
  EXPECT_FALSE(isSameText("Ä", "ä"));  // ASCII folding only
  EXPECT_TRUE(isSameTextNoBlanks("a b\tc", "ABC"));
  EXPECT_FALSE(isSameTextNoBlanks("ab", "abc"));
  EXPECT_TRUE(startsWithText("AB", "abcdef", false));
  EXPECT_FALSE(startsWithText("abc", "ab", false));
  EXPECT_TRUE(startsWithText("", "ab", false));
  EXPECT_TRUE(startsWithText("ab ", "ab", true));
  EXPECT_FALSE(startsWithText("ab", "abc", true));
  EXPECT_TRUE(startsWithText("ab ", "AB x", false));  // both sides trimmed after the cut
  // isWildcard looks only at the first character, so a* and a blank before a star are plain.
  for (const char *wild : {"#1", "%a", "*", "?x"}) EXPECT_TRUE(isWildcard(wild)) << wild;
  for (const char *plain : {"", "  ", "a*", " *"}) EXPECT_FALSE(isWildcard(plain)) << plain;
}

// Reading skips leading blanks and stops at the first non-digit. A $, x, X or 0x prefix reads hex,
// and $FFFFFFFF wraps to -1. A number too long for int keeps only the digits read before it would
// overflow.
TEST(StringRoutines, StrToIntSafe) {
  const struct {
    const char *text;
    int expected;
  } cases[] = {
      {"", 0},          {"   ", 0},       {"42", 42},       {"  -17", -17},
      {"+8", 8},        {"12a", 12},      {"abc", 0},       {"$1F", 31},
      {"x10", 16},      {"X10", 16},      {"0x1f", 31},     {"-$10", -16},
      {"$FFFFFFFF", -1}, {"2147483647", 2147483647},        {"-2147483648", -2147483647 - 1},
      {"99999999999", 999999999},  // reading stops before the value overflows
      {"0", 0},         {"007", 7},       {"1 2", 1},
  };
  for (const auto &c : cases) EXPECT_EQ(strToIntSafe(c.text), c.expected) << c.text;
}

TEST(StringRoutines, StrToFloatSafeReadsTheGermanComma) {
  EXPECT_DOUBLE_EQ(strToFloatSafe(""), 0);
  EXPECT_DOUBLE_EQ(strToFloatSafe("  "), 0);
  EXPECT_DOUBLE_EQ(strToFloatSafe("12,5"), 12.5);
  EXPECT_DOUBLE_EQ(strToFloatSafe(" -0,25 "), -0.25);
  EXPECT_DOUBLE_EQ(strToFloatSafe(",5"), 0.5);
  EXPECT_DOUBLE_EQ(strToFloatSafe("1,5E3"), 1500);
  // Each bad input must raise EConvertError with a message quoting the input as given. 1E999,
  // beyond the double range, counts as bad.
  for (const char *bad : {"12.5", "1,2,3", "abc", "1 000", "-", "1e", "1E999"}) {
    try {
      strToFloatSafe(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError &e) {
      EXPECT_EQ(e.Message(), QString("'%1' ist kein gültiger Gleitkommawert").arg(bad));
    }
  }
}

// capitalizeWords starts words after blanks and hyphens, and leaves a word beginning with a
// non-ASCII letter as it is. SeparatorByName ignores case and returns an unknown name unchanged.
TEST(StringRoutines, WordsSeparatorsAndMasks) {
  expectTexts({
      {boolToYesNo(true), "Yes"},
      {boolToYesNo(false), "No"},
      {capitalizeWords("HANS-PETER mÜLLER 2te"), "Hans-Peter Müller 2te"},
      {capitalizeWords("änne ärger"), "änne ärger"},
      {capitalizeWords("straße x"), "Straße X"},
      {SeparatorByName("Leerzeichen"), " "},
      {SeparatorByName("leer"), " "},
      {SeparatorByName("TAB"), "\t"},
      {SeparatorByName("Semikolon"), ";"},
      {SeparatorByName("Komma"), ","},
      {SeparatorByName("Punkt"), "."},
      {SeparatorByName("Doppelpunkt"), ":"},
      {SeparatorByName("#13#10"), CRLF},
      {SeparatorByName("CRLF"), CRLF},
      {SeparatorByName("#13"), "\r"},
      {SeparatorByName("cr"), "\r"},
      {SeparatorByName("#10"), "\n"},
      {SeparatorByName("Lf"), "\n"},
      {SeparatorByName("|"), "|"},
      {SeparatorByName("Xy"), "Xy"},
      {maskToLikePattern("Me*er??", false), "Me%er__"},
      {maskToLikePattern("**A#%", false), "%A%"},
      {maskToLikePattern(" a* ", true), "a%"},
      {maskToLikePattern(" a* ", false), " a% "},
  });
}

// In ab CR LF cd, the CR at 3 and the LF at 4 give row 2, column 0. An offset of 0, past the end
// or negative gives 0 and 0.
TEST(StringRoutines, OffsetToRowAndColumn) {
  const QString text = "ab" + CRLF + "cd";
  const struct {
    int offset, row, col;
  } cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 2, 0}, {4, 2, 0}, {5, 2, 1}, {6, 2, 2},
               {0, 0, 0}, {7, 0, 0}, {-1, 0, 0}};
  for (const auto &c : cases) {
    // Starting both at -5 shows that every case writes both outputs.
    int row = -5, col = -5;
    strOffsetToRowCol(text, c.offset, row, col);
    EXPECT_EQ(row, c.row) << c.offset;
    EXPECT_EQ(col, c.col) << c.offset;
  }
}

// When one side is blank, the other comes back unchanged. With its last argument true,
// sqlEqualsCondition upper-cases the value, umlauts included; it doubles single quotes either way.
TEST(StringRoutines, SqlFragments) {
  expectTexts({
      {sqlAndCondition("a = 1", " ", true), "a = 1"},
      {sqlAndCondition("", "b = 2", true), "b = 2"},
      {sqlAndCondition("a = 1", "b = 2", true), "(a = 1) " + CRLF + " and (b = 2)"},
      {sqlAndCondition("a = 1", "b = 2", false), "a = 1" + CRLF + " and b = 2"},
      {sqlEqualsCondition("name", "O'Neil", true), "( upper(name) = 'O''NEIL')"},
      {sqlEqualsCondition("name", "Müller", true), "( upper(name) = 'MÜLLER')"},
      {sqlEqualsCondition("name", "O'Neil", false), "( name = 'O''Neil')"},
      {sqlEqualsCondition(" ", "x", false), ""},
  });
}
