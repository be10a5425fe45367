// The program's waits of a second and the test-only settings that shorten
// them.
#include "manager/program_waits.h"

#include <QtGlobal>

namespace {

// The variable's value when it is a number from least on, else a second.
int millisecondsOr1000(const char *variable, int least) {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue(variable, &ok);
  return ok && ms >= least ? ms : 1000;
}

}  // namespace

int defaultTimerTickMs() {
  static const int ms = millisecondsOr1000("NMQ_TIMER_TICK_MS", 1);
  return ms;
}

int defaultImportPauseMs() {
  static const int ms = millisecondsOr1000("NMQ_IMPORT_PAUSE_MS", 0);
  return ms;
}
