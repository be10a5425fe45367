// The windows in which a long run of batches leaves the write lock free.
#include "platform/db/sqlite_free_windows.h"

#include <sqlite3.h>

namespace {

// Longer than the engine's busy handler sleeps at most (100 ms), with room
// for a writer woken late on a busy machine.
constexpr qint64 kWindowMs = 150;
// A window at least every 2 s, with room for the batch or part that ends
// after this much has passed.
constexpr qint64 kHeldMs = 1750;
// The engine's own checkpoint threshold (SQLITE_DEFAULT_WAL_AUTOCHECKPOINT).
constexpr int kCheckpointPages = 1000;

}  // namespace

int SqliteFreeWindows::walHook(void *self, sqlite3 *db, const char *name, int pages) {
  auto *windows = static_cast<SqliteFreeWindows *>(self);
  windows->sinceReleased_.restart();
  windows->committed_ = true;
  if (pages >= kCheckpointPages) sqlite3_wal_checkpoint(db, name);
  return SQLITE_OK;
}

void SqliteFreeWindows::holdBegins() {
  holding_ = true;
  committed_ = false;
  if (sinceReleased_.elapsed() >= kWindowMs) sinceWindow_.restart();
}

void SqliteFreeWindows::released() {
  if (holding_ && !committed_) sinceReleased_.restart();
  holding_ = committed_ = false;
}

void SqliteFreeWindows::afterCommit() {
  committed_ = false;
  const qint64 free = sinceReleased_.elapsed();
  if (free < kWindowMs && sinceWindow_.elapsed() < kHeldMs) return;
  if (free < kWindowMs) sqlite3_sleep(int(kWindowMs - free));
  sinceWindow_.restart();
}
