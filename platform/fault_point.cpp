// Fault points driven by the environment.
#include "platform/fault_point.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <vector>

#include "platform/exceptions.h"

namespace {

// Each named point counts its own hits.
struct FaultConfig {
  struct Point {
    QByteArray name;
    int hits = 0;
  };
  std::vector<Point> points;
  int hit = 1;
  QByteArray action;
  int trace = -1;

  FaultConfig() {
    for (const QByteArray &name : qgetenv("NMQ_FAULT_POINT").split(','))
      if (!name.isEmpty()) points.push_back({name});
    // Zero, negative or unset leaves the first hit firing.
    const int wanted = qEnvironmentVariableIntValue("NMQ_FAULT_HIT");
    if (wanted > 0) hit = wanted;
    action = qgetenv("NMQ_FAULT_ACTION");
    const QByteArray traceFile = qgetenv("NMQ_FAULT_TRACE");
    // O_APPEND puts each hit's line at the end, even when several writers share one file.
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
  for (FaultConfig::Point &point : c.points) {
    // The count rises only for a named point, and only that exact hit fires: with NMQ_FAULT_HIT 3
    // the third hit acts, and the fourth and later hits do not.
    if (point.name != name || ++point.hits != c.hit) continue;
    // Any action other than "throw" or "stop", an empty one included, ends in SIGKILL below.
    if (c.action == "throw") throw Exception(QStringLiteral("Fehlerpunkt ") + QLatin1String(name));
    ::raise(c.action == "stop" ? SIGSTOP : SIGKILL);
  }
}
