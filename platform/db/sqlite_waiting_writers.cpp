// Writers waiting for a database file's write lock, marked on its side file.
#include "platform/db/sqlite_waiting_writers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/db_driver.h"
#include "platform/system_error_text.h"

namespace {

// The sleeps of sqlite3_busy_timeout's handler, and their sums before each.
constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
constexpr int kSteps = int(sizeof kDelays / sizeof kDelays[0]);

// How often a writer that lets others in looks again, and how long at most
// (the writers' turn): a waiting writer tries again at least every 100 ms.
constexpr int kPollMs = 1;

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

// Whether the text is said for the first time in this process.
bool firstTime(const QString &text) {
  static QMutex mutex;
  static QSet<QString> said;
  QMutexLocker lock(&mutex);
  if (said.contains(text)) return false;
  said.insert(text);
  return true;
}

}  // namespace

SqliteWaitingWriters::SqliteWaitingWriters(const QString &databaseFile, Warning warning)
    : warning_(std::move(warning)) {
  if (databaseFile.isEmpty()) return;
  const QByteArray database = QFile::encodeName(databaseFile);
  path_ = database + "-writers";
  mode_ = sideFileMode(database);
  open();
}

// Opens the side file, made when missing; never through a link.
void SqliteWaitingWriters::open() {
  int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode_);
  const int madeError = errno;
  // Another's file that we may only read still carries our marks.
  if (fd < 0) fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    warn(systemErrorText(madeError));
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    warn(S_ISDIR(st.st_mode) ? systemErrorText(EISDIR) : QStringLiteral("Der Name bezeichnet keine gewöhnliche Datei"));
    return;
  }
  fd_.reset(fd);
}

void SqliteWaitingWriters::warn(const QString &reason) const {
  const QFileInfo side(QFile::decodeName(path_));
  const QString text = QStringLiteral("Die Datei \"") + side.fileName() +
                       QStringLiteral("\" für wartende Schreiber kann im Verzeichnis \"") + side.path() +
                       QStringLiteral("\" nicht angelegt werden: ") + reason +
                       QStringLiteral(". Die Verbindungen arbeiten ohne sie weiter.");
  if (!firstTime(text)) return;
  if (warning_) warning_(text);
  else qWarning("interne Warnung: %s", qUtf8Printable(text));
}

// The file at the path is still the one held, or is opened anew.
void SqliteWaitingWriters::follow() {
  if (path_.isEmpty()) return;
  struct stat atPath {}, held {};
  if (fd_.valid() && ::lstat(path_.constData(), &atPath) == 0 && ::fstat(fd_.get(), &held) == 0 &&
      atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino)
    return;
  const bool wasMarked = marked_;
  fd_.reset();
  marked_ = false;
  open();
  if (wasMarked) marked_ = mark(F_RDLCK);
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
  auto *writers = static_cast<SqliteWaitingWriters *>(self);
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
  // sees this one waiting. A file replaced meanwhile takes the mark anew.
  writers->follow();
  if (!writers->marked_) writers->marked_ = writers->mark(F_RDLCK);
  sqlite3_sleep(delay);
  return 1;
}

void SqliteWaitingWriters::unmark() {
  mark(F_UNLCK);
  marked_ = false;
}

void SqliteWaitingWriters::letIn() {
  follow();
  if (!othersWaiting()) return;
  QElapsedTimer waited;
  waited.start();
  while (othersWaiting() && waited.elapsed() < kWritersTurnMs) sqlite3_sleep(kPollMs);
}
