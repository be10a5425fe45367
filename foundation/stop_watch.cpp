// The two stop watches.
#include "foundation/stop_watch.h"

#include "foundation/date_routines.h"
#include "platform/clock.h"

namespace {

// Start tick counts; 0 means never started.
quint32 g_start = 0;
const quint32 g_start2 = 0;

// The subtraction wraps modulo 2^32, so a start of 0xFFFFFF00 and a current count of 0x100 give
// 512 ms, and the cast keeps the result from going negative.
qint64 elapsedSince(quint32 start) {
  return start == 0 ? 0 : static_cast<quint32>(GetTickCount() - start);
}

}  // namespace

// A later call restarts the watch; any elapsed time before it is lost.
void startStopWatch() { g_start = GetTickCount(); }

qint64 elapsedMs() { return elapsedSince(g_start); }

QString stopWatchText(bool withMinutes) { return msToTimeStr(elapsedMs(), withMinutes); }

qint64 elapsedMs2() { return elapsedSince(g_start2); }

QString stopWatch2Text(bool withMinutes) { return msToTimeStr(elapsedMs2(), withMinutes); }
