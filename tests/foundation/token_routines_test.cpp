// Tokens and delimited lists: splitting, reading and writing tokens, the
// outside splitters, the delimited-line reader and line-list operations.
#include "foundation/token_routines.h"

#include <gtest/gtest.h>

#include "platform/string_list.h"

// Readable texts in failure messages.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Gives the list's entries as a QStringList, so that EXPECT_EQ can compare them with the expected
// lists and print both on failure.
QStringList entries(const TStringList &list) { return list.toQStringList(); }

// Returns its argument unchanged, so that a braced list reaches EXPECT_EQ as one QStringList
// argument and not as a brace list split at its commas.
QStringList listOf(const QStringList &items) { return items; }

}  // namespace

// A blank separator drops empty parts; a non-blank one keeps them, including the one after a
// trailing separator. With duplicates not kept, later entries equal to an earlier one are dropped
// regardless of case, umlauts included. Without trimming, the blanks around parts stay. A
// separator of several characters matches regardless of case, and an empty separator leaves the
// text whole.
TEST(TokenRoutines, StrToListSplitsKeepsAndDropsParts) {
  const struct {
    const char *text;
    const char *separator;
    bool trimItems;
    bool keepDuplicates;
    QStringList expected;
  } cases[] = {
      {"a;;b", ";", true, true, {"a", "", "b"}},
      {"a  b", " ", true, true, {"a", "b"}},       // blank separator drops empty parts
      {"a;b;", ";", true, true, {"a", "b", ""}},
      {"", ";", true, true, {}},
      {";", ";", true, true, {"", ""}},
      {"x;X;y", ";", true, false, {"x", "y"}},
      {"ä;Ä", ";", true, false, {"ä"}},             // duplicates fold the code page
      {" a ; b", ";", false, true, {" a ", " b"}},
      {"aXXbxxc", "xx", true, true, {"a", "b", "c"}},  // separator ignores case
      {"abc", "", true, true, {"abc"}},
  };
  // One list serves every case, so each case starts from the entries the previous case left.
  TStringList list;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // "old" is added before each call, yet no expected list holds it: strToList empties the list
    // before splitting. Its return value equals the number of parts.
    list.Add("old");
    EXPECT_EQ(strToList(&list, c.text, c.separator, c.trimItems, c.keepDuplicates),
              c.expected.size());
    EXPECT_EQ(entries(list), c.expected);
  }
  // A null list gives 0 and no split.
  EXPECT_EQ(strToList(nullptr, "a;b", ";", true, true), 0);
  // The count follows the same rules as the split: "a;;" has three parts, two of them empty, and
  // an empty text has none.
  EXPECT_EQ(getTokenCount("a; b", ";"), 2);
  EXPECT_EQ(getTokenCountSemi("a;;"), 3);
  EXPECT_EQ(getTokenCount("", ";"), 0);
}

TEST(TokenRoutines, GetTokenAndFriends) {
  // From token 2 of "a; b ;c", one token gives the trimmed "b". Two tokens are rejoined with a
  // bare separator, giving "b;c", and a count of 9 stops at the last token. A count of 0 still
  // gives one token, while a start of 0 or past the last token gives "".
  EXPECT_EQ(getToken("a; b ;c", ";", 2, 1), "b");
  EXPECT_EQ(getToken("a; b ;c", ";", 2, 2), "b;c");
  EXPECT_EQ(getToken("a; b ;c", ";", 2, 9), "b;c");
  EXPECT_EQ(getToken("a; b ;c", ";", 1, 0), "a");
  EXPECT_EQ(getToken("a; b ;c", ";", 4, 1), "");
  EXPECT_EQ(getToken("a; b ;c", ";", 0, 1), "");
  EXPECT_EQ(getTokenSemi("x;y", 2, 1), "y");
  // The last token is empty when the text ends in the separator or is empty.
  EXPECT_EQ(getLastToken("a;b;c", ";"), "c");
  EXPECT_EQ(getLastToken("a;b;", ";"), "");
  EXPECT_EQ(getLastToken("", ";"), "");
  // The last token and the separator before it go, also for "::". A text without the separator
  // gives "" rather than itself.
  EXPECT_EQ(removeLastToken("a-b-c", "-"), "a-b");
  EXPECT_EQ(removeLastToken("a::b", "::"), "a");
  EXPECT_EQ(removeLastToken("abc", "-"), "");
  EXPECT_EQ(removeLastToken("  ", "-"), "");
  // The index is 1-based and found by comparing trimmed tokens regardless of case, so "B" matches
  // " b " at 2; 0 means not found.
  EXPECT_EQ(tokenIndex("B", "a; b ;c", ";"), 2);
  EXPECT_EQ(tokenIndex("d", "a;b", ";"), 0);
}

// The rest of the text from token n comes back raw: separators and blanks stay, as in " b". A text
// with no separator gives "" even for n = 1. A blank separator treats a run of blanks as one, and
// the separator "b" matches only exactly, so "B" does not split.
TEST(TokenRoutines, GetTokensFromKeepsSeparators) {
  const struct {
    const char *text;
    const char *separator;
    int n;
    const char *expected;
  } cases[] = {
      {"a;b;c", ";", 2, "b;c"}, {"a;b;c", ";", 3, "c"},   {"a;b;c", ";", 4, ""},
      {"a;b;c", ";", 1, "a;b;c"}, {"abc", ";", 1, ""},     // no separator at all
      {"a  b c", " ", 2, "b c"},  {"a;B;c", "b", 2, ""},   // plain, exact case
      {"a ; b", ";", 2, " b"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.n));
    EXPECT_EQ(getTokensFrom(c.text, c.separator, c.n), c.expected);
  }
  EXPECT_EQ(getTokensFromSemi("x;y;z", 3), "z");
}

TEST(TokenRoutines, SetTokenPadsAndReplaces) {
  // Setting token 4 of "a;b" first pads with one empty token, giving "a;b;;x". Replacing a token
  // rejoins the trimmed tokens, so " b " and its neighbours lose their blanks. A position of 0
  // gives "".
  EXPECT_EQ(setToken("a;b", ";", 4, "x"), "a;b;;x");
  EXPECT_EQ(setToken("a; b ;c", ";", 2, "z"), "a;z;c");
  EXPECT_EQ(setToken("", ";", 1, "x"), "x");
  EXPECT_EQ(setToken("a;b", ";", 0, "x"), "");
  TStringList list;
  list.AddStrings(QStringList{"a", "b", "c"});
  // setListCount cuts the list down or pads it with empty entries, and a negative count empties
  // it.
  setListCount(list, 1);
  EXPECT_EQ(entries(list), listOf({"a"}));
  setListCount(list, 3);
  EXPECT_EQ(entries(list), listOf({"a", "", ""}));
  setListCount(list, -1);
  EXPECT_EQ(list.Count(), 0);
}

TEST(TokenRoutines, OutsideSplitters) {
  TStringList list;
  // Commas inside parentheses do not split, and parts are trimmed, so " c" becomes "c". This
  // splitter treats quotes as ordinary characters.
  EXPECT_EQ(strToListOutsideBrackets(list, "f(a,b), c", ","), 2);
  EXPECT_EQ(entries(list), listOf({"f(a,b)", "c"}));
  strToListOutsideBrackets(list, "'a,b'", ",");  // quotes do not hide
  EXPECT_EQ(entries(list), listOf({"'a", "b'"}));
  EXPECT_EQ(strToListOutsideBracketsAndQuotes(list, "f(a,b), 'x,y' ,c", ","), 3);
  EXPECT_EQ(entries(list), listOf({"f(a,b)", "'x,y'", "c"}));
  // A blank separator takes a run of blanks as one, and a text without the separator comes back as
  // one trimmed part.
  strToListOutsideBracketsAndQuotes(list, "a   b c", " ");
  EXPECT_EQ(entries(list), listOf({"a", "b", "c"}));
  strToListOutsideBracketsAndQuotes(list, " x ", ",");
  EXPECT_EQ(entries(list), listOf({"x"}));
  // The separator " and " matches regardless of case, so "AND" splits too.
  strToListOutsideBracketsAndQuotes(list, "a AND b and c", " and ");
  EXPECT_EQ(entries(list), listOf({"a", "b", "c"}));
  // "old" is added before splitting an empty text, and the count of 0 afterwards shows the list is
  // emptied even when there is nothing to split.
  list.Add("old");
  EXPECT_EQ(strToListOutsideBracketsAndQuotes(list, "", ","), 0);
  EXPECT_EQ(list.Count(), 0);
  // A comma inside double quotes does not split, and the quotes stay part of the entry.
  strToListOutsideDoubleQuotes(list, "\"a,b\",c", ",");
  EXPECT_EQ(entries(list), listOf({"\"a,b\"", "c"}));

  // Tokens are counted from 1 with the same bracket and quote rules and come back trimmed; a
  // position of 0 or past the last token gives "".
  EXPECT_EQ(getBracketQuoteToken("f(a,b), 'x,y', c", ",", 2), "'x,y'");
  EXPECT_EQ(getBracketQuoteToken("f(a,b), 'x,y', c", ",", 4), "");
  EXPECT_EQ(getBracketQuoteToken("a,b", ",", 0), "");
  EXPECT_EQ(getBracketToken("f(a,b), c", ",", 1), "f(a,b)");
  EXPECT_EQ(getDoubleQuoteToken("\"a,b\",c", ",", 2), "c");
}

TEST(TokenRoutines, StrToListOutsideSplitsScripts) {
  TStringList list;
  // Parts stay as they are except the last; literals and brackets hide.
  EXPECT_EQ(strToListOutside(list, "select 1;\r\ninsert into t values ('a;b', f(1;2));\\x",
                             ";\\", true),
            4);
  EXPECT_EQ(entries(list),
            listOf({"select 1", "\r\ninsert into t values ('a;b', f(1;2))", "", "x"}));
  // A trailing separator gives a trailing empty part.
  strToListOutside(list, "a;", ";", true);
  EXPECT_EQ(entries(list), listOf({"a", ""}));
  // With a blank separator set, parts are trimmed and empty ones are dropped.
  strToListOutside(list, "a  b ", " ", true);  // blank set: parts trimmed
  EXPECT_EQ(entries(list), listOf({"a", "b"}));
  // With false as the last argument, the "(" inside the literal counts as an open bracket that
  // never closes, so neither later ";" splits.
  strToListOutside(list, "'(';x;y", ";", false);  // the bracket in the literal counts
  EXPECT_EQ(entries(list), listOf({"'(';x;y"}));
  EXPECT_EQ(strToListOutside(list, "", ";", true), 0);
}

// The entries must not share the text they were split from: after the source string is overwritten
// in place, the list still holds the original parts, both when the text splits and when it stays
// whole.
TEST(TokenRoutines, StrToListOutsideKeepsItsPartsWhenTheTextChanges) {
  TStringList list;
  const struct {
    const char *text;
    QStringList parts;
  } cases[] = {{"a;b", {"a", "b"}}, {"ab", {"ab"}}};
  for (const auto &c : cases) {
    QString text = QString::fromLatin1(c.text);
    strToListOutside(list, text, ";", true);
    text.fill(QLatin1Char('x'));  // the same buffer, written in place
    EXPECT_EQ(entries(list), c.parts) << c.text;
  }
}

// A qualified field loses its qualifiers, and doubled qualifiers are kept as they are unless the
// last argument is true. A qualifier not followed by the separator stays in the field. Blanks
// before an opening qualifier are skipped, a field without an opening qualifier is read as it
// stands, and an unclosed field runs to the end. An empty line still gives one empty field.
TEST(TokenRoutines, GetTokenExReadsDelimitedLines) {
  const struct {
    const char *line;
    const char *sep;
    const char *qualifier;
    bool doubled;
    QStringList expected;
  } cases[] = {
      {"1;'a;b';'it''s'", ";", "'", false, {"1", "a;b", "it''s"}},
      {"'x'y';z", ";", "'", false, {"x'y", "z"}},
      {"x;", ";", "'", false, {"x", ""}},
      {"'it''s'", ";", "'", true, {"it's"}},
      {"'a'';b'", ";", "'", true, {"a';b"}},
      {"  'ab'", ";", "'", false, {"ab"}},
      {"a'b", ";", "'", false, {"a'b"}},
      {"1;'';3", ";", "'", false, {"1", "", "3"}},
      {"a \"b c\" d", " ", "\"", false, {"a", "b c", "d"}},
      {"'open;x", ";", "'", false, {"open;x"}},
      {"", ";", "'", false, {""}},
  };
  TStringList list;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(getTokenEx(list, c.line, c.sep, c.qualifier, c.doubled), c.expected.size());
    EXPECT_EQ(entries(list), c.expected);
  }
  // A separator of two characters gives -1 and an empty qualifier gives -2. In both cases the list
  // keeps the "kept" entry and its count.
  list.Add("kept");
  const int fields = list.Count();
  EXPECT_EQ(getTokenEx(list, "a;b", ";;", "'", false), -1);
  EXPECT_EQ(getTokenEx(list, "a;b", ";", "", false), -2);
  EXPECT_EQ(list.Count(), fields);
}

TEST(TokenRoutines, ListOperations) {
  TStringList list;
  TStringList other;
  list.AddStrings(QStringList{" a", "B", "c", "ä"});
  other.AddStrings(QStringList{"b ", "Ä"});
  // Entries of list found in other are removed by comparing them regardless of case, umlauts
  // included. Both lists come out trimmed: " a" becomes "a" in list and "b " becomes "b" in other.
  EXPECT_TRUE(listExcept(list, other, true));
  EXPECT_EQ(entries(list), listOf({"a", "c"}));
  EXPECT_EQ(entries(other), listOf({"b", "Ä"}));
  other.AddStrings(QStringList{"A", "C"});
  // The expected list further down holds only the entries added after this call, so this call with
  // "A" and "C" in other left the list empty.
  EXPECT_FALSE(listExcept(list, other, false));

  list.AddStrings(QStringList{" ab ", "äx"});
  // Entries are trimmed first and then uppercased, umlauts included, so " ab " and "äx" become
  // "AB" and "ÄX".
  trimListEntries(list);
  upperListEntries(list);
  EXPECT_EQ(entries(list), listOf({"AB", "ÄX"}));
  list.Add("longer");
  // The longest entry is counted in characters, so "longer" gives 6; an empty list gives 0.
  EXPECT_EQ(maxStringLength(list), 6);
  list.Clear();
  EXPECT_EQ(maxStringLength(list), 0);
}

// Lines containing "where" in any case are removed unless they also contain "keep". Trailing empty
// lines and the final CR LF go as well. An empty exception removes every matching line.
TEST(TokenRoutines, DeleteLinesContaining) {
  QString text = "select a\r\nwhere x\r\nWHERE y keep\r\n\r\n";
  EXPECT_TRUE(deleteLinesContaining(text, "where", "keep"));
  EXPECT_EQ(text, "select a\r\nWHERE y keep");
  EXPECT_TRUE(deleteLinesContaining(text, "WHERE", ""));
  EXPECT_EQ(text, "select a");
  text = "a\r\nb\r\n";
  // Nothing matched, so the call answers false, yet the trailing CR LF is still cut.
  EXPECT_FALSE(deleteLinesContaining(text, "x", ""));
  EXPECT_EQ(text, "a\r\nb");
}

TEST(TokenRoutines, ReplaceLineByKey) {
  TStringList list;
  list.AddStrings(QStringList{"select 1 -- x", "  -- comment", "", "from t",
                              "where a = '--' -- c"});
  // With an empty replacement and false, each line is cut at the first key outside a quoted
  // literal, so "'--'" survives. Lines left blank and lines that were already empty are removed.
  EXPECT_TRUE(replaceLineByKey(list, "--", "", false));
  EXPECT_EQ(entries(list), listOf({"select 1 ", "from t", "where a = '--' "}));

  list.Clear();
  list.AddStrings(QStringList{"select 1 -- x", "-- comment", "from t"});
  // With true, only lines that begin with the key are removed, and a key after other text is kept;
  // a key found nowhere answers false.
  EXPECT_TRUE(replaceLineByKey(list, "--", "", true));
  EXPECT_EQ(entries(list), listOf({"select 1 -- x", "from t"}));
  EXPECT_FALSE(replaceLineByKey(list, "xx", "", true));

  list.Clear();
  list.AddStrings(QStringList{" EXEC_OBJECT=a", "b", "exec_object=c"});
  // A line whose trimmed start matches the key regardless of case is replaced whole. A key found
  // in no line answers false.
  EXPECT_TRUE(replaceLineByKey(list, "exec_object=", "exec_object=x", false));
  EXPECT_EQ(entries(list), listOf({"exec_object=x", "b", "exec_object=x"}));
  EXPECT_FALSE(replaceLineByKey(list, "plugin_name=", "plugin_name=y", false));

  QString text = "a=1\r\nplugin_name=x\r\nb=2\r\n";
  // The same removal works on CR LF text, and the result loses its final CR LF.
  EXPECT_TRUE(replaceTextLineByKey(text, "plugin_name=", "", true));
  EXPECT_EQ(text, "a=1\r\nb=2");
}
