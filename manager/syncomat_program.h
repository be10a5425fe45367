// The program syncomat after its application object exists: the services
// the data layer needs, the start, the passes and the exit code.
#pragma once

// Exit codes: 0 the pass succeeded with no run skipped and no error row;
// 1 otherwise; 2 the start failed (or no unattended run was asked for).
// With a display and without "terminate" on the command line the program
// shows its window. The program's services (installProgramServices) are
// set before.
int runSyncomat(bool displayAvailable);
// The window: the main form until it closes (or a stop signal closes it).
int syncomatWindowRun();
// The start, the unattended passes and the end, with the services already
// installed.
int syncomatRun();
