// The fixed text forms of dates and times that the system writes into
// messages, protocols and file names, and the tests of dates against the
// two open dates of the application database ("31.12.1920", "01.01.9999").
// "Today" and "now" come from the clock (platform/clock.h).
#pragma once

#include <QString>

#include "platform/date_time.h"

QString dateToStr(TDateTime date);                   // "dd.mm.yyyy"
QString dateToStrQuoted(bool quote, TDateTime date); // in single quotes when quote
QString formatDateTimeText(const QString &format, TDateTime date);
QString todayStr();                                  // "dd.mm.yyyy"
QString todayFileStr();                              // "yyyy_mm_dd"
QString timeStampStr(TDateTime date);                // "yymmdd_hhnnss"
QString nowStr();                                    // "dd.mm.yyyy hh:nn:ss"
QString timeStr();                                   // "hh:nn:ss"
QString timeStrCompact();                            // "hhnnss"
QString dateTimeFileStr();                           // "yyyy_mm_dd_hhnnss"

// The value rounded to the nearest second; the carry reaches the date.
TDateTime roundToSecond(TDateTime date);
// "hh:nn:ss" of the time of day rounded to the nearest second; 23:59:59.6
// shows as "00:00:00" (the next day), never as hour 24.
QString timeText(TDateTime date);
QString timeText5(TDateTime date);                   // "hh:nn"
// Empty for 0; otherwise the date and timeText, both of the rounded value.
QString dateTimeToText(TDateTime date);
QString dateToYyyymmdd(TDateTime date = 0.0);        // 0 = today
// "Montag" ... "Sonntag", or the first two letters; empty for a date <= 0.
QString weekdayName(bool shortName, TDateTime date);
QString yearText(TDateTime date = 0.0);              // 0 = now
// "hh:nn:ss" from start to end, hours beyond 24 as needed, "-" in front
// when start lies after end.
QString durationText(TDateTime start, TDateTime end);
// "mm:ss.zzz" with minutes, else "ss.zzz"; whole hours (and without
// minutes whole minutes) are dropped.
QString msToTimeStr(qint64 ms, bool withMinutes);

// The date when it lies strictly between the two open dates, else 0.
TDateTime validDate(TDateTime date);
// 0 when the date is exactly one of the open dates, else the date.
TDateTime validDateEx(TDateTime date);
bool isNoDate(TDateTime date);
TDateTime dateDefault(TDateTime date, TDateTime defaultDate);
