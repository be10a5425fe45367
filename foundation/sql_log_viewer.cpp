// The SQL-log viewer's socket name.
#include "foundation/sql_log_viewer.h"

namespace {

QString &setName() {
  static QString name;
  return name;
}

}  // namespace

QString sqlLogViewerName() {
  // An empty stored name, also after a blank or all-space name was set, falls back to the caption.
  return setName().isEmpty() ? QStringLiteral("KAVOR SQL Log") : setName();
}

void setSqlLogViewerName(const QString &name) { setName() = name.trimmed(); }
