// The program's own path, file-name parts, relative paths, long and short
// path forms.
#include "foundation/path_routines.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/string_routines.h"

namespace {

// The only separator produced; a "\" is turned into it by unixPath before any search.
const QChar kSep = QLatin1Char('/');

// Index of the first character of the name part.
int nameStart(const QString &path) { return path.lastIndexOf(kSep) + 1; }

// Index of the extension's dot inside the name part, -1 when none.
int extDot(const QString &path) {
  // For "/a.b/c" the last dot is at 2, but the name starts at 5, so there is no extension.
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  return dot >= nameStart(path) ? dot : -1;
}

}  // namespace

QString unixPath(const QString &path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), kSep);
  return p;
}

QString applicationFileName() {
  // applicationFilePath needs an application object. Before one exists, the target of the running
  // process's /proc link is used.
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString applicationPath() { return getFilePath(applicationFileName()); }

QString applicationName() { return getFileNameWithoutExt(applicationFileName()); }

QString includeBackslash(const QString &path) {
  // An empty path stays empty, so joining to it never turns a relative name into a root path.
  if (path.isEmpty()) return path;
  QString p = unixPath(path);
  if (!p.endsWith(kSep)) p += kSep;
  return p;
}

QString excludeBackslash(const QString &path) {
  QString p = unixPath(path);
  while (p.endsWith(kSep)) p.chop(1);
  return p;
}

QString joinPath(const QString &folder, const QString &name) {
  if (folder.isEmpty()) return unixPath(name);
  return includeBackslash(folder) + unixPath(name);
}

QString expandRelativePath(const QString &name, const QString &baseFolder) {
  // The colon test keeps drive paths such as "C:\x" intact. For example, "\sub\f.ini" with base
  // "/opt/app" gives "/opt/app/sub/f.ini".
  if (name.startsWith(kSep) || name.startsWith(QStringLiteral("\\\\")) ||
      name.contains(QLatin1Char(':')))
    return unixPath(name);
  QString rest = name;
  if (rest.startsWith(QLatin1Char('\\'))) rest.remove(0, 1);
  const QString base = baseFolder.trimmed().isEmpty() ? applicationPath() : baseFolder;
  return includeBackslash(base) + unixPath(rest);
}

bool findFileOnAnyDrive(QString &path) {
  // For example, "D:\data\x.db" becomes "/data/x.db" before the lookup, and that tried path is
  // written back even when no file is found.
  const int colon = path.indexOf(QLatin1Char(':'));
  QString part = (colon >= 0 ? path.mid(colon + 1) : path).trimmed();
  if (part.isEmpty()) return false;
  part = unixPath(part);
  if (!part.startsWith(kSep)) part.prepend(kSep);
  path = part;
  return QFileInfo(part).isFile();
}

void splitCommandLine(const QString &commandLine, QString &program, QString &parameters,
                      QString &parameters2) {
  const QString line = commandLine.trimmed();
  int end = -1;
  // For example, `"/a b/x" -q` gives the program "/a b/x" and the parameters "-q". With no closing
  // quote, the whole line becomes the program.
  if (line.startsWith(QLatin1Char('"'))) {
    end = line.indexOf(QLatin1Char('"'), 1);
    if (end >= 0) ++end;
  } else {
    // An unquoted program ends at the first space after its first character.
    end = line.indexOf(QLatin1Char(' '), 1);
  }
  if (end < 0) {
    program = line;
    parameters.clear();
  } else {
    program = line.left(end);
    parameters = line.mid(end).trimmed();
  }
  program.remove(QLatin1Char('"'));
  parameters2 = parameters;
}

void splitFileName(const QString &fileName, QString &name, QString &folder, QString &folder2,
                   bool longNames) {
  name = getFileName(fileName);
  folder = getFilePath(fileName);
  // The folder is replaced only when its long form exists; otherwise it stays as split.
  if (longNames && !folder.isEmpty()) {
    const QString longForm = longPathName(folder);
    if (!longForm.isEmpty()) folder = includeBackslash(longForm);
  }
  folder2 = folder;
}

QString getFileName(const QString &fileName, bool) {
  const QString p = unixPath(fileName);
  return p.mid(nameStart(p));
}

QString getFileNameWithoutExt(const QString &fileName) {
  return removeFileExt(getFileName(fileName));
}

QString getFilePath(const QString &fileName) {
  const QString p = unixPath(fileName);
  return p.left(nameStart(p));
}

QString getFileExt(const QString &fileName) {
  const QString p = unixPath(fileName);
  const int dot = extDot(p);
  return dot < 0 ? QString() : p.mid(dot + 1);
}

void splitFileExt(QString &fileName, QString &ext) {
  ext = getFileExt(fileName);
  if (!ext.isEmpty()) fileName = removeFileExt(fileName);
}

QString removeFileExt(const QString &fileName) {
  const QString p = unixPath(fileName);
  const int dot = extDot(p);
  return dot < 0 ? p : p.left(dot);
}

void ensureFileExtension(QString &fileName, const QString &ext, QString &changedName) {
  changedName.clear();
  QString bareExt = ext;
  bareExt.remove(QLatin1Char('.'));
  if (fileName.endsWith(QLatin1Char('.'))) fileName.chop(1);
  // For example, "data." with ".csv" becomes "data.csv" and sets changedName. "Data.CSV" is left
  // unchanged, since extensions compare as same text.
  if (fileName.trimmed().isEmpty() || isSameText(getFileExt(fileName), bareExt)) return;
  fileName += QLatin1Char('.') + bareExt;
  changedName = fileName;
}

QString insertFileNameSuffix(const QString &fileName, const QString &suffix) {
  // For example, "/d/report.txt" with "_old" gives "/d/report_old.txt".
  return getFilePath(fileName) + getFileNameWithoutExt(fileName) + suffix + QLatin1Char('.') +
         getFileExt(fileName);
}

QString longPathName(const QString &path) {
  if (path.trimmed().isEmpty()) return {};
  const QFileInfo info(unixPath(path));
  if (!info.exists()) return {};
  QString full = info.absoluteFilePath();
  // Keeps "/" as the root rather than letting excludeBackslash empty it.
  if (full.length() > 1) full = excludeBackslash(full);
  return full;
}

// Only separators change; the path is not checked for existence.
QString shortPathName(const QString &path) { return unixPath(path); }
