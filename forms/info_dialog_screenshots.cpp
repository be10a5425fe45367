// Screenshot entry of the information dialog.
#include "forms/info_dialog.h"
#include "forms/screenshot_registry.h"
#include "foundation/context_values.h"

// The factory ignores the connection and sets GloMandant to a fixed value first, so the status bar
// shows it.
void registerInfoScreenshots() {
  registerScreenshot({QStringLiteral("info_dialog"), [](TnmqCustomConnection *) -> QWidget * {
                        setGloParamStr(QStringLiteral("GloMandant"), QStringLiteral("MUSTER"));
                        return new TfrmInfoDlg;
                      }});
}
