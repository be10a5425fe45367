// The user's temporary and runtime folders, checked before use.
#include "platform/user_folders.h"

#include <QDir>
#include <QFile>
#include <mutex>

#include <unistd.h>

#include "platform/own_folder.h"

// canonicalPath is empty for a path that does not exist, so the cleaned name is kept then;
// cleanPath turns a TMPDIR of "/var/tmp/" into "/var/tmp".
QString systemTempRoot() {
  const QString set = qEnvironmentVariable("TMPDIR");
  const QString named = QDir::cleanPath(set.isEmpty() ? QStringLiteral("/tmp") : set);
  const QString resolved = QDir(named).canonicalPath();
  return resolved.isEmpty() ? named : resolved;
}

// Uses the effective user id, so uid 1000 gives the root plus "/nmq-1000"; RequirePrivate runs
// only after Open succeeded.
bool openUserTempFolder(TOwnFolder &folder) {
  const QString path = systemTempRoot() + QStringLiteral("/nmq-") + QString::number(::geteuid());
  return folder.Open(path, TFolderMake::Last, 0700) && folder.RequirePrivate();
}

// The temporary folder is also the fallback when XDG_RUNTIME_DIR is set but fails Open or
// RequirePrivate.
QString userRuntimeFolder() {
  TOwnFolder folder;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && folder.Open(runtime) && folder.RequirePrivate()) return folder.Path();
  return openUserTempFolder(folder) ? folder.Path() : QString();
}

// chopped(1) drops the trailing "/" of the chosen folder; the variable is written only when it
// differs, and nothing changes when no folder qualifies.
void adoptUserRuntimeFolder() {
  const QString chosen = userRuntimeFolder();
  if (chosen.isEmpty()) return;
  const QByteArray path = QFile::encodeName(chosen.chopped(1));
  if (qgetenv("XDG_RUNTIME_DIR") != path) qputenv("XDG_RUNTIME_DIR", path);
}

namespace {

std::mutex scratchMutex;
QString scratch;  // set by the program, guarded by scratchMutex

}  // namespace

// The lock is released before the fallback folder is opened and checked, so the mutex is held only
// to read the set value.
QString scratchFolder() {
  {
    const std::lock_guard lock(scratchMutex);
    if (!scratch.isEmpty()) return scratch;
  }
  TOwnFolder folder;
  return openUserTempFolder(folder) ? folder.Path() : QString();
}

// A "/" is appended so scratchFolder always answers a trailing slash: "/w" becomes "/w/".
void setScratchFolder(const QString &folder) {
  const std::lock_guard lock(scratchMutex);
  scratch = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
