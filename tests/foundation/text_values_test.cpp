// Key=value lists and texts: reading, writing, applying.
#include "foundation/text_values.h"

#include <gtest/gtest.h>

#include "platform/string_list.h"

// Readable texts in failure messages.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Reads a key from CRLF lines with = as separator. The output starts as untouched, so a call that
// leaves it unset fails, and the returned value must equal it.
QString listValue(const QString &lines, const QString &key, const QString &def = "dflt") {
  TStringList list;
  list.SetText(lines);
  QString value = "untouched";
  const QString result = getListValue(list, key, def, "=", value);
  EXPECT_EQ(result, value);
  return value;
}

}  // namespace

// Keys match with blanks removed and case folded. Values and the default come back trimmed, and
// the first matching line wins, split at its first =.
TEST(TextValues, GetListValueMatchesNamesWithoutBlanksAndCase) {
  const QString lines = "; comment\r\nTIME_INT  =  60 \r\nx y = 1\r\nname=a=b\r\nempty=\r\nname=second";
  EXPECT_EQ(listValue(lines, "time_int"), "60");
  EXPECT_EQ(listValue(lines, "xy"), "1");
  EXPECT_EQ(listValue(lines, "x y"), "1");     // blanks of the key go too
  EXPECT_EQ(listValue(lines, "NAME"), "a=b");   // first line, first "="
  EXPECT_EQ(listValue(lines, "empty"), "");
  EXPECT_EQ(listValue(lines, "time"), "dflt");  // a prefix of a name is no match
  EXPECT_EQ(listValue(lines, "missing", " d "), "d");  // the default is trimmed too
  EXPECT_EQ(listValue("Äpfel=3", "äpfel"), "3");       // names fold like the code page
}

TEST(TextValues, GetListValueWithOtherSeparator) {
  TStringList list;
  list.SetText("a : 1\r\nb=2");
  QString value;
  EXPECT_EQ(getListValue(list, "A", "", ":", value), "1");
  // The line b=2 has no colon, so the default comes back.
  EXPECT_EQ(getListValue(list, "b", "none", ":", value), "none");
}

// A number other than 0 is true and a word reads as false; a blank or missing value gives the
// default. getListInt reads leading digits, so 12a gives 12 and abc gives 0.
TEST(TextValues, GetListBoolAndInt) {
  TStringList list;
  list.SetText("on=1\r\noff=0\r\nyes=10\r\nword=yes\r\nblank= \r\nn=12a\r\nbad=abc");
  EXPECT_TRUE(getListBool(list, "on", false));
  EXPECT_FALSE(getListBool(list, "off", true));
  EXPECT_TRUE(getListBool(list, "yes", false));
  EXPECT_FALSE(getListBool(list, "word", true));
  EXPECT_TRUE(getListBool(list, "blank", true));
  EXPECT_TRUE(getListBool(list, "missing", true));
  EXPECT_EQ(getListInt(list, "n", 5), 12);
  EXPECT_EQ(getListInt(list, "bad", 5), 0);
  EXPECT_EQ(getListInt(list, "blank", 5), 5);
  EXPECT_EQ(getListInt(list, "missing", -3), -3);
}

// Every matching line is rewritten with the key as given, so ' A =2' becomes a=9, and the index of
// the last match is returned. A missing key is appended, its name padded to the width given.
TEST(TextValues, SetListValueReplacesEveryMatchOrAdds) {
  TStringList list;
  list.SetText("a=1\r\n A =2\r\nb=3\r\nflag");
  EXPECT_EQ(setListValue(list, "a", "9", 0), 1);
  EXPECT_EQ(list.Text(), "a=9\r\na=9\r\nb=3\r\nflag\r\n");
  EXPECT_EQ(setListValue(list, "FLAG", "x", 0), 3);  // a line without "=" is its own name
  EXPECT_EQ(list[3], "FLAG=x");
  EXPECT_EQ(setListValue(list, "c", "4", 5), 4);
  EXPECT_EQ(list[4], "c    =4");
  // A key starting with ; is appended as it stands, without a value.
  EXPECT_EQ(setListValue(list, "; note", "ignored", 0), 5);
  EXPECT_EQ(list[5], "; note");
  EXPECT_EQ(setListBool(list, "b", true), 2);
  EXPECT_EQ(list[2], "b=1");
  EXPECT_EQ(setListBool(list, "d", false), 6);
  EXPECT_EQ(list[6], "d=0");
}

// With ; the items come back trimmed and no separator follows the last one. With CRLF every item
// ends in one.
TEST(TextValues, TextValuesWithSeparator) {
  const struct {
    const char *text, *key, *value, *separator, *expected;
    int index;
  } cases[] = {
      {"a=1;b=2", "b", "3", ";", "a=1;b=3", 1},
      {"a=1;b=2", "c", "3", ";", "a=1;b=2;c=3", 2},
      {"a = 1 ; b=2", "a", "5", ";", "a=5;b=2", 0},  // items come back trimmed
      {"", "c", "3", ";", "c=3", 0},
      {"a=1\r\nb=2", "b", "3", "\r\n", "a=1\r\nb=3\r\n", 1},
      {"a=1\r\nb=2\r\n", "c", "3", "\r\n", "a=1\r\nb=2\r\nc=3\r\n", 2},
      {"", "c", "3", "\r\n", "c=3\r\n", 0},
  };
  for (const auto &c : cases) {
    QString text = c.text;
    EXPECT_EQ(setTextValue(text, c.key, c.value, c.separator), c.index) << c.text;
    EXPECT_EQ(text, c.expected) << c.text;
  }
  QString value;
  EXPECT_EQ(getTextValue("a=1; b = 2 ;c=3", "B", "", ";", value), "2");
  // getTextValueSep takes the separator before the key and also fills the output.
  EXPECT_EQ(getTextValueSep("a=1|b=2", "|", "b", "", value), "2");
  EXPECT_EQ(value, "2");
  EXPECT_EQ(getTextValue("a=1;b=2", "z", "none", ";", value), "none");
}

TEST(TextValues, TextFlagsAndNumbers) {
  QString text = "x=1";
  EXPECT_TRUE(getTextBool("a=0\r\nb=1", "b", false));
  EXPECT_FALSE(getTextBool("a=0\r\nb=1", "a", true));
  EXPECT_TRUE(getTextBool("a=0", "missing", true));
  setTextBool(text, "flag", true);
  setTextInt(text, "n", -5);
  EXPECT_EQ(text, "x=1\r\nflag=1\r\nn=-5\r\n");
}

// A pair without = gets an empty value, and one with an empty key is skipped. The value keeps
// everything after its first =.
TEST(TextValues, SetTextValuesSetsEachPair) {
  QString text = "a=1;b=2";
  EXPECT_EQ(setTextValues(text, "b=3|c|=9| d = x=y", "|"), 0);
  EXPECT_EQ(text, "a=1;b=3;c=;d= x=y");
  QString unchanged = "a=1";
  setTextValues(unchanged, "  ", ";");
  EXPECT_EQ(unchanged, "a=1");
}

// With true, keys absent from the target are appended. A source value left empty does not
// overwrite, and a source line holding only a comment is ignored.
TEST(TextValues, ApplyTextValues) {
  const QString target = "host=old\r\nport=1\r\n-- remark\r\nuser=u";
  const QString source = "port = 2 -- new port\r\nuser=\r\nextra=e\r\n-- only=comment";
  QString all = target;
  EXPECT_EQ(applyTextValues(all, source, true), 4);
  EXPECT_EQ(all, "host=old\r\nport=2\r\n-- remark\r\nuser=u\r\nextra=e\r\n");
  QString known = target;
  EXPECT_EQ(applyTextValues(known, source, false), 1);
  // Only the target's lines are cut at "--"; a value read from source keeps
  // its comment.
  EXPECT_EQ(known, "host=old\r\nport=2 -- new port\r\n-- remark\r\nuser=u\r\n");
  QString none = target;
  EXPECT_EQ(applyTextValues(none, "other=1", false), 0);
  EXPECT_EQ(none, target);  // nothing written, text untouched
}
