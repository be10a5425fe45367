// Weekdays, calendar weeks and the bounds of weeks, months and years.
#include "foundation/calendar_routines.h"

#include <climits>

#include "foundation/date_parsing.h"
#include "foundation/date_routines.h"
#include "platform/clock.h"

namespace {

TDateTime orToday(TDateTime date) { return date == 0.0 ? Date() : date; }
TDateTime orNow(TDateTime date) { return date == 0.0 ? Now() : date; }

struct Ymd {
  int year, month, day;
};

// Day and month of the year read with the year's four digits; a year that
// has more or fewer is no date (rather than a cut-off year).
TDateTime dayOfYearText(const char *ddmm, int year) {
  if (year < 1 || year > 9999) return -1.0;
  const QString yyyy = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
  return ParseDateByMask(QStringLiteral("ddmmyyyy"), QLatin1String(ddmm) + yyyy);
}

Ymd ymd(TDateTime date) {
  Ymd r{};
  DecodeDate(date, r.year, r.month, r.day);
  return r;
}

}  // namespace

TDateTime firstDayOfYear(int year) { return dayOfYearText("0101", year); }

TDateTime lastDayOfYear(int year) { return dayOfYearText("3112", year); }

int dayOfWeekMon(TDateTime date) {
  if (date <= 0) return 0;
  return (DayOfWeek(date) + 5) % 7 + 1;
}

int weekOfYear(TDateTime date) {
  date = orToday(date);
  if (validDate(date) == 0.0) return 0;
  // ISO 8601: the week belongs to the year of its Thursday. 29.12.2024, a
  // Sunday, is week 52 of 2024; 30.12.2024, a Monday, is week 1 of 2025.
  return DateOf(date).ToQDate().weekNumber();
}

TDateTime firstDayOfWeek(int week, int year) {
  // 4 January always lies in week 1.
  const TDateTime jan4 = firstDayOfYear(year) + 3;
  return DateOf(firstDayOfWeekDate(jan4)) + 7.0 * (week - 1);
}

TDateTime firstDayOfWeekDate(TDateTime date) {
  date = orToday(date);
  return date - dayOfWeekMon(date) + 1;
}

TDateTime lastDayOfWeekDate(TDateTime date) {
  date = orToday(date);
  return date + 7 - dayOfWeekMon(date);
}

int daysInMonth(TDateTime date) {
  const Ymd d = ymd(orToday(date));
  return DaysInAMonth(d.year, d.month);
}

TDateTime firstDayOfMonth(TDateTime date) {
  const Ymd d = ymd(orToday(date));
  return EncodeDate(d.year, d.month, 1);
}

TDateTime lastDayOfMonth(TDateTime date) {
  const Ymd d = ymd(orToday(date));
  return EncodeDate(d.year, d.month, DaysInAMonth(d.year, d.month));
}

int yearOfDate(TDateTime date) { return ymd(orNow(date)).year; }

int monthOfDate(TDateTime date) { return ymd(orNow(date)).month; }

TDateTime IncMonth(TDateTime value, int months, bool *ok) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  const qint64 total = qint64(year) * 12 + (month - 1) + months;
  const qint64 newYear = total >= 0 ? total / 12 : (total - 11) / 12;
  const int newMonth = int(total - newYear * 12) + 1;
  TDateTime date;
  const bool inRange = newYear >= 1 && newYear <= 9999 &&
                       TryEncodeDate(int(newYear), newMonth,
                                     qMin(day, DaysInAMonth(int(newYear), newMonth)), date);
  if (ok) *ok = inRange;
  if (!inRange) return value;
  return TDateTime::Compose(date.DayNumber(), value.TimeFraction());
}

TDateTime IncYear(TDateTime value, int years, bool *ok) {
  return IncMonth(value, int(qBound(qint64(INT_MIN), qint64(years) * 12, qint64(INT_MAX))), ok);
}
