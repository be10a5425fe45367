// German texts of the system's error numbers (errno), for the reasons the
// program gives when a file cannot be written, moved or removed: a full
// disk says so instead of an unknown error.
#pragma once

#include <QString>

class QFileDevice;

// The reason errnoValue stands for, without a closing full stop ("Auf dem
// Gerät ist kein Speicherplatz mehr verfügbar"); a number without a text of
// its own is named with the system's own message.
QString systemErrorText(int errnoValue);
// The reason of the system call that failed last in this thread (errno);
// a failure that left no number is an input or output error.
QString lastSystemErrorText();
// The error number of the last operation of file that failed, read from
// Qt's text for it (which names errno); errno where the text names none,
// an input or output error where that is 0. Call right after the failure.
int systemErrorOf(const QFileDevice &file);
