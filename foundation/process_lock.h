// Locks held by a running process: a lock file that a process that has
// ended leaves behind, however old it is, is taken over.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Why a lock was not taken.
enum class LockRefusal {
  None,
  HeldElsewhere,      // a running process holds it
  LeftByEndedHolder,  // its file, left by a process that has ended, cannot be removed
  NotWritable,        // its file cannot be made or written
};

// Takes the lock file at once; the lock is released when the result goes.
// nullptr when it is refused: why, when given, says which, and
// systemError, when given, the system's error number (0 when it gave
// none, and for a lock held elsewhere).
std::unique_ptr<QLockFile> tryTakeProcessLock(const QString &lockFile, LockRefusal *why = nullptr,
                                              int *systemError = nullptr);
// Releases the lock, removing its file; false when the file stays (the
// system's error number in systemError). Said nowhere: the caller says it.
bool releaseProcessLock(std::unique_ptr<QLockFile> &lock, int &systemError);
