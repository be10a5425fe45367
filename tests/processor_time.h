// Processor time for the bounds of tests. A busy machine stretches the
// clock of whatever waits for a core, but not the processor time it
// spends: a bound on what a step costs holds in the latter.
#pragma once

#include <QtGlobal>
#include <sys/types.h>
#include <time.h>

// The time of a clock in ms, -1 when it cannot be read.
inline qint64 clockMs(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return -1;
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The processor time all threads of this process have spent, in ms.
inline qint64 processorMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }

// The processor time all threads of another process have spent, in ms;
// -1 once it has ended (or never was).
inline qint64 processorMsOf(pid_t process) {
  clockid_t clock{};
  return clock_getcpuclockid(process, &clock) == 0 ? clockMs(clock) : -1;
}
