// Reading dates and times from texts: by a mask of day, month, year, hour,
// minute and second positions, in the German form, and the tests whether a
// text has the form of a date or of a number mask.
#pragma once

#include <QString>

#include "platform/date_time.h"

// Reads a date (with its time when the mask has "hh") from the text by the
// positions of "dd", "mm", "yyyy" / "yy", "hh", "nn" and "ss" in the mask
// (German "t" and "j" are read as "d" and "y", any letter case). An empty
// mask is chosen from the text; the mask "99999" reads the text as a date
// number with decimal comma and raises EConvertError when it is none.
// Answers 0 for a blank text or a day "00", -1 for an invalid date or time.
TDateTime ParseDateByMask(const QString &mask, const QString &text);
TDateTime strToDateByMask(const QString &text, const QString &mask);
// ParseDateByMask with "dd.mm.yyyy".
TDateTime strToDateDE(const QString &text);
// 0 for a blank text; otherwise the time, raising EConvertError when the
// text is not one.
TDateTime strToTimeSafe(const QString &text);
// "yyyymmdd" to a date; 0 for a blank text, -1 for an invalid one.
TDateTime yyyymmddToDate(const QString &text);

// Exactly "dd.mm.yyyy" with plausible leading digits of day and month.
bool isDateText(const QString &text);
// Blanks aside, the text has a "." where the mask has one and a digit where
// the mask has "9"; any other mask character fails.
bool matchesNumberMask(const QString &mask, const QString &text);
