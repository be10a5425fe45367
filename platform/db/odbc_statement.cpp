// The ODBC driver's prepared statement: binding of single rows, execution
// with LOBs sent in chunks, and the forward-only fetch with column metadata.
// Batches are in odbc_batch.cpp.
#include "platform/db/odbc_statement.h"

#include "platform/db/odbc_diagnostics.h"
#include "platform/db/odbc_driver.h"
#include "platform/db/odbc_param_buffer.h"

#include <climits>

namespace {

// The size of each piece sent with SQLPutData or read with SQLGetData: 32768 bytes.
constexpr qsizetype kChunkBytes = 32 * 1024;

DbColumnType columnTypeOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale) {
  switch (sqlType) {
    case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
      return DbColumnType::Integer;
    case SQL_NUMERIC: case SQL_DECIMAL:
      // Exact numerics with scale 0 and at most 18 digits fit in 64 bits. For example,
      // NUMERIC(10,0) is Integer, while NUMERIC(10,2) and NUMERIC(20,0) are Double.
      return scale == 0 && size > 0 && size <= 18 ? DbColumnType::Integer : DbColumnType::Double;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
      return DbColumnType::Double;
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIMESTAMP:
      return DbColumnType::DateTime;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
      return DbColumnType::Clob;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return DbColumnType::Blob;
    // Times of day are read as text, since DateTime reads go through a full timestamp.
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR: case SQL_TYPE_TIME:
      return DbColumnType::Text;
    default:
      // Unknown types are read by readText, through the default branch of readColumn.
      return DbColumnType::Unknown;
  }
}

DbNullable nullableOf(SQLSMALLINT nullable) {
  if (nullable == SQL_NO_NULLS) return DbNullable::No;
  if (nullable == SQL_NULLABLE) return DbNullable::Yes;
  return DbNullable::Unknown;
}

QDateTime fromTimestamp(const SQL_TIMESTAMP_STRUCT &ts) {
  const QDate date(ts.year, ts.month, ts.day);
  // The nanosecond fraction is cut down to whole milliseconds.
  const QTime time(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
  return QDateTime(date, time);
}

// Bytes of the next chunk of a wide text: never splits a surrogate pair.
qsizetype wideChunk(const char *data, qsizetype remaining) {
  qsizetype n = qMin(remaining, kChunkBytes);
  if (n < remaining) {
    // If the chunk would end on a high surrogate, it is shortened by one code unit so the pair
    // travels together. For example, 32766 bytes are sent instead of 32768.
    const char16_t last = reinterpret_cast<const char16_t *>(data)[n / 2 - 1];
    if (QChar::isHighSurrogate(last)) n -= 2;
  }
  return n;
}

}  // namespace

OdbcStatement::OdbcStatement(OdbcConnection &connection, SqlParameterMarkers markers)
    : connection_(connection), markers_(std::move(markers)) {
  // One value slot per distinct parameter, but one null type per marker, since a name used twice
  // has two markers.
  params_.resize(size_t(markers_.parameterCount()));
  nullTypes_.resize(markers_.markerParameter.size(), 0);
}

OdbcStatement::~OdbcStatement() = default;

bool OdbcStatement::prepareOnServer() {
  // A failed allocation leaves its diagnostics on the connection handle, so they are read there
  // and copied here.
  if (!stmt_.allocate(connection_.handle())) {
    connection_.failed(SQL_HANDLE_DBC, connection_.handle(),
                       QStringLiteral("cannot allocate an ODBC statement"));
    error_ = connection_.lastError();
    return false;
  }
  const QString &sql = markers_.sql;
  const SQLRETURN rc = SQLPrepareW(stmt_.get(), const_cast<SQLWCHAR *>(toSqlWChar(sql)),
                                   SQLINTEGER(sql.size()));
  if (!SQL_SUCCEEDED(rc)) return fail(QStringLiteral("prepare failed"));
  error_.clear();
  return true;
}

// The statement's own time-out, or the connection's budget while limits
// are set; asked of the handle only when it changes.
void OdbcStatement::applyQueryTimeout() {
  const int seconds = untrustedQueryTimeout(ownTimeout_, connection_.untrustedLimits());
  // appliedTimeout_ holds the last value set, so an unchanged timeout costs no driver call.
  if (seconds == appliedTimeout_) return;
  SQLSetStmtAttrW(stmt_.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
  appliedTimeout_ = seconds;
}

QString OdbcStatement::parameterName(int index) const {
  return index >= 0 && index < parameterCount() ? markers_.names[index] : QString();
}

bool OdbcStatement::bindValue(int index, const DbValue &value) {
  if (index < 0 || index >= parameterCount())
    return failWith(QStringLiteral("parameter index %1 out of range").arg(index));
  // Values are only stored here. They are bound to the driver anew in executeRow at every execute.
  params_[size_t(index)] = value;
  error_.clear();
  return true;
}

bool OdbcStatement::bindValue(const QString &name, const DbValue &value) {
  QString plain = name;
  // Accepts a name with or without its leading colon.
  if (plain.startsWith(u':')) plain.remove(0, 1);
  const int index = markers_.indexOf(plain);
  if (index < 0) return failWith(QStringLiteral("unknown parameter: ") + name);
  return bindValue(index, value);
}

bool OdbcStatement::execute() {
  // Closes any pending result first, so the statement can be executed again.
  if (!resetCursor()) return false;
  applyQueryTimeout();
  // describeResult runs only after a successful execution.
  return executeRow(params_.data()) && describeResult();
}

// Binds values (one per parameter) to every marker and runs the statement.
bool OdbcStatement::executeRow(const DbValue *values) {
  // Drops the previous execution's bindings before new buffers are bound.
  SQLFreeStmt(stmt_.get(), SQL_RESET_PARAMS);
  // The buffers live until runExecute returns, which covers the whole execution, including
  // data-at-execution.
  std::vector<OdbcParamBuffer> buffers(markers_.markerParameter.size());
  for (size_t m = 0; m < buffers.size(); ++m) {
    // markerParameter maps each "?" to its parameter slot, so a repeated name binds the same value
    // at several markers.
    const DbValue &value = values[markers_.markerParameter[m]];
    if (!bindMarker(SQLUSMALLINT(m + 1), value, buffers[m])) return false;
  }
  return runExecute();
}

bool OdbcStatement::bindMarker(SQLUSMALLINT marker, const DbValue &value,
                               OdbcParamBuffer &buffer) {
  buffer.assign(value);
  // A NULL takes the type the marker is described with, not the text type assign chose.
  if (value.isNull()) buffer.setNullType(nullSqlType(marker));
  const SQLRETURN rc = SQLBindParameter(
      stmt_.get(), marker, SQL_PARAM_INPUT, buffer.cType, buffer.sqlType, buffer.columnSize,
      buffer.decimalDigits, buffer.valuePointer(), buffer.bufferLength(), &buffer.indicator);
  return SQL_SUCCEEDED(rc) || fail(QStringLiteral("binding a parameter failed"));
}

// The SQL type for a NULL at a marker: what the driver says the marker
// takes (MS SQL Server refuses a text NULL for a binary column), else text.
SQLSMALLINT OdbcStatement::nullSqlType(SQLUSMALLINT marker) {
  SQLSMALLINT &known = nullTypes_[marker - 1];
  // Cached per marker, so SQLDescribeParam is asked at most once per marker for this statement.
  if (known != 0) return known;
  SQLSMALLINT type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  const SQLRETURN rc = SQLDescribeParam(stmt_.get(), marker, &type, &size, &digits, &nullable);
  // When the driver cannot describe the marker, or reports type 0, the NULL is sent as wide text.
  known = SQL_SUCCEEDED(rc) && type != 0 ? type : SQLSMALLINT(SQL_WVARCHAR);
  return known;
}

bool OdbcStatement::runExecute() {
  warnings_.clear();
  SQLRETURN rc = SQLExecute(stmt_.get());
  // After the long values are sent, rc holds the execution's result from SQLParamData and is
  // checked below like a direct result.
  if (rc == SQL_NEED_DATA && !sendDataAtExec(rc)) return false;
  if (rc == SQL_NO_DATA) rc = SQL_SUCCESS;  // a searched update or delete that hit no row
  if (!SQL_SUCCEEDED(rc)) return fail(QStringLiteral("execute failed"));
  SQLLEN count = -1;
  // A driver that gives no row count leaves -1.
  if (!SQL_SUCCEEDED(SQLRowCount(stmt_.get(), &count))) count = -1;
  rowsAffected_ = count;
  error_.clear();
  // Warnings are gathered only on success with info. They are kept apart from error_, which stays
  // cleared.
  if (rc == SQL_SUCCESS_WITH_INFO)
    warnings_ = odbcDiagnostics(SQL_HANDLE_STMT, stmt_.get(), false, QString()).records;
  return true;
}

// Answers the driver's requests for data-at-execution parameters, chunk by
// chunk; rc receives the result of the execution.
bool OdbcStatement::sendDataAtExec(SQLRETURN &rc) {
  SQLPOINTER token = nullptr;
  // Each SQL_NEED_DATA names one long parameter by its token. The loop ends when SQLParamData
  // returns the execution's own result.
  while ((rc = SQLParamData(stmt_.get(), &token)) == SQL_NEED_DATA) {
    const auto *buffer = static_cast<const OdbcParamBuffer *>(token);
    const QByteArray &data = buffer->longData;
    const bool wide = buffer->cType == SQL_C_WCHAR;
    qsizetype offset = 0;
    // The do-while sends at least one SQLPutData call per value.
    do {
      const qsizetype remaining = data.size() - offset;
      const qsizetype n = wide ? wideChunk(data.constData() + offset, remaining)
                               : qMin(remaining, kChunkBytes);
      const SQLRETURN put = SQLPutData(stmt_.get(), const_cast<char *>(data.constData() + offset), n);
      if (!SQL_SUCCEEDED(put)) {
        fail(QStringLiteral("sending a large value failed"));
        // Cancelling takes the statement out of its need-data state, so it can be used again.
        SQLCancel(stmt_.get());
        return false;
      }
      offset += n;
    } while (offset < data.size());
  }
  return true;
}

bool OdbcStatement::describeResult() {
  SQLSMALLINT count = 0;
  // Zero columns means the statement produced no result set.
  if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_.get(), &count)))
    return fail(QStringLiteral("reading the result columns failed"));
  columns_.clear();
  for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
    SQLWCHAR name[256];
    SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(stmt_.get(), c, name, SQLSMALLINT(std::size(name)),
                                       &nameLength, &type, &size, &scale, &nullable)))
      return fail(QStringLiteral("describing a result column failed"));
    DbColumn column;
    column.name = fromSqlWChar(name, qMin<qsizetype>(nameLength, std::size(name) - 1));
    column.type = columnTypeOf(type, size, scale);
    // Sizes beyond int range are stored as 0.
    column.size = size > SQLULEN(INT_MAX) ? 0 : int(size);
    // Precision is the column size only for NUMERIC and DECIMAL.
    column.precision = type == SQL_NUMERIC || type == SQL_DECIMAL ? column.size : 0;
    column.scale = scale;
    column.nullable = nullableOf(nullable);
    columns_.push_back(column);
  }
  // The cursor counts as open only with result columns, so next after an update returns false at
  // once.
  cursorOpen_ = count > 0;
  row_.assign(columns_.size(), DbValue());
  return true;
}

bool OdbcStatement::next() {
  if (!cursorOpen_) {
    error_.clear();
    return false;
  }
  const SQLRETURN rc = SQLFetch(stmt_.get());
  // The end of the rows closes the cursor, so the statement can run again.
  if (rc == SQL_NO_DATA) {
    resetCursor();
    error_.clear();
    return false;
  }
  if (!SQL_SUCCEEDED(rc)) return fail(QStringLiteral("fetch failed"));
  for (int c = 0; c < columnCount(); ++c) {
    // Columns are read in ascending order, one SQLGetData sequence each.
    row_[size_t(c)] = readColumn(c);
    // Stops at the first failing column, leaving the rest of row_ from the previous row.
    if (error_.isError()) return false;
  }
  return true;
}

// Reads one column of the current row in the order the driver allows
// (ascending), sets error_ on failure.
DbValue OdbcStatement::readColumn(int index) {
  error_.clear();
  const SQLUSMALLINT c = SQLUSMALLINT(index + 1);
  SQLLEN indicator = 0;
  SQLRETURN rc = SQL_SUCCESS;
  switch (columns_[size_t(index)].type) {
    case DbColumnType::Integer: {
      qint64 v = 0;
      rc = SQLGetData(stmt_.get(), c, SQL_C_SBIGINT, &v, 0, &indicator);
      // The buffer length is ignored for fixed-size C types. The indicator tells NULL apart from a
      // value.
      if (SQL_SUCCEEDED(rc)) return indicator == SQL_NULL_DATA ? DbValue() : DbValue(v);
      break;
    }
    case DbColumnType::Double: {
      double v = 0;
      rc = SQLGetData(stmt_.get(), c, SQL_C_DOUBLE, &v, 0, &indicator);
      if (SQL_SUCCEEDED(rc)) return indicator == SQL_NULL_DATA ? DbValue() : DbValue(v);
      break;
    }
    case DbColumnType::DateTime: {
      SQL_TIMESTAMP_STRUCT ts = {};
      rc = SQLGetData(stmt_.get(), c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator);
      if (SQL_SUCCEEDED(rc)) return indicator == SQL_NULL_DATA ? DbValue() : DbValue(fromTimestamp(ts));
      break;
    }
    case DbColumnType::Blob:
      // Blob goes to readBytes. Clob, Text and Unknown go to readText.
      return readBytes(c);
    default:
      return readText(c);
  }
  // Reached only when a fixed-size read failed.
  fail(QStringLiteral("reading a column failed"));
  return DbValue();
}

// A text of any length, read in chunks.
DbValue OdbcStatement::readText(SQLUSMALLINT column) {
  constexpr qsizetype kUnits = kChunkBytes / 2;
  // One extra unit for the terminator the driver writes, so each read delivers up to kUnits
  // characters.
  std::vector<SQLWCHAR> buffer(size_t(kUnits) + 1);
  QString text;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt_.get(), column, SQL_C_WCHAR, buffer.data(),
                                    SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &indicator);
    // SQL_NO_DATA after earlier pieces means the whole value has been read.
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) {
      fail(QStringLiteral("reading a text column failed"));
      return DbValue();
    }
    if (indicator == SQL_NULL_DATA) return DbValue();
    // The indicator is the remaining length in bytes. For example, with 20000 characters the first
    // read reports 40000 bytes and appends 16384 units. The second reports 7232 bytes, appends the
    // last 3616 units and ends.
    const bool whole = indicator != SQL_NO_TOTAL && indicator / SQLLEN(sizeof(SQLWCHAR)) <= kUnits;
    // SQL_NO_TOTAL means the length is unknown, so a full chunk is taken and reading goes on.
    const qsizetype units = whole ? indicator / SQLLEN(sizeof(SQLWCHAR)) : kUnits;
    text.append(QStringView(reinterpret_cast<const char16_t *>(buffer.data()), units));
    if (whole) break;
  }
  return DbValue(text);
}

// Bytes of any length, read in chunks.
DbValue OdbcStatement::readBytes(SQLUSMALLINT column) {
  QByteArray bytes;
  std::vector<char> buffer(static_cast<size_t>(kChunkBytes));
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt_.get(), column, SQL_C_BINARY, buffer.data(),
                                    SQLLEN(buffer.size()), &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) {
      fail(QStringLiteral("reading a binary column failed"));
      return DbValue();
    }
    if (indicator == SQL_NULL_DATA) return DbValue();
    // Binary data has no terminator, so the whole buffer is usable in each piece.
    const bool whole = indicator != SQL_NO_TOTAL && indicator <= SQLLEN(buffer.size());
    bytes.append(buffer.data(), whole ? indicator : qsizetype(buffer.size()));
    if (whole) break;
  }
  return DbValue(bytes);
}

DbColumn OdbcStatement::column(int index) const {
  // An out-of-range index gives an empty column rather than an error.
  return index >= 0 && index < columnCount() ? columns_[size_t(index)] : DbColumn();
}

DbValue OdbcStatement::value(int index) const {
  return index >= 0 && index < int(row_.size()) ? row_[size_t(index)] : DbValue();
}

bool OdbcStatement::resetCursor() {
  cursorOpen_ = false;
  // SQL_CLOSE discards pending results but keeps the prepared statement.
  SQLFreeStmt(stmt_.get(), SQL_CLOSE);
  return true;
}

bool OdbcStatement::fail(const QString &fallback) {
  error_ = odbcDiagnostics(SQL_HANDLE_STMT, stmt_.get(),
                           connection_.dialect() == DbDialect::MsSql, fallback);
  // The error is copied to the connection, so the connection's lastError shows it as well.
  connection_.setError(error_);
  return false;
}

bool OdbcStatement::failWith(const QString &text) {
  // For errors found before any driver call, so no diagnostics are read.
  error_.clear();
  error_.code = -1;
  error_.text = text;
  return false;
}
