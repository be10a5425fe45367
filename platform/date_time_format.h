// The class library's text forms of date-time values under the fixed German
// regional settings: formatting by format letters and reading dates and
// times. The machine's locale is never consulted.
#pragma once

#include <QString>

#include "platform/date_time.h"

// The fixed regional settings.
inline constexpr QChar DateSeparator = u'.';
inline constexpr QChar TimeSeparator = u':';
inline constexpr QChar DecimalSeparator = u',';
inline const QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
inline const QString LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
inline const QString ShortTimeFormat = QStringLiteral("hh:nn");
inline const QString LongTimeFormat = QStringLiteral("hh:nn:ss");
// Two-digit years are read within this many years before the current one
// and the years after it up to a hundred.
inline constexpr int TwoDigitYearCenturyWindow = 50;

// The class library's general form of a floating-point number: 15
// significant digits, the decimal comma, and an exponent without "+" or
// leading zeros ("1,5E-7", "1E20").
QString FloatToStr(double value);

// Formats by the class library's format letters (any letter case):
// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an hour),
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, c; "/" and ":" are the date and
// time separators; text in single or double quotes is copied; every other
// character is copied. Time parts are not rounded to the second.
QString FormatDateTime(const QString &format, TDateTime value);

// Date "dd.mm.yyyy", time "hh:nn:ss", and both (the time left out when it
// is midnight).
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value);

// Reads a date: two or three numbers joined by the date separator, in the
// order of day, month and year given by the format's first letters; with
// two numbers the year is the current one; a year of at most two digits is
// completed by the century window. Surrounding blanks are allowed. The Try
// form answers false for an invalid text; StrToDate raises EConvertError
// "'<text>' ist kein gültiges Datum".
bool TryStrToDate(const QString &text, TDateTime &result,
                  const QString &shortDateFormat = ShortDateFormat);
TDateTime StrToDate(const QString &text, const QString &shortDateFormat = ShortDateFormat);

// The numbers of a text of exactly the form "dd.mm.yyyy hh:nn:ss", which
// files carry, read without the scanner; false for any other text. The
// numbers are not checked as a date.
struct FixedDateTime {
  int day, month, year, hour, minute, second;
};
bool ReadFixedDateTime(QStringView text, FixedDateTime &parts);

// Reads a time: hour, optionally ":" minute, optionally ":" second and
// "," milliseconds. StrToTime raises EConvertError
// "'<text>' ist keine gültige Zeit".
bool TryStrToTime(const QString &text, TDateTime &result);
TDateTime StrToTime(const QString &text);
