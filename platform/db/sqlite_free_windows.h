// Windows in which a long run of batches on the embedded engine leaves the
// database's write lock free for the writers that do not mark their wait
// (sqlite_waiting_writers.h): programs with the engine's own busy handler
// (sqlite3_busy_timeout: a report tool, a script, the sqlite3 shell), which
// sleeps up to 100 ms between its tries and gives up after its time-out,
// 5 s as a rule. Nothing tells the run that such a writer waits, and the
// writer finds the lock free only when it stays free for longer than one of
// its sleeps. So a run that has held the lock for 1.75 s since its last
// window leaves it free for 150 ms at its next commit: a waiting writer
// gets its turn within about 2 s, at the cost of about a thirteenth of the
// run's time.
#pragma once

#include <QElapsedTimer>

class SqliteFreeWindows {
 public:
  SqliteFreeWindows() { sinceWindow_.start(); }

  // At a commit of the run (the lock is free): when the last window lies
  // 1.75 s or more back, keeps the lock free for 150 ms now.
  void afterCommit();

 private:
  QElapsedTimer sinceWindow_;  // since the last window, or since the connection opened
};
