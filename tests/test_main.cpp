// Test entry point: one QApplication for the whole test program with Qt's
// translations, the Qt UI service and the foundation's dialogs installed
// as at the program's start-up, and a run that stays inside its own
// temporary folder. The home folder, the runtime folder and the ODBC
// configuration point into that folder, the SQL-log
// viewer's name is the run's own, internal warnings take the program's
// road (debug window or viewer), and no debugger is seen, so that nothing
// on the machine changes the results and no file outside is written.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/sql_log_viewer.h"
#include "foundation/ui/foundation_ui.h"
#include "platform/debugger_check.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/qt_ui_service.h"

namespace {

// Creates the folder (owner only) and points the variable at it.
bool pointAt(const char *variable, const QString &folder) {
  if (!QDir().mkpath(folder) ||
      !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner))
    return false;
  return qputenv(variable, QFile::encodeName(folder));
}

bool isolate(const QTemporaryDir &run) {
  if (!run.isValid()) return false;
  const QString odbc = run.filePath(QStringLiteral("odbc"));
  return pointAt("HOME", run.filePath(QStringLiteral("home"))) &&
         pointAt("XDG_RUNTIME_DIR", run.filePath(QStringLiteral("runtime"))) &&
         pointAt("ODBCSYSINI", odbc) &&
         qputenv("ODBCINI", QFile::encodeName(odbc + QStringLiteral("/user-odbc.ini")));
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir run(QDir::tempPath() + QStringLiteral("/nmq-test-run-XXXXXX"));
  if (!isolate(run)) {
    std::fprintf(stderr, "the test run's temporary folder cannot be set up\n");
    return 2;
  }
  setSqlLogViewerName(QStringLiteral("nmq-test-sql-log-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces));
  setInternalWarningSink(&messageOutputWarningSink());
  const FixedDebuggerCheck noDebugger(false);
  ScopedDebuggerCheck debuggerCheck(noDebugger);
  QApplication app(argc, argv);
  installUiService(std::make_unique<QtUiService>());
  installQtTranslations();
  installPlatformUi();
  installFoundationUi();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
