// The embedded SQLite engine posing as an Oracle server: the default and the
// test database. Statements arrive in Oracle's dialect; the connection
// registers Oracle's functions, rewrites what SQLite cannot parse, keeps
// Oracle's semantics where the system relies on them (empty text is NULL,
// dates as "yyyy-mm-dd hh:nn:ss", upper-case column names) and reports
// errors as "ORA-nnnnn: ..." texts with their offset in the statement.
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/oracle_rewrite.h"
#include "platform/db/oracle_session.h"

#include <memory>

#include "platform/kept_results.h"

struct sqlite3;
class ProcedureRegistry;
class SqliteSchemaCache;
class SqliteStatementPool;
class SqliteUntrustedFence;
class SqliteFreeWindows;
class SqliteWaitingWriters;
class SqliteCheckErrors;

class SqliteConnection : public DbConnection {
 public:
  // procedures: the registry that anonymous blocks call into; nullptr means
  // the process-wide registry. It must outlive the connection.
  explicit SqliteConnection(ProcedureRegistry *procedures = nullptr);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection &) = delete;
  SqliteConnection &operator=(const SqliteConnection &) = delete;

  bool open(const DbConnectParams &params) override;
  void close() override;
  bool isOpen() const override;

  DbDialect dialect() const override { return DbDialect::Oracle; }
  QString serverVersion() const override;
  // Tests: the version text every embedded connection reports from now on
  // ("12.1..." to see the paths of a newer server); empty restores the own.
  static void setReportedVersion(const QString &version);
  qint64 sessionId() const override;
  // The engine's sessions are those of the processes on this machine: a
  // session of this process is alive while its connection is open, one of
  // another process while that process runs.
  DbSessionState sessionState(qint64 id) override;

  bool execute(const QString &sql) override;
  std::unique_ptr<DbStatement> prepare(const QString &sql) override;

  bool beginTransaction() override;
  // A transaction on a temporary table begins deferred: it takes only the
  // lock of the session's own temporary database.
  bool beginTransactionWriting(const QString &table) override;
  bool commit() override;
  bool rollback() override;
  bool inTransaction() const override;
  bool transactionWroteNothing() const override;
  // Waits for the writers that other connections to the file have marked
  // as waiting (sqlite_waiting_writers.h), and leaves the lock free for a
  // while when the run has held it long (sqlite_free_windows.h).
  void letWaitingWritersIn() override;

  const DbError &lastError() const override { return error_; }

  // While limits are set, every statement prepared is judged by the
  // engine's authorizer (sqlite_untrusted.h) and refused with ORA-01031
  // when it reaches beyond them; only plain statements pass, no blocks or
  // plans, none is taken from the statement pool or given back to it, and
  // their LIKE is the bounded one (nmq_like; a statement whose LIKE cannot
  // be rewritten so is refused). LIKE is case-sensitive otherwise, a prefix
  // with its index (GLOB), whether limits are set while it runs or not. Every execution
  // started meanwhile, of statements prepared before too, runs under the
  // time budget and fails with ORA-01013 (DbError::isTimeout()) when it
  // overruns it; the authorizer judges only what is prepared in the scope.
  // Their text limit bounds the results of the registered functions and
  // the LIKE patterns meanwhile (sqlite_untrusted.h).
  void setUntrustedLimits(const DbUntrustedLimits *limits) override;
  void setStatementBudget(int budgetMs) override { budgetMs_ = budgetMs > 0 ? budgetMs : 0; }
  int statementBudget() const override { return budgetMs_; }
  void setProcessorDeadline(const std::chrono::nanoseconds *deadline) override;
  const DbUntrustedLimits *untrustedLimits() const override;
  const std::chrono::nanoseconds *processorDeadline() const override;
  // What the open found and did of what an earlier version stored by its
  // own functions (sqlite_stored_answers.h); done at each open of a file
  // until it is, and tried again here outside a transaction.
  DbStoredAnswers takeStoredAnswers() override;
  bool markStoredAnswersNamed() override;
  QSet<QString> tablesAwaitingRebuild() const override;
  QString rebuildAwaitedByWrite(const QString &table) override;
  SqliteUntrustedFence &fence() const { return *fence_; }
  // A step or command has ended: a wait for the write lock it marked is over.
  void waitEnded() const;
  // After the engine's message of a refused write (write: its statement,
  // values bound written in): the stored rows that fail the CHECK
  // constraint it names already and that the write touched
  // (sqlite_check_rows.h), as a text to add to the error; empty for any
  // other message.
  QString checkErrorText(const QString &message, const QString &write);
  // A statement that may write (DDL too) has run, or writes were undone:
  // the next rewrite reads the schema's version again.
  void noteWrite();

  // The raw handle, for the driver's own statements and tests.
  sqlite3 *handle() const { return db_; }
  ProcedureRegistry &procedures() const { return *procedures_; }
  // The login user given at connect, in upper case as Oracle reports it; it
  // owns every table, and its name before a table is dropped.
  QString userName() const { return session_.user; }
  // The state the session's server procedures keep (session_procedures.h).
  OracleSessionGlobals &sessionGlobals() { return session_.globals; }

  // The statement as SQLite runs it, rewritten against the current schema
  // and, while limits are set, with the bounded LIKE.
  OracleStatement rewrite(const QString &sql);
  // The prepared statements that wait for their text to come again; none
  // while the connection is closed.
  std::shared_ptr<SqliteStatementPool> statementPool() const { return statements_; }

 private:
  bool setUpSession(const QString &path, int busyTimeoutMs, bool file);
  // The one-time step of a file an earlier version wrote; what is left to
  // do goes to the warning channel as well.
  void upgradeStoredAnswers();
  bool runTransactionCommand(const char *sql);
  // COMMIT or ROLLBACK, the lock's free time counted from its end.
  bool endTransaction(const char *sql);

  sqlite3 *db_ = nullptr;
  long long changesAtBegin_ = -1;  // total changes as our last transaction began
  ProcedureRegistry *procedures_;
  OracleSession session_;
  std::unique_ptr<SqliteSchemaCache> schema_;
  std::shared_ptr<SqliteStatementPool> statements_;
  // Rewrites by the statement as sent, valid while the schema is the same.
  TKeptResults<QString, OracleStatement, 256> rewrites_;
  std::unique_ptr<SqliteUntrustedFence> fence_;
  int budgetMs_ = 0;  // setStatementBudget's, 0 none
  std::unique_ptr<SqliteWaitingWriters> writers_;  // while open
  std::unique_ptr<SqliteFreeWindows> windows_;     // while a file is open
  std::function<void(const QString &)> warning_;   // DbConnectParams::warning
  DbStoredAnswers storedAnswers_;                 // of the open, until taken
  std::unique_ptr<SqliteCheckErrors> checkErrors_;  // while open
  bool storedAnswersTaken_ = false;
  QStringList storedAnswersToMark_;  // kvd_d1726's ids of the rows taken
  DbError error_;
};
