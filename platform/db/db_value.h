// The one value type that travels through the database drivers: null, a
// 64-bit integer, a double, a text, a date-time or bytes. Conversions to the
// system's own day-count dates happen above the drivers.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <variant>

// A date and time of day as a database row holds it: wall-clock fields
// without a time zone. Drivers read dates into this form because building a
// local-time QDateTime asks the system's zone rules for every value; the
// QDateTime is built only when someone asks for one.
struct DbDateTime {
  QDate date;
  QTime time;

  bool operator==(const DbDateTime &) const = default;
};

class DbValue {
 public:
  enum class Kind { Null, Integer, Double, Text, DateTime, Bytes };

  DbValue() = default;
  DbValue(qint64 v) : data_(v) {}
  DbValue(int v) : data_(qint64(v)) {}
  DbValue(double v) : data_(v) {}
  DbValue(const QString &v) : data_(v) {}
  DbValue(QString &&v) : data_(std::move(v)) {}
  DbValue(const char *utf8) : data_(QString::fromUtf8(utf8)) {}
  DbValue(const QDateTime &v) : data_(v) {}
  DbValue(const DbDateTime &v) : data_(v) {}
  DbValue(const QByteArray &v) : data_(v) {}
  DbValue(QByteArray &&v) : data_(std::move(v)) {}

  // A date read from a database is a DateTime like a QDateTime.
  Kind kind() const { return data_.index() == kWallClock ? Kind::DateTime : Kind(data_.index()); }
  bool isNull() const { return data_.index() == 0; }

  // The accessors convert where a conversion is obvious (integer <-> double,
  // numbers and dates to text, text to number); a null gives 0, "" or an
  // invalid date-time. toDateTime() gives local time for a date read from a
  // database.
  qint64 toInt() const;
  double toDouble() const;
  QString toText() const;
  QDateTime toDateTime() const;
  QByteArray toBytes() const;
  // The date and time of day of a date-time value without going through
  // the time zone; converts like toDateTime() otherwise.
  DbDateTime toWallClock() const;
  // The text of a Text value without a copy, for the per-value paths; null
  // for any other kind.
  const QString *textIf() const { return std::get_if<QString>(&data_); }

  // Date-times compare as the QDateTimes they stand for.
  bool operator==(const DbValue &other) const;

 private:
  static constexpr size_t kWallClock = 6;  // index of DbDateTime below
  std::variant<std::monostate, qint64, double, QString, QDateTime, QByteArray, DbDateTime> data_;
};
