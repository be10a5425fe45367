// Small text, flag, number and list routines.
#include "foundation/small_text_routines.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QRegularExpression>

#include "platform/exceptions.h"
#include "platform/string_list.h"
#include "platform/tobject.h"

// Spaces, line breaks and control characters such as \x01 count as blank. isNoValue is true for
// blank text and for text starting with "-" after any spaces, while "1-" is a value.
TEST(SmallTextRoutines, BlankTestsAndDefaults) {
  for (const char *blank : {"", " ", "\t\r\n", " \x01 "}) EXPECT_TRUE(isEmpty(blank)) << blank;
  EXPECT_FALSE(isEmpty(" a "));
  EXPECT_FALSE(isEmpty(QString(QChar(0xA0))));  // the no-break space is text
  EXPECT_TRUE(isEmptyText(" \r\n\r\n "));
  EXPECT_FALSE(isEmptyText("\r\nx"));
  for (const char *none : {"", "  ", "-", " - 5", "-1", "-0"}) EXPECT_TRUE(isNoValue(none)) << none;
  for (const char *value : {"0", "1", "1-"}) EXPECT_FALSE(isNoValue(value)) << value;
  EXPECT_EQ(iifStr(true, "a", "b"), "a");
  EXPECT_EQ(iifStr(false, "a", "b"), "b");
  EXPECT_EQ(strDefault(" ", "d"), "d");
  EXPECT_EQ(strDefault(" x", "d"), " x");
  EXPECT_EQ(strIfEmpty("", "d"), "d");
  QString text = "\t", result;
  // Blank text is replaced in place, and the result receives the same value.
  strDefaultVar(text, "def", result);
  EXPECT_EQ(text, "def");
  EXPECT_EQ(result, "def");
  TObject a, b;
  // The first object is returned unless it is null.
  EXPECT_EQ(objDefault(&a, &b), &a);
  EXPECT_EQ(objDefault(nullptr, &b), &b);
}

TEST(SmallTextRoutines, SmallTexts) {
  // Positions are 1-based: start 2 with length 3 of "abcdef" gives "bcd". strPos is case-sensitive
  // and gives 0 when nothing is found or the searched text is empty.
  EXPECT_EQ(subStr("abcdef", 2, 3), "bcd");
  EXPECT_EQ(strPos("abcabc", "ca"), 3);
  EXPECT_EQ(strPos("abc", "B"), 0);
  EXPECT_EQ(strPos("abc", ""), 0);
  EXPECT_EQ(firstLine("  first \r\nsecond"), "first");
  EXPECT_EQ(firstLine(""), "");
  // With true, every character gets a backslash in front, not only the dot.
  EXPECT_EQ(escapeChars("a.b", true), "\\a\\.\\b");
  EXPECT_EQ(escapeChars("a.b", false), "a.b");
  EXPECT_EQ(padLeftTo("7", 3, "0"), "007");
  EXPECT_EQ(padLeftTo("1234", 3, "0"), "1234");  // never cut
  // The padding text repeats and is cut to fit: width 4 leaves three places for "ab", giving
  // "aba7". Longer text and empty padding are left unchanged.
  EXPECT_EQ(padLeftTo("7", 4, "ab"), "aba7");
  EXPECT_EQ(padRightTo("7", 4, "ab"), "7aba");
  EXPECT_EQ(padRightTo("7", 3, ""), "7");
  // A character with no counterpart, here the euro sign, becomes "?".
  EXPECT_EQ(ansiToOem(QString::fromUtf8("Äöü ß €x")), QByteArray("\x8E\x94\x81 \xE1 ?x"));
  // Spaces are dropped and the part up to the first "_" goes; the suffix, trimmed and padded to
  // two digits, is joined with "_". Text without "_" gives just "_03", and an empty suffix adds no
  // "_".
  EXPECT_EQ(suffixedName("T _ 01", "7"), "01_07");
  EXPECT_EQ(suffixedName("T_a_b", " 12 "), "a_b_12");
  EXPECT_EQ(suffixedName("plain", "3"), "_03");
  EXPECT_EQ(suffixedName("T_x", ""), "x");
}

TEST(SmallTextRoutines, Flags) {
  // True only when the first character is "1", so "10" is true and " 1" false.
  EXPECT_TRUE(strToBool("1"));
  EXPECT_TRUE(strToBool("10"));
  EXPECT_FALSE(strToBool(" 1"));
  EXPECT_FALSE(strToBool(""));
  EXPECT_EQ(boolToStr(true), "1");
  EXPECT_EQ(boolTo01(false), "0");
  // The case of "ON" is ignored, but leading spaces are not trimmed.
  EXPECT_TRUE(isOn("ON"));
  EXPECT_FALSE(isOn(" on"));
  EXPECT_EQ(boolToOnOff(true), "on");
  EXPECT_EQ(boolToOnOff(false), "off");
  // Positions are 1-based; 0 and positions beyond the text read as false.
  EXPECT_TRUE(flagAt("0100", 2));
  EXPECT_FALSE(flagAt("0100", 1));
  EXPECT_FALSE(flagAt("0100", 0));
  EXPECT_FALSE(flagAt("0100", 5));
  QString flags = "000";
  EXPECT_TRUE(setFlagAt(flags, 3, true));
  EXPECT_EQ(flags, "001");
  EXPECT_TRUE(setFlagAt(flags, 3, false));
  EXPECT_EQ(flags, "000");
  // An out-of-range position makes setFlagAt return false and leave the text unchanged.
  EXPECT_FALSE(setFlagAt(flags, 4, true));
  EXPECT_FALSE(setFlagAt(flags, 0, true));
  EXPECT_EQ(flags, "000");
}

// Length 0 allows any length, otherwise the length must match exactly. A sign is allowed only
// first, and "+" alone passes.
TEST(SmallTextRoutines, NumericTests) {
  const struct {
    const char *text;
    int length;
    bool allowSign, expected;
  } numeric[] = {
      {"123", 0, false, true},  {"123", 3, false, true}, {"123", 2, false, false},
      {"", 0, true, false},     {"-12", 0, false, false}, {"-12", 0, true, true},
      {"1-2", 0, true, false},  {"12 ", 0, false, false}, {"+", 0, true, true},
  };
  for (const auto &c : numeric)
    EXPECT_EQ(isNumeric(c.text, c.length, c.allowSign), c.expected) << c.text;
  // plain asks whether the text looks like an integer, convertible whether it also fits an int:
  // "+" and "99999999999" look like one but don't convert, while the int minimum -2147483648 does.
  const struct {
    const char *text;
    bool plain, convertible;
  } integer[] = {
      {"+", true, false},          {" 42 ", true, true},         {"-7", true, true},
      {"", false, false},          {"4 2", false, false},        {"1.0", false, false},
      {"99999999999", true, false}, {"-2147483648", true, true}, {"x1", false, false},
  };
  for (const auto &c : integer) {
    EXPECT_EQ(isInteger(c.text, false), c.plain) << c.text;
    EXPECT_EQ(isInteger(c.text, true), c.convertible) << c.text;
  }
  EXPECT_EQ(digitsOnly("a1-b2 3"), "123");
  // Only the digits are read, so "0815" gives 815; text without digits gives 0.
  EXPECT_EQ(digitsToInt("Nr. 0815/x"), 815);
  EXPECT_EQ(digitsToInt("none"), 0);
}

// Truncates toward zero; a value beyond the int range throws EConvertError quoting the truncated
// number.
TEST(SmallTextRoutines, TruncFloatToInt) {
  EXPECT_EQ(truncFloatToInt(3.99), 3);
  EXPECT_EQ(truncFloatToInt(-3.99), -3);
  EXPECT_EQ(truncFloatToInt(2147483647.5), 2147483647);
  try {
    truncFloatToInt(3e9);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "'3000000000' ist kein gültiger Integerwert");
  }
}

TEST(SmallTextRoutines, HexAndGuid) {
  // Accepts only an even count of uppercase hex digits once trimmed, so "F", "ff" and "ABC" fail.
  for (const char *hex : {"00", "FF", " 0A1B "}) EXPECT_TRUE(isHexText(hex)) << hex;
  for (const char *other : {"", "F", "ff", "0G", "ABC"}) EXPECT_FALSE(isHexText(other)) << other;
  EXPECT_EQ(hexToInt("ff"), 255);
  // hexToInt accepts lowercase; an invalid digit counts 0 but keeps its place, so "1G" is 1 * 16 +
  // 0 = 16.
  EXPECT_EQ(hexToInt("1G"), 16);  // G counts 0 but keeps its place
  EXPECT_EQ(hexToInt(""), 0);
  EXPECT_EQ(byteToHex(10), "0A");
  EXPECT_EQ(byteToHex(255), "FF");
  // At least two digits, never cut, so 4096 gives "1000".
  EXPECT_EQ(byteToHex(4096), "1000");
  const QString guid = newGuidStr();
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(guid).hasMatch()) << guid.toStdString();
  EXPECT_NE(guid, newGuidStr());
}

TEST(SmallTextRoutines, Lists) {
  TStringList list;
  // A null list is refused.
  EXPECT_FALSE(addToList(nullptr, "a", true, true));
  EXPECT_TRUE(addToList(&list, "a", false, false));
  // With the fourth argument false, "A" is refused as a match of "a"; with it true it is added.
  // The third argument likewise decides whether the blank " " is added.
  EXPECT_FALSE(addToList(&list, "A", false, false));  // the list ignores case
  EXPECT_TRUE(addToList(&list, "A", false, true));
  EXPECT_FALSE(addToList(&list, " ", false, true));
  EXPECT_TRUE(addToList(&list, " ", true, true));
  EXPECT_TRUE(listContains(&list, "a"));
  EXPECT_FALSE(listContains(&list, "b"));
  EXPECT_FALSE(listContains(nullptr, "a"));
  EXPECT_EQ(listToText(list, "|"), "a|A| ");
  EXPECT_EQ(listToSemiText(list), "a;A; ");
  EXPECT_EQ(listToSemiText(TStringList()), "");
}

TEST(SmallTextRoutines, Objects) {
  struct Handler {
    void a() {}
    void b() {}
  } h1, h2;
  // Both the object and the method must match.
  EXPECT_TRUE(sameMethod(&h1, &Handler::a, &h1, &Handler::a));
  EXPECT_FALSE(sameMethod(&h1, &Handler::a, &h1, &Handler::b));
  EXPECT_FALSE(sameMethod(&h1, &Handler::a, &h2, &Handler::a));
  auto *list = new TStringList;
  // The list is deleted and the pointer set to null, so a second call finds nothing to free.
  freeAndNilList(list);
  EXPECT_EQ(list, nullptr);
  freeAndNilList(list);  // nothing held: nothing happens
  QPointer<QObject> component = new QObject;
  // The QObject is deleted, which leaves the QPointer null; a null argument is accepted.
  freeComponent(component);
  EXPECT_TRUE(component.isNull());
  freeComponent(nullptr);
}
