// A prepared statement of the ODBC driver: binding by name or position,
// forward-only fetch with column metadata, LOBs in chunks, batches.
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/odbc_handle.h"
#include "platform/db/sql_parameter_markers.h"

#include <sqlext.h>

class OdbcConnection;
struct OdbcParamBuffer;
struct OdbcColumnArray;

class OdbcStatement : public DbStatement {
 public:
  // Takes the scanned statement; prepareOnServer() must succeed before use.
  OdbcStatement(OdbcConnection &connection, SqlParameterMarkers markers);
  ~OdbcStatement() override;

  // Allocates the handle and prepares the statement. False and lastError()
  // on failure.
  bool prepareOnServer();

  int parameterCount() const override { return markers_.parameterCount(); }
  QString parameterName(int index) const override;
  bool bindValue(int index, const DbValue &value) override;
  bool bindValue(const QString &name, const DbValue &value) override;

  bool execute() override;
  bool executeBatch(const DbBatch &batch) override;
  bool next() override;

  int columnCount() const override { return int(columns_.size()); }
  DbColumn column(int index) const override;
  DbValue value(int index) const override;
  qint64 rowsAffected() const override { return rowsAffected_; }
  std::vector<DbDiagnostic> warnings() const override { return warnings_; }
  // SQL_ATTR_QUERY_TIMEOUT, set at each execution together with the
  // connection's limits; a driver that refuses it leaves the statement
  // without a limit.
  void setQueryTimeout(int seconds) override { ownTimeout_ = qMax(0, seconds); }
  const DbError &lastError() const override { return error_; }

 private:
  // Single rows (odbc_statement.cpp).
  bool executeRow(const DbValue *values);
  bool bindMarker(SQLUSMALLINT marker, const DbValue &value, OdbcParamBuffer &buffer);
  SQLSMALLINT nullSqlType(SQLUSMALLINT marker);
  bool runExecute();
  bool sendDataAtExec(SQLRETURN &rc);
  bool describeResult();
  DbValue readColumn(int index);
  DbValue readText(SQLUSMALLINT column);
  DbValue readBytes(SQLUSMALLINT column);
  bool resetCursor();
  bool fail(const QString &fallback);
  bool failWith(const QString &text);
  void applyQueryTimeout();

  // Batches (odbc_batch.cpp).
  bool runBatchRows(const DbBatch &batch, qint64 &affected);
  bool runBatchArrays(const DbBatch &batch, qint64 &affected, bool &unsupported);
  bool runArrayChunk(const DbBatch &batch, int firstRow, int rows, qint64 &affected,
                     bool &unsupported);
  bool bindColumnArray(SQLUSMALLINT marker, OdbcColumnArray &array);
  bool setParamsetSize(SQLULEN rows);
  bool batchFitsArrays(const DbBatch &batch) const;
  bool beginBatchScope(bool &ownTransaction);
  bool endBatchScope(bool ownTransaction, bool ok);

  OdbcConnection &connection_;
  OdbcHandle stmt_{SQL_HANDLE_STMT};
  SqlParameterMarkers markers_;
  std::vector<DbValue> params_;
  std::vector<SQLSMALLINT> nullTypes_;  // per marker, 0 not yet asked
  std::vector<DbColumn> columns_;
  std::vector<DbValue> row_;
  bool cursorOpen_ = false;
  qint64 rowsAffected_ = -1;
  int ownTimeout_ = 0;      // setQueryTimeout's seconds
  int appliedTimeout_ = 0;  // what the handle has
  DbError error_;
  std::vector<DbDiagnostic> warnings_;
};
