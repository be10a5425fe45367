// Debugger test through the tracer entry of /proc/self/status.
#include "platform/debugger_check.h"

#include <QFile>

namespace {

class TracerCheck : public DebuggerCheck {
 public:
  bool attached() const override {
    QFile status(QStringLiteral("/proc/self/status"));
    // A status file that cannot be opened counts as no debugger.
    return status.open(QIODevice::ReadOnly) && statusNamesTracer(status.readAll());
  }
};

// The default lives as long as the program, so installing nullptr can fall back to it at any time.
const TracerCheck kTracerCheck;
const DebuggerCheck *g_check = &kTracerCheck;

}  // namespace

const DebuggerCheck &currentDebuggerCheck() { return *g_check; }

const DebuggerCheck *installDebuggerCheck(const DebuggerCheck *check) {
  const DebuggerCheck *previous = g_check;
  g_check = check ? check : &kTracerCheck;
  return previous;
}

bool debuggerAttached() { return g_check->attached(); }

bool statusNamesTracer(const QByteArray &status) {
  const QByteArray key("TracerPid:");
  for (const QByteArray &line : status.split('\n')) {
    // Only the first TracerPid line decides; text that is not a number reads as 0, so as no
    // tracer.
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().toLongLong() != 0;
  }
  return false;
}
