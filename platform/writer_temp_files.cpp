// Writer temporary files: their name, their lock, and the removal of the
// ones a killed writer left.
#include "platform/writer_temp_files.h"

#include "platform/file_listing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

bool isWriterTempName(const QString &name) {
  static const QRegularExpression pattern(QStringLiteral("^\\$[A-Za-z0-9]{6}\\.tmp$"));
  return pattern.match(name).hasMatch();
}

// Removes the file when it is a regular file written before `before`
// whose lock is free; the lock is held while it goes.
bool removeWhenDead(const QByteArray &path, const QDateTime &before) {
  const int handle = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (handle < 0) return false;
  struct stat st;
  bool removed = false;
  if (::fstat(handle, &st) == 0 && S_ISREG(st.st_mode) &&
      QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec) < before && ::flock(handle, LOCK_EX | LOCK_NB) == 0)
    removed = ::unlink(path.constData()) == 0;
  ::close(handle);
  return removed;
}

}  // namespace

QString writerTempTemplate(const QString &folder) {
  QString base = folder.isEmpty() ? QStringLiteral("./") : folder;
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base + QStringLiteral("$XXXXXX.tmp");
}

bool lockWriterTempFile(int handle) { return ::flock(handle, LOCK_EX | LOCK_NB) == 0; }

QStringList removeDeadWritersFiles(const QString &folder, const QDateTime &before) {
  QStringList removed;
  const QDir dir(folder);
  const QStringList names = filesMatching(dir, QStringLiteral("$*.tmp"), QDir::Files | QDir::Hidden | QDir::System);
  for (const QString &name : names) {
    if (isWriterTempName(name) && removeWhenDead(QFile::encodeName(dir.filePath(name)), before))
      removed << name;
  }
  return removed;
}
