// What the script runner asks of data requests: a datasource for the
// queries of a script, running one query on it, the second try of a
// statement that met a missing system view, and the error position.
#pragma once

#include <QString>

class TnmqCustomConnection;
class TnmqDatasource;

// A temporary datasource on provider "p0" of the connection; the caller
// frees it with freeStatementDatasource.
TnmqDatasource *newStatementDatasource(TnmqCustomConnection *connection);
// Frees the datasource and its dataset; the pointer becomes nullptr.
void freeStatementDatasource(TnmqDatasource *&datasource);
// The query as a data request (reopened); 0 on success, else its code.
int requestStatement(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql);
// True when the last error was a missing system view met once for this
// statement, after the user was told: run the statement once more.
bool retryStatementOnMissingView(TnmqCustomConnection *connection, const QString &statement);
// The connection's error position ("row;column"), empty when not connected.
QString statementErrorPosition(TnmqCustomConnection *connection);
