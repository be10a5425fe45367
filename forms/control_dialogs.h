// The start-up routine that lets the controls and the lookup runs open the
// forms' dialogs, in a header of its own so that a start-up need not
// include the forms.
#pragma once

// Installs the memo text editor, the grid and tree options dialogs and the
// lookup edits' drop-down list for the controls, and the selection dialog
// for lookup runs. The program calls it once at start-up.
void installControlDialogs();
