// Fault points driven by the environment.
#include "platform/fault_point.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <cstring>

#include "platform/exceptions.h"

namespace {

struct FaultConfig {
  QByteArray point;
  int hit = 1;
  QByteArray action;
  int trace = -1;
  int hits = 0;

  FaultConfig() {
    point = qgetenv("NMQ_FAULT_POINT");
    const int wanted = qEnvironmentVariableIntValue("NMQ_FAULT_HIT");
    if (wanted > 0) hit = wanted;
    action = qgetenv("NMQ_FAULT_ACTION");
    const QByteArray traceFile = qgetenv("NMQ_FAULT_TRACE");
    if (!traceFile.isEmpty()) trace = ::open(traceFile.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
};

FaultConfig &config() {
  static FaultConfig instance;
  return instance;
}

}  // namespace

void faultPoint(const char *name) {
  FaultConfig &c = config();
  if (c.trace >= 0) {
    const QByteArray line = QByteArray(name) + '\n';
    if (::write(c.trace, line.constData(), size_t(line.size())) < 0) {
      // A trace that cannot be written only loses the count.
    }
  }
  if (c.point.isEmpty() || std::strcmp(c.point.constData(), name) != 0 || ++c.hits != c.hit) return;
  if (c.action == "throw") throw Exception(QStringLiteral("Fehlerpunkt ") + QLatin1String(name));
  ::raise(c.action == "stop" ? SIGSTOP : SIGKILL);
}
