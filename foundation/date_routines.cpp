// Text forms of dates, times and durations, and the validity tests against
// the open dates.
#include "foundation/date_routines.h"

#include <cmath>

#include "foundation/calendar_routines.h"
#include "foundation/date_parsing.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"

namespace {

// Both bounds are parsed with strToDateDE on every call of validDate and validDateEx.
const QString kOpenLowerDate = QStringLiteral("31.12.1920");
const QString kOpenUpperDate = QStringLiteral("01.01.9999");

QString twoDigits(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// "hh:nn:ss" of a count of whole seconds; the hours may exceed 23.
QString hoursMinutesSeconds(qint64 secs) {
  // Hours are not taken modulo 24: 90061 seconds give "25:01:01".
  return twoDigits(secs / 3600) + u':' + twoDigits(secs / 60 % 60) + u':' + twoDigits(secs % 60);
}

// Whole seconds of a span of days, 500 ms or more counting as a second.
qint64 roundedSeconds(double days) {
  // The absolute value makes a negative span give positive seconds. Milliseconds are rounded
  // first, then half a second rounds up: 1.4996 s gives 1500 ms and then 2 s.
  const qint64 ms = std::llround(std::fabs(days) * MSecsPerDay);
  return (ms + 500) / 1000;
}

}  // namespace

QString dateToStr(TDateTime date) { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), date); }

QString dateToStrQuoted(bool quote, TDateTime date) {
  return quote ? u'\'' + dateToStr(date) + u'\'' : dateToStr(date);
}

QString formatDateTimeText(const QString &format, TDateTime date) {
  return FormatDateTime(format, date);
}

QString todayStr() { return dateToStr(Date()); }

QString todayFileStr() { return FormatDateTime(QStringLiteral("yyyy_mm_dd"), Date()); }

QString timeStampStr(TDateTime date) {
  return FormatDateTime(QStringLiteral("yymmdd_hhnnss"), date);
}

QString nowStr() { return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), Now()); }

QString timeStr() { return FormatDateTime(QStringLiteral("hh:nn:ss"), Now()); }

QString timeStrCompact() { return timeStr().remove(u':'); }

QString dateTimeFileStr() {
  // One reading of the clock, so date and time cannot straddle midnight.
  return FormatDateTime(QStringLiteral("yyyy_mm_dd_hhnnss"), Now());
}

TDateTime roundToSecond(TDateTime date) {
  const qint64 secs = roundedSeconds(date);
  // The carry reaches the day: 1.99999999 days is 172799999 ms, which rounds to 172800 s, giving
  // day 2 with fraction 0.
  const qint64 day = secs / 86400;
  // The seconds come from the absolute value, so only the day part gets the sign back.
  return TDateTime::Compose(date < 0 ? -day : day, double(secs % 86400) / 86400);
}

QString timeText(TDateTime date) {
  // The remainder drops whole days, so only the time of day shows.
  return hoursMinutesSeconds(roundedSeconds(date) % 86400);
}

QString timeText5(TDateTime date) { return timeText(date).left(5); }

QString dateTimeToText(TDateTime date) {
  // 0 stands for "no date" and gives an empty text, not "30.12.1899 00:00:00".
  if (date == 0.0) return QString();
  const TDateTime rounded = roundToSecond(date);
  return dateToStr(rounded) + u' ' + timeText(rounded);
}

QString dateToYyyymmdd(TDateTime date) {
  // 0 means today here.
  return FormatDateTime(QStringLiteral("yyyymmdd"), date == 0.0 ? Date() : date);
}

QString weekdayName(bool shortName, TDateTime date) {
  static const char16_t *const names[] = {u"Montag",  u"Dienstag", u"Mittwoch", u"Donnerstag",
                                          u"Freitag", u"Samstag",  u"Sonntag"};
  if (date <= 0) return QString();
  // dayOfWeekMon counts Monday as 1, so it indexes names from 0; the short form is, for example,
  // "Mo".
  const QString name = QString::fromUtf16(names[dayOfWeekMon(date) - 1]);
  return shortName ? name.left(2) : name;
}

QString yearText(TDateTime date) { return QString::number(yearOfDate(date)); }

QString durationText(TDateTime start, TDateTime end) {
  if (start == end) return QStringLiteral("00:00:00");
  // The sign comes from this comparison because roundedSeconds drops it.
  const QString sign = start > end ? QStringLiteral("-") : QString();
  return sign + hoursMinutesSeconds(roundedSeconds(end - start));
}

QString msToTimeStr(qint64 ms, bool withMinutes) {
  const QString secs = twoDigits(ms / 1000 % 60) + u'.' +
                       QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
  // 3723456 ms gives "03.456" for the seconds and 62 % 60 = 2 minutes, so "02:03.456" with
  // minutes.
  return withMinutes ? twoDigits(ms / 60000 % 60) + u':' + secs : secs;
}

TDateTime validDate(TDateTime date) {
  // Strictly between, so the open dates themselves, 0 and dates beyond them all give 0.
  const bool inside = date > strToDateDE(kOpenLowerDate) && date < strToDateDE(kOpenUpperDate);
  return inside ? date : TDateTime(0.0);
}

TDateTime validDateEx(TDateTime date) {
  const bool open = date == strToDateDE(kOpenLowerDate) || date == strToDateDE(kOpenUpperDate);
  return open ? TDateTime(0.0) : date;
}

// True for 0, for the open dates and for anything outside them.
bool isNoDate(TDateTime date) { return validDate(date) == 0.0; }

TDateTime dateDefault(TDateTime date, TDateTime defaultDate) {
  return validDate(date) == 0.0 ? defaultDate : date;
}
