// File attributes, size, time, version information and module names.
#include "foundation/file_info.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "foundation/date_routines.h"
#include "foundation/path_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_search.h"
#include "foundation/string_routines.h"
#include "platform/shared_library.h"

namespace {

// Digits grouped by three with ".", the German thousands separator.
QString groupedNumber(qint64 n) {
  // Dots are inserted from the right every three digits, and i > 0 keeps a dot off the front. For
  // example, 1234567 gives "1.234.567", 123456 gives "123.456" and -1 gives "-1".
  QString digits = QString::number(n < 0 ? -n : n);
  for (int i = digits.length() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char('.'));
  return n < 0 ? QLatin1Char('-') + digits : digits;
}

// A blank name counts as the program's own file. Otherwise canonical paths are compared, so links
// and relative names resolve to the same file.
bool isOwnFile(const QString &file) {
  return file.trimmed().isEmpty() ||
         QFileInfo(unixPath(file)).canonicalFilePath() ==
             QFileInfo(applicationFileName()).canonicalFilePath();
}

bool isVersionKey(const QString &key) {
  return key == QStringLiteral("FileVersion") || key == QStringLiteral("ProductVersion");
}

// The file names that a module name can stand for.
bool namesModule(const QString &mappedName, const QString &moduleName) {
  // For example, moduleName "foo.dll" matches "FOO.DLL", "libfoo.so" and "libfoo.so.1", all
  // ignoring case.
  const QString base = getFileNameWithoutExt(moduleName);
  const QString library = QStringLiteral("lib") + base + QStringLiteral(".so");
  return mappedName.compare(moduleName, Qt::CaseInsensitive) == 0 ||
         mappedName.compare(library, Qt::CaseInsensitive) == 0 ||
         mappedName.startsWith(library + QLatin1Char('.'), Qt::CaseInsensitive);
}

}  // namespace

// Only the owner's write bit is added, and the other permissions are kept.
bool clearFileAttributes(const QString &file) {
  QFile f(unixPath(file));
  if (!f.exists()) return false;
  return f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
}

qint64 fileSize(const QString &file) {
  const QFileInfo info(unixPath(file));
  // A directory answers -1, the same as a missing file.
  return info.exists() && !info.isDir() ? info.size() : -1;
}

QString fileSizeText(const QString &file, int width) {
  // Padded only: a size wider than width is never cut.
  return padLeftTo(groupedNumber(fileSize(file)), width, QStringLiteral(" "));
}

TDateTime fileTime(const QString &file) {
  const QFileInfo info(unixPath(file));
  if (!info.exists()) return -1.0;
  const QDateTime utc = info.lastModified().toUTC();
  if (!utc.isValid()) return -1.0;
  // The UTC date and time are converted separately and added into one TDateTime.
  return TDateTime::FromQDate(utc.date()) + TDateTime::FromQTime(utc.time());
}

QString fileDateText(const QString &file) {
  return dateTimeToText(fileTime(file.trimmed().isEmpty() ? applicationFileName() : file));
}

QString fileVersionString(const QString &file, const QString &key) {
  const QString version = QCoreApplication::applicationVersion();
  // Only for the program's own file, a version key and a non-empty application version; every
  // other case gives "Not defined".
  if (isOwnFile(file) && isVersionKey(key) && !version.isEmpty()) return version;
  return QStringLiteral("Not defined");
}

QString fileVersionInfoVersion(const QString &file) {
  return isOwnFile(file) ? QCoreApplication::applicationVersion() : QString();
}

QString fileVersionText(const QString &file) {
  const QString version = keepPrintable(fileVersionInfoVersion(file), true);
  if (!version.trimmed().isEmpty()) return version;
  return fileVersionString(file, QStringLiteral("FileVersion"));
}

QString moduleFileName(const QString &moduleName) {
  if (moduleName.trimmed().isEmpty()) return applicationFileName();
  // Only the file-name part of each loaded path is compared, and the first matching path is
  // answered.
  const QString wanted = getFileName(moduleName.trimmed());
  for (const QString &path : loadedModulePaths())
    if (namesModule(getFileName(path), wanted)) return path;
  return {};
}
