// Reading and writing the stored form of dates without regular expressions
// or format strings.
#include "platform/db/stored_date.h"

namespace {

// Reads and writes the stored date form "yyyy-mm-dd hh:nn:ss" by fixed character positions, and
// reads the German "dd.mm.yyyy" form with a cursor moving over the text. One template,
// parseFields, serves both byte and UTF-16 input. parseDateText trims the text, then tries the
// German form before the stored one. Only the shape is checked by hand; whether the day and time
// exist is left to QDate and QTime.
const QString kStoredFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Reads count decimal digits at p; false at anything else.
template <typename Char>
bool readDigits(const Char *p, int count, int &value) {
  // Unlike toInt, a sign or blank fails here instead of being skipped: "07" with count 2 gives 7,
  // and " 7" fails.
  value = 0;
  for (int i = 0; i < count; ++i) {
    const int c = int(p[i]);
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

template <typename Char>
bool parseFields(const Char *p, qsizetype size, DbDateTime &result) {
  // Like an end anchor of a regular expression: one final line end passes.
  if (size > 0 && p[size - 1] == Char('\n')) --size;
  // The three lengths are the three shapes: date only (10), with hh:nn (16), and with seconds
  // (19).
  if (size != 10 && size != 16 && size != 19) return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!readDigits(p, 4, year) || p[4] != Char('-') || !readDigits(p + 5, 2, month) || p[7] != Char('-') ||
      !readDigits(p + 8, 2, day))
    return false;
  if (size >= 16 && ((p[10] != Char(' ') && p[10] != Char('T')) || !readDigits(p + 11, 2, hour) ||
                     p[13] != Char(':') || !readDigits(p + 14, 2, minute)))
    return false;
  if (size == 19 && (p[16] != Char(':') || !readDigits(p + 17, 2, second))) return false;
  // The shape check alone admits month 13 or the 31st of a short month, and hour 24; QDate and
  // QTime reject those.
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return false;
  result = DbDateTime{date, time};
  return true;
}

// Reads one to two digits (or exactly four for a year) at pos.
bool readNumber(QStringView text, qsizetype &pos, int minDigits, int maxDigits, int &value) {
  qsizetype end = pos;
  while (end < text.size() && end - pos < maxDigits && text[end].isDigit()) ++end;
  if (end - pos < minDigits) return false;
  value = text.mid(pos, end - pos).toInt();
  pos = end;
  return true;
}

bool expect(QStringView text, qsizetype &pos, char16_t c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

bool parseGermanDate(QStringView text, DbDateTime &result) {
  qsizetype pos = 0;
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!readNumber(text, pos, 1, 2, day) || !expect(text, pos, u'.') || !readNumber(text, pos, 1, 2, month) ||
      !expect(text, pos, u'.') || !readNumber(text, pos, 4, 4, year))
    return false;
  // The time is optional, but once present it needs a blank, an hour of one or two digits and a
  // minute of exactly two.
  if (pos < text.size()) {
    if (!expect(text, pos, u' ') || !readNumber(text, pos, 1, 2, hour) || !expect(text, pos, u':') ||
        !readNumber(text, pos, 2, 2, minute))
      return false;
    if (pos < text.size() && (!expect(text, pos, u':') || !readNumber(text, pos, 2, 2, second))) return false;
    if (pos != text.size()) return false;
  }
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return false;
  result = DbDateTime{date, time};
  return true;
}

void writeDigits(char *out, int count, int value) {
  // Digits are filled from the right, so 7 with count 2 gives "07"; a value wider than count loses
  // its leading digits.
  for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = char('0' + value % 10);
}

}  // namespace

bool parseStoredDate(const char *text, qsizetype size, DbDateTime &result) {
  // A null text gives false before any character is read.
  return text && parseFields(text, size, result);
}

bool parseStoredDate(QStringView text, DbDateTime &result) {
  return parseFields(text.utf16(), text.size(), result);
}

QDateTime parseStoredDate(const QString &text) {
  DbDateTime fields;
  return parseStoredDate(QStringView(text), fields) ? QDateTime(fields.date, fields.time) : QDateTime();
}

bool parseDateText(QStringView text, DbDateTime &result) {
  text = text.trimmed();
  // A stored-form text fails the German reader at its third character, because only two digits are
  // taken as the day before a "." is required.
  return parseGermanDate(text, result) || parseStoredDate(text, result);
}

// out gets no terminating zero, so callers pass the length 19 explicitly.
bool writeStoredDate(const QDate &date, const QTime &time, char (&out)[19]) {
  if (!date.isValid() || !time.isValid()) return false;
  int year = 0, month = 0, day = 0;
  date.getDate(&year, &month, &day);
  if (year < 1 || year > 9999) return false;
  writeDigits(out, 4, year);
  out[4] = '-';
  writeDigits(out + 5, 2, month);
  out[7] = '-';
  writeDigits(out + 8, 2, day);
  out[10] = ' ';
  writeDigits(out + 11, 2, time.hour());
  out[13] = ':';
  writeDigits(out + 14, 2, time.minute());
  out[16] = ':';
  writeDigits(out + 17, 2, time.second());
  return true;
}

QString storedDateText(const DbDateTime &value) {
  char text[19];
  if (writeStoredDate(value.date, value.time, text)) return QString::fromLatin1(text, 19);
  // A valid value whose year is outside 1..9999 is still written, through Qt's formatting, so that
  // only an invalid value yields an empty text.
  if (!value.date.isValid() || !value.time.isValid()) return QString();
  return value.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         value.time.toString(QStringLiteral("HH:mm:ss"));
}

QString storedDateText(const QDateTime &value) {
  if (!value.isValid()) return QString();
  char text[19];
  if (writeStoredDate(value.date(), value.time(), text)) return QString::fromLatin1(text, 19);
  return value.toString(kStoredFormat);
}
