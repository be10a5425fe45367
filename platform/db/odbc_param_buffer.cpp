// Filling the memory behind a bound ODBC parameter from a driver value.
#include "platform/db/odbc_param_buffer.h"

namespace {

bool isBinarySqlType(SQLSMALLINT type) {
  // Decides the C type of a NULL: binary SQL types get SQL_C_BINARY, all others wide text.
  return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

}  // namespace

SQL_TIMESTAMP_STRUCT toOdbcTimestamp(const QDateTime &value) {
  const QDate d = value.date();
  const QTime t = value.time();
  SQL_TIMESTAMP_STRUCT ts = {};
  ts.year = SQLSMALLINT(d.year());
  ts.month = SQLUSMALLINT(d.month());
  ts.day = SQLUSMALLINT(d.day());
  ts.hour = SQLUSMALLINT(t.hour());
  ts.minute = SQLUSMALLINT(t.minute());
  ts.second = SQLUSMALLINT(t.second());
  // ODBC fractions are in nanoseconds, so 250 ms becomes 250000000.
  ts.fraction = SQLUINTEGER(t.msec()) * 1000000u;
  return ts;
}

void OdbcParamBuffer::assign(const DbValue &value) {
  // Reset first, so that no data-at-execution flag or digits from an earlier value carry over.
  atExec = false;
  decimalDigits = 0;
  switch (value.kind()) {
    case DbValue::Kind::Null:
      setNullType(SQL_WVARCHAR);
      return;
    case DbValue::Kind::Integer:
      integer = value.toInt();
      // 19 digits is the width of a signed 64-bit integer.
      cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, columnSize = 19, indicator = 0;
      return;
    case DbValue::Kind::Double:
      real = value.toDouble();
      cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, columnSize = 15, indicator = 0;
      return;
    case DbValue::Kind::DateTime: {
      const QDateTime dt = value.toDateTime();
      // An invalid date-time is sent as a NULL of timestamp type rather than as text.
      if (!dt.isValid()) return setNullType(SQL_TYPE_TIMESTAMP);
      timestamp = toOdbcTimestamp(dt);
      // Three fractional digits only when there are milliseconds. The size is then 23 characters
      // ("yyyy-mm-dd hh:mm:ss.fff"), otherwise 19.
      decimalDigits = timestamp.fraction ? 3 : 0;
      cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP;
      columnSize = decimalDigits ? 23 : 19, indicator = sizeof timestamp;
      return;
    }
    case DbValue::Kind::Text: {
      text = value.toText();
      const qsizetype units = text.size();
      // The column size is in characters and at least 1, so an empty text still binds with a
      // nonzero size.
      cType = SQL_C_WCHAR, columnSize = SQLULEN(qMax<qsizetype>(units, 1));
      // For example, 4001 characters exceed kLongTextChars and go as SQL_WLONGVARCHAR
      // data-at-execution, with a UTF-16 copy in longData. A text of 4000 binds directly.
      atExec = units > kLongTextChars;
      sqlType = atExec ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
      indicator = SQLLEN(units * 2);
      if (atExec) {
        longData = QByteArray(reinterpret_cast<const char *>(text.utf16()), units * 2);
        // The macro turns the byte length into an indicator that makes SQLExecute ask for the
        // value through SQLParamData.
        indicator = SQL_LEN_DATA_AT_EXEC(indicator);
      }
      return;
    }
    case DbValue::Kind::Bytes:
      bytes = value.toBytes();
      cType = SQL_C_BINARY, columnSize = SQLULEN(qMax<qsizetype>(bytes.size(), 1));
      atExec = bytes.size() > kLongBytes;
      sqlType = atExec ? SQL_LONGVARBINARY : SQL_VARBINARY;
      indicator = SQLLEN(bytes.size());
      if (atExec) {
        longData = bytes;
        indicator = SQL_LEN_DATA_AT_EXEC(indicator);
      }
      return;
  }
}

void OdbcParamBuffer::setNullType(SQLSMALLINT type) {
  atExec = false;
  sqlType = type;
  cType = isBinarySqlType(type) ? SQL_C_BINARY : SQL_C_WCHAR;
  columnSize = 1;
  decimalDigits = 0;
  indicator = SQL_NULL_DATA;
}

SQLPOINTER OdbcParamBuffer::valuePointer() {
  // For data-at-execution the buffer's own address is the token. sendDataAtExec casts it back to
  // reach longData.
  if (atExec) return this;
  if (indicator == SQL_NULL_DATA) return nullptr;
  switch (cType) {
    case SQL_C_SBIGINT: return &integer;
    case SQL_C_DOUBLE: return &real;
    case SQL_C_TYPE_TIMESTAMP: return &timestamp;
    case SQL_C_BINARY: return bytes.data();
    // Points into the buffer's own QString, so the buffer must stay alive and unchanged until
    // execution ends.
    default: return const_cast<char16_t *>(reinterpret_cast<const char16_t *>(text.utf16()));
  }
}

SQLLEN OdbcParamBuffer::bufferLength() const {
  // NULLs and data-at-execution pass no buffer length, and fixed-size C types need none.
  if (atExec || indicator == SQL_NULL_DATA) return 0;
  switch (cType) {
    case SQL_C_BINARY: return SQLLEN(bytes.size());
    case SQL_C_WCHAR: return SQLLEN(text.size() * 2);
    default: return 0;
  }
}
