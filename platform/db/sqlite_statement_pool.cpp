// Prepared statements of one connection kept for their next use.
#include "platform/db/sqlite_statement_pool.h"

#include <sqlite3.h>

SqliteStatementPool::~SqliteStatementPool() { forget(); }

SqliteStatementPool::Waiting SqliteStatementPool::take(const QByteArray &sql) {
  auto it = idle_.find(sql);
  if (it == idle_.end()) return {};
  Waiting waiting = std::move(it->back());
  it->pop_back();
  if (it->empty()) idle_.erase(it);
  --waiting_;
  return waiting;
}

void SqliteStatementPool::give(const QByteArray &sql, sqlite3_stmt *stmt, SqliteStatementShape shape,
                               int generation) {
  if (!stmt) return;
  // The reset ends a running read; its answer is the last step's error,
  // which the statement has already reported.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (generation != generation_) {
    sqlite3_finalize(stmt);
    return;
  }
  if (waiting_ >= kMaxWaiting) evictOldest();
  idle_[sql].push_back({stmt, std::move(shape), ++given_});
  ++waiting_;
}

void SqliteStatementPool::evictOldest() {
  auto oldest = idle_.end();
  for (auto it = idle_.begin(); it != idle_.end(); ++it)
    if (oldest == idle_.end() || it->front().given < oldest->front().given) oldest = it;
  if (oldest == idle_.end()) return;
  sqlite3_finalize(oldest->front().stmt);
  oldest->erase(oldest->begin());
  if (oldest->empty()) idle_.erase(oldest);
  --waiting_;
}

void SqliteStatementPool::forget() {
  for (const std::vector<Waiting> &list : idle_)
    for (const Waiting &waiting : list) sqlite3_finalize(waiting.stmt);
  idle_.clear();
  waiting_ = 0;
  ++generation_;
}
