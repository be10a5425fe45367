// TempDatasource: a temporary datasource pair on a connection for one
// routine's requests (CreateRemoteDataset, on provider "p0" unless named),
// freed with the object on every path, also when a request raises.
#pragma once

#include "data/datasource.h"

class TempDatasource {
 public:
  // The standard filters are off unless noStandardFilters is False.
  explicit TempDatasource(TnmqCustomConnection *connection, bool noStandardFilters = true,
                          const QString &providerName = QStringLiteral("p0")) {
    CreateRemoteDataset(connection, ds_, providerName, noStandardFilters);
  }
  ~TempDatasource() { FreeRemoteDataset(ds_); }
  TempDatasource(const TempDatasource &) = delete;
  TempDatasource &operator=(const TempDatasource &) = delete;

  TnmqDatasource *get() const { return ds_; }
  TnmqDatasource *operator->() const { return ds_; }

 private:
  TnmqDatasource *ds_ = nullptr;
};
