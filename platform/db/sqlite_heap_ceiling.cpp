// The ceilings in force, one process-wide heap limit for all of them.
#include "platform/db/sqlite_heap_ceiling.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <sqlite3.h>

namespace {

struct Ceilings {
  std::mutex mutex;
  std::multiset<qint64> active;
  // The limits before the first ceiling: setting the heap limit lowers
  // the soft limit with it, so both come back.
  sqlite3_int64 hardBefore = 0;
  sqlite3_int64 softBefore = 0;
};

Ceilings &ceilings() {
  static Ceilings c;
  return c;
}

void applyHighest(Ceilings &c) {
  sqlite3_int64 limit = *c.active.rbegin();
  if (c.hardBefore > 0) limit = std::min(limit, c.hardBefore);
  sqlite3_hard_heap_limit64(limit);
  // A lower soft limit left by a lower ceiling would make the caches
  // recycle their pages early.
  sqlite3_soft_heap_limit64(limit);
}

}  // namespace

SqliteHeapCeiling::SqliteHeapCeiling(qint64 bytes) : bytes_(std::max<qint64>(bytes, 1)) {
  Ceilings &c = ceilings();
  const std::lock_guard<std::mutex> lock(c.mutex);
  if (c.active.empty()) {
    c.hardBefore = sqlite3_hard_heap_limit64(-1);
    c.softBefore = sqlite3_soft_heap_limit64(-1);
  }
  c.active.insert(bytes_);
  applyHighest(c);
}

SqliteHeapCeiling::~SqliteHeapCeiling() {
  Ceilings &c = ceilings();
  const std::lock_guard<std::mutex> lock(c.mutex);
  c.active.erase(c.active.find(bytes_));
  if (!c.active.empty()) {
    applyHighest(c);
    return;
  }
  // The hard limit first: a soft limit above it would be cut to it.
  sqlite3_hard_heap_limit64(c.hardBefore);
  sqlite3_soft_heap_limit64(c.softBefore);
}

qint64 sqliteMemoryUsed() { return sqlite3_memory_used(); }
