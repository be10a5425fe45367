// The host name and its replacement for tests.
#include "platform/host_name.h"

#include <QSysInfo>

QString hostName() {
  static const QString name = [] {
    const QString given = qEnvironmentVariable("NMQ_HOST_NAME");
    return given.isEmpty() ? QSysInfo::machineHostName() : given;
  }();
  return name;
}
