// The registry of the server's table functions.
#include "platform/db/server_function_registry.h"

#include <QRegularExpression>

namespace {
QString key(QString name) {
  static const QRegularExpression blanks(QStringLiteral("\\s"));
  return name.remove(blanks).toLower();
}
}  // namespace

ServerFunctionRegistry &ServerFunctionRegistry::global() {
  static ServerFunctionRegistry registry;
  return registry;
}

void ServerFunctionRegistry::add(const QString &name, DbTableFunction function) {
  functions_.insert(key(name), std::move(function));
}

void ServerFunctionRegistry::remove(const QString &name) { functions_.remove(key(name)); }

const DbTableFunction *ServerFunctionRegistry::find(const QString &name) const {
  const QString k = key(name);
  auto it = functions_.constFind(k);
  if (it == functions_.constEnd()) {
    const int point = int(k.lastIndexOf(QLatin1Char('.')));
    if (point >= 0) it = functions_.constFind(k.mid(point + 1));
  }
  return it == functions_.constEnd() ? nullptr : &it.value();
}
