// The SQL protocol of data requests: one row in KVD_D92 per data request on
// the default connection while GloSQLProt is on, and on Oracle optionally
// the optimizer's plan of the request.
#pragma once

#include <QString>

class TnmqCustomConnection;
class TnmqDatasource;

// Writes the row for a finished request; the times are milliseconds as
// text. -1 when no row is due, -2 when the connection is not the default
// connection, else 0 for a written row and 1 for a failed one. The row is
// one prepared statement with bound values: it expands no macros, commits
// nothing and leaves the error state alone; its failure goes to the debug
// channel.
int writeSqlProtocol(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &comment,
                     const QString &before, const QString &dataRequest, const QString &open,
                     const QString &after, const QString &total, const QString &rows);
// Makes data_request call writeSqlProtocol at the end of every request.
void installSqlProtocol();
// Fills plan_table for the statement under the statement id GloSSID.
bool explainPlan(TnmqCustomConnection *connection, const QString &statement);
// The query of the plan rows of statement id GloSSID ("::SSID::").
QString planTableSql();

// ---- Pieces of the row, for the tests ----
// The INSERT with one ":NAME" parameter per bound column.
QString sqlProtocolInsert();
// The report definition of a request comment ("Report - Abfrage#4711#..."),
// -1 when there is none or it is no number.
qint64 s1711SidOfComment(const QString &comment);
