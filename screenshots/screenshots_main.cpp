// nmq_screenshots <folder>: renders every registered form and dialog
// offscreen into <folder>/<name>.png (the framework's, the replication
// engine's dialogs and the manager's window), on a demonstration database
// of its own in a temporary folder, each window in a scope of its own.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "data/odac_connection.h"
#include "forms/screenshot_registry.h"
#include "manager/program_services.h"
#include "manager/syncomat_form.h"
#include "platform/ui_service.h"
#include "replication/ui/export_dialogs.h"

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform notes each window routine it cannot carry out
// (raising a window, grabbing the keyboard ...); the pictures do not need
// them, so those notes are dropped and every other message is printed.
void dropPlatformNotes(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen") &&
      text.startsWith(QLatin1String("This plugin does not support")))
    return;
  if (qtHandler) qtHandler(type, context, text);
  else std::fprintf(stderr, "%s\n", qPrintable(text));
}

// A runtime folder of the run's own (owner only) where the session names
// none.
bool ensureRuntimeFolder(const QTemporaryDir &work) {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return true;
  const QString folder = work.filePath(QStringLiteral("runtime"));
  return QDir().mkpath(folder) &&
         QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
         qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir work;
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: nmq_screenshots <Ordner>\n");
    return 2;
  }
  const QDir target(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(target.path()) || !work.isValid() || !ensureRuntimeFolder(work)) {
    std::fprintf(stderr, "Ordner kann nicht angelegt werden: %s\n", argv[1]);
    return 2;
  }
  qtHandler = qInstallMessageHandler(dropPlatformNotes);
  QApplication app(argc, argv);
  // The program's start-up; nothing waits for an answer.
  installProgramServices(false);
  installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  std::unique_ptr<TnmqODACConnection> connection = screenshotDemoConnection(work.path());
  if (!connection) {
    std::fprintf(stderr, "Demonstrationsdatenbank kann nicht angelegt werden\n");
    return 1;
  }
  registerFrameworkScreenshots();
  registerExportDialogScreenshots();
  registerManagerScreenshots();
  int failed = 0;
  for (const TScreenshotEntry &entry : registeredScreenshots()) {
    TScreenshotScope scope;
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
