// The nested wait cursor: one process-wide counter of open wait requests.
#include "foundation/message_output.h"

namespace {

int waitCount = 0;
int suspendCount = 0;

}  // namespace

// Only the first open request sets the hourglass, never over the SQL wait cursor; while suspended,
// calls change nothing and are not counted.
TCursor hourGlassOn() {
  const TCursor before = screenCursor();
  if (suspendCount > 0) return before;
  if (waitCount == 0 && before != crSQLWait) setScreenCursor(crHourGlass);
  ++waitCount;
  return before;
}

// The count never drops below zero; at zero the default cursor returns unless the SQL wait cursor
// shows.
TCursor hourGlassOff() {
  const TCursor before = screenCursor();
  if (suspendCount > 0) return before;
  if (waitCount > 0) --waitCount;
  if (waitCount == 0 && before != crSQLWait) setScreenCursor(crDefault);
  return before;
}

TCursor hourGlassReset() {
  const TCursor before = screenCursor();
  waitCount = 0;
  setScreenCursor(crDefault);
  return before;
}

void hourGlassSuspend() { ++suspendCount; }

void hourGlassResume() {
  if (suspendCount > 0) --suspendCount;
}

TCursor arrowCursor() {
  setScreenCursor(crArrow);
  return screenCursor();
}
