// TnmqLoopbackAppServer: the application server of a TnmqConnection served
// by an in-process connection of this process: the settings by name, the
// database kind and the provider "p0".
#pragma once

#include "data/remote_connection.h"

class TnmqCustomConnection;

class TnmqLoopbackAppServer : public InmqAppServer {
 public:
  // The connection is not owned and must outlive the server.
  explicit TnmqLoopbackAppServer(TnmqCustomConnection &connection) : connection_(connection) {}

  void SetAppParam(const QString &name, const QString &value) override;
  Variant GetAppParam(const QString &name) override;
  // 1 for an MS SQL connection, 0 otherwise.
  Variant isADO() override;
  TDataSetProvider *Provider() override;

 private:
  TnmqCustomConnection &connection_;
};
