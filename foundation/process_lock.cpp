// Lock files held by running processes.
#include "foundation/process_lock.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <signal.h>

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

// Whether the lock file's holder ran on this machine and has ended: Qt
// then tried to remove the file and could not. The machine is told by its
// machine id, the file's fourth line, as Qt tells it.
bool holderEnded(const QString &lockFile) {
  QFile file(lockFile);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QList<QByteArray> lines = file.read(4096).split('\n');
  bool number = false;
  const qint64 pid = lines.value(0).toLongLong(&number);
  if (!number || pid <= 0 || lines.value(3).isEmpty() || lines.value(3) != QSysInfo::machineUniqueId()) return false;
  return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

}  // namespace

std::unique_ptr<QLockFile> tryTakeProcessLock(const QString &lockFile, LockRefusal *why, int *systemError) {
  auto lock = std::make_unique<QLockFile>(lockFile);
  // Only the holder's life counts, never the file's age: a long pass keeps it.
  lock->setStaleLockTime(0);
  errno = 0;
  const bool taken = lock->tryLock(0);
  int error = errno;
  LockRefusal refusal = LockRefusal::None;
  if (!taken && lock->error() == QLockFile::LockFailedError) {
    // The failed removal of a file left behind is the last call that failed.
    refusal = holderEnded(lockFile) ? LockRefusal::LeftByEndedHolder : LockRefusal::HeldElsewhere;
    if (refusal == LockRefusal::HeldElsewhere || error == EEXIST || error == ENOENT) error = 0;
  } else if (!taken) {
    refusal = LockRefusal::NotWritable;
    // Qt tells a refused creation apart, whatever errno says since.
    if (lock->error() == QLockFile::PermissionError && error != EACCES && error != EROFS) error = EACCES;
  }
  if (why) *why = refusal;
  if (systemError) *systemError = taken ? 0 : error;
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
