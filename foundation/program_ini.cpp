// Finding the program's ini file from the command line and the program's
// folder.
#include "foundation/program_ini.h"

#include <QFileInfo>

#include "foundation/command_line.h"
#include "foundation/path_routines.h"

QString programIniFolder() {
  QString path;
  getParamValue(QStringLiteral("inipath"), path);
  path = path.trimmed();
  // includeBackslash is applied only to a given path; applicationPath is used as it comes.
  return path.isEmpty() ? applicationPath() : includeBackslash(path);
}

QString programIniFile(const QString &iniName) {
  QString file;
  if (getParamValue(QStringLiteral("inifile"), file)) {
    file = file.trimmed();
    // An "inifile" value without the ".ini" ending is ignored and the name below is used.
    if (file.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
      return unixPath(file);
  }
  const QString name = unixPath(iniName.trimmed());
  const int slash = name.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash >= 0 ? name.left(slash + 1) : programIniFolder();
  // "C:\cfg\app.exe" gives folder "C:/cfg/" and base "app", so "C:/cfg/app.ini"; a bare "a.b.exe"
  // gives "a.b.ini" in programIniFolder().
  const QString baseName = QFileInfo(name.mid(slash + 1)).completeBaseName();
  return folder + baseName + QStringLiteral(".ini");
}
