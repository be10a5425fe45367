// Finding the program's ini file from the command line and the program's
// folder.
#include "foundation/program_ini.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/command_line.h"

namespace {

QString withTrailingSlash(const QString &folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

QString programFolder() { return withTrailingSlash(QCoreApplication::applicationDirPath()); }

QString programIniFolder() {
  QString path;
  getParamValue(QStringLiteral("inipath"), path);
  path = path.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
  return path.isEmpty() ? programFolder() : withTrailingSlash(path);
}

QString programIniFile(const QString &iniName) {
  QString file;
  if (getParamValue(QStringLiteral("inifile"), file)) {
    file = file.trimmed();
    if (file.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
      return file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  }
  const QString name = QString(iniName).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
  const int slash = name.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash >= 0 ? name.left(slash + 1) : programIniFolder();
  const QString baseName = QFileInfo(name.mid(slash + 1)).completeBaseName();
  return folder + baseName + QStringLiteral(".ini");
}
