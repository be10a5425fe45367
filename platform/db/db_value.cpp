// Conversions of the driver value type.
#include "platform/db/db_value.h"

#include "platform/db/stored_date.h"

#include <QLocale>

namespace {
// The format that toText() writes and toDateTime() reads first. A Text value that holds only the
// day part fails this format and falls back to the day at midnight.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

qint64 DbValue::toInt() const {
  switch (kind()) {
    case Kind::Integer: return std::get<qint64>(data_);
    case Kind::Double: return qint64(std::get<double>(data_));
    case Kind::Text: {
      bool ok = false;
      const QString t = std::get<QString>(data_).trimmed();
      const qint64 v = t.toLongLong(&ok);
      return ok ? v : qint64(t.toDouble());
    }
    default: return 0;
  }
}

double DbValue::toDouble() const {
  switch (kind()) {
    case Kind::Integer: return double(std::get<qint64>(data_));
    case Kind::Double: return std::get<double>(data_);
    case Kind::Text: return std::get<QString>(data_).trimmed().toDouble();
    default: return 0.0;
  }
}

QString DbValue::toText() const {
  switch (kind()) {
    case Kind::Integer: return QString::number(std::get<qint64>(data_));
    // FloatingPointShortest gives the fewest digits that read back as the same double, so 0.1
    // gives "0.1" and not "0.10000000000000001".
    case Kind::Double: return QString::number(std::get<double>(data_), 'g', QLocale::FloatingPointShortest);
    case Kind::Text: return std::get<QString>(data_);
    case Kind::DateTime:
      if (const auto *fields = std::get_if<DbDateTime>(&data_)) return storedDateText(*fields);
      return std::get<QDateTime>(data_).toString(kDateTimeFormat);
    case Kind::Bytes: return QString::fromUtf8(std::get<QByteArray>(data_));
    default: return QString();
  }
}

QDateTime DbValue::toDateTime() const {
  switch (kind()) {
    case Kind::DateTime: {
      const auto *fields = std::get_if<DbDateTime>(&data_);
      if (!fields) return std::get<QDateTime>(data_);
      return fields->date.isValid() && fields->time.isValid() ? QDateTime(fields->date, fields->time) : QDateTime();
    }
    case Kind::Text: {
      const QString t = std::get<QString>(data_);
      QDateTime d = QDateTime::fromString(t, kDateTimeFormat);
      if (!d.isValid()) d = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
      return d;
    }
    default: return QDateTime();
  }
}

DbDateTime DbValue::toWallClock() const {
  // kind() and operator== find the wall-clock alternative by kWallClock. This check stops the
  // build if the variant's order changes so that index 6 no longer holds DbDateTime.
  static_assert(std::is_same_v<std::variant_alternative_t<kWallClock, decltype(data_)>, DbDateTime>);
  if (const auto *fields = std::get_if<DbDateTime>(&data_)) return *fields;
  const QDateTime d = toDateTime();
  // A value that is neither a wall-clock date nor convertible (null, numbers, bad text) gives an
  // empty DbDateTime.
  return d.isValid() ? DbDateTime{d.date(), d.time()} : DbDateTime();
}

QByteArray DbValue::toBytes() const {
  switch (kind()) {
    case Kind::Bytes: return std::get<QByteArray>(data_);
    case Kind::Null: return QByteArray();
    // Other kinds go through their text, so Integer 42 gives the bytes "42".
    default: return toText().toUtf8();
  }
}

bool DbValue::operator==(const DbValue &other) const {
  // A DbDateTime and a QDateTime for the same local moment are equal here. Plain variant equality
  // would also compare indexes, so Integer 1 and Double 1.0 stay unequal.
  const bool wallClock = data_.index() == kWallClock || other.data_.index() == kWallClock;
  if (wallClock && kind() == Kind::DateTime && other.kind() == Kind::DateTime)
    return toDateTime() == other.toDateTime();
  return data_ == other.data_;
}
