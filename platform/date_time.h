// TDateTime: the class library's date-time value, a floating-point count of
// days since 30.12.1899 whose fraction is the time of day, with the encode
// and decode routines and the conversions to Qt's date types at the edges.
//
// Negative values keep the class library's reading: the whole part counts
// days backwards and the fraction, taken without its sign, is still the
// time of day (-1.25 is 29.12.1899 06:00).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>

class TDateTime {
 public:
  constexpr TDateTime() = default;
  // Implicit both ways: date arithmetic in days is plain double arithmetic.
  constexpr TDateTime(double days) : value_(days) {}
  constexpr operator double() const { return value_; }
  constexpr double Value() const { return value_; }

  // The raw split: the calendar day (30.12.1899 = 0, the whole part) and the
  // time of day as a fraction of a day in [0, 1).
  qint64 DayNumber() const;
  double TimeFraction() const;
  // The value of a calendar day and a time of day, under the reading above.
  static TDateTime Compose(qint64 dayNumber, double timeFraction);

  // Local date and time, taken to the millisecond like DecodeDate and
  // DecodeTime (so 23:59:59.9996 is midnight of the next day). An invalid Qt
  // value converts to 0; a value outside years 1..9999 converts to an
  // invalid Qt value.
  static TDateTime FromQDateTime(const QDateTime &dt);
  static TDateTime FromQDate(const QDate &d);
  static TDateTime FromQTime(const QTime &t);
  QDateTime ToQDateTime() const;
  QDate ToQDate() const;
  QTime ToQTime() const;

 private:
  double value_ = 0.0;
};

Q_DECLARE_METATYPE(TDateTime)

// Milliseconds of a day and days of the epoch's own calendar.
inline constexpr qint64 MSecsPerDay = 86400000;

bool IsLeapYear(int year);
// Days of the month (1..12) of the year; 0 for a month out of range.
int DaysInAMonth(int year, int month);

// Encoding of a calendar date (years 1..9999) and a time of day
// (hour < 24, minute and second < 60, millisecond < 1000). The Try forms
// answer false for invalid parts; the plain forms raise EConvertError.
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);

// Parts of a value, which is first rounded to the millisecond (a carry
// reaches the date); nothing is rounded to the second.
void DecodeDate(TDateTime date, int &year, int &month, int &day);
void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec);

// 1 for Sunday ... 7 for Saturday, as the class library counts.
int DayOfWeek(TDateTime date);

// The date without its time of day, and the time of day alone.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
TDateTime IncDay(TDateTime value, int days = 1);
