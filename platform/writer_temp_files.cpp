// Writer temporary files: their name, their lock, and the removal of the
// ones a killed writer left.
#include "platform/writer_temp_files.h"

#include "platform/file_descriptor.h"
#include "platform/file_listing.h"
#include "platform/own_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>

namespace {

bool isWriterTempName(const QString &name) {
  static const QRegularExpression pattern(QStringLiteral("^\\$[A-Za-z0-9]{6}\\.tmp$"));
  return pattern.match(name).hasMatch();
}

// Removes the entry when it is a regular file written before `before`
// whose lock is free; the lock is held while it goes.
bool removeWhenDead(int folderFd, const QByteArray &name, const QDateTime &before) {
  const TFileDescriptor file(::openat(folderFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st;
  return file.valid() && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) &&
         QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec) < before && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
         entryDeleter().remove(folderFd, name.constData(), false) == 0;
}

}  // namespace

QString writerTempTemplate(const QString &folder) {
  QString base = folder.isEmpty() ? QStringLiteral("./") : folder;
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base + QStringLiteral("$XXXXXX.tmp");
}

bool lockWriterTempFile(int handle) { return ::flock(handle, LOCK_EX | LOCK_NB) == 0; }

QStringList removeDeadWritersFiles(int folderFd, const QDateTime &before) {
  std::vector<QByteArray> names;
  QStringList removed;
  if (!folderEntryNames(folderFd, names)) return removed;
  for (const QByteArray &entry : names) {
    const QString name = QFile::decodeName(entry);
    if (isWriterTempName(name) && removeWhenDead(folderFd, entry, before)) removed << name;
  }
  removed.sort();
  return removed;
}

QStringList removeDeadWritersFiles(const QString &folder, const QDateTime &before) {
  const TFileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.valid() ? removeDeadWritersFiles(dir.get(), before) : QStringList();
}
