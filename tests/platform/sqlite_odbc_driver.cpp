// Finding the SQLite ODBC driver: the multiarch folder first, then odbcinst.
#include "sqlite_odbc_driver.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const QString kLibrary = QStringLiteral("libsqlite3odbc.so");

QString multiarchFolder() {
  return QStringLiteral("/usr/lib/") + QStringLiteral(NMQ_LIBRARY_ARCHITECTURE) +
         QStringLiteral("/odbc/");
}

// The output of odbcinst with the given arguments. The test main points
// the ODBC configuration at its own folder; the system's list is asked here.
QString odbcinst(const QStringList &arguments) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("ODBCSYSINI"));
  env.remove(QStringLiteral("ODBCINI"));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral("odbcinst"), arguments);
  if (!process.waitForFinished(5000) || process.exitCode() != 0) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The "Driver=" entry of the first driver whose name speaks of SQLite 3.
QString listedDriver() {
  for (QString name : odbcinst({QStringLiteral("-q"), QStringLiteral("-d")}).split(u'\n')) {
    name = name.trimmed().remove(u'[').remove(u']');
    if (!name.contains(QStringLiteral("sqlite3"), Qt::CaseInsensitive)) continue;
    for (const QString &line : odbcinst({QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-n"), name})
                                   .split(u'\n')) {
      if (!line.startsWith(QStringLiteral("Driver="), Qt::CaseInsensitive)) continue;
      const QString driver = line.section(u'=', 1).trimmed();
      // A bare name is looked for where the driver manager keeps drivers.
      return QFileInfo(driver).isAbsolute() ? driver : multiarchFolder() + driver;
    }
  }
  return {};
}

QString findDriver() {
  if (QFileInfo::exists(multiarchFolder() + kLibrary)) return multiarchFolder() + kLibrary;
  const QString listed = listedDriver();
  return QFileInfo::exists(listed) ? listed : QString();
}

}  // namespace

QString sqliteOdbcDriver() {
  static const QString driver = findDriver();
  return driver;
}

bool missingDriverFails() { return !qEnvironmentVariableIsEmpty("CI"); }
