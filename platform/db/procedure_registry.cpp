// The registry of server procedures that anonymous blocks call.
#include "platform/db/procedure_registry.h"

#include "platform/db/session_procedures.h"

#include <QRegularExpression>

namespace {
QString key(QString name) {
  static const QRegularExpression blanks(QStringLiteral("\\s"));
  return name.remove(blanks).toLower();
}
}  // namespace

ProcedureRegistry::ProcedureRegistry() { registerSessionProcedures(*this); }

ProcedureRegistry &ProcedureRegistry::global() {
  static ProcedureRegistry registry;
  return registry;
}

void ProcedureRegistry::add(const QString &name, DbProcedure procedure) {
  procedures_.insert(key(name), std::move(procedure));
}

void ProcedureRegistry::remove(const QString &name) { procedures_.remove(key(name)); }

const DbProcedure *ProcedureRegistry::find(const QString &name) const {
  const QString k = key(name);
  auto it = procedures_.constFind(k);
  if (it == procedures_.constEnd()) {
    const int point = int(k.lastIndexOf(QLatin1Char('.')));
    if (point >= 0) it = procedures_.constFind(k.mid(point + 1));
  }
  return it == procedures_.constEnd() ? nullptr : &it.value();
}
