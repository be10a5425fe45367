// TnmqConnection: the connection to an application server that serves the
// database for the process. Client datasets name it as their remote server
// as they name the in-process connection. After each connect it selects
// the server's settings alias, pushes the data-layer switches (AppFlags) to
// the server and asks which database kind the server serves. The server is
// reached through InmqAppServer; the component makes one per connect.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/dataset/dataset_types.h"
#include "platform/dataset/local_connection.h"
#include "platform/variant.h"

class TDataSetProvider;

// What the component calls on its application server.
class InmqAppServer {
 public:
  virtual ~InmqAppServer() = default;
  virtual void SetAppParam(const QString &name, const QString &value) = 0;
  // The setting's current value, usable as a Boolean.
  virtual Variant GetAppParam(const QString &name) = 0;
  // The number 1 when the server serves MS SQL Server.
  virtual Variant isADO() = 0;
  // The server's data-packet provider.
  virtual TDataSetProvider *Provider() = 0;
};

// The data-layer switches, bit 0 to bit 7.
enum TAppFlag {
  afHistory,
  afProviderFlags,
  afRecordUpdateUser,
  afRecordUpdateDate,
  afKeyFieldsToProvider,
  afDefOrderToProvider,
  afRetainOrderToProvider,
  afReadOnly
};
using TAppFlags = TSmallSet<TAppFlag>;

class TnmqConnection : public TLocalConnection {
  Q_OBJECT

 public:
  using TServerFactory = std::function<std::unique_ptr<InmqAppServer>()>;

  explicit TnmqConnection(QObject *owner = nullptr);
  ~TnmqConnection() override;

  // How a connect reaches the server.
  void SetServerFactory(TServerFactory factory) { factory_ = std::move(factory); }

  // Connects: takes a server from the factory, then selects IniAlias,
  // pushes AppFlags and asks isADO. Errors of the server calls raise, and
  // the component stays disconnected.
  void Open();
  void Close();
  void SetConnected(bool connected);
  bool Connected() const { return server_ != nullptr; }

  // While connected, every switch whose server setting differs is pushed
  // first; only then is the set stored. afRecordUpdateDate is stored only.
  TAppFlags AppFlags() const { return appFlags_; }
  void SetAppFlags(TAppFlags flags);
  // Raises "<name>: Alias kann nur bei inaktiver Verbindung geändert
  // werden." while connected.
  QString IniAlias() const { return iniAlias_; }
  void SetIniAlias(const QString &alias);
  bool IsADO() const { return isADO_; }

  InmqAppServer *AppServer() const { return server_.get(); }

 private:
  void afterConnect();
  void pushAppFlags(TAppFlags flags);
  void pushAppFlag(TAppFlags flags, TAppFlag flag, const QString &setting);

  TServerFactory factory_;
  std::unique_ptr<InmqAppServer> server_;
  TAppFlags appFlags_;
  QString iniAlias_;
  bool isADO_ = false;
};
