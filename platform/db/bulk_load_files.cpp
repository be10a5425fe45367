// The control and data files of a bulk load: writing and reading.
#include "platform/db/bulk_load_files.h"

#include "platform/date_time_format.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>

namespace {

// The loader's form of the shape dateText writes and ReadFixedDateTime reads: two-digit day and
// month, four-digit year, 24-hour time to the second.
const char *const dateMask = "DD.MM.YYYY HH24:MI:SS";
// The control file announces this width as "VAR 10", and parseBulkControl's infile pattern accepts
// only that literal, so both change together.
constexpr int lengthDigits = 10;
const QString damaged = QStringLiteral("Die Ladedatei ist beschädigt: ");

QByteArray columnType(const BulkLoadColumn &c) {
  switch (c.kind) {
    case BulkLoadColumn::Kind::Number: return "DECIMAL EXTERNAL";
    case BulkLoadColumn::Kind::Date: return QByteArray("DATE \"") + dateMask + '"';
    case BulkLoadColumn::Kind::Raw: return "RAW(" + QByteArray::number(c.size) + ')';
    case BulkLoadColumn::Kind::Text: break;
  }
  return "CHAR(" + QByteArray::number(c.size) + ')';
}

// Writes exactly width digits, right-aligned with zeros, dropping higher digits; the buffer holds
// four, so width must not exceed 4. (7, 2) gives "07".
void appendDigits(QByteArray &out, int value, int width) {
  char digits[4];
  for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = char('0' + value % 10);
  out.append(digits, width);
}

// "dd.MM.yyyy HH:mm:ss", the control file's mask.
QByteArray dateText(const DbDateTime &d) {
  // Outside 1..9999 or with an invalid time Qt formats the text; the path below builds the same
  // shape byte by byte.
  if (d.date.year() < 1 || d.date.year() > 9999 || !d.time.isValid())
    return (d.date.toString(QStringLiteral("dd.MM.yyyy ")) + d.time.toString(QStringLiteral("HH:mm:ss"))).toUtf8();
  QByteArray out;
  out.reserve(19);
  appendDigits(out, d.date.day(), 2);
  out += '.';
  appendDigits(out, d.date.month(), 2);
  out += '.';
  appendDigits(out, d.date.year(), 4);
  out += ' ';
  appendDigits(out, d.time.hour(), 2);
  out += ':';
  appendDigits(out, d.time.minute(), 2);
  out += ':';
  appendDigits(out, d.time.second(), 2);
  return out;
}

// Doubles use 17 significant digits so they read back to the same double; bytes go as upper-case
// hex, date-times as wall-clock time.
QByteArray fieldText(const BulkLoadColumn &column, const DbValue &value) {
  switch (value.kind()) {
    case DbValue::Kind::DateTime: return dateText(value.toWallClock());
    case DbValue::Kind::Bytes: return value.toBytes().toHex().toUpper();
    case DbValue::Kind::Integer: return QByteArray::number(value.toInt());
    case DbValue::Kind::Double: return QByteArray::number(value.toDouble(), 'g', 17);
    default: break;
  }
  QString text = value.toText();
  // Numbers arrive as texts with the decimal comma of the regional settings.
  if (column.kind == BulkLoadColumn::Kind::Number) text.replace(QLatin1Char(','), QLatin1Char('.'));
  return text.toUtf8();
}

// The field enclosed in quotes, a quote inside doubled.
void appendEnclosed(QByteArray &record, const QByteArray &text) {
  // Each memchr hit copies through the quote and adds a second one: a"b is written as "a""b".
  record += '"';
  const char *p = text.constData();
  const char *end = p + text.size();
  while (const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)))) {
    record.append(p, quote - p + 1);
    record += '"';
    p = quote + 1;
  }
  record.append(p, end - p);
  record += '"';
}

// A date text of exactly the mask's shape, read without the general parser.
bool readPlainDate(const QString &text, DbDateTime &value) {
  // Only the shape is checked; QDate and QTime from out-of-range numbers are invalid, which
  // callers test.
  FixedDateTime p;
  if (!ReadFixedDateTime(text, p)) return false;
  value = DbDateTime{QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second)};
  return true;
}

}  // namespace

// The first column line starts with two blanks, each later one with ", ", the two forms the column
// pattern of parseBulkControl accepts.
QByteArray bulkControlText(const BulkLoadControl &control) {
  QByteArray out = "LOAD DATA\nCHARACTERSET UTF8\n";
  out += "INFILE '" + control.dataFile.toUtf8() + "' \"VAR " + QByteArray::number(lengthDigits) + "\"\n";
  out += "BADFILE '" + control.badFile.toUtf8() + "'\n";
  out += "APPEND\nINTO TABLE " + control.table.toUtf8() + '\n';
  out += "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'\nTRAILING NULLCOLS\n(\n";
  for (size_t i = 0; i < control.columns.size(); ++i)
    out += (i ? ", " : "  ") + control.columns[i].name.toUtf8() + ' ' + columnType(control.columns[i]) + '\n';
  return out + ")\n";
}

bool parseBulkControl(const QByteArray &text, BulkLoadControl &control, QString &error) {
  // Each pattern must match a whole line; file names may contain neither a quote nor a slash.
  static const QRegularExpression infile(QStringLiteral("^INFILE '([^'/]+)' \"VAR 10\"$"));
  static const QRegularExpression badfile(QStringLiteral("^BADFILE '([^'/]+)'$"));
  static const QRegularExpression into(QStringLiteral("^INTO TABLE ([A-Za-z_][A-Za-z0-9_$#]*)$"));
  // Capture 2 is the CHAR size, 3 DECIMAL EXTERNAL, 4 DATE with its mask ignored, 5 the RAW size.
  static const QRegularExpression column(QStringLiteral(
      "^(?:  |, )([A-Za-z_][A-Za-z0-9_$#]*) (?:CHAR\\((\\d+)\\)|(DECIMAL EXTERNAL)|(DATE) \"[^\"]*\"|RAW\\((\\d+)\\))$"));
  control = BulkLoadControl();
  // Lines matching no pattern, such as LOAD DATA or APPEND, are skipped; a repeated INFILE,
  // BADFILE or INTO line replaces the earlier one.
  for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
    if (const auto m = infile.match(line); m.hasMatch()) control.dataFile = m.captured(1);
    else if (const auto m = badfile.match(line); m.hasMatch()) control.badFile = m.captured(1);
    else if (const auto m = into.match(line); m.hasMatch()) control.table = m.captured(1);
    else if (const auto m = column.match(line); m.hasMatch()) {
      BulkLoadColumn c;
      c.name = m.captured(1);
      if (m.capturedLength(3)) c.kind = BulkLoadColumn::Kind::Number;
      else if (m.capturedLength(4)) c.kind = BulkLoadColumn::Kind::Date;
      else if (m.capturedLength(5)) c.kind = BulkLoadColumn::Kind::Raw, c.size = m.captured(5).toInt();
      else c.size = m.captured(2).toInt();
      control.columns.push_back(c);
    }
  }
  // The bad file may be missing; table, data file and at least one column are required.
  if (control.table.isEmpty() || control.dataFile.isEmpty() || control.columns.empty()) {
    error = QStringLiteral("Die Steuerdatei des Laders ist unvollständig.");
    return false;
  }
  return true;
}

QByteArray bulkDataRecord(const std::vector<BulkLoadColumn> &columns, const std::vector<DbValue> &values) {
  // Ten '0' placeholders, overwritten once the body's length is known.
  QByteArray record(lengthDigits, '0');
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) record += ',';
    // The comma is already written, so a NULL or missing trailing value leaves an empty field that
    // reads back as NULL; an empty text does the same.
    if (i >= values.size() || values[i].isNull()) continue;
    const QByteArray text = fieldText(columns[i], values[i]);
    if (!text.isEmpty()) appendEnclosed(record, text);
  }
  record += '\n';
  const QByteArray length = QByteArray::number(record.size() - lengthDigits);
  if (length.size() > lengthDigits) return length + record.mid(lengthDigits);
  // The length fills the last placeholder zeros: a body of 42 bytes, LF included, gives
  // "0000000042".
  record.replace(lengthDigits - length.size(), length.size(), length);
  return record;
}

bool readBulkDataRecord(QIODevice &device, int columnCount, std::vector<BulkField> &fields, QString &error) {
  error.clear();
  // Nothing left to read means end of data: false with error still empty.
  const QByteArray length = device.read(lengthDigits);
  if (length.isEmpty()) return false;
  bool ok = false;
  const qint64 size = length.toLongLong(&ok);
  const QByteArray record = ok && size > 0 ? device.read(size) : QByteArray();
  if (!ok || size <= 0 || record.size() != size || !record.endsWith('\n'))
    return (error = damaged + QStringLiteral("Satzlänge"), false);
  // All fields start as NULL, so an empty position keeps that.
  fields.assign(size_t(columnCount), BulkField());
  const char *data = record.constData();
  qsizetype i = 0;
  // end excludes only the final LF, so an LF inside a quoted value belongs to it.
  const qsizetype end = record.size() - 1;
  QByteArray text;
  for (int column = 0; column < columnCount; ++column) {
    if (column > 0 && (i >= end || data[i++] != ','))
      return (error = damaged + QStringLiteral("Felder"), false);
    // Any other unquoted character fails the next comma check or the final check.
    if (i >= end || data[i] != '"') continue;  // empty: NULL
    text.clear();
    for (++i;;) {
      const char *quote = static_cast<const char *>(std::memchr(data + i, '"', size_t(end - i)));
      if (!quote) return (error = damaged + QStringLiteral("Anführungszeichen"), false);
      const qsizetype at = quote - data;
      text.append(data + i, at - i);
      i = at + 1;
      // A quote followed by another is a doubled quote inside the value; any other quote closes
      // the field.
      if (i >= end || data[i] != '"') break;  // the closing quote
      text += '"';
      ++i;
    }
    fields[size_t(column)] = {false, QString::fromUtf8(text)};
  }
  // Everything up to the LF must be used, so extra fields after the last column are damage.
  if (i != end) return (error = damaged + QStringLiteral("Felder"), false);
  return true;
}

namespace {

// A number text of the common shape: an optional minus, digits and at
// most one decimal point or comma followed by digits. Read without the
// text conversions where the result is exact: a whole number of up to 18
// digits, or a decimal of up to 15 digits, whose one division by a power
// of ten rounds as any correct reading does. False leaves the long way.
bool readPlainNumber(QStringView text, DbValue &value) {
  // Ten to the fifteenth suffices: decimals never exceed count, at most 15 on the decimal path.
  static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                      1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = text.startsWith(QLatin1Char('-'));
  qint64 digits = 0;
  int count = 0, decimals = -1;
  // Trace "-12,5": minus skipped, digits 125, count 3, decimals 1, so 125 / 10 = 12.5, negated to
  // -12.5.
  for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9') {
      if (++count > 18) return false;  // before the product could overflow
      digits = digits * 10 + (c - u'0');
      if (decimals >= 0) ++decimals;
    } else if ((c == u'.' || c == u',') && decimals < 0 && count > 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (count == 0 || decimals == 0) return false;
  if (decimals < 0) {
    value = DbValue(negative ? -digits : digits);
    return true;
  }
  if (count > 15) return false;
  const double real = double(digits) / powers[decimals];
  value = DbValue(negative ? -real : real);
  return true;
}

}  // namespace

bool bulkFieldValue(const BulkLoadColumn &column, const BulkField &field, DbValue &value) {
  // Reset first, so a NULL field gives a NULL value with true.
  value = DbValue();
  if (field.null) return true;
  bool ok = true;
  switch (column.kind) {
    case BulkLoadColumn::Kind::Number: {
      // Integers first; otherwise the text must read as a double with a decimal point, as
      // fieldText writes it.
      const qint64 whole = field.text.toLongLong(&ok);
      if (ok) value = DbValue(whole);
      else {
        const double real = field.text.toDouble(&ok);
        value = DbValue(real);
      }
      return ok;
    }
    case BulkLoadColumn::Kind::Date: {
      DbDateTime plain;
      if (readPlainDate(field.text, plain)) {
        value = DbValue(plain);
        // The value is set even for invalid numbers, so callers must use the answer.
        return plain.date.isValid() && plain.time.isValid();
      }
      // Date and time apart: a wall-clock time needs no time zone.
      const QDate date = QDate::fromString(field.text.left(10), QStringLiteral("dd.MM.yyyy"));
      // Other shapes are split at the fixed form's positions; the length check rejects anything
      // but 19 characters.
      const QTime time = QTime::fromString(field.text.mid(11), QStringLiteral("HH:mm:ss"));
      value = DbValue(DbDateTime{date, time});
      return date.isValid() && time.isValid() && field.text.size() == 19;
    }
    case BulkLoadColumn::Kind::Raw:
      // Always answers true; the hex text is not checked here.
      value = DbValue(QByteArray::fromHex(field.text.toLatin1()));
      return true;
    case BulkLoadColumn::Kind::Text:
      value = DbValue(field.text);
      return true;
  }
  return true;
}

bool bulkDirectValue(const BulkLoadColumn &column, const DbValue &in, DbValue &value, QString &failedText) {
  value = DbValue();
  if (in.isNull()) return true;
  // The common pairs: a text for a text column and a date of the mask's
  // range come back as they went (an empty text as NULL, a date without
  // its milliseconds).
  const QString *text = in.textIf();
  if (text && column.kind == BulkLoadColumn::Kind::Text) {
    if (!text->isEmpty()) value = in;
    return true;
  }
  if (text && column.kind == BulkLoadColumn::Kind::Number && readPlainNumber(*text, value)) return true;
  if (in.kind() == DbValue::Kind::DateTime && column.kind == BulkLoadColumn::Kind::Date) {
    const DbDateTime d = in.toWallClock();
    if (d.date.isValid() && d.date.year() >= 1 && d.date.year() <= 9999 && d.time.isValid()) {
      // Milliseconds are dropped because the file mask carries seconds only.
      value = DbValue(DbDateTime{d.date, QTime(d.time.hour(), d.time.minute(), d.time.second())});
      return true;
    }
  }
  // Anything else the way the file takes.
  const QByteArray asFile = fieldText(column, in);
  // An empty file text reads back as NULL, so the value stays NULL with true.
  if (asFile.isEmpty()) return true;
  const BulkField field{false, QString::fromUtf8(asFile)};
  if (bulkFieldValue(column, field, value)) return true;
  failedText = field.text;
  return false;
}
