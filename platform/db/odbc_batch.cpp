// Batches of the ODBC driver's statements: all rows or none. Arrays of
// parameter values (SQL_ATTR_PARAMSET_SIZE, bound column-wise) where the
// driver takes them and every column holds one kind of value; otherwise
// one execution per row.
#include "platform/db/odbc_statement.h"

#include "platform/db/odbc_driver.h"
#include "platform/db/odbc_param_buffer.h"

namespace {

// A batch of 2500 rows runs as chunks of 1000, 1000 and 500.
constexpr int kArrayRows = 1000;  // rows per array execution: bounds the buffers
// The same name is used both to set the savepoint and to roll back to or release it in
// endBatchScope.
const QString kSavepoint = QStringLiteral("nmq_batch");

}  // namespace

// The values of one parameter for the rows of one array execution.
struct OdbcColumnArray {
  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLSMALLINT sqlType = SQL_WVARCHAR;
  SQLULEN columnSize = 1;
  SQLSMALLINT decimalDigits = 0;
  // Row r's element starts at r * width in data.
  SQLLEN width = 2;  // bytes per element in data
  std::vector<char> data;
  // One entry per row: the element's byte length, or SQL_NULL_DATA.
  std::vector<SQLLEN> indicators;

  void fill(const DbBatch &batch, int column, int firstRow, int rows);

 private:
  void chooseType(const DbBatch &batch, int column, int firstRow, int rows);
  void put(int row, const DbValue &value);
};

void OdbcColumnArray::chooseType(const DbBatch &batch, int column, int firstRow, int rows) {
  // The longest value in this chunk, counted in UTF-16 units for text and in bytes for bytes. It
  // starts at 1 so that an all-null column still gets a nonzero size.
  qsizetype longest = 1;
  DbValue::Kind kind = DbValue::Kind::Null;
  for (int r = firstRow; r < firstRow + rows; ++r) {
    const DbValue &v = batch.values[size_t(r) * batch.columnCount + column];
    if (v.isNull()) continue;
    kind = v.kind();
    if (kind == DbValue::Kind::Text) longest = qMax(longest, v.toText().size());
    if (kind == DbValue::Kind::Bytes) longest = qMax(longest, v.toBytes().size());
  }
  // The kind comes from the chunk's last non-null value, which batchFitsArrays has made the only
  // kind in the column. A column that is all null takes the default and binds as wide text with
  // every indicator null.
  switch (kind) {
    case DbValue::Kind::Integer:
      cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, columnSize = 19, width = sizeof(qint64);
      break;
    case DbValue::Kind::Double:
      cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, columnSize = 15, width = sizeof(double);
      break;
    case DbValue::Kind::DateTime:
      // Milliseconds as the fraction: servers refuse a fraction finer than the digits bound.
      cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, columnSize = 23, decimalDigits = 3;
      width = sizeof(SQL_TIMESTAMP_STRUCT);
      break;
    case DbValue::Kind::Bytes:
      cType = SQL_C_BINARY, sqlType = SQL_VARBINARY, columnSize = SQLULEN(longest);
      width = SQLLEN(longest);
      break;
    default:
      cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR, columnSize = SQLULEN(longest);
      // Room for a terminator, at two bytes per UTF-16 unit: a longest text of 10 gives a width of
      // 22.
      width = SQLLEN(longest + 1) * 2;
      break;
  }
}

void OdbcColumnArray::put(int row, const DbValue &value) {
  char *slot = data.data() + size_t(row) * size_t(width);
  SQLLEN &indicator = indicators[size_t(row)];
  // A date-time that does not convert to a valid QDateTime is sent as NULL, not as a timestamp.
  if (value.isNull() || (cType == SQL_C_TYPE_TIMESTAMP && !value.toDateTime().isValid())) {
    indicator = SQL_NULL_DATA;
    return;
  }
  switch (cType) {
    case SQL_C_SBIGINT: { const qint64 v = value.toInt(); memcpy(slot, &v, sizeof v); indicator = 0; break; }
    case SQL_C_DOUBLE: { const double v = value.toDouble(); memcpy(slot, &v, sizeof v); indicator = 0; break; }
    case SQL_C_TYPE_TIMESTAMP: {
      const SQL_TIMESTAMP_STRUCT ts = toOdbcTimestamp(value.toDateTime());
      memcpy(slot, &ts, sizeof ts);
      indicator = sizeof ts;
      break;
    }
    case SQL_C_BINARY: {
      const QByteArray b = value.toBytes();
      memcpy(slot, b.constData(), size_t(b.size()));
      indicator = SQLLEN(b.size());
      break;
    }
    default: {
      const QString t = value.toText();
      // Only the characters are copied; the terminator is the zero that fill() left in the slot.
      // The indicator counts bytes without it.
      memcpy(slot, t.utf16(), size_t(t.size()) * 2);
      indicator = SQLLEN(t.size()) * 2;
      break;
    }
  }
}

void OdbcColumnArray::fill(const DbBatch &batch, int column, int firstRow, int rows) {
  chooseType(batch, column, firstRow, rows);
  // Every element is zeroed and every row starts as null before put() writes each one.
  data.assign(size_t(rows) * size_t(width), 0);
  indicators.assign(size_t(rows), SQL_NULL_DATA);
  for (int r = 0; r < rows; ++r)
    put(r, batch.values[size_t(firstRow + r) * batch.columnCount + column]);
}

bool OdbcStatement::executeBatch(const DbBatch &batch) {
  resetCursor();
  applyQueryTimeout();
  rowsAffected_ = 0;
  // qMax keeps the modulo off zero when there are no columns.
  if (batch.columnCount != parameterCount() || batch.values.size() % size_t(qMax(batch.columnCount, 1)))
    return failWith(QStringLiteral("batch has %1 values per row, the statement %2 parameters")
                        .arg(batch.columnCount).arg(parameterCount()));
  // An empty batch succeeds without opening a transaction or a savepoint.
  if (batch.rowCount() == 0) {
    error_.clear();
    return true;
  }
  bool ownTransaction = false;
  if (!beginBatchScope(ownTransaction)) return false;
  qint64 affected = 0;
  // When the driver lacks arrays or the batch does not fit them, the || skips runBatchArrays and
  // the rows run one by one instead.
  bool unsupported = !connection_.arrayBinding() || !batchFitsArrays(batch);
  // runBatchArrays can also set unsupported, and only before any row has run, so the row-by-row
  // pass never repeats rows.
  bool ok = unsupported || runBatchArrays(batch, affected, unsupported);
  if (ok && unsupported) ok = runBatchRows(batch, affected);
  if (!endBatchScope(ownTransaction, ok)) return false;
  // The count and the cleared error are kept only when the batch and its scope both succeeded.
  if (ok) rowsAffected_ = affected, error_.clear();
  return ok;
}

bool OdbcStatement::runBatchRows(const DbBatch &batch, qint64 &affected) {
  affected = 0;
  for (int r = 0; r < batch.rowCount(); ++r) {
    if (!executeRow(&batch.values[size_t(r) * batch.columnCount])) return false;
    // A row that reports a negative count (unknown) adds nothing.
    if (rowsAffected_ > 0) affected += rowsAffected_;
    resetCursor();
  }
  return true;
}

// Arrays need one kind of value per column and no long values.
bool OdbcStatement::batchFitsArrays(const DbBatch &batch) const {
  for (int c = 0; c < batch.columnCount; ++c) {
    DbValue::Kind kind = DbValue::Kind::Null;
    for (int r = 0; r < batch.rowCount(); ++r) {
      const DbValue &v = batch.values[size_t(r) * batch.columnCount + c];
      if (v.isNull()) continue;
      if (kind != DbValue::Kind::Null && v.kind() != kind) return false;
      kind = v.kind();
      if (kind == DbValue::Kind::Text && v.toText().size() > OdbcParamBuffer::kLongTextChars) return false;
      if (kind == DbValue::Kind::Bytes && v.toBytes().size() > OdbcParamBuffer::kLongBytes) return false;
    }
  }
  return true;
}

// unsupported: the driver refused arrays before anything ran; the caller
// then goes row by row.
bool OdbcStatement::runBatchArrays(const DbBatch &batch, qint64 &affected, bool &unsupported) {
  affected = 0;
  for (int first = 0; first < batch.rowCount(); first += kArrayRows) {
    const int rows = qMin(kArrayRows, batch.rowCount() - first);
    const bool ok = runArrayChunk(batch, first, rows, affected, unsupported);
    // processed is a local of runArrayChunk. The pointer to it is cleared and the set size
    // restored to 1 after every chunk, whether it failed or not, before the statement runs again.
    setParamsetSize(1);
    SQLSetStmtAttr(stmt_.get(), SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    if (!ok) return false;
    // unsupported is only set for the first chunk, so nothing has run yet.
    if (unsupported) return true;
  }
  return true;
}

bool OdbcStatement::runArrayChunk(const DbBatch &batch, int firstRow, int rows,
                                  qint64 &affected, bool &unsupported) {
  // Drops the bindings of the previous chunk or of single-row runs.
  SQLFreeStmt(stmt_.get(), SQL_RESET_PARAMS);
  if (!setParamsetSize(SQLULEN(rows))) {
    // A refusal after the first chunk is a failure, since earlier chunks have already run and
    // going row by row would run them again.
    unsupported = firstRow == 0;
    return unsupported || failWith(QStringLiteral("the driver refused arrays of parameters"));
  }
  SQLULEN processed = 0;
  SQLSetStmtAttr(stmt_.get(), SQL_ATTR_PARAM_BIND_TYPE, SQLPOINTER(SQL_PARAM_BIND_BY_COLUMN), 0);
  SQLSetStmtAttr(stmt_.get(), SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
  // The arrays must live until runExecute returns, because the driver reads the bound buffers
  // during the execution.
  std::vector<OdbcColumnArray> arrays(size_t(batch.columnCount));
  for (int c = 0; c < batch.columnCount; ++c) arrays[size_t(c)].fill(batch, c, firstRow, rows);
  // markerParameter maps marker m+1 to its parameter column, so a parameter that appears at two
  // markers binds the same array twice.
  for (size_t m = 0; m < markers_.markerParameter.size(); ++m) {
    if (!bindColumnArray(SQLUSMALLINT(m + 1), arrays[size_t(markers_.markerParameter[m])]))
      return false;
  }
  if (!runExecute()) return false;
  affected += rowsAffected_ > 0 ? rowsAffected_ : 0;
  resetCursor();
  return true;
}

bool OdbcStatement::bindColumnArray(SQLUSMALLINT marker, OdbcColumnArray &array) {
  const SQLRETURN rc = SQLBindParameter(stmt_.get(), marker, SQL_PARAM_INPUT, array.cType,
                                        array.sqlType, array.columnSize, array.decimalDigits,
                                        array.data.data(),
                                        array.width, array.indicators.data());
  return SQL_SUCCEEDED(rc) || fail(QStringLiteral("binding a parameter array failed"));
}

// True when the driver took the size as given (some drivers change it and
// report success with information).
bool OdbcStatement::setParamsetSize(SQLULEN rows) {
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt_.get(), SQL_ATTR_PARAMSET_SIZE, SQLPOINTER(rows), 0)))
    return false;
  SQLULEN now = 0;
  return SQL_SUCCEEDED(SQLGetStmtAttr(stmt_.get(), SQL_ATTR_PARAMSET_SIZE, &now, 0, nullptr))
      && now == rows;
}

// A batch runs in a transaction of its own, or inside the caller's behind a
// savepoint, so that a failure leaves nothing of it.
bool OdbcStatement::beginBatchScope(bool &ownTransaction) {
  ownTransaction = !connection_.inTransaction();
  if (ownTransaction) {
    if (connection_.beginTransaction()) return true;
    error_ = connection_.lastError();
    return false;
  }
  // SQL Server spells its savepoint SAVE TRANSACTION; the other dialects use SAVEPOINT.
  const QString sql = connection_.dialect() == DbDialect::MsSql
                          ? QStringLiteral("SAVE TRANSACTION ") + kSavepoint
                          : QStringLiteral("SAVEPOINT ") + kSavepoint;
  if (connection_.execute(sql)) return true;
  error_ = connection_.lastError();
  return false;
}

bool OdbcStatement::endBatchScope(bool ownTransaction, bool ok) {
  // Kept so that the batch's own error is what the caller sees after a rollback, whatever the
  // connection reports.
  const DbError failure = error_;
  if (ownTransaction) {
    const bool ended = ok ? connection_.commit() : connection_.rollback();
    if (ok && !ended) error_ = connection_.lastError();
    if (!ok) error_ = failure;
    return ended && ok;
  }
  QStringList sql;
  // Only the SQLite dialect releases the savepoint; SQL Server and Oracle leave it in the caller's
  // transaction.
  switch (connection_.dialect()) {
    case DbDialect::MsSql:
      if (!ok) sql << QStringLiteral("ROLLBACK TRANSACTION ") + kSavepoint;
      break;
    case DbDialect::Oracle:
      if (!ok) sql << QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint;
      break;
    case DbDialect::Sqlite:
      if (!ok) sql << QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint;
      sql << QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint;
      break;
  }
  for (const QString &statement : sql) {
    // After a failed batch, a failed rollback does not replace the batch's error.
    if (!connection_.execute(statement) && ok) {
      error_ = connection_.lastError();
      return false;
    }
  }
  if (!ok) {
    error_ = failure;
    connection_.setError(failure);
  }
  return ok;
}
