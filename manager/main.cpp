// The main block of syncomat: the application object, the message output,
// the title, the program's run.
#include <QApplication>

#include "foundation/message_output.h"
#include "manager/syncomat_program.h"
#include "replication/ui/export_dialogs.h"
#include "replication/ui/progress_dialog_view.h"

int main(int argc, char **argv) {
  const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  // Scheduled runs have no display.
  if (!display && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CreateWinIO();
  QApplication::setApplicationDisplayName(QStringLiteral("Replikation für Mandanten"));
  if (display) installQtProgressView();
  installExportDialog();
  const int code = runSyncomat(display);
  FreeWinIO();
  return code;
}
