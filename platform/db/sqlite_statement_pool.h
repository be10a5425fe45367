// Prepared statements of one connection that wait for their text to come
// again: a pass sends the same few statements for every participant, and
// SQLite's parse of each is a good part of such a statement's cost.
#pragma once

#include <QByteArray>
#include <QHash>
#include <vector>

struct sqlite3_stmt;

class SqliteStatementPool {
 public:
  SqliteStatementPool() = default;
  ~SqliteStatementPool();  // finalises every statement that waits
  SqliteStatementPool(const SqliteStatementPool &) = delete;
  SqliteStatementPool &operator=(const SqliteStatementPool &) = delete;

  // A waiting statement of this text, no longer in the pool, so that no one
  // else gets it while it is used; nullptr when none waits.
  sqlite3_stmt *take(const QByteArray &sql);
  // The statement back, reset and its bindings cleared; finalised when the
  // pool is full.
  void give(const QByteArray &sql, sqlite3_stmt *stmt);
  int waiting() const { return waiting_; }

  static constexpr int kMaxWaiting = 64;

 private:
  QHash<QByteArray, std::vector<sqlite3_stmt *>> idle_;
  int waiting_ = 0;
};
