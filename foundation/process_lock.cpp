// Lock files held by running processes.
#include "foundation/process_lock.h"

#include <QLockFile>
#include <cerrno>

namespace {

// Qt words a lock file it cannot remove in English on its own channel;
// while a lock is released that note is taken here, with its errno.
thread_local int removalError = 0;
QtMessageHandler handlerBefore = nullptr;

void takeRemovalNote(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("Could not remove our own lock file"))) {
    if (removalError == 0) removalError = errno != 0 ? errno : EIO;
    return;
  }
  if (handlerBefore) handlerBefore(type, context, message);
}

}  // namespace

std::unique_ptr<QLockFile> tryTakeProcessLock(const QString &lockFile, bool *heldElsewhere, int *systemError) {
  auto lock = std::make_unique<QLockFile>(lockFile);
  // Only the holder's life counts, never the file's age: a long pass keeps it.
  lock->setStaleLockTime(0);
  errno = 0;
  const bool taken = lock->tryLock(0);
  const int error = errno;
  const bool elsewhere = !taken && lock->error() == QLockFile::LockFailedError;
  if (heldElsewhere) *heldElsewhere = elsewhere;
  if (systemError) {
    *systemError = taken || elsewhere ? 0 : error;
    // Qt tells a refused creation apart, whatever errno says since.
    if (!taken && lock->error() == QLockFile::PermissionError && error != EACCES && error != EROFS)
      *systemError = EACCES;
  }
  return taken ? std::move(lock) : nullptr;
}

bool releaseProcessLock(std::unique_ptr<QLockFile> &lock, int &systemError) {
  removalError = 0;
  handlerBefore = qInstallMessageHandler(takeRemovalNote);
  errno = 0;
  lock.reset();
  qInstallMessageHandler(handlerBefore);
  systemError = removalError;
  return systemError == 0;
}
