// Debugger test through the tracer entry of /proc/self/status.
#include "platform/debugger_check.h"

#include <QFile>

bool debuggerAttached() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  const QByteArray key("TracerPid:");
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().toLongLong() != 0;
  }
  return false;
}
