// nmq_screenshots <folder>: renders every registered form and dialog
// offscreen into <folder>/<name>.png, on a demonstration database of its
// own in a temporary folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "data/data_macro_services.h"
#include "data/odac_connection.h"
#include "forms/control_dialogs.h"
#include "forms/screenshot_registry.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/ui/foundation_ui.h"
#include "platform/ui/qt_ui_service.h"
#include "replication/ui/export_dialogs.h"
#ifdef NMQ_MANAGER_SCREENSHOTS
#include "manager/syncomat_form.h"
#endif

namespace {

std::unique_ptr<TnmqODACConnection> demoConnection(const QTemporaryDir &work) {
  const QString file = work.filePath(QStringLiteral("demo.ini"));
  QFile ini(file);
  if (!ini.open(QIODevice::WriteOnly)) return nullptr;
  ini.write("[login]\r\nuser=nmq\r\nalias=:memory:\r\n[Debug]\r\nProtPath=" + work.path().toUtf8() + "\r\n");
  ini.close();
  auto connection = std::make_unique<TnmqODACConnection>();
  connection->setObjectName(QStringLiteral("connDemo"));
  connection->LoadFromConnectionFile(file);
  if (!connection->openConnection(true, false) || !connection->exec_script(screenshotDemoSchema()).isEmpty())
    return nullptr;
  return connection;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: nmq_screenshots <Ordner>\n");
    return 2;
  }
  const QDir target(QString::fromLocal8Bit(argv[1]));
  QTemporaryDir work;
  if (!QDir().mkpath(target.path()) || !work.isValid()) {
    std::fprintf(stderr, "Ordner kann nicht angelegt werden: %s\n", argv[1]);
    return 2;
  }
  // The windows' routines and the foundation's dialogs as at start-up;
  // nothing waits for an answer.
  installPlatformUi();
  installFoundationUi();
  installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  initGloVars();
  std::unique_ptr<TnmqODACConnection> connection = demoConnection(work);
  if (!connection) {
    std::fprintf(stderr, "Demonstrationsdatenbank kann nicht angelegt werden\n");
    return 1;
  }
  // Display texts of lookups are read through the data layer.
  installDataMacroServices();
  // Lookup edits drop down the forms' selection dialog.
  installControlDialogs();
  registerFrameworkScreenshots();
  registerExportDialogScreenshots();
#ifdef NMQ_MANAGER_SCREENSHOTS
  // The manager's window, built on top of the framework.
  registerManagerScreenshots();
#endif
  int failed = 0;
  for (const TScreenshotEntry &entry : registeredScreenshots()) {
    std::unique_ptr<QWidget> window(entry.build(connection.get()));
    window->show();
    QApplication::processEvents();
    const QString file = target.filePath(entry.name + QStringLiteral(".png"));
    if (!window->grab().save(file)) {
      std::fprintf(stderr, "nicht gespeichert: %s\n", qPrintable(file));
      ++failed;
    }
    window->hide();
  }
  return failed == 0 ? 0 : 1;
}
