// The main block of syncomat: the application object behind its exception
// barrier, the message output, the title, the program's services and run.
#include <csignal>

#include "foundation/message_output.h"
#include "manager/program_services.h"
#include "manager/syncomat_program.h"
#include "platform/ui/application.h"
#include "platform/user_folders.h"

int main(int argc, char **argv) {
  // A file-size limit (ulimit -f) fails the write that passes it, which the
  // program reports, instead of ending the process with no row and its
  // pass lock left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  // Scheduled runs have no display.
  if (!display && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A scheduler sets no runtime folder: Qt would make one and say so at
  // every pass.
  adoptUserRuntimeFolder();
  // An exception that leaves an event handler is reported, never the end.
  TApplication app(argc, argv);
  CreateWinIO();
  QApplication::setApplicationDisplayName(QStringLiteral("Replikation für Mandanten"));
  installProgramServices(display);
  const int code = runSyncomat(display);
  FreeWinIO();
  return code;
}
