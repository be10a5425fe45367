// TnmqConnection: connecting to the application server, its alias and the
// data-layer switches pushed to it.
#include "data/remote_connection.h"

#include "platform/dataset/dataset_provider.h"

// The default set holds every switch except afDefOrderToProvider and afReadOnly; it reaches the
// server only when a connect pushes it.
TnmqConnection::TnmqConnection(QObject *owner)
    : TLocalConnection(owner),
      appFlags_({afHistory, afProviderFlags, afRecordUpdateUser, afRecordUpdateDate, afKeyFieldsToProvider,
                 afRetainOrderToProvider}) {}

// Close unregisters the server's provider before the server is freed.
TnmqConnection::~TnmqConnection() { Close(); }

void TnmqConnection::Open() {
  if (Connected()) return;
  if (!factory_)
    throw Exception(objectName() + QStringLiteral(": Kein Anwendungsserver für die Verbindung angegeben."));
  // Each connect takes a new server from the factory; the one before was freed by Close.
  server_ = factory_();
  if (!server_)
    throw Exception(objectName() + QStringLiteral(": Kein Anwendungsserver für die Verbindung angegeben."));
  // If any server call in afterConnect raises, Close unregisters and frees the server, so
  // Connected is false again before the error goes on.
  try {
    afterConnect();
  } catch (...) {
    Close();
    throw;
  }
}

void TnmqConnection::afterConnect() {
  // A blank alias is not sent, so the server keeps the setting it already has.
  if (!iniAlias_.isEmpty()) server_->SetAppParam(QStringLiteral("inialias"), iniAlias_);
  pushAppFlags(appFlags_);
  const Variant ado = server_->isADO();
  // Only an ordinal answer of 1 counts; a null or a non-ordinal answer leaves isADO_ false.
  isADO_ = ado.IsOrdinal() && ado.ToInt64() == 1;
  if (TDataSetProvider *provider = server_->Provider()) RegisterProvider(provider);
}

void TnmqConnection::Close() {
  if (!server_) return;
  if (TDataSetProvider *provider = server_->Provider()) UnRegisterProvider(provider);
  server_.reset();
  isADO_ = false;
}

void TnmqConnection::SetConnected(bool connected) {
  if (connected)
    Open();
  else
    Close();
}

void TnmqConnection::SetAppFlags(TAppFlags flags) {
  // Pushing before storing means a raise from the server leaves appFlags_ at the old set; while
  // disconnected the set is only stored and goes out at the next connect.
  if (Connected()) pushAppFlags(flags);
  appFlags_ = flags;
}

void TnmqConnection::SetIniAlias(const QString &alias) {
  if (Connected())
    throw Exception(objectName() + QStringLiteral(": Alias kann nur bei inaktiver Verbindung geändert werden."));
  iniAlias_ = alias;
}

// afRecordUpdateDate has no setting of its own on the server.
void TnmqConnection::pushAppFlags(TAppFlags flags) {
  pushAppFlag(flags, afHistory, QStringLiteral("History"));
  pushAppFlag(flags, afReadOnly, QStringLiteral("ReadOnly"));
  pushAppFlag(flags, afProviderFlags, QStringLiteral("SetProviderFlags"));
  pushAppFlag(flags, afRecordUpdateUser, QStringLiteral("RecordUpdateUser"));
  pushAppFlag(flags, afKeyFieldsToProvider, QStringLiteral("KeyFields2Provider"));
  pushAppFlag(flags, afDefOrderToProvider, QStringLiteral("DefOrder2Provider"));
  pushAppFlag(flags, afRetainOrderToProvider, QStringLiteral("RetainOrder2Provider"));
}

void TnmqConnection::pushAppFlag(TAppFlags flags, TAppFlag flag, const QString &setting) {
  // Writes only on a difference: a set flag against a server value of false writes "1", a cleared
  // flag against true writes "0", and a matching value writes nothing.
  const bool current = server_->GetAppParam(setting).ToBool();
  if (flags.Contains(flag) && !current) server_->SetAppParam(setting, QStringLiteral("1"));
  if (!flags.Contains(flag) && current) server_->SetAppParam(setting, QStringLiteral("0"));
}
