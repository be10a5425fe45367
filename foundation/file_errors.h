// The texts and the box that report file-access errors.
#pragma once

#include <QString>

// Code 0 is replaced by the pending I/O result (which clears it). With code
// 0 and a blank text nothing is shown and the answer is 0. Otherwise text
// (blank: "Fehler bei Zugriff auf die Datei " + file + ".") + " (" + the
// code's error text + ")" is shown in a warning box with an OK button, and
// the answer is 1.
int fileErrorBox(const QString &file, const QString &text, int &code);
// The error text of the pending I/O result (taking it); empty when none.
QString ioErrorText();
// The system's message for the last system error (errno), reduced to text
// characters; empty when there is none.
QString lastOSErrorText();
