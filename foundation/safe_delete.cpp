// The check before every delete and the removal of folder trees.
#include "foundation/safe_delete.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "foundation/path_routines.h"
#include "platform/file_listing.h"

namespace {

// The path with its symbolic links, "." and ".." resolved; empty when it
// does not exist or cannot be read.
QString canonical(const QString &absolute) { return QFileInfo(absolute).canonicalFilePath(); }

QString joined(const QString &folder, const QString &name) {
  return (folder == QStringLiteral("/") ? QString() : folder) + QLatin1Char('/') + name;
}

// The home folder as the environment names it and as the password
// database names it.
QStringList homeFolders() {
  QStringList homes{QDir::homePath()};
  if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    homes << QFile::decodeName(pw->pw_dir);
  for (QString &home : homes) {
    const QString resolved = canonical(home);
    home = resolved.isEmpty() ? QDir::cleanPath(home) : resolved;
  }
  return homes;
}

bool holds(const QString &folder, const QString &path) {
  return path == folder || path.startsWith(joined(folder, QString()));
}

QString reasonAgainst(const QString &target) {
  if (target == QStringLiteral("/")) return QStringLiteral("er führt zum Wurzelverzeichnis");
  for (const QString &home : homeFolders()) {
    if (home == target) return QStringLiteral("er führt zum Benutzerverzeichnis");
    if (holds(target, home)) return QStringLiteral("er enthält das Benutzerverzeichnis");
  }
  if (target.split(QLatin1Char('/'), Qt::SkipEmptyParts).size() < 2)
    return QStringLiteral("er hat weniger als zwei Ebenen");
  return {};
}

QString refusalText(const QString &given, const QString &target, const QString &reason) {
  QString shown = QLatin1Char('\'') + given + QLatin1Char('\'');
  if (unixPath(given) != target) shown += QStringLiteral(" (aufgelöst: '") + target + QStringLiteral("')");
  return QStringLiteral("Der Pfad ") + shown + QStringLiteral(" wird nicht gelöscht: ") + reason +
         QLatin1Char('.');
}

bool removeEntry(int folderFd, const QByteArray &name);

// Removes everything inside the sub-folder name of folderFd. The folder is
// opened without following a symbolic link, and every entry below is
// reached through the descriptor of its own folder.
bool emptyFolder(int folderFd, const QByteArray &name) {
  const TFileDescriptor folder = openSubFolder(folderFd, name);
  std::vector<QByteArray> names;
  if (!folder.valid() || !folderEntryNames(folder.get(), names)) return false;
  bool all = true;
  for (const QByteArray &entry : names) all = removeEntry(folder.get(), entry) && all;
  return all;
}

bool removeEntry(int folderFd, const QByteArray &name) {
  const mode_t kind = entryKind(folderFd, name);
  if (kind == 0) return false;
  if (kind != S_IFDIR) return entryDeleter().remove(folderFd, name.constData(), false) == 0;
  return emptyFolder(folderFd, name) && entryDeleter().remove(folderFd, name.constData(), true) == 0;
}

}  // namespace

DeleteTarget checkDeleteTarget(const QString &path) {
  const QString given = unixPath(path);
  if (given.trimmed().isEmpty())
    return {QString(), QStringLiteral("Es wurde kein Pfad zum Löschen angegeben.")};
  const QString absolute = QDir::isAbsolutePath(given) ? given : joined(QDir::currentPath(), given);
  QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  const QString name = parts.isEmpty() ? QString() : parts.takeLast();
  // A last name "." or ".." names a folder by the way to it: resolve all.
  const bool whole = name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..");
  const QString folder = whole ? absolute : QLatin1Char('/') + parts.join(QLatin1Char('/'));
  const QString resolved = canonical(folder);
  // A folder that does not resolve is checked in its cleaned form, so that
  // "/none/.." still counts as "/"; there is nothing in it to delete.
  const QString checked = resolved.isEmpty() ? QDir::cleanPath(folder) : resolved;
  const QString target = whole ? checked : joined(checked, name);
  const QString reason = reasonAgainst(target);
  if (!reason.isEmpty()) return {target, refusalText(path, target, reason)};
  return {resolved.isEmpty() ? QString() : target, QString()};
}

bool removeTree(const QString &target) {
  const QString &path = target;
  const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
  if (slash < 0 || slash == path.size() - 1) return false;
  const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
  const TFileDescriptor parent(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return false;
  return removeEntry(parent.get(), QFile::encodeName(path.mid(slash + 1)));
}
