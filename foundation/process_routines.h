// Opening documents and starting programs, with or without waiting.
#pragma once

#include <QString>

#include "platform/shell_start.h"

class QWidget;

// Runs verb on the (trimmed) file with the parameters in the (trimmed)
// folder. A blank file gives False. A failure shows the error box "Fehler
// beim Ausführen von "file"[ in "folder"]:" + two CR LF + shellErrorText
// and gives False.
bool shellExecuteFile(QWidget *window, const QString &verb, const QString &file,
                      const QString &parameters, const QString &folder, int showMode);
// Starts the program detached with exactly these arguments (never through
// a shell) in the folder; a failure shows the box of shellExecuteFile and
// gives False.
bool startProgramWithArguments(const QString &program, const QStringList &arguments,
                               const QString &folder);
bool shellOpen(const QString &file);
bool shellOpenParams(const QString &file, const QString &parameters);
bool shellOpenIn(QWidget *window, const QString &file, const QString &parameters,
                 const QString &folder);
// The error text of a failed start; empty for other codes.
QString shellErrorText(int code);
// Starts the program with the parameters (split into arguments, never
// through a shell) in the program's folder and waits for its end, letting
// pending window messages run every 400 ms. True when it could be started;
// nothing is shown.
bool runAndWaitEx(const QString &program, const QString &parameters, int showMode);
bool runAndWait(const QString &program, const QString &parameters);
