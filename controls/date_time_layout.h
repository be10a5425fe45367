// The rules of the date-time edit pair that need no widget: which parts a
// mode includes, where the two parts sit, how a resize is bounded, and how
// the minimum and maximum pull each other.
#pragma once

#include "platform/date_time.h"

enum TnmqDateTimeMode { dtmDateTime, dtmDate, dtmTime, dtmNone };

inline bool modeHasDate(TnmqDateTimeMode mode) { return mode == dtmDateTime || mode == dtmDate; }
inline bool modeHasTime(TnmqDateTimeMode mode) { return mode == dtmDateTime || mode == dtmTime; }

// The pair's fixed height.
inline constexpr int DateTimePairHeight = 21;

// Left edges and widths of the two parts.
struct TDateTimePairLayout {
  int dateLeft = 0, dateWidth = 0;
  int timeLeft = 0, timeWidth = 0;
};

// Both parts: the date part is Center minus half the gap (rounded half to
// even) wide, the time part starts a gap after it and takes the rest. One
// part alone takes the whole width; none: both widths 0.
TDateTimePairLayout dateTimePairLayout(int width, int center, int gap, bool dateVisible, bool timeVisible);

// For a layout of both parts: a date part narrower than dateMinimum (the
// room its text needs) is widened and the time part moves right by as much.
void widenDatePart(TDateTimePairLayout &layout, int dateMinimum);

// A resize: the width is at least gap + 44; when it is below
// center + gap + 20, center becomes width - gap - 20.
void boundDateTimePairWidth(int &width, int &center, int gap);

// Setting one limit (0 = none): when both are set and the minimum lies
// above the maximum, the other limit is pulled to the new value.
void setDateTimeMax(TDateTime value, TDateTime &min, TDateTime &max);
void setDateTimeMin(TDateTime value, TDateTime &min, TDateTime &max);
