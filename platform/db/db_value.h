// The one value type that travels through the database drivers: null, a
// 64-bit integer, a double, a text, a date-time or bytes. Conversions to the
// system's own day-count dates happen above the drivers.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <variant>

class DbValue {
 public:
  enum class Kind { Null, Integer, Double, Text, DateTime, Bytes };

  DbValue() = default;
  DbValue(qint64 v) : data_(v) {}
  DbValue(int v) : data_(qint64(v)) {}
  DbValue(double v) : data_(v) {}
  DbValue(const QString &v) : data_(v) {}
  DbValue(const char *utf8) : data_(QString::fromUtf8(utf8)) {}
  DbValue(const QDateTime &v) : data_(v) {}
  DbValue(const QByteArray &v) : data_(v) {}

  Kind kind() const { return Kind(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // The accessors convert where a conversion is obvious (integer <-> double,
  // numbers and dates to text, text to number); a null gives 0, "" or an
  // invalid date-time.
  qint64 toInt() const;
  double toDouble() const;
  QString toText() const;
  QDateTime toDateTime() const;
  QByteArray toBytes() const;

  bool operator==(const DbValue &other) const { return data_ == other.data_; }

 private:
  std::variant<std::monostate, qint64, double, QString, QDateTime, QByteArray> data_;
};
