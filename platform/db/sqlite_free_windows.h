// Windows in which a long run of batches on the embedded engine leaves the
// database's write lock free for the writers that do not mark their wait
// (sqlite_waiting_writers.h): programs with the engine's own busy handler
// (sqlite3_busy_timeout: a report tool, a script, the sqlite3 shell), which
// sleeps up to 100 ms between its tries and gives up after its time-out,
// 5 s as a rule. Nothing tells the run that such a writer waits, and the
// writer finds the lock free only when it stays free for longer than one of
// its sleeps. So a run that has held the lock for 1.75 s since it last lay
// free for 150 ms leaves it free at its next commit until it has lain free
// that long: a waiting writer gets its turn within about 2 s, at the cost
// of at most about a thirteenth of the run's time. What the run does
// without the lock counts to the window: the checkpoint after a commit, a
// load into the session's own tables, a pause before a transaction.
#pragma once

#include <QElapsedTimer>

struct sqlite3;

class SqliteFreeWindows {
 public:
  SqliteFreeWindows() {
    sinceWindow_.start();
    sinceReleased_.start();
  }

  // The write-ahead log's hook (sqlite3_wal_hook, with this object as its
  // argument), called once a transaction that wrote the database has
  // committed and given up the lock: notes the moment, then checkpoints as
  // the engine's own hook does (passively, from 1,000 pages of log on).
  static int walHook(void *self, sqlite3 *db, const char *name, int pages);

  // A transaction that holds the lock begins: when the lock lay free for a
  // window's length before it, the count of the time held starts now.
  void holdBegins();
  // A transaction of the connection has ended: the lock is free, since the
  // commit where it wrote the database. One that took no lock (on the
  // session's own tables) gives none up.
  void released();

  // At a commit of the run (the lock is free): when the lock has been held
  // 1.75 s or more since it last lay free for 150 ms, keeps it free until
  // it has lain free that long.
  void afterCommit();

 private:
  QElapsedTimer sinceWindow_;    // since the lock last lay free for a window's length
  QElapsedTimer sinceReleased_;  // since the connection last gave up the lock
  bool holding_ = false;         // a transaction that took the lock is open
  bool committed_ = false;       // the log's hook noted the release of the transaction ending
};
