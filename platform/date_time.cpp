// The date-time value: splitting into day and time, encoding and decoding,
// and the conversions to Qt's date types.
#include "platform/date_time.h"

#include <cmath>

#include "platform/exceptions.h"

namespace {

// The epoch is day 0, and FromQDate counts days from it, so 31.12.1899 is 1.0 and 01.01.1900 is
// 2.0.
const QDate kEpoch(1899, 12, 30);

// A value rounded to the millisecond: the calendar day and the
// milliseconds of that day.
struct TimeStamp {
  qint64 day;
  int msOfDay;
};

// The absolute value is rounded to whole milliseconds before splitting, so a carry reaches the
// day. 23:59:59.9996 rounds to 86400000 ms, which gives day 1 and msOfDay 0. The sign goes back on
// the day only: -1.25 gives 108000000 ms, so day -1 and msOfDay 21600000 (06:00).
TimeStamp toTimeStamp(double value) {
  const qint64 ms = std::llround(std::fabs(value) * MSecsPerDay);
  const qint64 day = ms / MSecsPerDay;
  return {value < 0 ? -day : day, static_cast<int>(ms % MSecsPerDay)};
}

}  // namespace

// trunc rounds toward zero, so -1.25 splits into day -1 and fraction 0.25, the class library's
// reading of a negative value.
qint64 TDateTime::DayNumber() const { return static_cast<qint64>(std::trunc(value_)); }

double TDateTime::TimeFraction() const {
  return std::fabs(value_ - std::trunc(value_));
}

TDateTime TDateTime::Compose(qint64 dayNumber, double timeFraction) {
  const double day = static_cast<double>(dayNumber);
  // The fraction is subtracted for a negative day, so Compose(-1, 0.25) gives -1.25 and the time
  // of day survives the sign.
  return dayNumber < 0 ? day - timeFraction : day + timeFraction;
}

TDateTime TDateTime::FromQDate(const QDate &d) {
  return d.isValid() ? static_cast<double>(kEpoch.daysTo(d)) : 0.0;
}

TDateTime TDateTime::FromQTime(const QTime &t) {
  return t.isValid() ? t.msecsSinceStartOfDay() / double(MSecsPerDay) : 0.0;
}

TDateTime TDateTime::FromQDateTime(const QDateTime &dt) {
  if (!dt.isValid()) return 0.0;
  // The value is moved to local time first, so the calendar day and the time are the local ones.
  const QDateTime local = dt.toLocalTime();
  return Compose(kEpoch.daysTo(local.date()), FromQTime(local.time()));
}

QDate TDateTime::ToQDate() const {
  const QDate d = kEpoch.addDays(toTimeStamp(value_).day);
  return d.year() >= 1 && d.year() <= 9999 ? d : QDate();
}

QTime TDateTime::ToQTime() const {
  return QTime::fromMSecsSinceStartOfDay(toTimeStamp(value_).msOfDay);
}

QDateTime TDateTime::ToQDateTime() const {
  const QDate d = ToQDate();
  return d.isValid() ? QDateTime(d, ToQTime()) : QDateTime();
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // An out-of-range month yields 0 days, so TryEncodeDate's day check rejects every day for it.
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result) {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInAMonth(year, month)) return false;
  result = TDateTime::FromQDate(QDate(year, month, day));
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999)
    return false;
  // 12:00:00.000 is 43200000 ms, and 43200000 / 86400000 gives 0.5.
  result = (((hour * 60 + min) * 60 + sec) * 1000 + msec) / double(MSecsPerDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result))
    throw EConvertError(QStringLiteral("Ungültiges Argument zum Codieren des Datums"));
  return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime result;
  if (!TryEncodeTime(hour, min, sec, msec, result))
    throw EConvertError(QStringLiteral("Ungültiges Argument zum Codieren der Zeit"));
  return result;
}

void DecodeDate(TDateTime date, int &year, int &month, int &day) {
  kEpoch.addDays(toTimeStamp(date).day).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec) {
  int ms = toTimeStamp(time).msOfDay;
  msec = ms % 1000;
  ms /= 1000;
  sec = ms % 60;
  ms /= 60;
  min = ms % 60;
  hour = ms / 60;
}

// Qt's 1..7 runs Monday to Sunday; modulo 7 plus 1 maps Sunday 7 to 1, Monday 1 to 2 and Saturday
// 6 to 7.
int DayOfWeek(TDateTime date) {
  // QDate: 1 = Monday ... 7 = Sunday.
  return kEpoch.addDays(toTimeStamp(date).day).dayOfWeek() % 7 + 1;
}

TDateTime DateOf(TDateTime value) { return static_cast<double>(value.DayNumber()); }

TDateTime TimeOf(TDateTime value) { return value.TimeFraction(); }

TDateTime IncDay(TDateTime value, int days) {
  return TDateTime::Compose(value.DayNumber() + days, value.TimeFraction());
}
