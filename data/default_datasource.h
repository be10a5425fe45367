// A datasource with its own client dataset on a connection, and the data
// request on it that fixes the number conversion for MS SQL Server.
#pragma once

#include <QString>

class TnmqCustomConnection;
class TnmqDatasource;

// A new datasource without owner whose own TnmqClientDataSet (owned by the
// datasource) reads from connection through provider "p0". The caller owns
// the datasource.
TnmqDatasource *CreateDefaultDatasource(TnmqCustomConnection *connection);
// DatasourceRequestEx without parameter values.
bool DatasourceRequest(TnmqDatasource *datasource, const QString &sql, const QString &comment = QString(),
                       bool reopen = false, bool lastFlag = false);
// data_request on the datasource's own connection. On MS SQL Server every
// "TO_NUMBER(" of sql becomes "CONVERT(INT," first. True when the request
// answered 0 or left the datasource active; the dataset then stands on its
// first row. Otherwise the internal warning "<name>: DataRequest
// fehlgeschlagen!" + CR LF + sql, and False. False without a datasource or
// dataset.
bool DatasourceRequestEx(TnmqDatasource *datasource, const QString &sql, const QString &comment,
                         const QString &params, bool reopen = false, bool lastFlag = false);
