// The start-up routine of the memo dialogs and the text editor, in a header
// of its own so that a program's start-up need not include the forms.
#pragma once

// Installs the memo dialog as ShowMemoDlg and ShowMemoDlgSQLError of the
// controls services, registers the memo's properties class, and lets the
// standard forms' memo cells edit through the text editor (EditMemoText
// with "Texteingabe"). The program calls it once at start-up.
void installMemoServices();
