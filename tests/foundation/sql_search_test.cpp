// Searches in SQL texts: end-mark searches outside literals and brackets,
// whole-word search, identifiers, separators outside brackets, ";"-lists
// and character filters.
#include "foundation/sql_search.h"

#include <gtest/gtest.h>

// Readable texts in failure messages.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// One table row: the search function, its two arguments as UTF-8 and the expected position counted
// from 1.
struct SearchCase {
  int (*search)(const QString &, const QString &);
  const char *text;
  const char *sub;
  int expected;
};

// The end-mark searches take (text, sub), the word searches (word, text).
void expectSearches(const std::vector<SearchCase> &cases, bool wordFirst = false) {
  for (const SearchCase &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sub);
    const QString text = QString::fromUtf8(c.text);
    const QString sub = QString::fromUtf8(c.sub);
    // The flag swaps the arguments, so one table layout serves both argument orders.
    EXPECT_EQ(wordFirst ? c.search(sub, text) : c.search(text, sub), c.expected);
  }
}

}  // namespace

TEST(SqlSearch, EndMarkSearchesFindFirstOccurrenceOutside) {
  // A missing end mark gives the text length plus one ("a" gives 2). An empty text gives 0, and so
  // does a search that ends inside an open literal or, for posOutsideBrackets, inside an open
  // bracket. posOutsideBracketsAndQuotes gives length plus one for an open bracket ("f(a and b"
  // has 9 characters and gives 10).
  expectSearches({
      {posOutsideQuotes, "a,'b,c',d", ",", 2},
      {posOutsideQuotes, "'b,c',d", ",", 6},
      {posOutsideQuotes, "a", ",", 2},         // not found: E
      {posOutsideQuotes, "a,,", ",", 2},       // trailing repeats cut: E
      {posOutsideQuotes, "", ",", 0},
      {posOutsideQuotes, "x = 'a and b", " and ", 0},  // open literal, longer sub
      {posOutsideQuotes, "x = a AND b", " and ", 6},   // case ignored
      {posOutsideDoubleQuotes, "\"b,c\",d", ",", 6},
      {posOutsideDoubleQuotes, "'b,c',d", ",", 3},
      {posOutsideBrackets, "f(a,b),c", ",", 7},
      {posOutsideBrackets, "'a,b'", ",", 3},           // quotes do not count
      {posOutsideBrackets, "f(a and b", " and ", 0},
      {posOutsideBracketsAndQuotes, "f(a,b),c", ",", 7},
      {posOutsideBracketsAndQuotes, "f(a,b", ",", 6},   // end mark not tested
      {posOutsideBracketsAndQuotes, "f(a and b", " and ", 10},
      {posOutsideBracketsAndQuotes, "('x,y'),'z',w", ",", 8},
  });
}

TEST(SqlSearch, PosNthCountsFromEitherEndWithOverlaps) {
  const struct {
    const char *text;
    const char *sub;
    int n;
    int expected;
  } cases[] = {
      {"abcabc", "b", 1, 2}, {"abcabc", "B", 2, 5}, {"abcabc", "b", 3, 0},
      {"abcabc", "b", 0, 2}, {"abcabc", "b", -1, 5}, {"abcabc", "b", -2, 2},
      {"abcabc", "b", -3, 0}, {"aaa", "aa", 2, 2}, {"aaa", "aa", -2, 1},
      {"ab", "a", -2, 0},  // must not wrap round to the end again
      {"", "a", 1, 0},
  };
  // posNth counts matches from the start for positive n and from the end for negative n, and n = 0
  // acts like 1. Case is ignored, matches may overlap ("aaa", "aa", 2 gives 2), and asking past
  // the last match gives 0.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.n));
    EXPECT_EQ(posNth(c.text, c.sub, c.n), c.expected);
  }
}

TEST(SqlSearch, WholeWordSearches) {
  // posSqlKeyword skips matches inside brackets and literals and treats the point as part of a
  // word. The other two treat point and "|" as delimiters, and only posWord also finds words
  // inside literals ("'x id ' id" gives 4 against 9).
  expectSearches({
      {posSqlKeyword, "SELECT * FROM t", "select", 1},
      {posSqlKeyword, "selection", "select", 0},
      {posSqlKeyword, "select x from (select y from z)", "from", 10},
      {posSqlKeyword, "select 'from' from t", "from", 15},
      {posSqlKeyword, "select * from tab", "tab", 15},
      {posSqlKeyword, "select * from t", "t", 15},
      {posSqlKeyword, "select * from x", "x", 15},       // one character ending the text
      {posSqlKeyword, "select * from xx", "x", 0},
      {posSqlKeyword, "select (y) from t", "y", 0},     // only inside brackets
      {posSqlKeyword, "a.id = 1", "id", 0},              // the point is no delimiter
      {posSqlKeyword, "x\r\nÄNDERN y", "ändern", 4},     // umlauts fold
      {posWordOutsideQuotes, "a.id = 1", "id", 3},
      {posWordOutsideQuotes, "'x id ' id", "id", 9},
      {posWordOutsideQuotes, "a|b", "b", 3},
      {posWord, "a.id = 1", "id", 3},
      {posWord, "'x id ' id", "id", 4},
      {posWord, "a|b", "b", 3},
      {posWord, "idx id", "id", 5},
      {posWord, "", "id", 0},
  }, true);
}

TEST(SqlSearch, CountsAndContains) {
  // Matches do not overlap ("aaaa" holds "aa" twice). Case folds for umlauts too, and an empty sub
  // counts 0.
  EXPECT_EQ(countText("f((a))", "("), 2);
  EXPECT_EQ(countText("aaaa", "aa"), 2);
  EXPECT_EQ(countText("aAä", "A"), 2);
  EXPECT_EQ(countText("abc", ""), 0);
  // containsText looks for its first argument inside its second; an empty first argument is never
  // contained.
  EXPECT_TRUE(containsText("ÄB", "xäby"));
  EXPECT_FALSE(containsText("", "abc"));
  EXPECT_FALSE(containsText("abc", "ab"));
}

TEST(SqlSearch, IdentifierCharactersAndWords) {
  // Letters, digits, "_", "$", "-" and the German umlauts and ß count as word characters; "é" does
  // not.
  for (const QChar c : QStringLiteral("aZ09_$-ÄÖÜßäöü"))
    EXPECT_TRUE(isWordChar(c)) << int(c.unicode());
  for (const QChar c : QStringLiteral(" .;'(é\t"))
    EXPECT_FALSE(isWordChar(c)) << int(c.unicode());
  // Counts word characters from the 1-based position up to the first other character. From 1 this
  // gives 4, because the hyphen counts. A blank, a position past the end or position 0 gives 0.
  EXPECT_EQ(countWordChars("ab-c d", 1), 4);
  EXPECT_EQ(countWordChars("ab-c d", 3), 2);
  EXPECT_EQ(countWordChars("ab-c d", 5), 0);
  EXPECT_EQ(countWordChars("ab-c d", 7), 0);
  EXPECT_EQ(countWordChars("ab", 0), 0);

  const struct {
    const char *text;
    const char *position;
    const char *expected;
  } cases[] = {
      {"select abc from t", "1;9", "abc"},
      {"select abc from t", "1;8", "abc"},
      {"select abc from t", "1;10", "abc"},
      {"a\r\nx foo_bär-1 y", "2;5", "foo_bär-1"},
      {"ab cd", "1;3", ""},  // on a blank
      {"ab cd", "1;5", "cd"},
      {"ab cd", "3;1", ""},
      {"ab cd", "0;1", ""},
      {"ab cd", " ", ""},
      {"ab cd", "1;9", ""},
  };
  // The position is "row;col", both from 1. Columns 8 to 10 all lie on "abc", so any column inside
  // a word returns the whole word. A blank, a missing row, row 0, a malformed position or a column
  // past the end gives an empty text.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(wordAtRowCol(QString::fromUtf8(c.text), c.position), QString::fromUtf8(c.expected));
  }
}

// Looks for the first of several characters at bracket depth zero and outside literals, as a
// 1-based position or 0. A doubled quote stays inside the literal ("'a''b';c" gives 7), and an
// unclosed literal hides the rest.
TEST(SqlSearch, FindCharOutsideBracketsAndLiterals) {
  const struct {
    const char *chars;
    const char *text;
    bool quotesHideBrackets;
    int expected;
  } cases[] = {
      {";", "a;'b;c';d", false, 2},
      {";", "(a;b);c", false, 6},
      {";", "'a''b';c", false, 7},
      {";", "'(';x", true, 4},
      {";", "'(';x", false, 0},    // the bracket in the literal still counts
      {";\\", "x\\y;z", true, 2},
      {";", "'ab", false, 0},
      {";", "a;'", false, 2},
      {";", "'a'", false, 0},
      {"X", "abx", false, 3},       // case ignored
      {"'(", "a'('", false, 0},     // quotes and brackets are never results
      {";", "", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(findCharOutside(c.chars, c.text, c.quotesHideBrackets), c.expected);
  }
}

TEST(SqlSearch, TextListComparisons) {
  // Entries are trimmed and compared ignoring case, umlauts included. An empty entry matches an
  // empty value, and an empty list matches nothing.
  EXPECT_TRUE(inTextList("B", "a; b ;c"));
  EXPECT_FALSE(inTextList("d", "a;b"));
  EXPECT_TRUE(inTextList("", "a;;b"));
  EXPECT_FALSE(inTextList("a", ""));
  EXPECT_TRUE(inTextList("Ä", "x;ä"));
  // True when the value meets the operator against at least one entry: "m" >= "a" holds, while
  // neither "z" nor "n" satisfies it.
  EXPECT_TRUE(compareTextList("m", "z;a", ">="));
  EXPECT_FALSE(compareTextList("m", "z;n", ">="));
  EXPECT_TRUE(compareTextList("M", "n", "<="));
  EXPECT_FALSE(compareTextList("m", "a;b", "<="));
  EXPECT_TRUE(compareTextList("b", "a;b", "?"));
  // byte-wise in the code page: the euro sign (0x80) sorts before "ä" (0xE4)
  EXPECT_TRUE(compareTextList("€", "ä", "<="));
}

TEST(SqlSearch, CharacterFilters) {
  // keepTextChars turns a tab into a blank when the flag is set and drops it otherwise. It keeps
  // umlauts, CR and LF and drops the euro sign.
  EXPECT_EQ(keepTextChars("a\tb", true), "a b");
  EXPECT_EQ(keepTextChars("a\tb", false), "ab");
  EXPECT_EQ(keepTextChars("Ä\r\n€x~", false), "Ä\r\nx~");
  // keepPrintable drops umlauts, CR and LF, or puts one blank for each when the flag is set; that
  // gives three blanks before "b".
  EXPECT_EQ(keepPrintable("ä\r\nb", false), "b");
  EXPECT_EQ(keepPrintable("ä\r\nb", true), "   b");
  EXPECT_EQ(keepPrintable("", true), "");
}
