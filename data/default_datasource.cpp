// A datasource with its own client dataset, and the data request on it
// with the MS SQL number conversion.
#include "data/default_datasource.h"

#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "foundation/internal_warning.h"

// The dataset is built with the datasource as its owner and attached before the remote server is
// set, so the datasource has a dataset to hand to the connection's provider.
TnmqDatasource *CreateDefaultDatasource(TnmqCustomConnection *connection) {
  auto *datasource = new TnmqDatasource();
  datasource->SetDataSet(new TnmqClientDataSet(datasource));
  datasource->SetRemoteServer(connection, QStringLiteral("p0"));
  return datasource;
}

bool DatasourceRequest(TnmqDatasource *datasource, const QString &sql, const QString &comment, bool reopen,
                       bool lastFlag) {
  return DatasourceRequestEx(datasource, sql, comment, QString(), reopen, lastFlag);
}

bool DatasourceRequestEx(TnmqDatasource *datasource, const QString &sql, const QString &comment,
                         const QString &params, bool reopen, bool lastFlag) {
  if (!datasource || !datasource->DataSet()) return false;
  QString statement = sql;
  // The dialect is asked of the datasource's own remote server; when that is no
  // TnmqCustomConnection the cast gives null and the text stays as given. The replacement ignores
  // case, so "to_number(x)" becomes "CONVERT(INT,x)".
  if (IsMSSQL(dynamic_cast<TnmqCustomConnection *>(datasource->GetRemoteServer())))
    statement.replace(QStringLiteral("TO_NUMBER("), QStringLiteral("CONVERT(INT,"), Qt::CaseInsensitive);
  const int code = data_request(nullptr, datasource, statement, comment, params, reopen, lastFlag);
  TDataSet *dataSet = datasource->DataSet();
  // A nonzero answer still counts as done when the dataset ended up active, e.g. a code of 1 with
  // an open dataset gives true.
  const bool done = code == 0 || dataSet->Active();
  if (!done) {
    // The warning shows the statement as the caller passed it, before any TO_NUMBER replacement.
    LogInternalWarning(datasource->objectName() + QStringLiteral(": DataRequest fehlgeschlagen!") +
                       QStringLiteral("\r\n") + sql);
    return false;
  }
  // Only an active dataset standing past its first row is moved, so an empty or closed dataset is
  // left alone.
  if (dataSet->Active() && dataSet->RecNo() > 1) dataSet->First();
  return true;
}
