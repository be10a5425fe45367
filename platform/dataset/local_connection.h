// TLocalConnection: the application server inside the process. Client
// datasets name it as their RemoteServer and reach its providers by name.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class TDataSetProvider;

class TLocalConnection : public QObject {
  Q_OBJECT

 public:
  explicit TLocalConnection(QObject *owner = nullptr);
  ~TLocalConnection() override;

  // Registers a provider under its name (objectName). The connection does
  // not take ownership; a destroyed provider unregisters itself.
  void RegisterProvider(TDataSetProvider *provider);
  void UnRegisterProvider(TDataSetProvider *provider);
  // The provider of that name (case-insensitive), nullptr when none.
  TDataSetProvider *GetProvider(const QString &name) const;
  const std::vector<TDataSetProvider *> &Providers() const { return providers_; }

 private:
  std::vector<TDataSetProvider *> providers_;
};
