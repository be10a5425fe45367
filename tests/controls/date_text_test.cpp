// Reading typed date texts with today pinned to 15.02.2026, the help text
// and the arrow-key stepping.
#include "controls/date_text.h"

#include <gtest/gtest.h>

#include "foundation/calendar_routines.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"

namespace {

// Pins today to noon on 15.02.2026 and checks how interpretDateText reads typed dates. The forms
// covered are a day alone, day and month, two- and four-digit years, today words, relative words
// and signed offsets with units. Each parameterised case expects a dd.mm.yyyy text, an empty
// string for no date, or "refused". Further tests cover the replacement text a shorthand gets,
// dateHelpText, stepDateText's stepping of the part under the caret, and IncMonth and IncYear
// directly.
class DateTextTest : public ::testing::Test {
 protected:
  // The 0.5 puts the pinned moment at noon, and every relative form below counts from 15.02.2026.
  PinnedClock clock{EncodeDate(2026, 2, 15) + 0.5};
  // Declared after clock, so it is built after the clock it refers to and destroyed before it.
  ScopedClock pinned{clock};
};

struct TextCase {
  const char16_t *text;
  const char *expected;  // "dd.mm.yyyy", "" for no date, "refused"
};

// Gives gtest a readable form of a case, its typed text in quotes, for failure messages.
void PrintTo(const TextCase &c, std::ostream *out) { *out << '"' << QString::fromUtf16(c.text).toStdString() << '"'; }

class DateTextCases : public DateTextTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DateTextCases, InterpretsLikeTheUserExpects) {
  const TDateTextResult result = interpretDateText(QString::fromUtf16(GetParam().text));
  const QString expected = QString::fromLatin1(GetParam().expected);
  if (expected == QStringLiteral("refused")) {
    EXPECT_EQ(result.kind, TDateTextResult::Refused);
  } else if (expected.isEmpty()) {
    EXPECT_EQ(result.kind, TDateTextResult::NoDate);
    EXPECT_EQ(result.date, NullDate);
  } else {
    ASSERT_EQ(result.kind, TDateTextResult::Accepted);
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), result.date), expected);
    // An accepted date carries no time of day, even though today is pinned at noon.
    EXPECT_EQ(result.date, DateOf(result.date));
  }
}

// February 2026 has 28 days, so "31" and "3102" are refused while "28" is taken. "+14" runs 15 +
// 14 = 29 past the month's end to 01.03.2026. Two-digit years up to 35 land in 20xx and from 36 in
// 19xx. "+7973j" reaches exactly 9999, "-8000j" and "+2147483647" leave the calendar, and
// "+2147483648" is past the int range. Spaces may surround the dots of "2.4" but may not stand
// between a number and its unit.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTextCases,
    ::testing::Values(
        TextCase{u"", ""}, TextCase{u"  .  .    ", ""},
        TextCase{u"3", "03.02.2026"}, TextCase{u"03", "03.02.2026"}, TextCase{u"31", "refused"},
        TextCase{u"0", "refused"}, TextCase{u"28", "28.02.2026"},
        TextCase{u"0204", "02.04.2026"}, TextCase{u"2.4", "02.04.2026"}, TextCase{u" 2 . 4 ", "02.04.2026"},
        TextCase{u"3102", "refused"}, TextCase{u"0113", "refused"},
        TextCase{u"2.4.04", "02.04.2004"}, TextCase{u"020404", "02.04.2004"},
        TextCase{u"020435", "02.04.2035"}, TextCase{u"020436", "02.04.1936"},
        TextCase{u"020440", "02.04.1940"}, TextCase{u"02042004", "02.04.2004"},
        TextCase{u"2.4.2004", "02.04.2004"}, TextCase{u"01010000", "refused"},
        TextCase{u"2.", "refused"}, TextCase{u"1.2.3.4", "refused"}, TextCase{u"12.3.4", "refused"},
        TextCase{u"123", "refused"}, TextCase{u"2a", "refused"},
        TextCase{u"h", "15.02.2026"}, TextCase{u"heute", "15.02.2026"}, TextCase{u".", "15.02.2026"},
        TextCase{u"heutex", "refused"}, TextCase{u"H", "refused"},
        TextCase{u"g", "14.02.2026"}, TextCase{u"v", "13.02.2026"}, TextCase{u"m", "16.02.2026"},
        TextCase{u"ü", "17.02.2026"}, TextCase{u"übermorgen", "17.02.2026"},
        TextCase{u"+14", "01.03.2026"}, TextCase{u"-1w", "08.02.2026"}, TextCase{u"+2mon", "15.04.2026"},
        TextCase{u"+1j", "15.02.2027"}, TextCase{u"+3tage", "18.02.2026"}, TextCase{u"-0", "15.02.2026"},
        TextCase{u"+3 tage", "refused"}, TextCase{u"+x", "refused"}, TextCase{u"-", "refused"},
        TextCase{u"+2T", "refused"}, TextCase{u"+2147483648", "refused"},
        TextCase{u"+2147483647", "refused"}, TextCase{u"-8000j", "refused"},
        TextCase{u"+7973j", "15.02.9999"},
        TextCase{u"31.02.2026", "refused"}, TextCase{u"29.02.2028", "29.02.2028"}));

// A shorthand comes back with the full dd.mm.yyyy text to put in its place; a text already in full
// form gets an empty replacement.
TEST_F(DateTextTest, ShorthandReplacesTheTextAFullDateKeepsIt) {
  EXPECT_EQ(interpretDateText(QStringLiteral("0204")).replacement, "02.04.2026");
  EXPECT_EQ(interpretDateText(QStringLiteral("h")).replacement, "15.02.2026");
  EXPECT_TRUE(interpretDateText(QStringLiteral("02.04.2026")).replacement.isEmpty());
}

// The help text's last example is computed from the pinned today, so "+14" reads 01.03.2026.
TEST_F(DateTextTest, HelpTextEndsWithTheDateTwoWeeksAhead) {
  const QString help = dateHelpText();
  EXPECT_TRUE(help.startsWith(QStringLiteral("Das eingegebene Datum kann nicht interpretiert werden\r\n\r\n"
                                             "Möglichkeiten der Datumseingabe : \r\n")));
  EXPECT_TRUE(help.endsWith(QStringLiteral(" - '+' oder '-' Anzahl Tage, ausgehend vom aktuellen Datum : "
                                           "'+14' --> 01.03.2026")));
  EXPECT_EQ(help.count(QStringLiteral("\r\n")), 9);
}

struct StepCase {
  const char *text;
  int pos;
  int delta;
  const char *expected;
};

class DateStepCases : public DateTextTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DateStepCases, StepsThePartUnderTheCaret) {
  const StepCase &c = GetParam();
  EXPECT_EQ(stepDateText(QString::fromLatin1(c.text), c.pos, c.delta), QString::fromLatin1(c.expected));
}

// In "31.01.2026" carets 0 and 1 step the day, 3 and 4 the month, and 6 to 9 the year; 2 and 5,
// before a dot, and 10, the end, change nothing. Month and year steps clamp the day, so 31.01 plus
// a month gives 28.02 and 29.02.2024 plus or minus a year gives 28.02. A step past 31.12.9999, an
// impossible date and a text not in dd.mm.yyyy form come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Parts, DateStepCases,
    ::testing::Values(StepCase{"31.01.2026", 4, 1, "28.02.2026"}, StepCase{"31.01.2026", 3, -1, "31.12.2025"},
                      StepCase{"31.01.2026", 2, 1, "31.01.2026"}, StepCase{"31.01.2026", 5, 1, "31.01.2026"},
                      StepCase{"31.01.2026", 0, 1, "01.02.2026"}, StepCase{"01.03.2026", 1, -1, "28.02.2026"},
                      StepCase{"29.02.2024", 9, 1, "28.02.2025"}, StepCase{"29.02.2024", 6, -1, "28.02.2023"},
                      StepCase{"31.12.9999", 0, 1, "31.12.9999"}, StepCase{"31.02.2026", 0, 1, "31.02.2026"},
                      StepCase{"3.1.2026", 0, 1, "3.1.2026"}, StepCase{"31.01.2026", 10, 1, "31.01.2026"}));

// Both keep the time fraction (0.25 here) and clamp a day past the target month's end. When the
// result would leave the calendar, as 8000 years ahead or a month before 01.01.0001, they return
// the input and clear ok.
TEST(DateArithmetic, MonthsAndYearsClampTheDayAndKeepTheTime) {
  bool ok = false;
  EXPECT_EQ(IncMonth(EncodeDate(2026, 1, 31) + 0.25, 1, &ok), EncodeDate(2026, 2, 28) + 0.25);
  EXPECT_TRUE(ok);
  EXPECT_EQ(IncMonth(EncodeDate(2026, 1, 15), -13), EncodeDate(2024, 12, 15));
  EXPECT_EQ(IncYear(EncodeDate(2024, 2, 29), 4), EncodeDate(2028, 2, 29));
  EXPECT_EQ(IncYear(EncodeDate(2026, 2, 15), 8000, &ok), EncodeDate(2026, 2, 15));
  EXPECT_FALSE(ok);
  EXPECT_EQ(IncMonth(EncodeDate(1, 1, 1), -1, &ok), EncodeDate(1, 1, 1));
  EXPECT_FALSE(ok);
}

}  // namespace
