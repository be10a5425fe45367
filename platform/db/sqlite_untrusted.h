// The embedded engine's own guard for statements built from outside text:
// the settings every connection gets at open, the authorizer that judges a
// caller's statement at prepare while DbUntrustedLimits are set, and the
// time budget of an execution.
//
// What the authorizer admits, action by action:
// - SELECT always; READ of the listed tables, of the table the limits may
//   write (the write's own WHERE reads it) and of the one-row view dual;
// - FUNCTION of the listed functions ("dbms_lob.substr" as the engine names
//   it, "dbms_lob_substr"), and of the operators the engine runs as
//   functions: LIKE ("like"), || ("nmq_concat"), / ("nmq_div") and date
//   arithmetic ("nmq_add", "nmq_sub");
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

// The limits of one connection and its authorizer. The authorizer is
// installed once at open and judges only while armed, that is while the
// caller's own statement is prepared: the driver's internal statements
// (schema cache, statement pool, savepoints) and SQLite's re-preparation
// of a statement after a schema change run unjudged.
class SqliteUntrustedFence {
 public:
  // Installs the authorizer on db. SQLite's result code.
  int install(sqlite3 *db);

  // The limits in force (nullptr none); the caller keeps them alive.
  void set(const DbUntrustedLimits *limits);
  const DbUntrustedLimits *limits() const { return limits_; }

  // Prepares sql on db judged by the limits, as sqlite3_prepare_v3 does.
  // A refusal fails it, and refusal() says what was refused.
  int prepare(sqlite3 *db, const QByteArray &sql, sqlite3_stmt **stmt, const char **tail);
  const QString &refusal() const { return refusal_; }

 private:
  static int authorize(void *fence, int action, const char *a, const char *b, const char *db, const char *context);
  int judge(int action, const char *a, const char *b);
  bool writable(DbUntrustedLimits::Write kind, const char *table) const;
  int admit(bool ok, const char *what, const char *name);

  const DbUntrustedLimits *limits_ = nullptr;
  // Lower case: the tables it may read (with dual and the write table), the
  // functions (with the engine's own names) and the write table.
  QSet<QString> readTables_;
  QSet<QString> functions_;
  QString writeTable_;
  bool armed_ = false;
  QString refusal_;
};

// The time budget of one execution: the time spent inside the engine from
// execute() on, over every step of it. A step that overruns it is stopped
// (SQLITE_INTERRUPT); a write stopped so rolls back the connection's whole
// open transaction, as SQLite does for every interrupted write.
class SqliteBudget {
 public:
  // Starts an execution with budgetMs (0 none).
  void start(int budgetMs);
  // One sqlite3_step of stmt on db under what is left of the budget.
  int step(sqlite3 *db, sqlite3_stmt *stmt);
  // Whether the budget stopped the last step.
  bool exceeded() const { return exceeded_; }
  int budgetMs() const { return budgetMs_; }

 private:
  static int onProgress(void *budget);

  int budgetMs_ = 0;
  std::chrono::steady_clock::duration spent_{};
  std::chrono::steady_clock::time_point deadline_;
  bool exceeded_ = false;
};

// The error of an execution the budget stopped: ORA-01013, SQLSTATE HYT00
// (DbError::isTimeout()).
DbError sqliteBudgetError(int budgetMs);
