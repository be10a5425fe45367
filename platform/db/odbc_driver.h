// The ODBC driver (through unixODBC): the route to real Oracle and MS SQL
// Server installations. Wide-character calls throughout; ":name" markers
// are turned into "?" and bound by name; LOBs travel in chunks; batches use
// array binding where the driver offers it and single rows where not.
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/odbc_handle.h"

// The connection string that OdbcConnection::open hands to the driver:
// params.connectionString, followed, when a user is given and the string
// names no UID, by "UID={user};PWD={password}" with every "}" in them
// doubled, so that for a driver that reads braces as ODBC defines them a
// ";" or "=" in the login stays part of its value.
QString odbcConnectionString(const DbConnectParams &params);

class OdbcConnection : public DbConnection {
 public:
  OdbcConnection();
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection &) = delete;
  OdbcConnection &operator=(const OdbcConnection &) = delete;

  // Connects through params.connectionString (SQLDriverConnect; user and
  // password are added as UID and PWD when given and the string has none)
  // or, when it is empty, the data source params.database (SQLConnect).
  bool open(const DbConnectParams &params) override;
  void close() override;
  bool isOpen() const override { return open_; }

  // From the server's DBMS name: Oracle, MS SQL Server, else Sqlite.
  DbDialect dialect() const override { return dialect_; }
  // SQL_DBMS_VER.
  QString serverVersion() const override { return version_; }
  // The server's session number (Oracle's SESSIONID, MS SQL's @@SPID);
  // engines without one get a number unique in this process.
  qint64 sessionId() const override { return sessionId_; }
  // Oracle: asked of v$session (AUDSID is the session number); Unknown on
  // other servers and when the view may not be read.
  DbSessionState sessionState(qint64 id) override;

  bool execute(const QString &sql) override;
  std::unique_ptr<DbStatement> prepare(const QString &sql) override;

  bool beginTransaction() override;
  bool commit() override;
  bool rollback() override;
  bool inTransaction() const override { return inTransaction_; }

  const DbError &lastError() const override { return error_; }

  // ODBC has no authorizer: the caller's own check of the statement is the
  // guard. What it enforces is the budget, as the query timeout
  // (untrustedQueryTimeout) of every statement executed while limits are
  // set; the server reports an overrun as SQLSTATE HYT00.
  void setUntrustedLimits(const DbUntrustedLimits *limits) override { limits_ = limits; }
  const DbUntrustedLimits *untrustedLimits() const override { return limits_; }

  // True when the driver accepts arrays of parameter values
  // (SQL_ATTR_PARAMSET_SIZE); tests switch it off to run the row-by-row path.
  bool arrayBinding() const { return arrayBinding_; }
  void setArrayBinding(bool on) { arrayBinding_ = on; }

  SQLHANDLE handle() const { return dbc_.get(); }

 private:
  friend class OdbcStatement;
  bool connectDriver(const DbConnectParams &params);
  void readServerInfo();
  QString infoText(SQLUSMALLINT info) const;
  qint64 querySessionId();
  bool endTransaction(SQLSMALLINT completion);
  bool setAutoCommit(bool on);
  bool failed(SQLSMALLINT handleType, SQLHANDLE handle, const QString &fallback);
  void setError(const DbError &error) { error_ = error; }

  OdbcHandle env_{SQL_HANDLE_ENV};
  OdbcHandle dbc_{SQL_HANDLE_DBC};
  bool open_ = false;
  bool inTransaction_ = false;
  bool arrayBinding_ = true;
  DbDialect dialect_ = DbDialect::Sqlite;
  QString version_;
  qint64 sessionId_ = 0;
  const DbUntrustedLimits *limits_ = nullptr;
  DbError error_;
};
