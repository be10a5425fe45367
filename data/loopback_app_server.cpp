// TnmqLoopbackAppServer: the server methods answered by the in-process
// connection.
#include "data/loopback_app_server.h"

#include "data/custom_connection.h"

void TnmqLoopbackAppServer::SetAppParam(const QString &name, const QString &value) {
  // The call is forwarded to the connection held by reference.
  connection_.setAppParam(name, value);
}

Variant TnmqLoopbackAppServer::GetAppParam(const QString &name) { return connection_.getAppParam(name); }

// The database kind is reported as an integer variant, 1 or 0, not as a bool.
Variant TnmqLoopbackAppServer::isADO() { return Variant(connection_.IsMSSQL() ? 1 : 0); }

// The provider pointer is the connection's; the server neither creates nor owns it.
TDataSetProvider *TnmqLoopbackAppServer::Provider() { return connection_.Provider(); }
