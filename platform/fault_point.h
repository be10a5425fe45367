// Fault points: named places in the run where a test can stop the process
// hard or make the run fail, to show that a killed or failing run loses
// nothing. Compiled in everywhere and inert unless the environment asks:
//   NMQ_FAULT_POINT   the point that fires, or several separated by ","
//   NMQ_FAULT_HIT     which of each point's hits fires (1 when unset)
//   NMQ_FAULT_ACTION  "kill" (SIGKILL, the default), "throw" (an
//                     Exception whose message names the point) or "stop"
//                     (SIGSTOP: the process waits there until continued)
//   NMQ_FAULT_TRACE   a file to which every hit of every point appends the
//                     point's name as a line, so a test can count them
// The environment is read once, at the first hit.
#pragma once

// Counts a hit of the point and acts when the environment names this hit.
void faultPoint(const char *name);
