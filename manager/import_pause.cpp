// The pause after a participant's import and the test-only setting that
// shortens it.
#include "manager/import_pause.h"

#include <QtGlobal>

int defaultImportPauseMs() {
  static const int ms = [] {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("NMQ_IMPORT_PAUSE_MS", &ok);
    return ok && value >= 0 ? value : 1000;
  }();
  return ms;
}
