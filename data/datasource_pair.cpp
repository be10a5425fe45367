// Temporary datasource pairs (a datasource with its own client dataset) and
// the reset of a dataset.
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/datasource.h"
#include "data/direct_queries.h"
#include "platform/dataset/dataset.h"
#include "platform/exceptions.h"

bool CreateRemoteDataset(TnmqCustomConnection *connection, TnmqDatasource *&datasource,
                         const QString &providerName, bool noStandardFilters) {
  // The datasource has no parent and the client dataset is created with the datasource passed in.
  // The caller frees both through FreeRemoteDataset, and the result is always true.
  datasource = new TnmqDatasource(nullptr);
  datasource->setObjectName(QStringLiteral("dsDsInit"));
  auto *dataSet = new TnmqClientDataSet(datasource);
  dataSet->setObjectName(QStringLiteral("cdsDsInit"));
  datasource->SetDataSet(dataSet);
  dataSet->SetRemoteServer(connection);
  dataSet->SetProviderName(providerName);
  // Turning the standard fields off keeps PrepareSQL from adding standard filters.
  if (noStandardFilters) datasource->nmqStandardFieldParams()->Enabled = false;
  return true;
}

void FreeRemoteDataset(TnmqDatasource *&datasource) {
  if (!datasource) return;
  TDataSet *dataSet = datasource->DataSet();
  FreeDatasourceWithDataset(datasource, dataSet);
}

bool FreeDatasourceWithDataset(TnmqDatasource *&datasource, TDataSet *&dataSet) {
  // The dataset is deleted before the datasource, and both of the caller's pointers are set to
  // null.
  delete dataSet;
  dataSet = nullptr;
  delete datasource;
  datasource = nullptr;
  return true;
}

namespace {

// The class library frees the fields; an open dataset refuses.
void clearFieldsOf(TDataSet *dataSet) {
  if (dataSet->Active())
    throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
  while (dataSet->FieldCount() > 0) delete dataSet->Fields()[dataSet->FieldCount() - 1];
}

void resetRows(TDataSet *dataSet) {
  // Client rows are emptied, a query's pending changes are cancelled, and then filter and index
  // are cleared.
  auto *cds = qobject_cast<TClientDataSet *>(dataSet);
  if (cds && cds->Active()) cds->EmptyDataSet();
  auto *query = qobject_cast<TnmqODACQuery *>(dataSet);
  if (query && query->Active()) query->Cancel();
  dataSet->SetFilter(QString());
  dataSet->SetFiltered(false);
  if (cds) {
    cds->SetIndexName(QString());
    cds->SetIndexFieldNames(QString());
  }
}

}  // namespace

void resetDataset(TDataSet *dataSet, bool clearFields) {
  if (!dataSet) return;
  // Controls are off during the reset and come back on both paths; an exception is rethrown after
  // they are enabled.
  dataSet->DisableControls();
  try {
    resetRows(dataSet);
    if (clearFields) clearFieldsOf(dataSet);
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
}
