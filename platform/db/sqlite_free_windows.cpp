// The windows in which a long run of batches leaves the write lock free.
#include "platform/db/sqlite_free_windows.h"

#include <sqlite3.h>

namespace {

// Longer than the engine's busy handler sleeps at most (100 ms), with room
// for a writer woken late on a busy machine.
constexpr int kWindowMs = 150;
// A window at least every 2 s, with room for the batch or part that ends
// after this much has passed.
constexpr qint64 kHeldMs = 1750;

}  // namespace

void SqliteFreeWindows::holdBegins() {
  if (sinceReleased_.elapsed() >= kWindowMs) sinceWindow_.restart();
}

void SqliteFreeWindows::afterCommit() {
  released();
  if (sinceWindow_.elapsed() < kHeldMs) return;
  sqlite3_sleep(kWindowMs);
  sinceWindow_.restart();
}
