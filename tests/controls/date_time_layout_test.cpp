// The date-time pair's rules without widgets: layout by visible parts,
// bounded resizing and the pulling limits.
#include "controls/date_time_layout.h"

#include <gtest/gtest.h>

namespace {

// Calls the pair's layout and limit routines with plain numbers and no widgets. Cases cover where
// each visible part goes for a width, centre and gap, and how a resize is bounded to leave the
// time part room. They also show how a date part that needs more room pushes the time part, and
// how setting one limit moves the other.
struct LayoutCase {
  int width, center, gap;
  bool date, time;
  TDateTimePairLayout expected;
};

class PairLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PairLayoutCases, PlacesTheVisibleParts) {
  const LayoutCase &c = GetParam();
  const TDateTimePairLayout layout = dateTimePairLayout(c.width, c.center, c.gap, c.date, c.time);
  EXPECT_EQ(layout.dateLeft, c.expected.dateLeft);
  EXPECT_EQ(layout.dateWidth, c.expected.dateWidth);
  EXPECT_EQ(layout.timeLeft, c.expected.timeLeft);
  EXPECT_EQ(layout.timeWidth, c.expected.timeWidth);
}

// With width 145, centre 88 and gap 4, the date part ends at 88 - 2 = 86 and the time part starts
// at 86 + 4 = 90 with 145 - 90 = 55. Half a gap that falls on .5 rounds to even. A single visible
// part takes the whole width.
INSTANTIATE_TEST_SUITE_P(
    Modes, PairLayoutCases,
    ::testing::Values(LayoutCase{145, 88, 4, true, true, {0, 86, 90, 55}},
                      LayoutCase{145, 88, 5, true, true, {0, 86, 91, 54}},   // 2.5 rounds to 2
                      LayoutCase{145, 88, 7, true, true, {0, 84, 91, 54}},   // 3.5 rounds to 4
                      LayoutCase{145, 88, 0, true, true, {0, 88, 88, 57}},
                      LayoutCase{145, 88, 4, true, false, {0, 145, 0, 0}},
                      LayoutCase{145, 88, 4, false, true, {0, 0, 0, 145}},
                      LayoutCase{145, 88, 4, false, false, {0, 0, 0, 0}}));

TEST(DateTimePairRules, ResizeKeepsRoomForTheTimePart) {
  struct Case { int width, center, gap, width2, center2; };
  // With gap 4 the width is raised to at least 48, and the centre is kept at most 24 short of the
  // width: 100 gives 76, 111 gives 87, and 20 becomes 48 with centre 24.
  for (const Case c : {Case{145, 88, 4, 145, 88}, Case{100, 88, 4, 100, 76}, Case{20, 88, 4, 48, 24},
                       Case{112, 88, 4, 112, 88}, Case{111, 88, 4, 111, 87}}) {
    int width = c.width, center = c.center;
    boundDateTimePairWidth(width, center, c.gap);
    EXPECT_EQ(width, c.width2) << c.width;
    EXPECT_EQ(center, c.center2) << c.width;
  }
}

TEST(DateTimePairRules, ADatePartShortOfItsTextsRoomWidensAndPushesTheTimePart) {
  struct Case { int dateMinimum; TDateTimePairLayout expected; };
  // A minimum up to the current 86 changes nothing. 100 gives the date part 100, moves the time
  // part to 100 + 4 = 104 and shrinks it to 145 - 104 = 41.
  for (const Case c : {Case{80, {0, 86, 90, 55}}, Case{86, {0, 86, 90, 55}}, Case{100, {0, 100, 104, 41}}}) {
    TDateTimePairLayout layout = dateTimePairLayout(145, 88, 4, true, true);
    widenDatePart(layout, c.dateMinimum);
    EXPECT_EQ(layout.dateWidth, c.expected.dateWidth) << c.dateMinimum;
    EXPECT_EQ(layout.timeLeft, c.expected.timeLeft) << c.dateMinimum;
    EXPECT_EQ(layout.timeWidth, c.expected.timeWidth) << c.dateMinimum;
  }
}

TEST(DateTimePairRules, LimitsPullEachOther) {
  TDateTime min = 0, max = 0;
  setDateTimeMin(46000, min, max);
  setDateTimeMax(45000, min, max);  // a maximum below the minimum lowers it
  EXPECT_EQ(min, 45000);
  EXPECT_EQ(max, 45000);
  setDateTimeMin(47000, min, max);  // a minimum above the maximum raises it
  EXPECT_EQ(max, 47000);
  setDateTimeMax(0, min, max);      // no limit: nothing is pulled
  setDateTimeMin(48000, min, max);
  EXPECT_EQ(min, 48000);
  EXPECT_EQ(max, 0);
}

}  // namespace
