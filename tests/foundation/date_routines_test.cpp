// Date and time text forms, parsing by mask, validity and calendar routines,
// with the clock pinned.
#include "foundation/calendar_routines.h"
#include "foundation/date_parsing.h"
#include "foundation/date_routines.h"
#include "foundation/stop_watch.h"
#include "foundation/utc_offset.h"
#include "platform/clock.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

namespace {

// Builds a TDateTime as the date part plus the time-of-day fraction, so one unit is one day:
// dt(2024, 1, 1, 18) lies 0.75 after dt(2024, 1, 1).
TDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

// Tuesday 24.12.2024 13:05:09.
class DateRoutines : public ::testing::Test {
 protected:
  // Pins "now" to Tuesday 24.12.2024 13:05:09 for every routine called without a date. The -60 is
  // the UTC bias in minutes, which GetUTCBias reports as -60 / 1440 = -1/24 day.
  PinnedClock clock_{dt(2024, 12, 24, 13, 5, 9), 5000, -60};
  // Installs clock_ for the fixture's lifetime. It must be declared after clock_: members are
  // built in declaration order, so the scope only ever refers to a constructed clock and is torn
  // down before it.
  ScopedClock scope_{clock_};
};

}  // namespace

// Routines without a date argument read the pinned clock, and v fixes the rest. Weekday names are
// German, abbreviated to two letters when the flag is true, and the zero date gives an empty name.
TEST_F(DateRoutines, FixedTextForms) {
  const TDateTime v = dt(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(dateToStr(v), "05.03.2024");
  EXPECT_EQ(dateToStrQuoted(true, v), "'05.03.2024'");
  EXPECT_EQ(dateToStrQuoted(false, v), "05.03.2024");
  EXPECT_EQ(formatDateTimeText("yyyy-mm-dd", v), "2024-03-05");
  // timeStampStr writes a two-digit year: 2024-03-05 07:08:09 becomes 24 03 05, an underscore,
  // then 07 08 09.
  EXPECT_EQ(timeStampStr(v), "240305_070809");
  EXPECT_EQ(todayStr(), "24.12.2024");
  EXPECT_EQ(todayFileStr(), "2024_12_24");
  EXPECT_EQ(nowStr(), "24.12.2024 13:05:09");
  EXPECT_EQ(timeStr(), "13:05:09");
  EXPECT_EQ(timeStrCompact(), "130509");
  EXPECT_EQ(dateTimeFileStr(), "2024_12_24_130509");
  EXPECT_EQ(dateToYyyymmdd(), "20241224");
  EXPECT_EQ(dateToYyyymmdd(v), "20240305");
  EXPECT_EQ(yearText(), "2024");
  EXPECT_EQ(yearText(v), "2024");
  EXPECT_EQ(weekdayName(false, v), "Dienstag");
  EXPECT_EQ(weekdayName(true, dt(2024, 12, 29)), "So");
  EXPECT_EQ(weekdayName(false, 0.0), "");
}

// Times are rounded to the nearest second before formatting, and the carry runs through minutes
// and hours into the date.
TEST_F(DateRoutines, TimeTextRoundsToTheSecondAndCarriesIntoTheDate) {
  struct Case { TDateTime value; const char *time; const char *dateTime; };
  // A fraction of .499 stays on its second while .500 rounds up. The 28.02.2024 case lands on the
  // 29th because 2024 is a leap year.
  const Case cases[] = {
      {dt(2024, 1, 1, 12, 34, 59, 600), "12:35:00", "01.01.2024 12:35:00"},
      {dt(2024, 1, 1, 12, 34, 59, 499), "12:34:59", "01.01.2024 12:34:59"},
      {dt(2024, 1, 1, 9, 59, 59, 500), "10:00:00", "01.01.2024 10:00:00"},
      // Never hour 24: the carry moves to the next day.
      {dt(2024, 12, 31, 23, 59, 59, 600), "00:00:00", "01.01.2025 00:00:00"},
      {dt(2024, 2, 28, 23, 59, 59, 999), "00:00:00", "29.02.2024 00:00:00"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(timeText(c.value), c.time) << c.time;
    EXPECT_EQ(dateTimeToText(c.value), c.dateTime) << c.dateTime;
  }
  // timeText5 rounds the seconds first and then cuts them off: 08:59:59.700 becomes 09:00:00 and
  // so "09:00".
  EXPECT_EQ(timeText5(dt(2024, 1, 1, 8, 59, 59, 700)), "09:00");
  EXPECT_EQ(dateTimeToText(0.0), "");
  // roundToSecond returns the carried value itself, so the last instant of 2024 equals midnight of
  // 01.01.2025.
  EXPECT_EQ(roundToSecond(dt(2024, 12, 31, 23, 59, 59, 600)).Value(), dt(2025, 1, 1).Value());
}

// durationText does not wrap the hours at 24: two days and three hours print as 51 hours and five
// days as 120. An end before the start gets a leading minus, and the difference is rounded to
// seconds, so 0:59:59.500 prints as 01:00:00.
TEST_F(DateRoutines, DurationsAndMilliseconds) {
  const TDateTime ten = dt(2024, 1, 1, 10);
  struct Case { TDateTime start, end; const char *text; };
  const Case cases[] = {
      {ten, ten, "00:00:00"},
      {ten, dt(2024, 1, 1, 11, 30, 0, 600), "01:30:01"},
      {ten, ten + 2 + 3.0 / 24, "51:00:00"},
      {dt(2024, 1, 1, 10, 1), ten, "-00:01:00"},
      {ten, dt(2024, 1, 1, 10, 59, 59, 500), "01:00:00"},
      {ten, ten + 5, "120:00:00"},
  };
  for (const Case &c : cases) EXPECT_EQ(durationText(c.start, c.end), c.text) << c.text;

  // msToTimeStr never shows hours: 3723456 ms is 1 h 2 min 3.456 s and prints as 02:03.456.
  // Without minutes, 61005 ms keeps only the 1.005 seconds.
  struct MsCase { qint64 ms; bool withMinutes; const char *text; };
  const MsCase msCases[] = {
      {0, false, "00.000"},         {0, true, "00:00.000"},   {61005, true, "01:01.005"},
      {61005, false, "01.005"},     {3723456, true, "02:03.456"},
  };
  for (const MsCase &c : msCases) EXPECT_EQ(msToTimeStr(c.ms, c.withMinutes), c.text) << c.text;
}

// The German mask TT.MM.JJJJ works like dd.mm.yyyy, and text after the mask is ignored. An empty
// mask infers the layout from length and separators, and a two-digit year 24 means 2024. The
// result is -1 for an impossible date or time and 0 for blank text or a day of 00. The mask
// "99999" reads a day number with a decimal comma.
TEST_F(DateRoutines, ParseDateByMask) {
  struct Case { const char *mask, *text; double expected; };
  const Case cases[] = {
      {"TT.MM.JJJJ", "24.12.2024", dt(2024, 12, 24)},
      {"dd.mm.yyyy", "24.12.2024 anything", dt(2024, 12, 24)},
      {"", "241224", dt(2024, 12, 24)},
      {"", "24122024", dt(2024, 12, 24)},
      {"", "24.12.24", dt(2024, 12, 24)},
      {"", "24.12.2024", dt(2024, 12, 24)},
      {"", "24/12/2024", dt(2024, 12, 24)},
      {"", "24-12-2024", dt(2024, 12, 24)},
      {"yyyymmdd", "20241224", dt(2024, 12, 24)},
      {"dd.mm", "01.02", dt(2024, 2, 1)},  // the current year
      {"dd.mm.yyyy hh:nn:ss", "24.12.2024 13:45:10", dt(2024, 12, 24, 13, 45, 10)},
      {"dd.mm.yyyy hh:nn", "24.12.2024 13:45", dt(2024, 12, 24, 13, 45)},
      {"dd.mm.yyyy hh:nn", "24.12.2024", dt(2024, 12, 24)},  // no characters at "hh"
      {"dd.mm.yyyy hh:nn", "24.12.2024 25:00", -1},
      {"dd.mm.yyyy", "00.01.2020", 0},
      {"dd.mm.yyyy", "31.02.2020", -1},
      {"dd.mm.yyyy", "1.1.2024", -1},
      {"dd.mm.yyyy", "ab.cd.efgh", -1},
      {"dd.mm.yyyy", "   ", 0},
      {"99999", "45650,5", 45650.5},
  };
  // Compares raw day numbers, so a wrong fraction of a day shows up as a mismatch.
  for (const Case &c : cases)
    EXPECT_EQ(ParseDateByMask(c.mask, c.text).Value(), c.expected) << c.mask << " / " << c.text;
  // With the numeric mask, text that is not a number throws instead of giving -1.
  EXPECT_THROW(ParseDateByMask("99999", "24.12.2024"), EConvertError);
  // strToDateByMask takes the text first and the mask second, the reverse of ParseDateByMask. The
  // year again comes from the pinned clock.
  EXPECT_EQ(strToDateByMask("2412", "ddmm").Value(), dt(2024, 12, 24).Value());
  // Parsing applies no validity bounds: 31.12.1920 is returned even though validDate treats it as
  // no date.
  EXPECT_EQ(strToDateDE("31.12.1920").Value(), dt(1920, 12, 31).Value());
  EXPECT_EQ(yyyymmddToDate("20240229").Value(), dt(2024, 2, 29).Value());
  // 2023 is not a leap year, so 29 February gives -1, and blank text gives 0.
  EXPECT_EQ(yyyymmddToDate("20230229").Value(), -1.0);
  EXPECT_EQ(yyyymmddToDate(" ").Value(), 0.0);
  // An empty time gives 0, and 18:00 gives 18/24 = 0.75 of a day. A dot as separator throws rather
  // than returning a marker value.
  EXPECT_EQ(strToTimeSafe("").Value(), 0.0);
  EXPECT_DOUBLE_EQ(strToTimeSafe("18:00"), 0.75);
  EXPECT_THROW(strToTimeSafe("18.00"), EConvertError);
}

// isDateText checks shape only. 39.19.0000 passes, while a day starting with 4, a month starting
// with 2, a two-digit year, dashes or a letter fail.
TEST(DateTextForms, DateTextAndNumberMask) {
  struct Case { const char *text; bool isDate; };
  const Case dates[] = {{"24.12.2024", true},  {"39.19.0000", true}, {"44.12.2024", false},
                        {"24.22.2024", false}, {"24.12.24", false},  {"24-12-2024", false},
                        {"24.12.202x", false}, {"", false}};
  for (const Case &c : dates) EXPECT_EQ(isDateText(c.text), c.isDate) << c.text;

  // In these cases each 9 needs a digit and every other character must match exactly, blanks
  // included. A text shorter than the mask, like "1" for "99", fails, and an empty mask matches
  // empty text.
  struct MaskCase { const char *mask, *text; bool matches; };
  const MaskCase masks[] = {{"99.99", "12.34", true},   {"9 9.9", "1 2 . 3", true},
                            {"", "", true},             {"99.99", "12,34", false},
                            {"99", "1", false},         {"9A", "1A", false},
                            {"99", "1x", false}};
  for (const MaskCase &c : masks)
    EXPECT_EQ(matchesNumberMask(c.mask, c.text), c.matches) << c.mask << " / " << c.text;
}

// validDate returns the date only strictly between 31.12.1920 00:00 and 01.01.9999 00:00, with
// both bounds themselves counting as no date; otherwise it returns 0. validDateEx also keeps dates
// below the lower bound, even -5, but still rejects 0, the bounds and values above. isNoDate and
// dateDefault follow validDate: dateDefault returns 7.0 exactly where validDate gave 0.
TEST(DateValidity, OpenDatesBoundTheValidRange) {
  const TDateTime lower = dt(1920, 12, 31), upper = dt(9999, 1, 1);
  struct Case { TDateTime date; double valid, validEx; };
  const Case cases[] = {
      {lower, 0, 0},
      {dt(1920, 12, 31, 12), dt(1920, 12, 31, 12), dt(1920, 12, 31, 12)},
      {upper, 0, 0},
      {upper - 1.0 / 86400, upper - 1.0 / 86400, upper - 1.0 / 86400},
      {dt(1900, 1, 1), 0, dt(1900, 1, 1)},
      {0.0, 0, 0},
      {-5.0, 0, -5},
      {dt(2024, 12, 24), dt(2024, 12, 24), dt(2024, 12, 24)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(validDate(c.date).Value(), c.valid) << c.date.Value();
    EXPECT_EQ(validDateEx(c.date).Value(), c.validEx) << c.date.Value();
    EXPECT_EQ(isNoDate(c.date), c.valid == 0) << c.date.Value();
    EXPECT_EQ(dateDefault(c.date, 7.0).Value(), c.valid == 0 ? 7.0 : c.date.Value());
  }
}

// dayOfWeekMon counts Monday as 1 and Sunday as 7, ignores the time of day, and returns 0 for zero
// or negative values.
TEST_F(DateRoutines, WeekdaysAndIsoWeeks) {
  EXPECT_EQ(dayOfWeekMon(dt(2024, 12, 23)), 1);
  EXPECT_EQ(dayOfWeekMon(dt(2024, 12, 29, 18)), 7);
  EXPECT_EQ(dayOfWeekMon(0.0), 0);
  EXPECT_EQ(dayOfWeekMon(-3.0), 0);

  // weekOfYear numbers weeks so that week 1 holds the year's first Thursday. Days before that
  // Monday belong to the last week of the previous year, and late-December days after it belong to
  // week 1 of the next. A value rejected by validDate gives 0, and 0.0 stands for the pinned
  // today.
  struct Case { TDateTime date; int week; };
  const Case cases[] = {
      {dt(2024, 12, 29), 52},  // a Sunday: still week 52 of 2024
      {dt(2024, 12, 30), 1},   // Monday of week 1 of 2025
      {dt(2024, 12, 31), 1},
      {dt(2021, 1, 1), 53},    // a Friday: last week of 2020
      {dt(2021, 1, 3, 23), 53},
      {dt(2021, 1, 4), 1},
      {dt(2026, 12, 31), 53},  // 2026 begins on a Thursday
      {dt(2027, 1, 1), 53},
      {dt(2025, 12, 28), 52},
      {dt(2025, 12, 29), 1},
      {dt(2020, 12, 31), 53},
      {dt(1920, 12, 31), 0},   // rejected by validDate
      {0.0, 52},               // today, 24.12.2024
  };
  for (const Case &c : cases) EXPECT_EQ(weekOfYear(c.date), c.week) << c.date.Value();

  // firstDayOfWeek returns the Monday of the given week, which can fall in the previous year: week
  // 1 of 2025 starts on 30.12.2024.
  EXPECT_EQ(firstDayOfWeek(1, 2025).Value(), dt(2024, 12, 30).Value());
  EXPECT_EQ(firstDayOfWeek(1, 2021).Value(), dt(2021, 1, 4).Value());
  EXPECT_EQ(firstDayOfWeek(53, 2020).Value(), dt(2020, 12, 28).Value());
  EXPECT_EQ(firstDayOfWeek(10, 2024).Value(), dt(2024, 3, 4).Value());
}

TEST_F(DateRoutines, BoundsOfWeeksMonthsAndYears) {
  // lastDayOfWeekDate and firstDayOfWeekDate move to the Sunday or Monday of the same week and
  // keep the time of day. A Sunday maps to itself.
  EXPECT_EQ(lastDayOfWeekDate(dt(2024, 12, 23, 8)).Value(), dt(2024, 12, 29, 8).Value());
  EXPECT_EQ(lastDayOfWeekDate(dt(2024, 12, 29)).Value(), dt(2024, 12, 29).Value());
  EXPECT_EQ(firstDayOfWeekDate(dt(2024, 12, 29, 8)).Value(), dt(2024, 12, 23, 8).Value());
  // Without an argument the pinned today is used with its time dropped, so the result is midnight
  // and not 13:05:09.
  EXPECT_EQ(firstDayOfWeekDate().Value(), dt(2024, 12, 23).Value());
  EXPECT_EQ(daysInMonth(dt(2024, 2, 10)), 29);
  EXPECT_EQ(daysInMonth(dt(2023, 2, 10)), 28);
  EXPECT_EQ(daysInMonth(), 31);
  EXPECT_EQ(firstDayOfYear(2024).Value(), dt(2024, 1, 1).Value());
  EXPECT_EQ(lastDayOfYear(2024).Value(), dt(2024, 12, 31).Value());
  // Year 10000 lies outside the supported range and gives -1.
  EXPECT_EQ(firstDayOfYear(10000).Value(), -1.0);
  // The month bounds drop the time of day, and February 2024 ends on the 29th.
  EXPECT_EQ(firstDayOfMonth(dt(2024, 2, 10, 9)).Value(), dt(2024, 2, 1).Value());
  EXPECT_EQ(lastDayOfMonth(dt(2024, 2, 10, 9)).Value(), dt(2024, 2, 29).Value());
  EXPECT_EQ(lastDayOfMonth().Value(), dt(2024, 12, 31).Value());
  EXPECT_EQ(yearOfDate(), 2024);
  EXPECT_EQ(monthOfDate(), 12);
  EXPECT_EQ(monthOfDate(dt(2023, 7, 1)), 7);
}

// Stop watches measure the clock's tick count, which advanceMs moves forward without real waiting.
TEST_F(DateRoutines, StopWatchesRunOnTheTickCount) {
  startStopWatch();
  clock_.advanceMs(61005);
  EXPECT_EQ(elapsedMs(), 61005);
  EXPECT_EQ(stopWatchText(true), "01:01.005");
  EXPECT_EQ(stopWatchText(false), "01.005");
  // The 32-bit tick count wraps.
  clock_.setTicks(0xFFFFFF00u);
  startStopWatch();
  clock_.setTicks(0x100u);
  EXPECT_EQ(elapsedMs(), 0x200);
  // The second stop watch is never started in this test, so it reports 0.
  EXPECT_EQ(elapsedMs2(), 0);
  EXPECT_EQ(stopWatch2Text(false), "00.000");
  EXPECT_EQ(stopWatch2Text(true), "00:00.000");
}

TEST_F(DateRoutines, UtcOffsetOfTheClock) {
  // The bias is in days, and UTC is local time plus the bias: with -60 minutes, 13:00 local
  // becomes 12:00 UTC.
  EXPECT_DOUBLE_EQ(GetUTCBias(), -1.0 / 24);
  EXPECT_DOUBLE_EQ(LocalTimeToUTC(dt(2024, 12, 24, 13)), dt(2024, 12, 24, 12));
  // For a negative day number the bias is still added to the raw value, not to a separate time
  // part.
  EXPECT_DOUBLE_EQ(LocalTimeToUTC(-1.25), -1.25 + 1.0 / 24);  // 29.12.1899 05:00
  // A bias of +300 minutes moves 13:00 local to 18:00 UTC.
  clock_.setUtcBiasMinutes(300);
  EXPECT_DOUBLE_EQ(LocalTimeToUTC(dt(2024, 12, 24, 13)), dt(2024, 12, 24, 18));
}
