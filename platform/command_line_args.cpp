// The process's arguments, or the list a test installed.
#include "platform/command_line_args.h"

#include <QCoreApplication>

namespace {

// Empty means no test list is installed, so installing an empty list falls back to the process's
// own arguments.
QStringList g_installed;

QStringList args() {
  return g_installed.isEmpty() ? QCoreApplication::arguments() : g_installed;
}

}  // namespace

// The program path is no parameter; qMax keeps an empty argument list at 0, not -1.
int ParamCount() { return qMax(0, static_cast<int>(args().size()) - 1); }

QString ParamStr(int index) {
  const QStringList a = args();
  return index >= 0 && index < a.size() ? a[index] : QString();
}

QStringList setCommandLineArgs(const QStringList &list) {
  QStringList previous = g_installed;
  g_installed = list;
  return previous;
}
