// Due-time test of the daily start times, with the clock pinned.
#include "foundation/start_times.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

namespace {

// The fixed day on which all case times are built.
const TDateTime kToday = EncodeDate(2024, 12, 24);
const TDateTime kNone = -99.0;  // nextStart left unchanged

// A time of day on kToday, moved by whole days.
TDateTime at(const char *hhmm, int dayOffset = 0) {
  return kToday + dayOffset + StrToTime(hhmm);
}

}  // namespace

TEST(StartTimes, DueRunsAndNextStarts) {
  struct Case {
    const char *startTimes, *now;
    TDateTime lastRun;
    bool due;
    TDateTime next;
  };
  const char *three = "08:00;12:00;18:00";
  // A start time after lastRun and at or before now makes the run due; a start equal to now
  // counts. Entries may be split by ";" or by a blank, and empty entries are skipped. A lastRun of
  // 0 means the job never ran, and no start times give false with next unchanged.
  const Case cases[] = {
      {three, "13:00", at("09:00"), true, at("18:00")},       // 12:00 has passed
      {three, "13:00", at("12:30"), false, at("18:00")},      // the next one is ahead
      {three, "13:00", at("09:00", -1), true, at("18:00")},   // last run yesterday
      {three, "07:00", at("09:00", -1), true, at("08:00")},
      {three, "19:00", at("13:00"), true, at("08:00", 1)},    // the last start time
      {three, "23:00", at("09:00", -1), true, at("08:00", 1)},
      {three, "18:30", at("18:10"), false, kNone},            // all at or before the last run
      {three, "12:00", at("08:00"), true, at("18:00")},
      {three, "11:59", at("08:00"), false, at("12:00")},
      {"08:00 12:00", "12:05", at("09:00"), true, at("08:00", 1)},
      {"08:00", "10:00", 0.0, true, at("08:00", 1)},           // never run
      {"08:00;;12:00", "10:00", at("09:00"), false, at("12:00")},
      {"", "10:00", at("09:00", -1), false, kNone},
      {"  ", "10:00", at("09:00", -1), false, kNone},
  };
  // The clock sits on kToday, the day that the cases' at() values use.
  PinnedClock clock(at("13:00"));
  ScopedClock scope(clock);
  for (const Case &c : cases) {
    // Reset to kNone for every case, so that a next left unchanged can be told apart.
    TDateTime next = kNone;
    EXPECT_EQ(checkStartTimes(c.startTimes, next, c.now, c.lastRun), c.due)
        << c.startTimes << " now " << c.now << " last " << c.lastRun.Value();
    EXPECT_NEAR(next, c.next, 1e-9) << c.startTimes << " now " << c.now;
  }
}

TEST(StartTimes, NowComesFromTheClockWhenNotGiven) {
  PinnedClock clock(at("12:10"));
  ScopedClock scope(clock);
  TDateTime next = kNone;
  EXPECT_TRUE(checkStartTimes("08:00;12:00;18:00", next, "", at("09:00")));
  EXPECT_NEAR(next, at("18:00"), 1e-9);
  // Moving the pinned clock before 12:00 makes the same call not due.
  clock.setNow(at("11:50"));
  EXPECT_FALSE(checkStartTimes("08:00;12:00;18:00", next, "", at("09:00")));
  EXPECT_NEAR(next, at("12:00"), 1e-9);
}

TEST(StartTimes, InvalidStartTimeRaisesOnlyWhenConverted) {
  PinnedClock clock(at("13:00"));
  ScopedClock scope(clock);
  TDateTime next = kNone;
  // The malformed entry comes after the valid start time, so it is converted and raises
  // EConvertError.
  EXPECT_THROW(checkStartTimes("08:00;1x:00", next, "10:00", at("09:00")), EConvertError);
  // Passed over without conversion: no error.
  EXPECT_TRUE(checkStartTimes("08:00;0x:00;18:00", next, "10:00", at("07:00", -1)));
  EXPECT_NEAR(next, at("18:00"), 1e-9);
}
