// Calendar routines: weekday, ISO week of the year, and the first and last
// days of weeks, months and years. An argument of 0 stands for today (for
// yearOfDate and monthOfDate: now); dayOfWeekMon takes its argument as it is.
#pragma once

#include "platform/date_time.h"

// 1 for Monday ... 7 for Sunday; 0 for a date <= 0.
int dayOfWeekMon(TDateTime date);
// The ISO 8601 week (weeks begin on Monday; week 1 holds the year's first
// Thursday); 0 when validDate rejects the date.
int weekOfYear(TDateTime date = 0.0);
// The Monday that begins the given ISO week of the year.
TDateTime firstDayOfWeek(int week, int year);
// The Monday and the Sunday of the date's week; the time of day stays.
TDateTime firstDayOfWeekDate(TDateTime date = 0.0);
TDateTime lastDayOfWeekDate(TDateTime date = 0.0);
int daysInMonth(TDateTime date = 0.0);
// 1 January and 31 December of the year, whole days; -1 for a year outside
// 1..9999.
TDateTime firstDayOfYear(int year);
TDateTime lastDayOfYear(int year);
// The first and the last day of the date's month, whole days.
TDateTime firstDayOfMonth(TDateTime date = 0.0);
TDateTime lastDayOfMonth(TDateTime date = 0.0);
int yearOfDate(TDateTime date = 0.0);
int monthOfDate(TDateTime date = 0.0);

// Month and year arithmetic: the day is clamped to the length of the target
// month; the time of day stays. ok (when given) is false when the result
// leaves the years 1..9999; the value is then answered unchanged.
TDateTime IncMonth(TDateTime value, int months, bool *ok = nullptr);
TDateTime IncYear(TDateTime value, int years, bool *ok = nullptr);
