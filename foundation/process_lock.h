// Locks held by a running process: a lock file that a process that has
// ended leaves behind, however old it is, is taken over.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Takes the lock file at once; the lock is released when the result goes.
// nullptr when a running process holds it (heldElsewhere, when given, is
// then set) or the file cannot be written (heldElsewhere cleared, and
// systemError, when given, set to the system's error number, 0 when it
// gave none).
std::unique_ptr<QLockFile> tryTakeProcessLock(const QString &lockFile, bool *heldElsewhere = nullptr,
                                              int *systemError = nullptr);
// Releases the lock, removing its file; false when the file stays (the
// system's error number in systemError). Said nowhere: the caller says it.
bool releaseProcessLock(std::unique_ptr<QLockFile> &lock, int &systemError);
