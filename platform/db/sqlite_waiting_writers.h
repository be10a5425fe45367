// Writers of one database file that wait for its write lock, seen from
// every connection and process on the machine, so that a long run of
// batches gives them their turn between its commits.
//
// SQLite has one write lock per database and no queue: a connection that
// finds it taken sleeps in its busy handler and tries again. A writer that
// commits a batch and at once begins the next takes the lock again within
// microseconds, while a waiting one sleeps up to 100 ms between its tries,
// so it would wait for the whole run of batches. Here a connection waiting
// for the lock holds a shared lock on byte 0 of the side file
// "<database>-writers" from its first sleep until the statement that waited
// ends (an open-file-description lock, which no other descriptor's close
// takes away), its tries between the sleeps included; the writer of batches
// asks after each commit whether such a lock is held and, while one is,
// waits.
//
// The side file lies beside the database file the engine opened, its path
// as the engine resolved it (links followed), where the engine keeps its
// "-wal" and "-shm": connections that reach one file by different names
// meet on one side file. A side file removed or replaced while in use is
// noticed at the next wait or commit and opened anew (made again when
// missing), a mark held moving with it, so the marks meet again.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

#include "platform/file_descriptor.h"

class SqliteWaitingWriters {
 public:
  using Warning = std::function<void(const QString &text)>;

  // Opens the side file of the database file at databaseFile (the path the
  // engine resolved), making it with the database file's permissions when
  // missing. Where it cannot be made or opened (a link or a folder in its
  // place, a folder that refuses it), warning receives one text naming the
  // folder and the reason, once per folder and reason in the process; the
  // connection then waits and commits as SQLite alone would, unseen and
  // blind to others, and tries the file again at its next wait or commit.
  // Nothing for an empty path (an in-memory database).
  SqliteWaitingWriters(const QString &databaseFile, Warning warning);
  SqliteWaitingWriters(const SqliteWaitingWriters &) = delete;
  SqliteWaitingWriters &operator=(const SqliteWaitingWriters &) = delete;

  // How long a wait for the lock may last in all, in milliseconds.
  void setTimeout(int ms) { timeoutMs_ = ms; }

  // The busy handler (sqlite3_busy_handler, with this object as its
  // argument): sleeps as sqlite3_busy_timeout's does (1, 2, 5, ... up to
  // 100 ms a try, within the timeout), marked as waiting from its first
  // sleep. 0 once the timeout is spent, so the statement fails as busy.
  static int busyHandler(void *self, int count);

  // The statement that may have waited has ended: its mark goes.
  void settle() {
    if (marked_) unmark();
  }

  // Waits while another connection is marked as waiting, at most a second
  // (ten tries of a waiting writer), so that it takes the lock this one has
  // just given up. Returns at once when none waits.
  void letIn();

 private:
  void follow();
  void open();
  void warn(const QString &reason) const;
  bool othersWaiting() const;
  bool mark(short type) const;
  void unmark();

  QByteArray path_;  // of the side file, empty for none
  mode_t mode_ = 0644;
  Warning warning_;
  TFileDescriptor fd_;
  bool marked_ = false;
  int timeoutMs_ = 0;
};
