// Environment references in texts and ini values: a variable's name between
// two "%" signs stands for its value. Also the ini sections that set
// environment variables and start programs at start-up.
#pragma once

#include <QString>

// Every "%NAME%" replaced by the variable's value (names compare ignoring
// case, as on the system the files were written for); an unset variable
// gives an empty text, a single "%" leaves the text as it is.
void ExpandEnvReferences(const QString &text, QString &result);
// readIni of the key, with its references expanded when it is not blank.
void ReadIniExpanded(const QString &iniFile, const QString &section, const QString &ident,
                     QString &value, const QString &defaultValue);
// Sets every NAME=VALUE entry of envSection as an environment variable of
// the process (value expanded; later entries see earlier ones), then opens
// the command line of every entry of runSection (split by splitCommandLine)
// through the shell start without waiting; a program gets its parameters
// as arguments, never through a shell. Failed starts are not reported.
void ApplyEnvironmentSection(const QString &iniFile, const QString &envSection,
                             const QString &runSection);
