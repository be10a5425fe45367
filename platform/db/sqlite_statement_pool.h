// Prepared statements of one connection that wait for their text to come
// again: a pass sends the same few statements for every participant, and
// SQLite's parse of each, and the description of its columns, are a good
// part of such a statement's cost.
#pragma once

#include "platform/db/db_driver.h"

#include <QByteArray>
#include <QHash>
#include <vector>

struct sqlite3_stmt;

// What a statement's text tells once it is prepared: its parameters' names,
// its columns once described, and whether it changes rows. It waits in the
// pool with the statement; its columns are described again when the engine
// has prepared the statement anew since (a schema changed, also by another
// connection).
struct SqliteStatementShape {
  std::vector<QString> parameterNames;
  std::vector<DbColumn> columns;
  bool described = false;   // columns as the statement's first row told them
  bool typedByRow = false;  // a column without a declared type took its first value's
  int describedAt = 0;      // the engine's count of the statement's preparations then
  bool changesRows = false;  // INSERT, UPDATE, DELETE or MERGE
};

class SqliteStatementPool {
 public:
  SqliteStatementPool() = default;
  ~SqliteStatementPool();  // finalises every statement that waits
  SqliteStatementPool(const SqliteStatementPool &) = delete;
  SqliteStatementPool &operator=(const SqliteStatementPool &) = delete;

  struct Waiting {
    sqlite3_stmt *stmt = nullptr;
    SqliteStatementShape shape;
    quint64 given = 0;  // when it came back, by the pool's count
  };

  // A waiting statement of this text with its shape, no longer in the pool,
  // so that no one else gets it while it is used; stmt nullptr when none
  // waits.
  Waiting take(const QByteArray &sql);
  // The statement back, reset and its bindings cleared, with its shape;
  // finalised when it was taken or prepared in a generation before the
  // present one. A full pool finalises the one that has waited longest:
  // one-off texts (a table's shape, a start's reads) make room for the
  // few a pass sends again and again.
  void give(const QByteArray &sql, sqlite3_stmt *stmt, SqliteStatementShape shape, int generation);
  // The schema changed: every waiting statement is finalised, and a new
  // generation begins.
  void forget();
  int generation() const { return generation_; }
  int waiting() const { return waiting_; }

  static constexpr int kMaxWaiting = 64;

 private:
  void evictOldest();

  QHash<QByteArray, std::vector<Waiting>> idle_;  // each text's oldest first
  int waiting_ = 0;
  quint64 given_ = 0;
  int generation_ = 0;
};
