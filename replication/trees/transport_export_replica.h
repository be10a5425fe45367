// Preparing and closing a transport export through a replication object:
// the object with its definition and the work datasource that the rows to
// export are read into.
#pragma once

#include <QString>
#include <memory>

class TempDatasource;
class TnmqCustomConnection;
class TTransReplica;

// Creates the replication object and parses the definition (its text: the
// first word names the root table), then a work datasource on connection's
// "p0" that shows inactive and deleted rows and fills none of the columns
// ID, SID and DELETED. On failure both stay null, GloError is
// "Es ist wurde keine gültige Transport-Export-Definition gefunden.\r\n" +
// name (an exception is reported instead) and the answer is False.
bool transportExportReplicaInit(TnmqCustomConnection *connection, std::unique_ptr<TempDatasource> &datasource,
                                TTransReplica *&replica, const QString &definitionName);

// Frees both (they become null). With a file name the answer is
// exportResult, and interactive shows "Die Transportdatei " + file +
// " wurde erstellt." or the failure with GloError; without one, False.
bool transportExportReplicaClose(std::unique_ptr<TempDatasource> &datasource, TTransReplica *&replica,
                                 const QString &fileName, bool interactive, bool exportResult);
