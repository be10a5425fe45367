// Layout, resize and limit rules of the date-time edit pair.
#include "controls/date_time_layout.h"

#include <cmath>

// With both parts shown, dateLeft stays 0. For example, width 145, center 88 and gap 4 give a date
// part 86 wide, and a time part from 90 that is 55 wide. With gap 5, the half of 2.5 rounds to 2,
// so the time part starts at 91.
TDateTimePairLayout dateTimePairLayout(int width, int center, int gap, bool dateVisible, bool timeVisible) {
  TDateTimePairLayout layout;
  if (dateVisible && timeVisible) {
    layout.dateWidth = center - int(std::nearbyint(gap / 2.0));  // the default rounding: half to even
    layout.timeLeft = layout.dateWidth + gap;
    layout.timeWidth = width - layout.timeLeft;
  } else if (dateVisible) {
    layout.dateWidth = width;
  } else if (timeVisible) {
    layout.timeWidth = width;
  }
  return layout;
}

void widenDatePart(TDateTimePairLayout &layout, int dateMinimum) {
  // A layout that is already wide enough is left untouched.
  const int missing = dateMinimum - layout.dateWidth;
  if (missing <= 0) return;
  layout.dateWidth += missing;
  layout.timeLeft += missing;
  layout.timeWidth -= missing;
}

void boundDateTimePairWidth(int &width, int &center, int gap) {
  // Width 30 with gap 4 becomes 48. Width 100 with center 88 and gap 4 is below 112, so center
  // becomes 76 and the time part keeps 20 pixels.
  width = qMax(width, gap + 44);
  if (width < center + gap + 20) center = width - gap - 20;
}

void setDateTimeMax(TDateTime value, TDateTime &min, TDateTime &max) {
  max = value;
  // A limit of 0 means none, so a 0 on either side never pulls the other limit.
  if (min != 0 && max != 0 && min > max) min = max;
}

void setDateTimeMin(TDateTime value, TDateTime &min, TDateTime &max) {
  min = value;
  if (min != 0 && max != 0 && min > max) max = min;
}
