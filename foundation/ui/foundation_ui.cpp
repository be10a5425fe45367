// Installs the foundation's dialogs.
#include "foundation/ui/foundation_ui.h"

#include "foundation/ui/choice_dialog.h"
#include "foundation/ui/debug_window.h"

// Installs the choice dialog, then the debug window, each through its own installer.
void installFoundationUi() {
  installChoiceDialog();
  installDebugWindow();
}
