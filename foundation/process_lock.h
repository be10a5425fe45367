// Locks held by a running process: a lock file that a process that has
// ended leaves behind, however old it is, is taken over.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Takes the lock file at once; the lock is released when the result goes.
// nullptr when a running process holds it (heldElsewhere, when given, is
// then set) or the file cannot be written (heldElsewhere cleared).
std::unique_ptr<QLockFile> tryTakeProcessLock(const QString &lockFile, bool *heldElsewhere = nullptr);
