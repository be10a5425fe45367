// Diagnostic records of ODBC handles gathered into one DbError.
#include "platform/db/odbc_diagnostics.h"

#include <sqlext.h>

#include <iterator>
#include <vector>

namespace {

// Line of the error in the batch, as MS SQL Server's ODBC drivers report it.
constexpr SQLSMALLINT kDiagSsLine = -1154;

// Asks only record 1 for the line field kept under kDiagSsLine. Any failure, including a driver
// that does not know the field, gives 0.
int diagnosticLine(SQLSMALLINT handleType, SQLHANDLE handle) {
  SQLUSMALLINT line = 0;
  const SQLRETURN rc = SQLGetDiagFieldW(handleType, handle, 1, kDiagSsLine, &line,
                                        SQL_IS_USMALLINT, nullptr);
  return SQL_SUCCEEDED(rc) ? int(line) : 0;
}

// One record; false when there is none with that number.
bool readRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number,
                QString &state, SQLINTEGER &native, QString &message) {
  // Five SQLSTATE characters and a terminator, zero-filled so that a short state still ends.
  SQLWCHAR stateBuf[6] = {};
  SQLWCHAR shortBuf[1024];
  SQLSMALLINT length = 0;
  // The first read uses 1024 units. length reports the message's full length, so a truncated
  // message shows up as a length of at least the buffer size.
  SQLRETURN rc = SQLGetDiagRecW(handleType, handle, number, stateBuf, &native, shortBuf,
                                SQLSMALLINT(std::size(shortBuf)), &length);
  if (!SQL_SUCCEEDED(rc)) return false;
  state = fromSqlWChar(stateBuf, 5);
  // For example, a 1500-character message gives a length of 1500, fails this test and is read
  // again into 1501 units.
  if (length < SQLSMALLINT(std::size(shortBuf))) {
    message = fromSqlWChar(shortBuf, length);
    return true;
  }
  // Longer than the first buffer: read it again whole.
  std::vector<SQLWCHAR> longBuf(size_t(length) + 1);
  rc = SQLGetDiagRecW(handleType, handle, number, stateBuf, &native, longBuf.data(),
                      SQLSMALLINT(longBuf.size()), &length);
  // Clamped to the buffer, so a length larger than the second buffer cannot reach past it.
  message = fromSqlWChar(longBuf.data(), qMin<qsizetype>(length, longBuf.size() - 1));
  return true;
}

}  // namespace

const SQLWCHAR *toSqlWChar(const QString &text) {
  static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC uses UTF-16 wide characters");
  return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

QString fromSqlWChar(const SQLWCHAR *text, qsizetype length) {
  qsizetype n = 0;
  while (n < length && text[n] != 0) ++n;
  return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), n);
}

DbError odbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, bool withLine,
                        const QString &fallback) {
  DbError error;
  QStringList messages;
  // Records are numbered from 1. The loop ends at the first number that readRecord cannot read.
  for (SQLSMALLINT number = 1;; ++number) {
    QString state, message;
    SQLINTEGER native = 0;
    if (!readRecord(handleType, handle, number, state, native, message)) break;
    // Code and state come only from the first record. Later records add to text and records only.
    if (number == 1) {
      error.sqlState = state;
      error.code = int(native);
    }
    messages.append(message);
    error.records.push_back({int(native), state, message});
  }
  error.text = messages.isEmpty() ? fallback : messages.join(u'\n');
  // Without any record, the state is HY000. The code becomes -1, also when the first record's
  // native code is 0.
  if (error.sqlState.isEmpty()) error.sqlState = QStringLiteral("HY000");
  if (error.code == 0) error.code = -1;
  // The line is asked for only when at least one record was read.
  if (withLine && !messages.isEmpty()) error.line = diagnosticLine(handleType, handle);
  return error;
}
