// Data requests and saving: data_request fills a datasource's client dataset
// with the rows of a query; apply_updates sends its pending changes back.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TnmqCustomConnection;
class TnmqDatasource;

// Runs sql on the connection's provider into the datasource's client
// dataset. params holds the values of the statement's ":name" parameters as
// one ";"-separated list in statement order. Answers 0 on success, -1 for
// misuse, otherwise the error code of the database error.
int data_request(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                 const QString &comment = QString(), const QString &params = QString(),
                 bool reopen = false, bool lastFlag = false);
// As above with the values as a list, each value whole: a ";" inside a
// value is part of it. The form for values from outside (keys read from a
// file, names); the text form is for a caller's own constant lists.
int data_request(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                 const QString &comment, const QStringList &values, bool reopen = false,
                 bool lastFlag = false);

// As data_request, with the values bound by the driver on every dialect
// (on MS SQL too, where data_request declares them in a prologue), so that
// they reach neither the statement's text nor the dialect converter. For
// values from outside, such as a typed search text.
int data_request_bound(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                       const QString &comment, const QString &params, bool reopen = false);
int data_request_bound(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                       const QString &comment, const QStringList &values, bool reopen = false);

// Saves the pending changes of the datasource's client dataset (connection
// may be nullptr). mode: "J"/"j" save without asking ("j" requests again
// afterwards), "N" drops the changes, "" asks. Answers -1 outside data mode
// 0, 0 when nothing was pending or all was saved, 1 when dropped, 99 when
// cancelled, otherwise GloReconcileCode or the number of failed records.
int apply_updates(TnmqCustomConnection *connection, TnmqDatasource *datasource,
                  const QString &mode);

// The wrappers: no parameters; without a connection, answering whether rows
// came.
int data_request_noparams(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql,
                          const QString &comment = QString(), bool reopen = false, bool lastFlag = false);
bool data_request_exists(TnmqDatasource *datasource, const QString &sql, const QString &comment = QString(),
                         bool reopen = false, bool lastFlag = false);
bool data_request_params_exists(TnmqDatasource *datasource, const QString &sql, const QString &comment,
                                const QString &params, bool reopen = false, bool lastFlag = false);

// Attaches the datasource's client dataset to the connection's provider
// "p0" once per dataset. -1 (after an internal error) for another dataset
// class, "pDOA" off an Oracle connection, "pADO" off an MS SQL connection,
// and any other name beginning with "s"; 0 otherwise.
int selectProvider(TnmqCustomConnection *connection, TnmqDatasource *datasource);

// The dialect markers resolved for the connection's kind and
// GloDBVersionMain; the result is also left in sql.
QString ApplyDialectMarkers(TnmqCustomConnection *connection, QString &sql);

// Every bare "sys_guid()" outside literals becomes "rawtohex(sys_guid())";
// calls already written so stay single.
QString sqlOracleSysGuid(const QString &sql);

// Each ":name" that stands alone (not after ":", followed by a line break,
// blank, ")", "," ";" or the end, outside literals) replaced by its value
// as a quoted literal; a "sid" or "*_sid" parameter whose value is an
// integer goes in bare.
QString substituteSqlParams(const QString &sql, const QStringList &names, const QStringList &values);

// After a failed statement: true once per statement when the error is a
// missing object whose name at the connection's error position is a system
// view ("v$..."); the person sees it while GloReconcileActive is on, the
// debug channel otherwise, and the caller runs the statement again after
// 200 ms.
bool retryMissingView(TnmqCustomConnection *connection, const QString &statement);

// The SQL protocol of a request: called at the end of every data_request
// with the connection, the datasource, the comment as written into the
// statement, the five durations in ms (before, data request, open, after,
// total) and the record count (-1 when not open). None is installed until
// the protocol writer sets one.
using TSqlProtocolHook =
    std::function<void(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &comment,
                       const QString &before, const QString &dataRequest, const QString &open,
                       const QString &after, const QString &total, const QString &rows)>;
void setSqlProtocolHook(TSqlProtocolHook hook);
