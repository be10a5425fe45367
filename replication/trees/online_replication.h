// Online replication: a definition run without an output folder copies the
// selected rows directly between the own database and the replication
// database. Here: the direct connection with its four datasources (A and C
// on the replication database, B and D on the own one), the copy of one
// definition line, the replication database's oldest client delivery date
// and the start and end entries in its KVD_D91.
#pragma once

#include <QString>
#include <memory>

#include "platform/date_time.h"

class QObject;
class TnmqCustomConnection;
class TnmqDatasource;
class TnmqProgressBar;
class TDataSet;
class TTransReplica;

class TOnlineReplication {
 public:
  explicit TOnlineReplication(TTransReplica &replica);
  ~TOnlineReplication();
  TOnlineReplication(const TOnlineReplication &) = delete;
  TOnlineReplication &operator=(const TOnlineReplication &) = delete;

  // Opens the direct connection from the replica's settings file: an
  // Oracle connection with OraLogin set (through ConnectWithLogin), else
  // MS SQL through the UDL file resolved against the settings file's folder.
  // A missing file shows "Die Datei <name> wurde nicht gefunden."; any
  // failure answers False and leaves nothing open. The password is never
  // logged; an exception's place names user and alias only.
  bool Open(TnmqCustomConnection *ownConnection);
  // Frees the datasources, disconnects and frees the connection. Safe when
  // closed.
  void Close();
  bool IsOpen() const { return direct_ != nullptr; }
  TnmqCustomConnection *Direct() const { return direct_.get(); }
  TnmqDatasource *DatasourceA() const;

  // Copies the rows of one line (SQL in both dialects) that were inserted
  // at or before runTime, by the replica's write mode; see the source for
  // the steps. Adds the line's figures to the replica's counters.
  bool LineReplication(TnmqCustomConnection *ownConnection, const QString &oracleSql, TDateTime runTime,
                       bool lastLine, TnmqProgressBar *recordBar, const QString &msSqlSql);

  // The record-tree copies: the current row (singleRecord) or every row of
  // the datasource, by the table's key column, into the replication
  // database: an existing row is overwritten, a missing one appended; each
  // row is saved on its own. False with GloReconcileText on a failure.
  bool CopyRows(TnmqDatasource *rows, const QString &table, const QString &keyColumn, bool singleRecord);
  // Marks the rows of the root table that the WHERE clause selects as
  // deleted in the replication database, values bound to the clause's
  // parameters by position (SoftDeleteSql: no macro pass); a failure shows
  // "Fehler bei data_delete: " with the table and the clause and answers
  // False.
  bool SoftDeleteRoot(const QString &tableWithAlias, const QString &table, const QString &where,
                      const QStringList &values);

  // The start entry ("yyyymmdd" of the last date, count 4 = -1) and the end
  // entry (the counters; count 4 = 1 when every line passed) in KVD_D91 of
  // the replication database.
  void LogStart(TDateTime lastDate);
  void LogEnd(bool allLinesPassed);

 private:
  class Line;
  struct Datasources;
  void logEntry(const QString &info1, const QString &info2, const QString &info3, int count1, int count2,
                int count3, int count4, const QString &remark);
  bool openOracle(const QString &user, const QString &password, const QString &alias, bool showDialog);
  bool openMsSql(const QString &udlFile);
  bool copyRow(TDataSet *source, const QString &table, const QString &keyColumn);

  TTransReplica &replica_;
  TnmqCustomConnection *own_ = nullptr;
  std::unique_ptr<TnmqCustomConnection> direct_;
  std::unique_ptr<Datasources> sides_;  // while open
};

// The oldest last delivery date of the notebook clients that delivered
// after clientDate, from KVD_D91 of the datasource's database. An empty
// answer gives clientDate, as does a text that is no valid "yyyymmdd"
// date. False when the query fails: the reason and the statement go to the
// protocol file as a log line. The datasource's standard filters are off
// during the call.
bool getLastReplidateFromServer(TnmqDatasource *datasource, TDateTime &date, TDateTime clientDate,
                                const QString &protocolFile);
// The statement it sends.
QString lastReplidateSql(TDateTime clientDate);
