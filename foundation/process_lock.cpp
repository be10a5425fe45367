// Lock files held by running processes.
#include "foundation/process_lock.h"

#include <QLockFile>

std::unique_ptr<QLockFile> tryTakeProcessLock(const QString &lockFile, bool *heldElsewhere) {
  auto lock = std::make_unique<QLockFile>(lockFile);
  // Only the holder's life counts, never the file's age: a long pass keeps it.
  lock->setStaleLockTime(0);
  const bool taken = lock->tryLock(0);
  if (heldElsewhere) *heldElsewhere = !taken && lock->error() == QLockFile::LockFailedError;
  return taken ? std::move(lock) : nullptr;
}
