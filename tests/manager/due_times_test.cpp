// The due test of a participant on a pinned clock: the start-time rule,
// its next times, one-digit hours, blank lists and the preset for
// tomorrow.
#include "manager/due_times.h"

#include <gtest/gtest.h>

#include "foundation/date_routines.h"
#include "platform/clock.h"

namespace {

TDateTime at(int day, int hour, int minute) { return EncodeDate(2024, 3, day) + EncodeTime(hour, minute, 0, 0); }

TEST(DueTimes, RuleAndNextTimeOnAPinnedClock) {
  const struct {
    const char *times;
    TDateTime last, now;
    bool due;
    const char *next;  // empty: none
  } cases[] = {
      {"08:00;12:00;16:00", at(6, 16, 10), at(7, 7, 30), true, "07.03.2024 08:00:00"},    // a new day
      {"08:00;12:00;16:00", at(7, 8, 5), at(7, 12, 0), true, "07.03.2024 16:00:00"},
      {"08:00;12:00;16:00", at(7, 12, 1), at(7, 13, 0), false, "07.03.2024 16:00:00"},
      {"08:00;12:00;16:00", at(7, 16, 2), at(7, 20, 0), false, "08.03.2024 08:00:00"},   // the preset
      {"22:00", at(6, 22, 0), at(7, 0, 1), true, "08.03.2024 22:00:00"},
      {"08:00 16:00", at(7, 8, 5), at(7, 16, 30), true, "08.03.2024 08:00:00"},        // due at the last
      // One-digit hours compare as text: "8:00" lies after "12:30".
      {"8:00;12:00", at(7, 9, 0), at(7, 12, 30), false, "07.03.2024 08:00:00"},
      {"", at(6, 16, 10), at(7, 7, 30), false, ""},
      {"  ", 0.0, at(7, 7, 30), false, ""},
      {"08:00", 0.0, at(7, 7, 30), true, "08.03.2024 08:00:00"},  // never run
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.times) + " " + dateTimeToText(c.last).toStdString());
    PinnedClock clock(c.now);
    ScopedClock scoped(clock);
    TDateTime next = -1.0;
    EXPECT_EQ(participantDue(QString::fromLatin1(c.times), c.last, next), c.due);
    EXPECT_EQ(dateTimeToText(next), QString::fromLatin1(c.next));
  }
}

}  // namespace
