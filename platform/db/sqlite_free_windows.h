// Windows in which a long run of batches on the embedded engine leaves the
// database's write lock free for the writers that do not mark their wait
// (sqlite_waiting_writers.h): programs with the engine's own busy handler
// (sqlite3_busy_timeout: a report tool, a script, the sqlite3 shell), which
// sleeps up to 100 ms between its tries and gives up after its time-out,
// 5 s as a rule. Nothing tells the run that such a writer waits, and the
// writer finds the lock free only when it stays free for longer than one of
// its sleeps. So a run that has held the lock for 1.75 s since it last left
// it free that long leaves it free for 150 ms at its next commit: a waiting
// writer gets its turn within about 2 s, at the cost of at most about a
// thirteenth of the run's time. A run that begins after the lock lay free
// for as long (a transaction begun after a pause) starts the count anew.
#pragma once

#include <QElapsedTimer>

class SqliteFreeWindows {
 public:
  SqliteFreeWindows() {
    sinceWindow_.start();
    sinceReleased_.start();
  }

  // A transaction that holds the lock begins: when the lock lay free for a
  // window's length before it, the count of the time held starts now.
  void holdBegins();
  // A transaction of the connection has ended: the lock is free.
  void released() { sinceReleased_.restart(); }

  // At a commit of the run (the lock is free): when the lock has been held
  // 1.75 s or more since it last lay free for a window's length, keeps it
  // free for 150 ms now.
  void afterCommit();

 private:
  QElapsedTimer sinceWindow_;    // since the lock last lay free for a window's length
  QElapsedTimer sinceReleased_;  // since the connection's last transaction ended
};
