// Stop watches on the clock's millisecond tick count, for the durations
// that protocols and progress texts show.
#pragma once

#include <QString>
#include <QtGlobal>

// Remembers the current tick count.
void startStopWatch();
// Milliseconds since startStopWatch (across a wrap of the 32-bit count);
// 0 when it was never started.
qint64 elapsedMs();
// msToTimeStr of elapsedMs.
QString stopWatchText(bool withMinutes);
// The second stop watch has no start operation: always 0 ms.
qint64 elapsedMs2();
QString stopWatch2Text(bool withMinutes);
