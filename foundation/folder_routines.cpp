// Listing and deleting the files of a folder; creating and deleting folders.
#include "foundation/folder_routines.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/file_routines.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/safe_delete.h"
#include "platform/file_listing.h"
#include "platform/string_list.h"
#include "platform/protocol_text.h"

namespace {

// "*.*" stands for every file in stored masks; as a glob it would want a dot.
QString unixMask(const QString &mask) {
  return mask == QStringLiteral("*.*") ? QStringLiteral("*") : mask;
}

// With a blank folder the mask carries the folder and is split by getFilePath and getFileName;
// with a folder the whole mask is the pattern. A mask without a name part finds nothing, and an
// empty folder means the current one.
QStringList matchingFiles(const QString &mask, const QString &folder) {
  const bool maskHasFolder = folder.trimmed().isEmpty();
  const QString dir = maskHasFolder ? getFilePath(mask) : includeBackslash(folder);
  const QString pattern = unixMask(maskHasFolder ? getFileName(mask) : unixPath(mask));
  if (pattern.isEmpty()) return {};
  const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
  return filesMatching(d, pattern, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

// Same folder rule as matchingFiles, so its names, which carry no folder, join to full paths.
QString folderOf(const QString &mask, const QString &folder) {
  return folder.trimmed().isEmpty() ? getFilePath(mask) : includeBackslash(folder);
}

}  // namespace

int listFiles(const QString &mask, const QString &folder, TStringList &list, bool clearList,
              QString &joined) {
  joined.clear();
  if (clearList) list.Clear();
  const QStringList found = matchingFiles(mask, folder);
  if (found.isEmpty()) return 0;
  list.AddStrings(found);
  QStringList all;
  // joined covers everything in the list, also entries kept from before when clearList is False,
  // while the answer counts only the new ones: two old entries and three found give five names
  // joined and the answer 3.
  for (int i = 0; i < list.Count(); ++i) all << list[i];
  joined = all.join(QLatin1Char(';'));
  return static_cast<int>(found.size());
}

int countFiles(const QString &mask, const QString &folder) {
  return static_cast<int>(matchingFiles(mask, folder).size());
}

int countFilesExcept(const QString &mask, const QString &folder, const QString &exceptName) {
  int count = 0;
  for (const QString &name : matchingFiles(mask, folder))
    if (exceptName.trimmed().isEmpty() || name.compare(exceptName, Qt::CaseInsensitive) != 0)
      ++count;
  return count;
}

bool deleteFiles(const QString &folder, const QString &mask) {
  bool all = true;
  const QString dir = folderOf(mask, folder);
  for (const QString &name : matchingFiles(mask, folder))
    all = deleteFileQuiet(dir + name) && all;
  return all;
}

bool deleteFolder(const QString &path) {
  if (path.trimmed().isEmpty()) return false;
  const DeleteTarget target = checkDeleteTarget(path);
  if (!target.refusal.isEmpty()) {
    showError(target.refusal);
    return false;
  }
  // An empty checked path with no refusal means there is nothing to delete, which answers False.
  return !target.path.isEmpty() && removeTree(target.path);
}

bool createDirectoryTree(const QString &path) {
  if (path.trimmed().isEmpty()) return false;
  // mkpath also answers True when the folder already exists.
  return QDir().mkpath(unixPath(path));
}

bool ensureDirectory(const QString &folder) { return ensureDirectoryEx(folder, false, true); }

bool ensureDirectoryEx(const QString &folder, bool ask, bool showErrorBox) {
  const QString path = unixPath(folder);
  if (!path.trimmed().isEmpty() && QFileInfo(path).isDir()) return true;
  if (ask && !askYesNo(QStringLiteral("Das Verzeichnis '") + folder +
                       QStringLiteral("' existiert nicht. Wollen Sie es anlegen?")))
    return false;
  if (!createDirectoryTree(path) && showErrorBox)
    showError(protocolText(u"Verzeichnis '%1' kann nicht erstellt werden.", folder));
  // The answer is the folder's existence checked again, not the creation's result; showErrorBox
  // only decides whether a message is shown.
  return !path.trimmed().isEmpty() && QFileInfo(path).isDir();
}
