// The embedded engine's own guard for statements built from outside text:
// the settings every connection gets at open, the authorizer that judges a
// caller's statement at prepare while DbUntrustedLimits are set, the bounds
// of one call of a registered function, and the time budget of an
// execution.
//
// What the authorizer admits, action by action:
// - SELECT always; READ of the listed tables, of the table the limits may
//   write (the write's own WHERE reads it) and of the one-row view dual;
// - FUNCTION of the listed functions ("dbms_lob.substr" as the engine names
//   it, "dbms_lob_substr"), and of the operators the engine runs as
//   functions: LIKE ("nmq_like", which the driver's rewrite puts in the
//   statement, and "like", registered in the engine's stead for the
//   schema's views, triggers and constraints; both bounded), ||
//   ("nmq_concat"), / ("nmq_div") and date arithmetic ("nmq_add",
//   "nmq_sub");
// - UPDATE of any column, or DELETE, of the write table, of the kind given;
// - nothing else: no INSERT, PRAGMA, ATTACH, DDL, transaction or savepoint
//   statement, recursive query, virtual or catalogue table.
// Every action is judged alike, whether it stands in the statement itself
// or in the body of a view or trigger it reaches: the engine names a common
// table expression's body as it names a view's, so a context cannot tell
// the caller's text from the schema's. A trigger of the write table that
// writes elsewhere or calls an unlisted function therefore refuses the
// write, as does a foreign key whose parent table is not listed.
#pragma once

#include "platform/db/db_driver.h"

#include <QSet>
#include <chrono>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;

// The largest string or BLOB the engine holds, in bytes. Above the largest
// value a transport file carries (999,999,999 uuencoded bytes, 714,285,714
// raw ones), below what a statement could make of the engine's memory.
constexpr int kSqliteMaxValueBytes = 800000000;

// Switches off, on a newly opened connection, what writes or reads outside
// the database or trusts the file's schema: the FTS3 tokenizer function
// (both forms answer ORA-01031), extension loading, writes to the schema
// (defensive mode), functions of the schema's views and triggers that are
// not innocuous; and limits the length of a value. SQLite's result code.
int applySqliteSafetySettings(sqlite3 *db);

// What one call of a registered function may spend on its connection: the
// longest text or BLOB it may build, and the time left to the execution
// under way. One per connection; the functions reach it through their user
// data, the fence sets its text limit and the budget its deadline.
class SqliteCallBounds {
 public:
  // The most bytes a result may hold on db: the engine's length limit and,
  // while one is set, the text limit.
  qint64 resultBytes(sqlite3 *db) const;
  // The text limit in bytes, 0 for none.
  void setTextLimit(int bytes) { textLimit_ = bytes > 0 ? bytes : 0; }

  // While an execution runs under a budget: the time it ends, from begin.
  void startDeadline(std::chrono::steady_clock::time_point begin, std::chrono::steady_clock::time_point deadline);
  void stopDeadline() { running_ = false; }
  // Whether the execution under way has run past its deadline, or the
  // thread's processor time past the processor deadline; once it has, true
  // until the next start. False without a deadline.
  bool expired();
  // The point of the thread's processor clock where an execution under a
  // budget ends too (nullptr none), read while it runs. The processor
  // clock costs a system call: it is read only where the wall clock shows
  // that the deadline may have come, so a short execution never reads it.
  void setProcessorDeadline(const std::chrono::nanoseconds *deadline) { processorDeadline_ = deadline; }
  const std::chrono::nanoseconds *processorDeadline() const { return processorDeadline_; }
  // Answers a call that came too late with the budget's error, which
  // stops the statement as an interrupt does.
  static void refuse(sqlite3_context *ctx);

 private:
  int textLimit_ = 0;
  bool running_ = false;
  bool expired_ = false;
  // The next look (the wall deadline, or earlier where a processor
  // deadline is set) and the wall deadline.
  std::chrono::steady_clock::time_point deadline_, wallDeadline_;
  const std::chrono::nanoseconds *processorDeadline_ = nullptr;
};

// The longest value stored on a connection while one set of limits lasts,
// for the memory bound of each execution under them (SqliteStatement notes
// each write). No stored value is longer than the pages of its schema (main
// or temp); those are read at the first execution and kept. A write under
// the limits stores only values the fence bounds: what the statement binds
// (added here), what an admitted function returns (no longer than the text
// limit, "||" included, which the rewrite makes a function) and what is
// stored already. A trigger or a generated column of the write table may
// store more (x || x of the engine, at every row a block writes): after a
// write there the page counts are read again at the next execution. A
// statement the fence did not judge may write anything, a VACUUM or a
// schema too: after it everything is read again.
class SqliteStoredBound {
 public:
  // The longest a value stored on db can be now, the write table writeTable
  // (lower case, empty none); -1 where the engine cannot say.
  qint64 longestBytes(sqlite3 *db, const QString &writeTable);
  // After a write under the limits: the longest value the statement bound,
  // or -1 for a statement the fence did not judge.
  void noteWrite(qint64 boundBytes);
  // Forgets what it read, when the limits change.
  void reset() {
    longest_ = -1;
    settled_ = false;
  }

 private:
  qint64 longest_ = -1;  // -1 to be read
  // The page sizes and plainWrites_ are read.
  bool settled_ = false;
  qint64 pageSize_[2] = {0, 0};  // main, temp
  bool plainWrites_ = false;  // the write table stores what its statements write, no more
};

// The limits of one connection and its authorizer. The authorizer is
// installed once at open and judges only while armed, that is while the
// caller's own statement is prepared: the driver's internal statements
// (schema cache, statement pool, savepoints) and SQLite's re-preparation
// of a statement after a schema change run unjudged. While limits with a
// text limit are set, the registered functions build no longer results
// and LIKE takes no longer patterns (the connection's LIKE pattern limit
// lowered to it, restored when the limits are lifted); the engine's length
// limit stays, as it bounds the values stored too.
class SqliteUntrustedFence {
 public:
  // Installs the authorizer on a newly opened db. SQLite's result code.
  int install(sqlite3 *db);
  // Forgets db before it is closed.
  void release();

  // The limits in force (nullptr none); the caller keeps them alive.
  void set(const DbUntrustedLimits *limits);
  const DbUntrustedLimits *limits() const { return limits_; }
  // The bounds of the registered functions' calls on this connection.
  SqliteCallBounds &calls() { return calls_; }
  // The longest stored value, kept while the limits last.
  SqliteStoredBound &stored() { return stored_; }
  // The table the limits let write, lower case; empty for none.
  const QString &writeTable() const { return writeTable_; }

  // Prepares sql on db judged by the limits, as sqlite3_prepare_v3 does.
  // A refusal fails it, and refusal() says what was refused.
  int prepare(sqlite3 *db, const QByteArray &sql, sqlite3_stmt **stmt, const char **tail);
  const QString &refusal() const { return refusal_; }

  // The tables (lower case) no statement may write, limits or none, while
  // the one-time step has not rebuilt what an earlier version stored in
  // them (sqlite_stored_answers.h); awaitingTable() names the one a
  // statement prepared since was refused for, empty for none.
  void setAwaitingStep(const QSet<QString> &tables) { awaiting_ = tables; }
  const QSet<QString> &awaitingStep() const { return awaiting_; }
  const QString &awaitingTable() const { return awaitingTable_; }

 private:
  static int authorize(void *fence, int action, const char *a, const char *b, const char *db,
                       const char *context) noexcept;
  int judge(int action, const char *a, const char *b);
  bool awaitsStep(int action, const char *table, const char *db);
  bool writable(DbUntrustedLimits::Write kind, const char *table) const;
  int admit(bool ok, const char *what, const char *name);
  void applyTextLimit();
  void restoreTextLimit();

  sqlite3 *db_ = nullptr;
  const DbUntrustedLimits *limits_ = nullptr;
  SqliteCallBounds calls_;
  SqliteStoredBound stored_;
  int savedLikeLimit_ = -1;  // the LIKE pattern limit before it was lowered
  // Lower case: the tables it may read (with dual and the write table), the
  // functions (with the engine's own names) and the write table.
  QSet<QString> readTables_;
  QSet<QString> functions_;
  QString writeTable_;
  bool armed_ = false;
  QString refusal_;
  QSet<QString> awaiting_;
  QString awaitingTable_;
};

// The time budget of one execution: the time spent inside the engine from
// execute() on, over every step of it, and the processor deadline of the
// connection while one is set. The clock is read every hundred
// virtual machine steps, before and after every call of a registered
// function (whose long loops read it too) and after every step. A step
// that overruns it is stopped (SQLITE_INTERRUPT), also one that yields a
// row past it; a write stopped so rolls back the connection's whole open
// transaction, as SQLite does for every interrupted write. A step that
// finishes its statement past the budget has done its work and stands.
class SqliteBudget {
 public:
  // Starts an execution with budgetMs (0 none).
  void start(int budgetMs);
  // One sqlite3_step of stmt on db under what is left of the budget, the
  // deadline set on calls meanwhile.
  int step(sqlite3 *db, sqlite3_stmt *stmt, SqliteCallBounds &calls);
  // Whether the budget stopped the last step.
  bool exceeded() const { return exceeded_; }
  int budgetMs() const { return budgetMs_; }

 private:
  static int onProgress(void *calls) noexcept;

  int budgetMs_ = 0;
  std::chrono::steady_clock::duration spent_{};
  bool exceeded_ = false;
};

// The error of an execution the budget stopped: ORA-01013, SQLSTATE HYT00
// (DbError::isTimeout()).
DbError sqliteBudgetError(int budgetMs);
// The error of an execution whose memory passed its bound (allowance bytes
// beyond its start): ORA-04030.
DbError sqliteMemoryBoundError(qint64 allowance);
