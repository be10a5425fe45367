// The in-process application server: its providers by name.
#include "platform/dataset/local_connection.h"

#include "platform/dataset/dataset_provider.h"

#include <algorithm>

TLocalConnection::TLocalConnection(QObject *owner) : QObject(owner) {}

TLocalConnection::~TLocalConnection() {
  // Each destroyed-signal connection made in RegisterProvider is dropped here, so a provider
  // destroyed after this connection no longer runs the unregistering lambda.
  for (TDataSetProvider *provider : providers_) disconnect(provider, nullptr, this, nullptr);
}

void TLocalConnection::RegisterProvider(TDataSetProvider *provider) {
  // Null providers and providers already in the list are ignored, so each provider appears once
  // and holds a single destroyed connection.
  if (!provider || std::find(providers_.begin(), providers_.end(), provider) != providers_.end()) return;
  providers_.push_back(provider);
  // The lambda uses the captured pointer only to find and erase it; the provider is already being
  // destroyed when the signal fires.
  connect(provider, &QObject::destroyed, this, [this, provider] { UnRegisterProvider(provider); });
}

void TLocalConnection::UnRegisterProvider(TDataSetProvider *provider) {
  const auto it = std::find(providers_.begin(), providers_.end(), provider);
  if (it == providers_.end()) return;
  providers_.erase(it);
  disconnect(provider, nullptr, this, nullptr);
}

TDataSetProvider *TLocalConnection::GetProvider(const QString &name) const {
  for (TDataSetProvider *provider : providers_)
    if (provider->objectName().compare(name, Qt::CaseInsensitive) == 0) return provider;
  return nullptr;
}
