// The user's temporary and runtime folders, checked before use.
#include "platform/user_folders.h"

#include <QDir>

#include <unistd.h>

#include "platform/own_folder.h"

QString systemTempRoot() {
  const QString set = qEnvironmentVariable("TMPDIR");
  const QString named = QDir::cleanPath(set.isEmpty() ? QStringLiteral("/tmp") : set);
  const QString resolved = QDir(named).canonicalPath();
  return resolved.isEmpty() ? named : resolved;
}

bool openUserTempFolder(TOwnFolder &folder) {
  const QString path = systemTempRoot() + QStringLiteral("/nmq-") + QString::number(::geteuid());
  return folder.Open(path, TFolderMake::Last, 0700) && folder.RequirePrivate();
}

QString userRuntimeFolder() {
  TOwnFolder folder;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && folder.Open(runtime) && folder.RequirePrivate()) return folder.Path();
  return openUserTempFolder(folder) ? folder.Path() : QString();
}
