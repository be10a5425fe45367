// The program's run: start, unattended passes until the end.
#include "manager/syncomat_program.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <functional>

#include "data/custom_connection.h"
#include "foundation/command_line.h"
#include "foundation/context.h"
#include "foundation/message_output.h"
#include "foundation/temp_folder.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_form.h"
#include "platform/exception_barrier.h"
#include "platform/stop_signals.h"
#include "platform/ui/qt_ui_service.h"
#include "platform/protocol_text.h"

namespace {

// A stop signal cancels the running pass; once none runs, stop() ends
// the loop's owner. After the signal the watch looks every 100 ms whether
// the pass has ended; before it, the signal's byte wakes it.
void watchStopSignals(QTimer &watch, QObject *context, TSyncomatCore &core, const std::function<void()> &stop) {
  watch.setInterval(100);
  const auto look = [&core, stop] {
    if (!stopSignalArrived()) return;
    nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), true);
    if (!core.PassRunning()) stop();
  };
  QObject::connect(&watch, &QTimer::timeout, context, look);
  const bool woken = callOnStopSignal(&watch, [&watch, look] {
    if (!watch.isActive()) watch.start();
    look();
  });
  if (!woken) watch.start();
}

// Runs passes until the terminate pass closes the program, a stop signal
// arrives (like closing the window: the running pass is cancelled), or a
// failed pass leaves the timer off.
void runPasses(TSyncomatCore &core) {
  QEventLoop loop;
  QObject::connect(&core, &TSyncomatCore::closeRequested, &loop, &QEventLoop::quit);
  QObject::connect(&core, &TSyncomatCore::passEnded, &loop, [&loop](bool ok) {
    if (!ok) loop.quit();
  });
  QTimer watch;
  watchStopSignals(watch, &loop, core, [&loop] { loop.quit(); });
  loop.exec();
}

// While it lives, an exception that leaves an event handler is reported as
// before and also handed to the core, which records it when nobody watches.
class UnhandledReport {
 public:
  explicit UnhandledReport(TSyncomatCore &core) : shown_(setExceptionReporter(nullptr)) {
    setExceptionReporter([this, &core](const Exception &e) {
      if (shown_) shown_(e);
      core.ReportUnhandled(e);
    });
  }
  ~UnhandledReport() { setExceptionReporter(shown_); }
  UnhandledReport(const UnhandledReport &) = delete;
  UnhandledReport &operator=(const UnhandledReport &) = delete;

 private:
  TExceptionReporter shown_;
};

}  // namespace

int runSyncomat(bool displayAvailable) {
  QString value;
  const bool terminate = getParamValue(QStringLiteral("terminate"), value);
  if (displayAvailable && !terminate) installUiService(std::make_unique<QtUiService>());
  else installUiService(std::make_unique<UnattendedUiService>());
  installStopSignals();
  return displayAvailable && !terminate ? syncomatWindowRun() : syncomatRun();
}

int syncomatWindowRun() {
  TfrmSyncomat *form = CreateMainForm();
  if (!form) {
    releaseTempWorkFolder();
    return 2;
  }
  // A terminate setting runs one pass and closes: nobody answers its boxes.
  if (form->Core().TerminateFlag() && dynamic_cast<QtUiService *>(&uiService()))
    installUiService(std::make_unique<UnattendedUiService>());
  const UnhandledReport report(form->Core());
  QEventLoop loop;
  QObject::connect(form, &QDialog::finished, &loop, &QEventLoop::quit);
  QTimer watch;
  watchStopSignals(watch, &loop, form->Core(), [form] { form->close(); });
  if (form->isVisible()) loop.exec();
  int code = form->Core().ExitCode();
  // The profiles are saved as the window goes, here, so that their failure
  // (said) reaches the exit code as in a run without a window.
  if (!form->Core().frmnmqStdFormDestroy()) code = 1;
  delete form;
  releaseTempWorkFolder();
  return code;
}

namespace {

// Nobody answers a box of an unattended run, display or not.
void answerUnattended() {
  if (dynamic_cast<QtUiService *>(&uiService())) installUiService(std::make_unique<UnattendedUiService>());
}

}  // namespace

int syncomatRun() {
  TSyncomatCore core;
  QString value;
  const bool scheduled = getParamValue(QStringLiteral("terminate"), value);
  // From its start on: a box of its start or of the pass lock would wait.
  if (scheduled) answerUnattended();
  // A scheduled run that finds another pass going touches nothing.
  if (scheduled && !core.PassLock().Acquire()) {
    showError(core.PassLock().RefusalText());
    return 1;
  }
  const UnhandledReport report(core);
  if (core.Start() != 0) {
    core.frmnmqStdFormDestroy();
    releaseTempWorkFolder();
    return 2;
  }
  const bool unattended = core.TerminateFlag() || core.getParamBool(QStringLiteral("autostart"));
  if (unattended) {
    answerUnattended();
    runPasses(core);
  } else {
    QTextStream(stderr) << QStringLiteral("syncomat: ")
                        << protocolText(u"Ohne Fenster läuft das Programm nur mit \"terminate\" oder der Einstellung "
                                        u"autostart.")
                        << QLatin1Char('\n');
  }
  core.frmnmqStdFormClose();
  // After the last row: one that was not saved counts.
  int code = unattended ? core.ExitCode() : 2;
  if (!core.frmnmqStdFormDestroy()) code = 1;
  // A lock file left behind keeps the next pass out where it cannot be
  // removed either.
  if (scheduled && !core.PassLock().Release()) code = 1;
  releaseTempWorkFolder();
  return code;
}
