// The ODBC driver's connection: connect by connection string or data source
// name, server information, transactions. Statements: odbc_statement.cpp.
#include "platform/db/odbc_driver.h"

#include "platform/db/odbc_diagnostics.h"
#include "platform/db/odbc_statement.h"

#include <atomic>
#include <sqlext.h>

namespace {

// Session numbers for engines that have none of their own.
qint64 nextLocalSessionId() {
  // Shared by every connection in the process. It is atomic, so concurrent callers get distinct
  // numbers, starting at 1.
  static std::atomic<qint64> counter{0};
  return ++counter;
}

// A connection-string value in braces, so that ";" and "=" in it stay part of it.
QString braced(const QString &value) {
  QString escaped = value;
  // Doubling "}" is how a braced value carries a literal brace; for example, the user a}b becomes
  // {a}}b}.
  escaped.replace(u'}', QStringLiteral("}}"));
  return u'{' + escaped + u'}';
}

bool hasKey(const QString &connectionString, const QString &key) {
  // Compares the text before the first "=" of each ";"-separated part, ignoring case and
  // surrounding spaces.
  const QStringList parts = connectionString.split(u';');
  for (const QString &part : parts) {
    if (part.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

DbDialect dialectOf(const QString &dbmsName) {
  // Matched by substring of SQL_DBMS_NAME. Any other name, or an empty one from a failed query,
  // falls back to Sqlite.
  if (dbmsName.contains(QStringLiteral("Oracle"), Qt::CaseInsensitive)) return DbDialect::Oracle;
  if (dbmsName.contains(QStringLiteral("SQL Server"), Qt::CaseInsensitive)) return DbDialect::MsSql;
  return DbDialect::Sqlite;
}

}  // namespace

QString odbcConnectionString(const DbConnectParams &params) {
  QString cs = params.connectionString;
  // A UID already in the string wins, and then no PWD is appended either, even when a password is
  // given.
  if (!params.user.isEmpty() && !hasKey(cs, QStringLiteral("UID"))) {
    // Adds a separator only when needed, so "DSN=x" becomes "DSN=x;UID={u};PWD={p}".
    if (!cs.isEmpty() && !cs.endsWith(u';')) cs += u';';
    cs += QStringLiteral("UID=") + braced(params.user) + QStringLiteral(";PWD=") + braced(params.password);
  }
  return cs;
}

OdbcConnection::OdbcConnection() = default;

OdbcConnection::~OdbcConnection() { close(); }

bool OdbcConnection::open(const DbConnectParams &params) {
  // Opening again first releases the previous connection, rolling back any open transaction.
  close();
  error_.clear();
  if (!env_.allocate(SQL_NULL_HANDLE)) {
    error_.code = -1;
    error_.text = QStringLiteral("the ODBC driver manager cannot be used");
    return false;
  }
  // ODBC 3 behaviour is set on the environment before a connection handle is allocated under it.
  SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, SQLPOINTER(SQL_OV_ODBC3), 0);
  if (!dbc_.allocate(env_.get()))
    return failed(SQL_HANDLE_ENV, env_.get(), QStringLiteral("cannot allocate an ODBC connection"));
  if (!connectDriver(params)) {
    // On failure only the connection handle is freed. env_ stays until close or the next open.
    dbc_.reset();
    return false;
  }
  open_ = true;
  // open_ is set first, because readServerInfo runs a query through prepare, which refuses a
  // closed connection.
  readServerInfo();
  return true;
}

bool OdbcConnection::connectDriver(const DbConnectParams &params) {
  SQLRETURN rc;
  if (!params.connectionString.isEmpty()) {
    const QString cs = odbcConnectionString(params);
    // Lengths are in UTF-16 code units, matching what toSqlWChar points at. SQL_DRIVER_NOPROMPT
    // keeps the driver from asking for missing details.
    rc = SQLDriverConnectW(dbc_.get(), nullptr, const_cast<SQLWCHAR *>(toSqlWChar(cs)),
                           SQLSMALLINT(cs.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  } else {
    rc = SQLConnectW(dbc_.get(), const_cast<SQLWCHAR *>(toSqlWChar(params.database)),
                     SQLSMALLINT(params.database.size()),
                     const_cast<SQLWCHAR *>(toSqlWChar(params.user)), SQLSMALLINT(params.user.size()),
                     const_cast<SQLWCHAR *>(toSqlWChar(params.password)),
                     SQLSMALLINT(params.password.size()));
  }
  // failed runs only when the call did not succeed, and it always returns false.
  return SQL_SUCCEEDED(rc)
      || failed(SQL_HANDLE_DBC, dbc_.get(), QStringLiteral("connecting to the database failed"));
}

QString OdbcConnection::infoText(SQLUSMALLINT info) const {
  SQLWCHAR buffer[256] = {};
  SQLSMALLINT length = 0;
  // SQLGetInfoW takes the buffer size in bytes and reports the length in bytes. Hence the length /
  // 2 below, clamped to leave room for the terminator.
  if (!SQL_SUCCEEDED(SQLGetInfoW(dbc_.get(), info, buffer, sizeof buffer, &length))) return QString();
  return fromSqlWChar(buffer, qMin<qsizetype>(length / 2, std::size(buffer) - 1));
}

void OdbcConnection::readServerInfo() {
  dialect_ = dialectOf(infoText(SQL_DBMS_NAME));
  version_ = infoText(SQL_DBMS_VER);
  // Must follow the dialect, which picks the session query.
  sessionId_ = querySessionId();
  // Errors left by the session query are dropped; a failed lookup only means a local number.
  error_.clear();
}

// The server's own session number where it has one; a local number when
// the query is not offered or fails (the number only tells sessions apart).
qint64 OdbcConnection::querySessionId() {
  QString sql;
  if (dialect_ == DbDialect::Oracle) sql = QStringLiteral("SELECT USERENV('SESSIONID') FROM DUAL");
  if (dialect_ == DbDialect::MsSql) sql = QStringLiteral("SELECT @@SPID");
  if (!sql.isEmpty()) {
    std::unique_ptr<DbStatement> statement = prepare(sql);
    if (statement && statement->execute() && statement->next()) {
      const qint64 id = statement->value(0).toInt();
      // An id of 0 also falls back to a local number.
      if (id != 0) return id;
    }
  }
  return nextLocalSessionId();
}

DbSessionState OdbcConnection::sessionState(qint64 id) {
  if (!open_ || dialect_ != DbDialect::Oracle) return DbSessionState::Unknown;
  std::unique_ptr<DbStatement> statement =
      prepare(QStringLiteral("SELECT COUNT(*) FROM v$session WHERE MOD(audsid, 4294967296) = ?"));
  const bool asked = statement && statement->bindValue(0, DbValue(id & 0xFFFFFFFF)) && statement->execute() &&
                     statement->next();
  if (!asked) {
    error_.clear();  // no right to read the view: nothing is known
    return DbSessionState::Unknown;
  }
  // At least one matching row means the session still exists.
  return statement->value(0).toInt() > 0 ? DbSessionState::Alive : DbSessionState::Gone;
}

void OdbcConnection::close() {
  if (open_) {
    // An open transaction is rolled back, never committed, when the connection closes.
    if (inTransaction_) rollback();
    SQLDisconnect(dbc_.get());
  }
  open_ = false;
  inTransaction_ = false;
  // The connection handle is freed before the environment it was allocated under.
  dbc_.reset();
  env_.reset();
  version_.clear();
  sessionId_ = 0;
}

bool OdbcConnection::execute(const QString &sql) {
  std::unique_ptr<DbStatement> statement = prepare(sql);
  if (!statement) return false;
  if (!statement->execute()) {
    // Copies the statement's error, which a failed execute sets only on the statement.
    error_ = statement->lastError();
    return false;
  }
  error_.clear();
  return true;
}

std::unique_ptr<DbStatement> OdbcConnection::prepare(const QString &sql) {
  if (!open_) {
    error_.clear();
    error_.code = -1;
    error_.text = QStringLiteral("not connected");
    return nullptr;
  }
  // Named markers are rewritten to "?" before the server sees the SQL.
  auto statement = std::make_unique<OdbcStatement>(*this, scanParameterMarkers(sql));
  if (!statement->prepareOnServer()) {
    error_ = statement->lastError();
    return nullptr;
  }
  error_.clear();
  return statement;
}

bool OdbcConnection::beginTransaction() {
  if (inTransaction_) {
    error_.clear();
    error_.code = -1;
    error_.text = QStringLiteral("a transaction is already open");
    return false;
  }
  // A transaction is auto-commit switched off; commit and rollback switch it back on.
  if (!setAutoCommit(false)) return false;
  inTransaction_ = true;
  error_.clear();
  return true;
}

bool OdbcConnection::commit() { return endTransaction(SQL_COMMIT); }

bool OdbcConnection::rollback() { return endTransaction(SQL_ROLLBACK); }

// A failed commit leaves the transaction open, so the caller can roll back.
bool OdbcConnection::endTransaction(SQLSMALLINT completion) {
  error_.clear();
  // With no transaction open, commit and rollback succeed without calling the driver.
  if (!inTransaction_) return true;
  if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), completion)))
    return failed(SQL_HANDLE_DBC, dbc_.get(), QStringLiteral("ending the transaction failed"));
  // Cleared before auto-commit is restored, so a failure there still leaves no transaction marked
  // open.
  inTransaction_ = false;
  return setAutoCommit(true);
}

bool OdbcConnection::setAutoCommit(bool on) {
  const SQLRETURN rc = SQLSetConnectAttrW(
      dbc_.get(), SQL_ATTR_AUTOCOMMIT,
      SQLPOINTER(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
  return SQL_SUCCEEDED(rc)
      || failed(SQL_HANDLE_DBC, dbc_.get(), QStringLiteral("switching auto-commit failed"));
}

bool OdbcConnection::failed(SQLSMALLINT handleType, SQLHANDLE handle, const QString &fallback) {
  // Only MS SQL Server connections ask for the batch line.
  error_ = odbcDiagnostics(handleType, handle, dialect_ == DbDialect::MsSql, fallback);
  return false;
}
