// The pause of a second after a participant's import. A test that starts
// the program shortens it through the environment; an operator has no
// setting for it.
#pragma once

// The pause after a participant's import that keeps the import's protocol
// row ahead of the export's, in milliseconds: 1000, or NMQ_IMPORT_PAUSE_MS
// when set to a number from 0 on. Read once per process.
int defaultImportPauseMs();
