// The program's waits of a second: the tick of its timer and the pause
// after a participant's import. A test that starts the program shortens
// them through the environment; an operator has no setting for them.
#pragma once

// The timer's tick in milliseconds: 1000, or NMQ_TIMER_TICK_MS when set
// to a positive number. Read once per process.
int defaultTimerTickMs();

// The pause after a participant's import that keeps the import's protocol
// row ahead of the export's, in milliseconds: 1000, or NMQ_IMPORT_PAUSE_MS
// when set to a number from 0 on. Read once per process.
int defaultImportPauseMs();
