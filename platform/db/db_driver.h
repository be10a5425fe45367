// The database driver interface: what the data layer asks of a database
// connection, whatever engine answers. Implementations: the embedded SQLite
// engine posing as Oracle, ODBC, and a recording driver for tests.
//
// Conventions for every implementation:
// - Parameter and column indexes are 0-based.
// - Calls that can fail return false (or nullptr) and leave the reason in
//   lastError(); a successful call clears it. Nothing throws for database
//   errors.
// - A statement must not outlive the connection that prepared it.
#pragma once

#include "platform/db/db_value.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The SQL dialect a connection expects its statements in.
enum class DbDialect { Oracle, MsSql, Sqlite };

// The type of a result column as the driver reports it.
enum class DbColumnType { Unknown, Integer, Double, Text, Clob, DateTime, Blob };

enum class DbNullable { Unknown, No, Yes };

// The writers' turn on the embedded engine, in milliseconds: after a commit
// of a long run of batches, the run waits at most this long for writers of
// other connections to take the write lock (letWaitingWritersIn), and a
// batch of many rows holds the lock no longer than this where smaller
// batches can take its rows. A writer waiting 5 s for the lock so gets its
// turn.
inline constexpr int kWritersTurnMs = 1000;

// Whether a session of the server is still connected, as far as the server
// tells.
enum class DbSessionState { Unknown, Alive, Gone };

// Metadata of one result column.
struct DbColumn {
  QString name;         // as the database reports it (upper case on Oracle)
  DbColumnType type = DbColumnType::Unknown;
  QString typeName;     // declared type name where known ("VARCHAR2(40)")
  int size = 0;         // maximal length in characters or bytes, 0 unknown
  int precision = 0;    // numbers: digits, 0 unknown
  int scale = 0;        // numbers: digits after the point
  DbNullable nullable = DbNullable::Unknown;
};

// One diagnostic record of a failure, as the driver reported it.
struct DbDiagnostic {
  int nativeError = 0;  // the server's error number
  QString sqlState;
  QString message;      // with the drivers' bracketed prefixes ("[FreeTDS][SQL Server]...")
};

// The last error of a connection or statement. code 0 means no error.
struct DbError {
  int code = 0;         // native error number (Oracle's ORA number, ...)
  QString text;         // full text as the server gives it ("ORA-00942: ...")
  int position = -1;    // 0-based character offset in the statement, -1 unknown
  QString sqlState;     // ODBC's SQLSTATE where there is one
  int line = 0;         // line in the batch (MS SQL), 0 unknown
  // Every record the driver reported, the first one above; empty where the
  // engine gives a single text only.
  std::vector<DbDiagnostic> records;

  bool isError() const { return code != 0 || !text.isEmpty(); }
  // Whether a time limit stopped the statement: a query timeout (SQLSTATE
  // HYT00) or the embedded engine's budget (ORA-01013 with that SQLSTATE).
  bool isTimeout() const { return sqlState == QLatin1String("HYT00"); }
  void clear() { *this = DbError(); }
};

// How to reach a database.
struct DbConnectParams {
  // The SQLite driver: database file path or ":memory:".
  // ODBC: a data source name (used when connectionString is empty).
  QString database;
  QString connectionString;  // ODBC connection string; takes precedence
  QString user;
  QString password;          // never logged
  int busyTimeoutMs = 5000;  // how long to wait for a lock held by another process
  bool createIfMissing = false;  // file databases: create a missing file
  // Receives what the driver works around while the connection works on
  // (the embedded engine: a side file it cannot make), a text the system's
  // warning channel shows; empty: standard error.
  std::function<void(const QString &text)> warning;
};

// A database an earlier version wrote holds index entries, stored generated
// columns and rows that passed CHECK constraints as that version's own
// functions answered (its LIKE counted case; upper, lower, substr, instr,
// replace, the trims, round and trunc answered as Oracle's). The first open
// by this version in any program computes the indexes and columns again
// with the engine's answers, once per database, in one transaction, before
// the program writes, and names the rows a CHECK now refuses (they stay as
// they are). What it found, for the start's protocol; each text is the
// system's own.
struct DbStoredAnswers {
  // What was rebuilt now ("Indizes mit LIKE neu aufgebaut: kvd_d30_lager")
  // and the rows a CHECK now refuses ("Zeilen, die eine Prüfung mit LIKE
  // nicht mehr bestehen: kvd_d30 ID = 'V4' (name not like 'verboten%')"),
  // one text each.
  QStringList rows;
  // What could not be done, nothing of it done: "der Neuaufbau des
  // eindeutigen Index t_u mit LIKE (Zeilen mit gleichem Schlüssel)", "der
  // Neuaufbau der Indizes mit LIKE".
  QStringList missing;
  QString reason;  // the database's reason when something is missing
  bool done() const { return missing.isEmpty(); }
};

// Rows of parameter values for an array (batch) insert: row r, parameter c
// is values[r * columnCount + c].
struct DbBatch {
  int columnCount = 0;
  std::vector<DbValue> values;

  int rowCount() const { return columnCount ? int(values.size() / size_t(columnCount)) : 0; }
  void append(const DbValue &v) { values.push_back(v); }
};

// What a statement built from text that arrived from outside (a transport
// file's header) may touch while these limits are set on its connection.
// Table and function names are plain and lower case (letter case and
// blanks around them are ignored).
struct DbUntrustedLimits {
  enum class Write { None, Update, Delete };
  // The only tables it may read; the write table and Oracle's dual may be
  // read besides.
  QStringList readTables;
  // The only functions it may call, by their Oracle names ("nvl",
  // "to_date", "dbms_lob.substr"); the operators LIKE, ||, / and date
  // arithmetic need no entry.
  QStringList functions;
  QString writeTable;      // the one table it may write, empty for none
  Write write = Write::None;  // and how: UPDATE or DELETE, never INSERT
  int timeoutMs = 0;       // budget of each execution, 0 none
  // The longest text or BLOB, in bytes, that a function it calls may
  // build, and the longest LIKE pattern; 0 the engine's own limits. Values
  // read from the tables are not bounded by it. Only the embedded engine
  // enforces it; a server keeps its own limits.
  int textLimitBytes = 0;
  // The memory each execution may take on the embedded engine beyond what
  // the engine holds in the process when it starts: this many times the longest value it
  // can meet (a stored one, no longer than its database's pages; a bound
  // one; a function's result, no longer than the text limit) and
  // kUntrustedMemoryFloorBytes; 0 none. An execution that needs more fails
  // with ORA-04030 and may take the whole open transaction along
  // (inTransaction() tells). A server keeps its own limits.
  int valueCopies = 0;
};

// What an execution under valueCopies may take besides those copies: the
// engine's caches (a few MB a connection; sorts and temporary tables
// spill to files past them) and the statement's short values.
constexpr qint64 kUntrustedMemoryFloorBytes = 16LL << 20;

// The query timeout in seconds of a statement whose own is ownSeconds (0
// none) executed under limits (nullptr none): the budget rounded up to whole
// seconds, or the statement's own where that is shorter.
inline int untrustedQueryTimeout(int ownSeconds, const DbUntrustedLimits *limits) {
  const int budget = limits && limits->timeoutMs > 0 ? (limits->timeoutMs + 999) / 1000 : 0;
  if (budget == 0) return ownSeconds;
  return ownSeconds > 0 && ownSeconds < budget ? ownSeconds : budget;
}

// A prepared statement. Execute, then fetch rows forward-only with next().
class DbStatement {
 public:
  virtual ~DbStatement() = default;

  // Number of parameters and the name of one (":name" without the colon,
  // empty for positional "?").
  virtual int parameterCount() const = 0;
  virtual QString parameterName(int index) const = 0;

  // Binds a value to a parameter by 0-based position or by name (without
  // the colon; case-insensitive). Bindings persist across executions until
  // rebound. False and lastError() for an unknown index or name.
  virtual bool bindValue(int index, const DbValue &value) = 0;
  virtual bool bindValue(const QString &name, const DbValue &value) = 0;
  // Binds a text given as its UTF-8 bytes (empty: NULL, as an empty text),
  // for a long text that should not be held once more as a QString; a
  // driver may read the bytes where they are (held, shared, until the
  // parameter is bound again). The default binds the text.
  virtual bool bindUtf8Text(const QString &name, const QByteArray &utf8) {
    return bindValue(name, DbValue(QString::fromUtf8(utf8)));
  }

  // Runs the statement with the current bindings. For a query the cursor
  // stands before the first row and columnCount() and column() are valid.
  // A new execute() discards the rows of the previous one.
  virtual bool execute() = 0;

  // Runs the statement once per row of batch, binding the batch's values by
  // position (batch.columnCount must equal parameterCount()). All or
  // nothing: at the first failing row it returns false with lastError() and
  // undoes the rows of this batch (the caller's open transaction and its
  // earlier work stay). rowsAffected() is the sum over the rows run.
  virtual bool executeBatch(const DbBatch &batch) = 0;

  // Moves to the next row. False at the end (lastError() clear) or on
  // failure (lastError() set).
  virtual bool next() = 0;

  virtual int columnCount() const = 0;
  virtual DbColumn column(int index) const = 0;
  // Value of a column in the current row; LOBs come whole, of any size.
  virtual DbValue value(int index) const = 0;
  // The text of a text column in the current row as the UTF-8 bytes the
  // statement holds, without building the value: valid until the next
  // next() or execute(). data is null for NULL. False where the driver
  // cannot give it so (then value() gives it).
  virtual bool textUtf8(int index, const char *&data, qsizetype &size) const {
    (void)index, (void)data, (void)size;
    return false;
  }

  // Rows changed by the last execute() or executeBatch(); -1 unknown.
  virtual qint64 rowsAffected() const = 0;

  // Limits how long the server may run the statement's next executions, in
  // seconds (0: no limit). Best effort: a driver that cannot limit it runs
  // without a limit. The embedded engine runs in-process with nothing to
  // wait for but its own file lock, which the busy time-out already bounds,
  // so the default ignores it.
  virtual void setQueryTimeout(int seconds) { (void)seconds; }

  // The information records of the last successful execute(), such as
  // SQLSTATE "01S02" when the driver changed an option it could not honour.
  // Empty where the engine reports none.
  virtual std::vector<DbDiagnostic> warnings() const { return {}; }

  virtual const DbError &lastError() const = 0;
};

// One connection to a database.
class DbConnection {
 public:
  virtual ~DbConnection() = default;

  // Connects. False and lastError() with a clear text when the database is
  // missing, locked, read-only or not a database, or the login fails.
  virtual bool open(const DbConnectParams &params) = 0;
  // Disconnects; an open transaction is rolled back. Safe when closed.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  virtual DbDialect dialect() const = 0;
  // The server's version text, empty when not connected.
  virtual QString serverVersion() const = 0;
  // A number identifying this session on the server, 0 when not connected.
  virtual qint64 sessionId() const = 0;
  // Whether the session whose sessionId() had these lower 32 bits is still
  // connected (names that carry a session keep only those). Unknown when
  // the server does not say (no right to ask, no such notion); a caller
  // then treats the session as alive.
  virtual DbSessionState sessionState(qint64 /*id*/) { return DbSessionState::Unknown; }

  // Runs one statement that returns no rows to the caller (rows of a query
  // are discarded). Values from outside must go through prepare() and
  // bindValue(), never into sql.
  virtual bool execute(const QString &sql) = 0;

  // Prepares one statement. On success returns the statement, owned by the
  // caller; on failure returns nullptr and sets lastError() (text and
  // position of the fault).
  virtual std::unique_ptr<DbStatement> prepare(const QString &sql) = 0;

  // Explicit transactions. Without one every statement commits by itself.
  // beginTransaction() fails when one is open; commit() and rollback()
  // without an open transaction succeed and do nothing.
  virtual bool beginTransaction() = 0;
  virtual bool commit() = 0;
  virtual bool rollback() = 0;
  virtual bool inTransaction() const = 0;
  // Whether the open transaction has written nothing yet, so that its
  // commit changes nothing and syncs nothing. False where that is not
  // known, and without an open transaction.
  virtual bool transactionWroteNothing() const { return false; }

  // As beginTransaction(), for a transaction that writes the one table
  // only. Where that is a temporary table of the session (the embedded
  // engine's, which no other connection sees), it takes no lock of the
  // database, so the writers of other connections go on while it lasts.
  virtual bool beginTransactionWriting(const QString &table) {
    (void)table;
    return beginTransaction();
  }

  // After a commit that ends one batch of a long run of them: while writers
  // of other connections wait for the write lock just given up, waits for
  // them to take it (at most about a second), so that they wait about one
  // batch, not the whole run; and where the run has held the lock for
  // about 2 s, leaves it free for longer than the engine's own busy handler
  // sleeps between its tries, so that writers that do not say they wait
  // (other programs on the file) get in too. A run calls it at every commit.
  // Does nothing when a transaction is open, and on servers, which queue
  // the waiting writers themselves.
  virtual void letWaitingWritersIn() {}

  virtual const DbError &lastError() const = 0;

  // Sets the limits that every statement prepared and executed on this
  // connection obeys until they are lifted with nullptr; the caller keeps
  // the object alive meanwhile. A statement reaching beyond them fails at
  // prepare (the embedded engine: ORA-01031); an execution started while
  // they are set, of a statement prepared before too, fails when it
  // overruns the budget (lastError().isTimeout()), and on the embedded
  // engine when a function it calls would build a text longer than the
  // text limit (SQLite's "string or blob too big"). On the embedded engine
  // a write stopped by the budget rolls back the whole open transaction
  // (inTransaction() turns false), so the caller counts its work as undone.
  // ODBC enforces the budget only, as the statements' query timeout; a
  // driver that cannot enforce a limit leaves it to the caller's own check.
  virtual void setUntrustedLimits(const DbUntrustedLimits *limits) { (void)limits; }

  // Bounds every execution started on this connection by budgetMs of the
  // engine's time until it is lifted with 0, as limits do but without
  // their other bounds, for statements the program builds itself that
  // outside values drive (a file's rows meeting the table's CHECKs and
  // triggers). An execution past it fails as under limits, a write so
  // stopped rolling back the whole open transaction; limits set meanwhile
  // bound it further. Only the embedded engine enforces it: a server's
  // statements have setQueryTimeout.
  virtual void setStatementBudget(int budgetMs) { (void)budgetMs; }

  // Ends every execution started on this connection under a budget (the
  // statement budget or the limits') also once the processor time of the
  // calling thread (CLOCK_THREAD_CPUTIME_ID) reaches *deadline, which is
  // read while the execution runs, so the caller may move it; nullptr
  // lifts it. An execution so stopped fails as one past its budget. Only
  // the embedded engine, which runs in the caller's thread, enforces it.
  virtual void setProcessorDeadline(const std::chrono::nanoseconds *deadline) { (void)deadline; }

  // What setUntrustedLimits, setStatementBudget and setProcessorDeadline
  // set last: nullptr, 0 and nullptr for none.
  virtual const DbUntrustedLimits *untrustedLimits() const { return nullptr; }
  virtual int statementBudget() const { return 0; }
  virtual const std::chrono::nanoseconds *processorDeadline() const { return nullptr; }

  // What the first open of the database by this version found of what an
  // earlier version stored by functions of its own, and did about it (see
  // DbStoredAnswers), whichever program's open did it, handed on by each
  // call until markStoredAnswersNamed marks them named. Where
  // something is still to do, it is tried again first (another program may
  // have done it meanwhile). A server stores what its own functions
  // answer: nothing to do.
  virtual DbStoredAnswers takeStoredAnswers() { return {}; }
  // Marks the rows the last takeStoredAnswers handed on as named, once the
  // caller has written them where they are read: a start stopped before
  // that names them again. False where the database refused (lastError).
  virtual bool markStoredAnswersNamed() { return true; }
  // The tables (lower case) whose part of that rebuild waits: no statement
  // writes a row of them meanwhile (isAwaitingRebuildRefusal). None on a
  // server.
  virtual QSet<QString> tablesAwaitingRebuild() const { return {}; }
  // The waiting table (lower case) that a write of rows to table would
  // write, by itself, a trigger or a foreign key's action; empty when none
  // would.
  virtual QString rebuildAwaitedByWrite(const QString &table) {
    return tablesAwaitingRebuild().contains(table.toLower()) ? table.toLower() : QString();
  }
};

// Whether a database's error text is the refusal of a write to a table
// whose rebuild waits (DbConnection::tablesAwaitingRebuild), by the
// statement itself, a trigger or a foreign key's action.
bool isAwaitingRebuildRefusal(const QString &text);

// Sets a statement budget (setStatementBudget) on a connection for the
// lifetime of the scope.
class DbBudgetScope {
 public:
  DbBudgetScope(DbConnection &connection, int budgetMs) : connection_(connection) {
    connection_.setStatementBudget(budgetMs);
  }
  ~DbBudgetScope() { connection_.setStatementBudget(0); }
  DbBudgetScope(const DbBudgetScope &) = delete;
  DbBudgetScope &operator=(const DbBudgetScope &) = delete;

 private:
  DbConnection &connection_;
};

// Sets what a connection's setter takes by pointer (the caller keeps it
// alive) for the lifetime of the scope, and lifts it with nullptr after.
template <typename T, void (DbConnection::*Set)(const T *)>
class DbPointerScope {
 public:
  DbPointerScope(DbConnection &connection, const T &value) : connection_(connection) { (connection_.*Set)(&value); }
  ~DbPointerScope() { (connection_.*Set)(nullptr); }
  DbPointerScope(const DbPointerScope &) = delete;
  DbPointerScope &operator=(const DbPointerScope &) = delete;

 private:
  DbConnection &connection_;
};

// Limits (setUntrustedLimits), and a processor deadline
// (setProcessorDeadline), on a connection for the lifetime of the scope.
using DbUntrustedScope = DbPointerScope<DbUntrustedLimits, &DbConnection::setUntrustedLimits>;
using DbProcessorDeadlineScope = DbPointerScope<std::chrono::nanoseconds, &DbConnection::setProcessorDeadline>;

// Lifts for the lifetime of the scope what bounds a connection's
// statements (limits, statement budget, processor deadline) and sets it
// again after: for the caller's own bookkeeping, written in the same
// transaction between statements that outside text drives.
class DbLiftedScope {
 public:
  explicit DbLiftedScope(DbConnection &connection)
      : connection_(connection),
        limits_(connection.untrustedLimits()),
        budgetMs_(connection.statementBudget()),
        deadline_(connection.processorDeadline()) {
    if (limits_) connection_.setUntrustedLimits(nullptr);
    if (budgetMs_ > 0) connection_.setStatementBudget(0);
    if (deadline_) connection_.setProcessorDeadline(nullptr);
  }
  ~DbLiftedScope() {
    if (limits_) connection_.setUntrustedLimits(limits_);
    if (budgetMs_ > 0) connection_.setStatementBudget(budgetMs_);
    if (deadline_) connection_.setProcessorDeadline(deadline_);
  }
  DbLiftedScope(const DbLiftedScope &) = delete;
  DbLiftedScope &operator=(const DbLiftedScope &) = delete;

 private:
  DbConnection &connection_;
  const DbUntrustedLimits *limits_;
  int budgetMs_;
  const std::chrono::nanoseconds *deadline_;
};
