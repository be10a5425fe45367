// The rows behind a Delta: for each logged row of the client dataset its
// identity there, its status, its original and the database's current
// form once a refused row has been read back. Shared by the client
// dataset, which builds and reconciles it, and the provider, which writes it.
#pragma once

#include <vector>

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/record_store.h"

struct TDeltaDataSet::Rows {
  TClientDataSet *client = nullptr;
  std::vector<quint32> clientIds;       // per delta row
  std::vector<TUpdateStatus> status;    // per delta row
  std::vector<RowBuffer> originals;     // per delta row, owned; none for inserts
  std::vector<std::vector<Cell>> cur;   // per delta row: the database's row, empty unknown

  Rows() = default;
  Rows(const Rows &) = delete;
  Rows &operator=(const Rows &) = delete;
  ~Rows() {
    for (RowBuffer row : originals) RecordStore::Free(row);
  }
};
