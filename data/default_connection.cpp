// DefaultConnection and the dialect-marker service it lends the text
// routines.
#include "data/default_connection.h"

#include <QObject>
#include <QPointer>

#include "data/custom_connection.h"
#include "data/sql_dialect.h"
#include "foundation/context_values.h"
#include "foundation/default_dialect.h"

namespace {

struct Default {
  QPointer<TnmqCustomConnection> connection;
  QMetaObject::Connection watch;
};

Default &current() {
  static Default d;
  return d;
}

QString dbVersionMain() {
  return gloParamStr(QStringLiteral("GloDBVersionMain"));
}

}  // namespace

TnmqCustomConnection *DefaultConnection() { return current().connection.data(); }

void SetDefaultConnection(TnmqCustomConnection *connection) {
  Default &d = current();
  QObject::disconnect(d.watch);
  d.connection = connection;
  if (!connection) {
    setDefaultConnectionMarkers(nullptr);
    setDefaultConnectionDialect(nullptr);
    return;
  }
  d.watch = QObject::connect(connection, &QObject::destroyed, [] { SetDefaultConnection(nullptr); });
  // Without a marker the dialect and the version are not asked for.
  setDefaultConnectionMarkers([connection](const QString &sql) {
    return hasDialectMarkers(sql) ? resolveDialectMarkers(sql, connection->IsMSSQL(), dbVersionMain()) : sql;
  });
  // The macro language expands for the default connection's dialect.
  setDefaultConnectionDialect([connection] { return connection->IsMSSQL(); });
}
