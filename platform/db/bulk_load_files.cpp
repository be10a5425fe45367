// The control and data files of a bulk load: writing and reading.
#include "platform/db/bulk_load_files.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>

namespace {

const char *const dateMask = "DD.MM.YYYY HH24:MI:SS";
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

QByteArray fieldText(const BulkLoadColumn &column, const DbValue &value) {
  switch (value.kind()) {
    case DbValue::Kind::DateTime: {
      const DbDateTime d = value.toWallClock();
      return (d.date.toString(QStringLiteral("dd.MM.yyyy ")) + d.time.toString(QStringLiteral("HH:mm:ss"))).toUtf8();
    }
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

}  // namespace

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
  static const QRegularExpression infile(QStringLiteral("^INFILE '([^'/]+)' \"VAR 10\"$"));
  static const QRegularExpression badfile(QStringLiteral("^BADFILE '([^'/]+)'$"));
  static const QRegularExpression into(QStringLiteral("^INTO TABLE ([A-Za-z_][A-Za-z0-9_$#]*)$"));
  static const QRegularExpression column(QStringLiteral(
      "^(?:  |, )([A-Za-z_][A-Za-z0-9_$#]*) (?:CHAR\\((\\d+)\\)|(DECIMAL EXTERNAL)|(DATE) \"[^\"]*\"|RAW\\((\\d+)\\))$"));
  control = BulkLoadControl();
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
  if (control.table.isEmpty() || control.dataFile.isEmpty() || control.columns.empty()) {
    error = QStringLiteral("Die Steuerdatei des Laders ist unvollständig.");
    return false;
  }
  return true;
}

QByteArray bulkDataRecord(const std::vector<BulkLoadColumn> &columns, const std::vector<DbValue> &values) {
  QByteArray record;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) record += ',';
    const DbValue value = i < values.size() ? values[i] : DbValue();
    const QByteArray text = value.isNull() ? QByteArray() : fieldText(columns[i], value);
    if (!text.isEmpty()) record += '"' + QByteArray(text).replace('"', "\"\"") + '"';
  }
  record += '\n';
  return QByteArray::number(record.size()).rightJustified(lengthDigits, '0') + record;
}

bool readBulkDataRecord(QIODevice &device, int columnCount, std::vector<BulkField> &fields, QString &error) {
  error.clear();
  const QByteArray length = device.read(lengthDigits);
  if (length.isEmpty()) return false;
  bool ok = false;
  const qint64 size = length.toLongLong(&ok);
  const QByteArray record = ok && size > 0 ? device.read(size) : QByteArray();
  if (!ok || size <= 0 || record.size() != size || !record.endsWith('\n'))
    return (error = damaged + QStringLiteral("Satzlänge"), false);
  fields.assign(size_t(columnCount), BulkField());
  int i = 0;
  const int end = int(record.size()) - 1;
  for (int column = 0; column < columnCount; ++column) {
    if (column > 0 && (i >= end || record[i++] != ','))
      return (error = damaged + QStringLiteral("Felder"), false);
    if (i >= end || record[i] != '"') continue;  // empty: NULL
    QByteArray text;
    for (++i;; ++i) {
      if (i >= end) return (error = damaged + QStringLiteral("Anführungszeichen"), false);
      if (record[i] == '"') {
        if (i + 1 >= end || record[i + 1] != '"') break;
        ++i;
      }
      text += record[i];
    }
    ++i;
    fields[size_t(column)] = {false, QString::fromUtf8(text)};
  }
  if (i != end) return (error = damaged + QStringLiteral("Felder"), false);
  return true;
}

bool bulkFieldValue(const BulkLoadColumn &column, const BulkField &field, DbValue &value) {
  value = DbValue();
  if (field.null) return true;
  bool ok = true;
  switch (column.kind) {
    case BulkLoadColumn::Kind::Number: {
      const qint64 whole = field.text.toLongLong(&ok);
      if (ok) value = DbValue(whole);
      else {
        const double real = field.text.toDouble(&ok);
        value = DbValue(real);
      }
      return ok;
    }
    case BulkLoadColumn::Kind::Date: {
      // Date and time apart: a wall-clock time needs no time zone.
      const QDate date = QDate::fromString(field.text.left(10), QStringLiteral("dd.MM.yyyy"));
      const QTime time = QTime::fromString(field.text.mid(11), QStringLiteral("HH:mm:ss"));
      value = DbValue(DbDateTime{date, time});
      return date.isValid() && time.isValid() && field.text.size() == 19;
    }
    case BulkLoadColumn::Kind::Raw:
      value = DbValue(QByteArray::fromHex(field.text.toLatin1()));
      return true;
    case BulkLoadColumn::Kind::Text:
      value = DbValue(field.text);
      return true;
  }
  return true;
}
