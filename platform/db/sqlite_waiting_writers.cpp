// Writers waiting for a database file's write lock, marked on its side file.
#include "platform/db/sqlite_waiting_writers.h"

#include <QElapsedTimer>
#include <QFile>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The sleeps of sqlite3_busy_timeout's handler, and their sums before each.
constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
constexpr int kSteps = int(sizeof kDelays / sizeof kDelays[0]);

// How often a writer that lets others in looks again, and how long at most:
// a waiting writer tries again at least every 100 ms.
constexpr int kPollMs = 1;
constexpr qint64 kLetInMs = 1000;

// A lock of the type on the side file's byte 0, where the marks are.
struct flock markByte(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return lock;
}

// The permission bits of the database file, for its side file.
mode_t sideFileMode(const QByteArray &database) {
  struct stat st {};
  return ::stat(database.constData(), &st) == 0 ? (st.st_mode & 0666) : 0644;
}

}  // namespace

SqliteWaitingWriters::SqliteWaitingWriters(const QString &databasePath) {
  if (databasePath.isEmpty()) return;
  const QByteArray database = QFile::encodeName(databasePath);
  const QByteArray side = database + "-writers";
  fd_.reset(::open(side.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, sideFileMode(database)));
  if (!fd_.valid()) fd_.reset(::open(side.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
}

bool SqliteWaitingWriters::mark(short type) const {
  struct flock lock = markByte(type);
  return fd_.valid() && ::fcntl(fd_.get(), F_OFD_SETLK, &lock) == 0;
}

// A write lock would conflict with any other's mark.
bool SqliteWaitingWriters::othersWaiting() const {
  struct flock lock = markByte(F_WRLCK);
  return fd_.valid() && ::fcntl(fd_.get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

int SqliteWaitingWriters::busyHandler(void *self, int count) {
  const auto *writers = static_cast<const SqliteWaitingWriters *>(self);
  int delay = count < kSteps ? kDelays[count] : kDelays[kSteps - 1];
  const int prior = count < kSteps ? kTotals[count] : kTotals[kSteps - 1] + delay * (count - (kSteps - 1));
  if (prior + delay > writers->timeoutMs_) {
    delay = writers->timeoutMs_ - prior;
    if (delay <= 0) {
      writers->settle();
      return 0;
    }
  }
  // Held across the tries too: a writer that asks between two sleeps still
  // sees this one waiting.
  if (!writers->marked_) writers->marked_ = writers->mark(F_RDLCK);
  sqlite3_sleep(delay);
  return 1;
}

void SqliteWaitingWriters::unmark() const {
  mark(F_UNLCK);
  marked_ = false;
}

void SqliteWaitingWriters::letIn() const {
  if (!othersWaiting()) return;
  QElapsedTimer waited;
  waited.start();
  while (othersWaiting() && waited.elapsed() < kLetInMs) sqlite3_sleep(kPollMs);
}
