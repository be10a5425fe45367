// Starting programs and opening documents: the stand-in for the shell's
// "execute" call. Programs get their parameters as an argument list (split
// like a command line, quotes honoured) and never pass through a shell;
// documents and folders are handed to xdg-open. Tests install a hook
// instead of starting anything.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Window show modes, as the shell numbers them (no effect here).
enum TShowWindowMode { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3 };

// Runs verb on file with parameters in folder; answers a value above 32 on
// success, otherwise the shell's error codes: 2 file not found, 3 path not
// found, 5 access denied, 31 no application associated.
int shellStart(const QString &verb, const QString &file, const QString &parameters,
               const QString &folder);

// Starts program with parameters (split like a command line, quotes
// honoured) in folder and waits for it to end, letting window messages run
// meanwhile. False when the program could not be started.
bool runProgramAndWait(const QString &program, const QString &parameters, const QString &folder);

// Starts program detached with exactly these arguments in folder, never
// through a shell, so blanks inside an argument survive. Answers like
// shellStart (above 32 on success; 2 when the program is missing, 5 when it
// could not be started).
int startProgramArguments(const QString &program, const QStringList &arguments,
                          const QString &folder);

using ShellStartHook = std::function<int(const QString &verb, const QString &file,
                                         const QString &parameters, const QString &folder)>;
// Replaces shellStart's work (tests); an empty hook restores it. Answers
// the hook it replaces.
ShellStartHook installShellStartHook(ShellStartHook hook);
