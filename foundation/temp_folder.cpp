// The temporary working folder with its lock, and temporary file names.
#include "foundation/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/folder_routines.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/process_lock.h"
#include "foundation/string_routines.h"
#include "foundation/system_information.h"
#include "platform/own_folder.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "platform/user_folders.h"
#include "platform/protocol_text.h"

namespace {

// The folder numbers tried run from 0 to 999.
constexpr int kFolderCount = 1000;

// This stays empty while no working folder exists, and getTempPath then answers the system path.
QString workFolder;
// It holds the working folder's lock for the program's lifetime, and releaseTempWorkFolder gives
// it up.
std::unique_ptr<QLockFile> workFolderLock;
QString workFolderLockFile;

QString lockFileOf(const QString &folder) { return folder + QStringLiteral(".lock"); }

// A null result means the lock could not be taken, which callers treat as the folder being in use.
std::unique_ptr<QLockFile> tryLockFolder(const QString &folder) { return tryTakeProcessLock(lockFileOf(folder)); }

// A lock file left behind only costs a later start its number: that start
// takes over the file of an ended holder, or another number. Said, never
// a failure.
void releaseFolderLock(std::unique_ptr<QLockFile> &lock, const QString &lockFile) {
  int systemError = 0;
  if (lock && !releaseProcessLock(lock, systemError))
    showWarning(protocolText(u"Die Sperrdatei %1 konnte nicht gelöscht werden.", lockFile) + QStringLiteral("\r\n(") +
                systemErrorText(systemError) + QLatin1Char(')'));
}

void removeLeftover(const QString &folder) {
  // Only existing folders are considered, and the lock is taken before deleting, so a folder whose
  // lock is held by a running instance is left alone.
  if (!QFileInfo(folder).isDir()) return;
  auto lock = tryLockFolder(folder);
  if (!lock) return;
  deleteFolder(folder);
  // The lock is released after the deletion so that this number is free for claimFolder.
  releaseFolderLock(lock, lockFileOf(folder));
}

bool claimFolder(const QString &folder) {
  auto lock = tryLockFolder(folder);
  if (!lock) return false;
  // The number is given up if the folder already exists or mkdir fails; mkdir also fails if the
  // folder appeared after the check. Mode 0700 limits the folder to its owner.
  if (QFileInfo::exists(folder) || ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
    releaseFolderLock(lock, lockFileOf(folder));
    return false;
  }
  // The lock moves into the global only on success; on every failure path it has already been
  // released.
  workFolderLock = std::move(lock);
  workFolderLockFile = lockFileOf(folder);
  return true;
}

QString numbered(const QString &base, int n) { return base + QLatin1Char('.') + intToStr3(n); }

}  // namespace

QString getTempPath(bool system) {
  // With system set, the working folder is bypassed even when one exists.
  if (!system && !workFolder.isEmpty()) return workFolder;
  return includeBackslash(systemTempRoot());
}

void setTempFolder(const QString &path) {
  workFolder = path;
  setScratchFolder(path);  // the platform's spools follow the working folder
}

QString CreateTempWorkFolder() {
  // Under the user's own folder: no other user can take the names or
  // reach what lies in them.
  TOwnFolder parent;
  // On a refusal the error is shown and parent stays closed, so both loops are skipped and the
  // final error follows.
  if (!openUserTempFolder(parent)) showError(parent.Refusal());
  const QString base = parent.Path() + applicationName();
  // Leftovers are removed only in a console session, and only those whose lock can be taken.
  if (parent.IsOpen() && IsConsoleSession())
    for (int n = 0; n < kFolderCount; ++n) removeLeftover(numbered(base, n));
  // The first claimable number wins: if 000 is locked by another instance and 001 is free, 001
  // becomes the working folder.
  for (int n = 0; parent.IsOpen() && n < kFolderCount; ++n) {
    if (!claimFolder(numbered(base, n))) continue;
    setTempFolder(includeBackslash(numbered(base, n)));
    return workFolder;
  }
  showError(protocolText(u"Es konnte kein temporärer Ordner angelegt werden:") + QStringLiteral("\r\n\r\n") + base +
            QStringLiteral(".000 .. 999\r\n\r\nDas Programm wird beendet."));
  // The empty answer leaves workFolder unchanged.
  return {};
}

void releaseTempWorkFolder() {
  // The lock is released before the text is cleared. The folder stays on disk until a later start
  // removes it.
  releaseFolderLock(workFolderLock, workFolderLockFile);
  setTempFolder(QString());
}

QString getTempFileName(const QString &folder, const QString &extension) {
  // A folder that is empty or only blanks falls back to getTempPath.
  const QString dir = folder.trimmed().isEmpty() ? getTempPath() : includeBackslash(folder);
  const QByteArray suffix = QFile::encodeName(extension);
  QByteArray name = QFile::encodeName(dir + QStringLiteral("$XXXXXX")) + suffix;
  // mkstemps replaces the six X and keeps the suffix, here the encoded length of the extension (4
  // for ".tmp"). It creates the file exclusively, readable and writable by its owner.
  const int fd = ::mkstemps(name.data(), int(suffix.size()));
  if (fd < 0) return {};
  ::close(fd);
  return QFile::decodeName(name);
}
