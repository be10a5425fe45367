// The memory behind one bound ODBC parameter of a single-row execution:
// the value in the C type the driver reads, its indicator, and the SQL
// type it is sent as. Large texts and bytes go as data-at-execution.
#pragma once

#include "platform/db/db_value.h"

#include <sql.h>
#include <sqlext.h>

struct OdbcParamBuffer {
  // Longer values than these go as long types, sent in chunks.
  static constexpr qsizetype kLongTextChars = 4000;
  static constexpr qsizetype kLongBytes = 8000;

  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLSMALLINT sqlType = SQL_WVARCHAR;
  SQLULEN columnSize = 1;
  SQLSMALLINT decimalDigits = 0;
  SQLLEN indicator = SQL_NULL_DATA;
  bool atExec = false;

  qint64 integer = 0;
  double real = 0;
  SQL_TIMESTAMP_STRUCT timestamp = {};
  QString text;          // short texts, UTF-16 as the driver reads them
  QByteArray bytes;      // short byte values
  QByteArray longData;   // data-at-execution: UTF-16 text or raw bytes

  // Fills the buffer from value; a null takes the text type until
  // setNullType() says otherwise.
  void assign(const DbValue &value);
  void setNullType(SQLSMALLINT type);

  // What SQLBindParameter takes: for data-at-execution the buffer itself
  // (the token that SQLParamData hands back).
  SQLPOINTER valuePointer();
  SQLLEN bufferLength() const;
};

// The ODBC timestamp of a date-time (milliseconds as the fraction).
SQL_TIMESTAMP_STRUCT toOdbcTimestamp(const QDateTime &value);
