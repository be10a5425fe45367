// The script runner's data requests.
#include "data/statement_queries.h"

#include "data/custom_connection.h"

TnmqDatasource *newStatementDatasource(TnmqCustomConnection *) { return nullptr; }

void freeStatementDatasource(TnmqDatasource *&datasource) { datasource = nullptr; }

int requestStatement(TnmqCustomConnection *connection, TnmqDatasource *, const QString &sql) {
  return connection && connection->open_sql(sql).isEmpty() ? 0 : -1;
}

bool retryStatementOnMissingView(TnmqCustomConnection *, const QString &) { return false; }

QString statementErrorPosition(TnmqCustomConnection *connection) {
  return connection && connection->Connected() ? connection->getErrorPosition(QString()) : QString();
}
