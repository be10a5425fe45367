// Prepared statements of one connection kept for their next use.
#include "platform/db/sqlite_statement_pool.h"

#include <sqlite3.h>

SqliteStatementPool::~SqliteStatementPool() {
  for (const std::vector<sqlite3_stmt *> &list : idle_)
    for (sqlite3_stmt *stmt : list) sqlite3_finalize(stmt);
}

sqlite3_stmt *SqliteStatementPool::take(const QByteArray &sql) {
  auto it = idle_.find(sql);
  if (it == idle_.end()) return nullptr;
  sqlite3_stmt *stmt = it->back();
  it->pop_back();
  if (it->empty()) idle_.erase(it);
  --waiting_;
  return stmt;
}

void SqliteStatementPool::give(const QByteArray &sql, sqlite3_stmt *stmt) {
  if (!stmt) return;
  // The reset ends a running read; its answer is the last step's error,
  // which the statement has already reported.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (waiting_ >= kMaxWaiting) {
    sqlite3_finalize(stmt);
    return;
  }
  idle_[sql].push_back(stmt);
  ++waiting_;
}
