// The script runner's data requests.
#include "data/statement_queries.h"

#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_utils.h"

TnmqDatasource *newStatementDatasource(TnmqCustomConnection *connection) {
  TnmqDatasource *datasource = nullptr;
  CreateRemoteDataset(connection, datasource, QStringLiteral("p0"));
  return datasource;
}

void freeStatementDatasource(TnmqDatasource *&datasource) { FreeRemoteDataset(datasource); }

int requestStatement(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql) {
  return data_request(connection, datasource, sql, QString(), QString(), true);
}

// The missing-view check comes with the data requests; until then a
// failed statement goes straight to the correction.
bool retryStatementOnMissingView(TnmqCustomConnection *, const QString &) { return false; }

QString statementErrorPosition(TnmqCustomConnection *connection) { return GetConnectionErrorPos(connection); }
