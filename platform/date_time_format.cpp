// Formatting and reading of dates and times under the German settings.
// Divisions: names of days and months; the formatter; the scanner that
// reads dates and times.
#include "platform/date_time_format.h"

#include "platform/clock.h"
#include "platform/exceptions.h"

#include <charconv>
#include <cmath>

namespace {

// --- Names -----------------------------------------------------------------

// Indexed by DayOfWeek - 1 (Sunday first).
const char16_t *const kShortDayNames[] = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
// Same Sunday-first order as the short names, so dayLetters indexes both arrays with dayOfWeek -
// 1.
const char16_t *const kLongDayNames[] = {u"Sonntag",  u"Montag",  u"Dienstag", u"Mittwoch",
                                         u"Donnerstag", u"Freitag", u"Samstag"};
const char16_t *const kShortMonthNames[] = {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun",
                                            u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
const char16_t *const kLongMonthNames[] = {u"Januar", u"Februar",  u"März",    u"April",
                                           u"Mai",    u"Juni",     u"Juli",    u"August",
                                           u"September", u"Oktober", u"November", u"Dezember"};

// --- Formatter -------------------------------------------------------------

struct Parts {
  // Filled once by decode, so each letter run reads a field instead of decoding the value again.
  int year, month, day, hour, min, sec, msec, dayOfWeek;
};

Parts decode(TDateTime value) {
  Parts p{};
  DecodeDate(value, p.year, p.month, p.day);
  DecodeTime(value, p.hour, p.min, p.sec, p.msec);
  p.dayOfWeek = DayOfWeek(value);
  return p;
}

// Pads to a width of digits with '0' but never cuts: num(7, 2) gives "07", num(2024, 2) gives
// "2024".
QString num(int value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

// Appends value with at least digits digits, zero-padded like num; dates
// are formatted per field of large exports, so no temporary strings.
void appendNum(QString &out, int value, int digits) {
  // The digit loop below needs value % 10 to lie in 0..9, which holds only for non-negative
  // values, so negatives take the QString path.
  if (value < 0) {
    out += num(value, digits);
    return;
  }
  char buffer[16];
  int n = 0;
  // Digits are collected least significant first and written back in reverse; do-while makes zero
  // give "0". Trace value 7, digits 2: buffer "7", n 1, one pad zero, output "07".
  do {
    buffer[n++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int pad = digits - n; pad > 0; --pad) out += u'0';
  while (n > 0) out += QLatin1Char(buffer[--n]);
}

// QChar::toLower with a short way for ASCII, the letters of formats.
QChar lowerOf(QChar c) {
  // Only A..Z are shifted by 32 to a..z; other ASCII comes back unchanged and anything above 127
  // goes to QChar::toLower.
  const char16_t u = c.unicode();
  if (u < 128) return QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
  return c.toLower();
}

bool isFormatLetter(QChar lower) {
  switch (lower.unicode()) {
    case u'd': case u'm': case u'y': case u'h': case u'n': case u's': case u'z': case u't': case u'c':
      return true;
    default:
      return false;
  }
}

class Formatter {
 public:
  // out_ is the caller's string, so nested runs append to the same text; previous_ starts as a
  // null QChar, so an "m" before any hour means month.
  Formatter(TDateTime value, QString &out) : value_(value), p_(decode(value)), out_(out) {}
  void run(const QString &format, int depth);

 private:
  // Answers the length of the run of the letter at i.
  static int runLength(const QString &f, int i);
  void letter(QChar lower, int count, int depth);
  void dayLetters(int count, int depth);
  void monthLetters(int count);

  TDateTime value_;
  Parts p_;
  QString &out_;
  QChar previous_;
};

// Compares lowered characters, so "dD" is one run of 2; "yyyy.mm" at 0 gives 4.
int Formatter::runLength(const QString &f, int i) {
  int n = 1;
  while (i + n < f.size() && lowerOf(f[i + n]) == lowerOf(f[i])) ++n;
  return n;
}

void Formatter::run(const QString &format, int depth) {
  for (int i = 0; i < format.size();) {
    const QChar c = format[i];
    // Either quote kind opens a literal closed by the same kind; an unclosed quote copies the rest
    // of the format. Literals don't set previous_, so in "hh 'Uhr' mm" the mm still means minutes.
    if (c == u'\'' || c == u'"') {
      const int end = format.indexOf(c, i + 1);
      const int stop = end < 0 ? format.size() : end;
      out_ += format.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    const QChar lower = lowerOf(c);
    if (isFormatLetter(lower)) {
      const int count = runLength(format, i);
      letter(lower, count, depth);
      i += count;
      continue;
    }
    // Every character not handled above, including letters outside isFormatLetter, is copied as
    // is.
    if (c == u'/')
      out_ += DateSeparator;
    else if (c == u':')
      out_ += TimeSeparator;
    else
      out_ += c;
    ++i;
  }
}

// One letter writes the day unpadded, two padded, three and four the weekday names, five the short
// date format, six or more the long one; below depth 2 only, else nothing is written.
void Formatter::dayLetters(int count, int depth) {
  if (count <= 2)
    appendNum(out_, p_.day, count == 1 ? 1 : 2);
  else if (count == 3)
    out_ += QString::fromUtf16(kShortDayNames[p_.dayOfWeek - 1]);
  else if (count == 4)
    out_ += QString::fromUtf16(kLongDayNames[p_.dayOfWeek - 1]);
  else if (depth < 2)
    run(count == 5 ? ShortDateFormat : LongDateFormat, depth + 1);
}

// Four or more letters all give the long name, so "mmmmm" writes the same as "mmmm".
void Formatter::monthLetters(int count) {
  if (count <= 2)
    appendNum(out_, p_.month, count == 1 ? 1 : 2);
  else if (count == 3)
    out_ += QString::fromUtf16(kShortMonthNames[p_.month - 1]);
  else
    out_ += QString::fromUtf16(kLongMonthNames[p_.month - 1]);
}

void Formatter::letter(QChar lower, int count, int depth) {
  // One letter means no padding; any longer run pads to two digits.
  const int width = count == 1 ? 1 : 2;
  switch (lower.unicode()) {
    case 'd': dayLetters(count, depth); break;
    // Since only format letters set previous_, separators in between still count as "right after";
    // even "mmm" after an hour writes two-digit minutes.
    case 'm':
      // "m" right after an hour means minutes, as in "hh:mm".
      if (previous_ == u'h')
        appendNum(out_, p_.min, width);
      else
        monthLetters(count);
      break;
    // Up to two letters give the last two digits padded, e.g. year 2005 gives "05"; three or more
    // write at least four digits.
    case 'y':
      if (count <= 2)
        appendNum(out_, p_.year % 100, 2);
      else
        appendNum(out_, p_.year, 4);
      break;
    case 'h': appendNum(out_, p_.hour, width); break;
    case 'n': appendNum(out_, p_.min, width); break;
    case 's': appendNum(out_, p_.sec, width); break;
    // One or two letters write milliseconds unpadded, three or more pad to three: 5 ms gives "5"
    // or "005".
    case 'z': appendNum(out_, p_.msec, count < 3 ? 1 : 3); break;
    case 't':
      if (depth < 2) run(count == 1 ? ShortTimeFormat : LongTimeFormat, depth + 1);
      break;
    // A value at midnight, time fraction zero, formats as the short date alone.
    case 'c':
      if (depth < 2) {
        run(ShortDateFormat, depth + 1);
        if (value_.TimeFraction() != 0.0) {
          out_ += u' ';
          run(LongTimeFormat, depth + 1);
        }
      }
      break;
  }
  // Also set after nested runs, so after "t" previous_ is 't' and a following "m" means month.
  previous_ = lower;
}

// --- Scanner ---------------------------------------------------------------

class Scanner {
 public:
  explicit Scanner(const QString &s) : s_(s) {}
  // Skips only U+0020, not tabs; each reading step starts here, so blanks around numbers and
  // separators are accepted.
  void blanks() {
    while (pos_ < s_.size() && s_[pos_] == u' ') ++pos_;
  }
  // Up to four digits after blanks; answers false when there is none.
  bool number(int &value, int &digits) {
    blanks();
    const int start = pos_;
    value = 0;
    // The extra ASCII test limits the digits to 0..9; the loop stops once value reaches 1000, so
    // "12345" reads 1234 and leaves "5" to fail the next step.
    while (pos_ < s_.size() && s_[pos_].isDigit() && s_[pos_].unicode() < 128 && value < 1000)
      value = value * 10 + (s_[pos_++].unicode() - '0');
    // Leading zeros count as digits, so "0024" reports 4 and is taken as year 24 without century
    // completion.
    digits = pos_ - start;
    return digits > 0;
  }
  bool character(QChar c) {
    blanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool atEnd() {
    blanks();
    return pos_ >= s_.size();
  }

 private:
  const QString &s_;
  int pos_ = 0;
};

enum class DateOrder { DMY, MDY, YMD };

// The first d, m or y decides: "dd.mm.yyyy" gives DMY, "yyyy/mm/dd" YMD; a format with none reads
// as DMY.
DateOrder dateOrder(const QString &format) {
  for (QChar c : format) {
    const QChar l = c.toLower();
    if (l == u'd') return DateOrder::DMY;
    if (l == u'm') return DateOrder::MDY;
    if (l == u'y') return DateOrder::YMD;
  }
  return DateOrder::DMY;
}

// With the current year at 2030 the window starts at 1980: 24 + 1900 = 1924 lies below 1980 and
// becomes 2024, while 85 gives 1985.
int completeYear(int year) {
  int currentYear, month, day;
  DecodeDate(Date(), currentYear, month, day);
  const int century = currentYear - TwoDigitYearCenturyWindow;
  year += century / 100 * 100;
  if (year < century) year += 100;
  return year;
}

bool scanDate(Scanner &sc, DateOrder order, TDateTime &result) {
  int n1, n2, n3, l1, l2, l3;
  if (!sc.number(n1, l1) || !sc.character(DateSeparator) || !sc.number(n2, l2)) return false;
  int y = 0, m = 0, d = 0, yearDigits = 0;
  if (sc.character(DateSeparator)) {
    if (!sc.number(n3, l3)) return false;
    switch (order) {
      case DateOrder::DMY: d = n1, m = n2, y = n3, yearDigits = l3; break;
      case DateOrder::MDY: m = n1, d = n2, y = n3, yearDigits = l3; break;
      case DateOrder::YMD: y = n1, m = n2, d = n3, yearDigits = l1; break;
    }
    if (yearDigits <= 2) y = completeYear(y);
    sc.character(DateSeparator);  // a trailing separator is allowed
  } else {
    // Only today's year is used; DMY takes the day first, MDY and YMD both take the month first.
    int month, day;
    DecodeDate(Date(), y, month, day);
    d = order == DateOrder::DMY ? n1 : n2;
    m = order == DateOrder::DMY ? n2 : n1;
  }
  // Ranges are checked only here, so a day 31 in a month of 30 days scans but fails.
  return TryEncodeDate(y, m, d, result);
}

// Milliseconds come only after seconds and the decimal comma, as a plain count: "8:30:15,5" gives
// 5 ms, not 500.
bool scanTime(Scanner &sc, TDateTime &result) {
  int hour, min = 0, sec = 0, msec = 0, digits;
  if (!sc.number(hour, digits)) return false;
  if (sc.character(TimeSeparator)) {
    if (!sc.number(min, digits)) return false;
    if (sc.character(TimeSeparator)) {
      if (!sc.number(sec, digits)) return false;
      if (sc.character(DecimalSeparator) && !sc.number(msec, digits)) return false;
    }
  }
  return TryEncodeTime(hour, min, sec, msec, result);
}

}  // namespace

QString FormatDateTime(const QString &format, TDateTime value) {
  QString out;
  out.reserve(24);
  Formatter(value, out).run(format, 0);
  return out;
}

namespace {

// The fixed forms "dd.mm.yyyy" and "hh:nn:ss" written directly, as the
// formatter writes them: dates are formatted per field of large exports.
// Years outside 1..9999 take the formatter.
QString fixedDateTimeText(TDateTime value, bool withDate, bool withTime) {
  // An empty result means "use the formatter"; it occurs only for a year outside 1..9999, which
  // four-digit padding cannot fit into the fixed shape.
  QString out;
  out.reserve(19);
  if (withDate) {
    int year, month, day;
    DecodeDate(value, year, month, day);
    if (year < 1 || year > 9999) return QString();
    appendNum(out, day, 2);
    out += DateSeparator;
    appendNum(out, month, 2);
    out += DateSeparator;
    appendNum(out, year, 4);
  }
  if (withTime) {
    int hour, min, sec, msec;
    // Milliseconds are dropped, so the time is cut to the second, not rounded.
    DecodeTime(value, hour, min, sec, msec);
    if (withDate) out += u' ';
    appendNum(out, hour, 2);
    out += TimeSeparator;
    appendNum(out, min, 2);
    out += TimeSeparator;
    appendNum(out, sec, 2);
  }
  return out;
}

}  // namespace

QString DateToStr(TDateTime value) {
  const QString text = fixedDateTimeText(value, true, false);
  return text.isEmpty() ? FormatDateTime(ShortDateFormat, value) : text;
}

QString TimeToStr(TDateTime value) { return fixedDateTimeText(value, false, true); }

// The fallback "c" keeps the same rule of leaving out a midnight time.
QString DateTimeToStr(TDateTime value) {
  const QString text = fixedDateTimeText(value, true, value.TimeFraction() != 0.0);
  return text.isEmpty() ? FormatDateTime(QStringLiteral("c"), value) : text;
}

// result is written only on success; the whole text apart from blanks must be consumed, so a date
// followed by a time fails.
bool TryStrToDate(const QString &text, TDateTime &result, const QString &shortDateFormat) {
  Scanner sc(text);
  TDateTime value;
  if (!scanDate(sc, dateOrder(shortDateFormat), value) || !sc.atEnd()) return false;
  result = value;
  return true;
}

TDateTime StrToDate(const QString &text, const QString &shortDateFormat) {
  TDateTime result;
  if (!TryStrToDate(text, result, shortDateFormat))
    throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(text));
  return result;
}

namespace {

// The count ASCII digits at pos as a number; -1 for any other character.
int fixedDigitsAt(QStringView text, qsizetype pos, int count) {
  int value = 0;
  for (qsizetype i = pos; i < pos + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

bool ReadFixedDateTime(QStringView t, FixedDateTime &p) {
  // Length 19 and separators at 2, 5, 10, 13 and 16 leave the digit runs at 0, 3, 6, 11, 14 and
  // 17.
  if (t.size() != 19 || t[2] != DateSeparator || t[5] != DateSeparator || t[10] != u' ' || t[13] != TimeSeparator ||
      t[16] != TimeSeparator)
    return false;
  p = {fixedDigitsAt(t, 0, 2), fixedDigitsAt(t, 3, 2),  fixedDigitsAt(t, 6, 4),
       fixedDigitsAt(t, 11, 2), fixedDigitsAt(t, 14, 2), fixedDigitsAt(t, 17, 2)};
  // Only digits are checked: "99.99.0000 99:99:99" is accepted.
  return p.day >= 0 && p.month >= 0 && p.year >= 0 && p.hour >= 0 && p.minute >= 0 && p.second >= 0;
}

bool TryStrToTime(const QString &text, TDateTime &result) {
  Scanner sc(text);
  TDateTime value;
  if (!scanTime(sc, value) || !sc.atEnd()) return false;
  result = value;
  return true;
}

TDateTime StrToTime(const QString &text) {
  TDateTime result;
  if (!TryStrToTime(text, result))
    throw EConvertError(QStringLiteral("'%1' ist keine gültige Zeit").arg(text));
  return result;
}

namespace {

// Values of at most 15 significant digits in plain notation: their
// shortest round-trip form is exactly what 15 digits give (every such
// decimal survives a double), so the slow precise conversion is skipped.
bool plainFloatText(double value, QString &text) {
  // The negated comparison also sends NaN to the general path; infinities fail the upper bound.
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-3 && magnitude < 1e14)) return false;
  char buffer[64];
  // Fixed notation without a precision gives the shortest text that reads back to the same double.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return false;
  int digits = 0;
  for (const char *p = buffer; p < end; ++p)
    if (*p >= '0' && *p <= '9' && (digits > 0 || *p != '0')) ++digits;
  // For example 0.1 + 0.2 gives "0.30000000000000004", 17 digits, and goes the long way, which
  // writes "0,3".
  if (digits > 15) return false;
  text = QString::fromLatin1(buffer, end - buffer);
  text.replace(QLatin1Char('.'), DecimalSeparator);
  return true;
}

}  // namespace

QString FloatToStr(double value) {
  QString text;
  if (plainFloatText(value, text)) return text;
  text = QString::number(value, 'g', 15);
  text.replace(QLatin1Char('.'), DecimalSeparator);
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  if (e < 0) return text;
  // For 1.5e-7 Qt writes "1.5e-07"; the sign after e decides the minus, and a plus is dropped by
  // starting after it.
  const bool negative = text.at(e + 1) == QLatin1Char('-');
  qsizetype digits = e + 2;  // Qt always writes the exponent's sign
  while (digits < text.size() - 1 && text.at(digits) == QLatin1Char('0')) ++digits;
  return text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) +
         text.mid(digits);
}
