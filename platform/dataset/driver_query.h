// TDriverQuery: a dataset over one statement of a database connection
// (platform/db/db_driver.h). Open runs the query and holds all its rows in
// memory, or, when one-directional, reads them in batches as the cursor
// moves and holds only the batch; ExecSQL runs a statement without rows. It is the provider's
// query: the framework's query classes derive from it and override the
// hooks for the SQL text, the updating table and the key fields.
//
// Column types map to fields by FieldDefFromColumn. Parameters are the
// ":name" markers of the SQL (TParams::ParseSQL), bound by name with their
// values; an unassigned parameter binds NULL. Database errors raise
// EDatabaseError with the database's text ("ORA-00942: ..."); ErrorOffset
// then gives the position of the fault in the SQL.
#pragma once

#include <QString>
#include <QStringList>
#include <QHash>
#include <map>
#include <memory>

#include "platform/dataset/dataset.h"
#include "platform/dataset/params.h"

class DbConnection;
class DbStatement;
struct DbColumn;
class TClientDataSet;

// The field definition of a result column:
//   Integer type: NUMBER(p,0) with p <= 10 -> ftInteger (precision 10),
//       other integers (wider NUMBER(p,0), INTEGER) -> ftLargeint;
//   Double -> ftFloat; DateTime (DATE) -> ftDateTime;
//   Text -> ftString with the column's size; Clob -> ftMemo;
//   Blob -> ftBlob, but RAW -> ftString of hex digits (two per byte).
TFieldDef FieldDefFromColumn(const DbColumn &column);

class TDriverQuery : public TDataSet {
  Q_OBJECT

 public:
  explicit TDriverQuery(QObject *owner = nullptr);
  ~TDriverQuery() override;

  // Not owned; must outlive the query's open state.
  DbConnection *Connection() const { return connection_; }
  void SetConnection(DbConnection *connection);

  // Keeps each statement once it has run to its end, for the next
  // execution of the same SQL, so that a query run again and again is
  // prepared once. Only for queries freed before their connection.
  bool KeepStatements() const { return keepStatements_; }
  void SetKeepStatements(bool on);

  // The statement. Setting a different text closes the query and rebuilds
  // Params (values of names that stay are kept).
  virtual QString SQLText() const { return sql_; }
  virtual void SetSQLText(const QString &sql);
  TParams &Params() { return params_; }
  const TParams &Params() const { return params_; }
  int ParamCount() const { return params_.Count(); }

  // Runs the statement (no rows expected); raises on failure.
  void ExecSQL();
  // The time-out in seconds that each execution's statement gets (0: the
  // driver's default, no limit).
  int QueryTimeout() const { return queryTimeout_; }
  void SetQueryTimeout(int seconds) { queryTimeout_ = seconds; }

  // Rows changed by the last ExecSQL, -1 unknown.
  qint64 RowsAffected() const { return rowsAffected_; }
  // 0-based character position of the last failure in the SQL, -1 unknown.
  int ErrorOffset() const { return errorOffset_; }

  // The table that saved changes go to: the one set, else the first table
  // after FROM in the SQL (with its schema).
  virtual QString UpdatingTable() const;
  void SetUpdatingTable(const QString &table) { updatingTable_ = table; }
  // The key columns of a table (upper case), for pfInKey: the primary key
  // from the dictionary (USER_CONS_COLUMNS / ALL_CONS_COLUMNS for
  // "OWNER.TABLE"); empty when it cannot be read. A table's answer is read
  // once per connection and kept: every save asks for it.
  virtual QStringList KeyFieldNames(const QString &table);

 protected:
  void InternalOpen() override;
  // Runs after each successful execution, before any row is read.
  virtual void StatementExecuted(const DbStatement &statement) { (void)statement; }
  void InternalClose() override;
  // A one-directional query reads its rows in batches as the cursor moves.
  bool FetchMoreRows() override;
  // A prepared statement of sql: the kept one, else a new one (nullptr
  // with the connection's error); KeepStatement hands it back after it ran.
  std::unique_ptr<DbStatement> TakeStatement(const QString &sql);
  void KeepStatement(const QString &sql, std::unique_ptr<DbStatement> statement);

 private:
  friend class TDataSetProvider;

  std::unique_ptr<DbStatement> PrepareAndRun();
  [[noreturn]] void RaiseDbError(const QString &fallback);
  // Opens with events but leaves the rows to the provider (FetchInto).
  void OpenForProvider();
  // Reads at most limit rows (all with a negative limit), and stops once
  // the rows read hold byteLimit bytes (none with a negative one); answers
  // the rows read. ended, when given, tells whether the statement has no
  // more.
  int FetchInto(TDataSet *target, DbStatement &statement, int limit = -1, qint64 byteLimit = -1,
                bool *ended = nullptr);

  DbConnection *connection_ = nullptr;
  QString sql_;
  TParams params_;
  QString updatingTable_;
  QHash<QString, QStringList> keyFieldNames_;  // by upper-case table
  qint64 rowsAffected_ = -1;
  int errorOffset_ = -1;
  int queryTimeout_ = 0;
  bool deferRows_ = false;
  bool streaming_ = false;
  std::unique_ptr<DbStatement> cursor_;
  bool keepStatements_ = false;
  std::map<QString, std::unique_ptr<DbStatement>> kept_;
};
