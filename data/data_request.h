// Data requests and saving: data_request fills a datasource's client dataset
// with the rows of a query; apply_updates sends its pending changes back.
#pragma once

#include <QString>

class TnmqCustomConnection;
class TnmqDatasource;

// Runs sql on the connection's provider into the datasource's client
// dataset. params holds the values of the statement's ":name" parameters as
// one ";"-separated list in statement order. Answers 0 on success, -1 for
// misuse, otherwise the error code of the database error.
int data_request(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                 const QString &comment = QString(), const QString &params = QString(),
                 bool reopen = false, bool lastFlag = false);

// Saves the pending changes of the datasource's client dataset (connection
// may be nullptr). mode: "J"/"j" save without asking ("j" requests again
// afterwards), "N" drops the changes, "" asks. Answers -1 outside data mode
// 0, 0 when nothing was pending or all was saved, 1 when dropped, 99 when
// cancelled, otherwise GloReconcileCode or the number of failed records.
int apply_updates(TnmqCustomConnection *connection, TnmqDatasource *datasource,
                  const QString &mode);
