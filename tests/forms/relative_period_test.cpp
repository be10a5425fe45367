// Relative periods, presets and their recognition, on a pinned today.
#include <gtest/gtest.h>

#include "forms/relative_period.h"
#include "foundation/date_routines.h"
#include "platform/clock.h"

namespace {

// Today is 13.12.2026.
class PinnedClock : public Clock {
 public:
  // Now is noon on 13.12.2026. The tick count and UTC bias are fixed as well.
  TDateTime now() const override { return EncodeDate(2026, 12, 13) + 0.5; }
  quint32 tickCount() const override { return 0; }
  int utcBiasMinutes() const override { return -60; }
};

class RelativePeriodTest : public ::testing::Test {
 protected:
  // installClock returns the clock it replaces, and TearDown puts that one back.
  void SetUp() override { before = installClock(&clock); }
  void TearDown() override { installClock(before); }
  PinnedClock clock;
  const Clock *before = nullptr;
};

// d reads "dd.mm.yyyy" by position: day from characters 0–1, month from 3–4 and year from 6–9. It
// does no checking.
TDateTime d(const char *text) {
  const QString t = QString::fromLatin1(text);
  return EncodeDate(t.mid(6, 4).toInt(), t.mid(3, 2).toInt(), t.left(2).toInt());
}

struct RelativeCase {
  int mode;
  const char *unit;
  int count;
  bool cumulative;
  const char *from, *to;            // passed in ("" = 0)
  const char *wantFrom, *wantTo;
};

TEST_F(RelativePeriodTest, RelativePeriods) {
  // Mode 1 counts back from to: M 3 turns 31.03.2004 into 31.12.2003, M 1 lands on 29.02.2004, and
  // T 10 from 05.01.2004 crosses into 26.12.2003. Cumulative moves from to 1 January of to's year.
  // Mode 2 counts forward from from, replacing a given to: Q 1 from 30.11.2004 gives 28.02.2005,
  // and j 2 from 29.02.2004 gives 28.02.2006. With no dates, to is the pinned today.
  const RelativeCase cases[] = {
      {1, "M", 3, false, "", "31.03.2004", "31.12.2003", "31.03.2004"},
      {1, "M", 1, false, "", "31.03.2004", "29.02.2004", "31.03.2004"},
      {1, "T", 10, false, "", "05.01.2004", "26.12.2003", "05.01.2004"},
      {1, "W", 2, true, "", "20.03.2004", "01.01.2004", "20.03.2004"},
      {2, "Q", 1, false, "30.11.2004", "", "30.11.2004", "28.02.2005"},
      {2, "D", 1, false, "31.10.2004", "31.12.2004", "31.10.2004", "28.02.2005"},
      {0, "H", 1, false, "31.08.2004", "", "31.08.2004", "28.02.2005"},
      {2, "j", 2, false, "29.02.2004", "", "29.02.2004", "28.02.2006"},
      {1, "T", 1, false, "", "", "12.12.2026", "13.12.2026"},  // no dates: today
  };
  for (const RelativeCase &c : cases) {
    // An empty text in the table stands for date 0. The first character decides which.
    TDateTime from = *c.from ? d(c.from) : TDateTime(0), to = *c.to ? d(c.to) : TDateTime(0);
    SCOPED_TRACE(std::string(c.unit) + " " + c.from + " " + c.to);
    ASSERT_TRUE(CalcRelativePeriod(c.mode, QString::fromLatin1(c.unit), c.count, c.cumulative, from, to));
    EXPECT_EQ(dateToStr(from), c.wantFrom);
    EXPECT_EQ(dateToStr(to), c.wantTo);
  }
  // Mode 1 with the to date emptied takes day zero as base.
  TDateTime from = d("01.03.2004"), to = 0;
  // The given from is ignored. from is computed from to = 0 one day back, so it becomes -1.
  ASSERT_TRUE(CalcRelativePeriod(1, QStringLiteral("T"), 1, false, from, to));
  EXPECT_EQ(double(to), 0.0);
  EXPECT_EQ(double(from), -1.0);
  from = d("01.03.2004"), to = d("02.03.2004");
  // An unknown unit returns false and leaves both dates as they were.
  EXPECT_FALSE(CalcRelativePeriod(1, QStringLiteral("X"), 1, false, from, to));
  EXPECT_EQ(dateToStr(from), "01.03.2004");
  EXPECT_EQ(dateToStr(to), "02.03.2004");
}

TEST_F(RelativePeriodTest, PresetsGiveDatesAndTexts) {
  struct Case {
    TPeriodPreset preset;
    bool cumulative;
    const char *from, *to, *text;
  } cases[] = {
      {ppGestern, false, "12.12.2026", "12.12.2026", "Gestern"},
      {ppHeute, true, "01.01.2026", "13.12.2026", "Heute kumulativ"},
      {ppKW, false, "04.01.2010", "10.01.2010", "1. KW 2010"},
      {ppJahr, false, "01.01.2010", "31.12.2010", "Gesamtes Jahr 2010"},
      {ppQ1, false, "01.01.2010", "31.03.2010", "I. Quartal 2010"},
      {ppQ2, true, "01.01.2010", "30.06.2010", "II. Quartal 2010 kumulativ"},
      {ppT2, false, "01.05.2010", "31.08.2010", "2. Tertial 2010"},
      {ppH2, false, "01.07.2010", "31.12.2010", "2. Halbjahr 2010"},
      {ppMonat, false, "01.02.2010", "28.02.2010", "Februar 2010"},
      {ppMonat, false, "01.03.2010", "31.03.2010", "März 2010"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // A text starting with 'M' (März) asks for month 3, and any other case passes 2. For the other
    // ppMonat case that gives Februar.
    const int month = c.text[0] == 'M' ? 3 : 2;
    const TPresetPeriod p = presetPeriod(c.preset, 2010, 1, month, c.cumulative);
    EXPECT_EQ(dateToStr(p.from), c.from);
    EXPECT_EQ(dateToStr(p.to), c.to);
    // fromUtf8 because some expected texts hold non-ASCII letters.
    EXPECT_EQ(p.text, QString::fromUtf8(c.text));
  }
  // ppGestern ignores the year passed in and takes it from the pinned today.
  EXPECT_EQ(presetPeriod(ppGestern, 2010, 1, 1, false).year, 2026);
  EXPECT_EQ(presetCaption(ppQ1), "  I. Quartal");
  // 1 January 2010 lies in week 53 of 2009.
  EXPECT_EQ(presetPeriod(ppKW, 2009, 53, 1, false).to, d("03.01.2010"));
}

// Recognition needs the month argument to match: 01.04–30.04.2004 is ppNone with month 1 and
// ppMonat with month 4. A range from 1 January of one year reports the cumulative form.
// 01.01–31.08.2004 is therefore ppT2 cumulative, and 01.01–12.12.2026 is yesterday cumulative on
// the pinned today.
TEST_F(RelativePeriodTest, RecognitionFindsThePresetOfTheDates) {
  struct Case {
    const char *from, *to, *text;
    int month;
    TPeriodPreset want;
    bool cumulative;
  } cases[] = {
      {"12.12.2026", "12.12.2026", "", 1, ppGestern, false},
      {"13.12.2026", "13.12.2026", "", 1, ppHeute, false},
      {"04.01.2010", "10.01.2010", "1. KW 2010", 1, ppKW, false},
      {"01.01.2004", "31.12.2004", "", 1, ppJahr, false},
      {"01.01.2004", "30.04.2004", "", 1, ppT1, false},
      {"01.04.2004", "30.04.2004", "", 1, ppNone, false},
      {"01.04.2004", "30.04.2004", "", 4, ppMonat, false},
      {"01.04.2004", "29.04.2004", "", 4, ppNone, false},
      {"01.02.2004", "29.02.2004", "", 2, ppMonat, false},
      {"01.02.2005", "28.02.2005", "", 2, ppMonat, false},
      {"01.05.2004", "31.05.2004", "", 5, ppMonat, false},
      {"01.01.2004", "31.08.2004", "", 1, ppT2, true},
      {"01.01.2026", "12.12.2026", "", 1, ppGestern, true},
      {"01.01.2004", "31.05.2004", "", 5, ppMonat, true},
      {"01.01.2004", "30.11.2004", "", 11, ppMonat, true},
      {"01.01.2004", "15.05.2004", "", 5, ppNone, false},
      {"01.01.2003", "31.05.2004", "", 5, ppNone, false},  // cumulative forms need one year
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    // cumulative is reset before each call, so a true left by one case cannot pass the next.
    bool cumulative = false;
    EXPECT_EQ(recognizePreset(d(c.from), d(c.to), QString::fromLatin1(c.text), c.month, cumulative), c.want);
    EXPECT_EQ(cumulative, c.cumulative);
  }
}

TEST_F(RelativePeriodTest, AWeekBelongsToTheYearOfItsThursday) {
  // 02.01.2022 is a Sunday whose Thursday is 30.12.2021, so the answer is 2021. Monday 30.12.2024
  // has its Thursday on 02.01.2025, so it belongs to 2025.
  EXPECT_EQ(weekYearOf(d("02.01.2022")), 2021);
  EXPECT_EQ(weekYearOf(d("03.01.2021")), 2020);
  EXPECT_EQ(weekYearOf(d("30.12.2024")), 2025);
  EXPECT_EQ(weekYearOf(d("15.06.2026")), 2026);
}

}  // namespace
