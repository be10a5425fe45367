// The program's command line as the class library offers it: ParamStr(0)
// is the program's path, ParamStr(1..ParamCount()) the parameters. Tests
// install a list of their own.
#pragma once

#include <QString>
#include <QStringList>

// The number of parameters after the program's path.
int ParamCount();
// Parameter index (0 = the program's path); empty for an index out of range.
QString ParamStr(int index);

// Replaces the command line (program path first); an empty list returns to
// the process's own arguments. Answers the list that was installed before
// (empty when none was).
QStringList setCommandLineArgs(const QStringList &args);

// Installs a command line for the lifetime of the object.
class ScopedCommandLine {
 public:
  explicit ScopedCommandLine(const QStringList &args) : previous_(setCommandLineArgs(args)) {}
  ~ScopedCommandLine() { setCommandLineArgs(previous_); }
  ScopedCommandLine(const ScopedCommandLine &) = delete;
  ScopedCommandLine &operator=(const ScopedCommandLine &) = delete;

 private:
  QStringList previous_;
};
