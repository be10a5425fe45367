// The main block of syncomat: the application object behind its exception
// barrier, the message output, the title, the program's run.
#include "controls/file_match_edit.h"
#include "forms/exception_reporting.h"
#include "foundation/message_output.h"
#include "manager/syncomat_program.h"
#include "platform/exception_barrier.h"
#include "replication/last_file_dialogs.h"
#include "replication/ui/export_dialogs.h"
#include "replication/ui/help_text_services.h"
#include "replication/ui/progress_dialog_view.h"

int main(int argc, char **argv) {
  const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  // Scheduled runs have no display.
  if (!display && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // An exception that leaves an event handler is reported, never the end.
  TApplication app(argc, argv);
  CreateWinIO();
  installFormExceptionReporter();
  QApplication::setApplicationDisplayName(QStringLiteral("Replikation für Mandanten"));
  if (display) installQtProgressView();
  installExportDialog();
  installHelpTextServices();
  // File choosers remember the last file per form through the engine.
  setFileMatchDialogs(openDialogLastfile, saveDialogLastfile);
  const int code = runSyncomat(display);
  FreeWinIO();
  return code;
}
