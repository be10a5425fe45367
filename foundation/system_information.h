// The process and the machine: environment variables, computer and user
// names, the kind of logon, debugger and developer-machine tests, the build
// configuration text and the process priority class.
#pragma once

#include <QString>

class TStringList;

// Adds every environment variable as "name=value" (emptied first with clear).
bool environmentToList(TStringList &list, bool clear);
// The same lines, each followed by CR LF.
QString environmentText();
// Empty when the variable is not set.
QString getEnvVar(const QString &name);
// For this process and the programs it starts.
bool setEnvVar(const QString &name, const QString &value);
// SESSIONNAME blank or "Console": not a remote logon.
bool IsConsoleSession();
// The logon domain is the development domain, or the marker variable
// NMQ_DEVELOPER_MACHINE holds "1".
bool IsDeveloperMachine();
bool debuggerActive();
QString getComputerName();  // at most 15 characters
QString getUserName();      // at most 1024 characters
QString userAndComputer();  // "user (computer)"

// One line per compile-time switch, "name" padded to 24, ": ", True/False.
QString BuildConfigurationText();
QString memoryManagerText();
// The Windows name of the process's priority class, from its scheduling
// policy and nice value.
QString priorityClassName();
// The class name for a scheduling policy and nice value (for tests).
QString priorityClassNameFor(int policy, int niceValue);
