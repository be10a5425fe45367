// The clipboard of the session: filled with a text where a GUI application
// runs; without one (console, unattended) there is no clipboard to fill.
#pragma once

#include <QString>

// Empties the clipboard and puts the text on it; nothing without a GUI
// application.
void copyToClipboard(const QString &text);
