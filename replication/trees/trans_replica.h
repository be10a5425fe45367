// The replication object: one record-tree definition (a root table and
// detail tables tied to their parents by columns), written per root row
// into transport-file blocks in the definition's export order; the engine's
// settings file "trans_rep.ini"; and the state of one definition run.
//
// Record-tree definition text: entries separated by ";" (an ini section of
// the table's name gives one entry per value). Each entry is
//   "table key[ link=parenttable.parentcolumn][#order[#condition]]"
// The first entry is the root. The order is the entry's 1-based place in
// the export order (empty: its own place); the condition is added to the
// WHERE clause of the detail query.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TnmqCustomConnection;
class TnmqDatasource;
class TnmqProgressBar;
class TOnlineReplication;
class TProtFile;
class TempDatasource;
class TTransportParts;
class TTxtFile;

// The definition text of a table: the default text, replaced by the
// built-in definition of name (compared trimmed, ignoring case) when name is
// not empty and force is set or the default is empty. Without a built-in one
// and with fallback: name, a blank and the key column (the given one, else
// the one derived from the table name).
QString GetTransReplicaDefinition(const QString &name, const QString &keyColumn, bool force,
                                  bool fallback, const QString &defaultText);

// The tables of the record tree that Parse reads for tableName when it is
// given no text (the settings file's section, else the built-in
// definition with fallback), in entry order; the root table first.
QStringList TransReplicaTables(const QString &tableName);

// The condition under which a root row of tableName's record tree (its
// columns named behind rootPrefix, e.g. "d40.") is selected because a row of
// one of its details, at any depth, changed: for each detail that the
// root reaches, "parentcolumn in (select link from detail where ...)" with
// the detail's extra condition and, for each of dateColumns that its table
// has, changed(alias.column) (the caller's date range on that column).
// Empty when the tree has no detail or none with such a column, and when
// the definition does not parse.
QString TransReplicaChangeCondition(TnmqCustomConnection *connection, const QString &tableName,
                                    const QString &rootPrefix, const QStringList &dateColumns,
                                    const std::function<QString(const QString &)> &changed);

class TTransReplica {
 public:
  // One parsed entry of the definition.
  struct Entry {
    QString text, table, keyColumn, linkColumn, parentTable, parentColumn, condition;
    int order = 0;
    TnmqDatasource *datasource = nullptr;
  };

  TTransReplica();
  ~TTransReplica();
  TTransReplica(const TTransReplica &) = delete;
  TTransReplica &operator=(const TTransReplica &) = delete;

  // Reads the definition (the given text, else the settings file's section
  // of the table, else the built-in one with fallback) and creates one
  // datasource per entry on remoteServer's "p0". False, after the box
  // "Fehler in der TransReplica-Definition bei Tabelle " + table, when there
  // is no entry or an order number is no number, outside 1..n or repeated.
  bool Parse(TnmqCustomConnection *remoteServer, const QString &tableName,
             const QString &definition);

  // Writes the tree of every root row. The root set is the given datasource
  // (useGivenSet; it gets its own data back at the end) or the row of the
  // root table whose key equals keyValue. With an open text file of the
  // caller (TextFile) the blocks go there; otherwise into fileName, which is
  // created (or appended to) and gets its sidecar on success. A cancel
  // confirmed in the progress dialog sets GloCancel and GloError
  // "Abbruch durch Benutzer" and answers False; a file of its own is then
  // put back as it was. Online mode copies the same rows into the
  // replication database instead (the direct connection must be open).
  bool transportExportReplica(TnmqDatasource *datasource, const QString &fileName,
                              const QString &keyValue, const QString &title, bool useGivenSet,
                              bool append, bool lastBlock, bool progressDialog, int importMode,
                              TnmqProgressBar *progressBar);

  // Whether the replication database speaks MS SQL: as server side, not
  // with an Oracle login and the settings key msSQLServer (default on);
  // otherwise the own connection's dialect.
  bool ReplicaIsMSSQL(TnmqCustomConnection *ownConnection) const;

  // Online replication through a direct connection (online_replication.h).
  bool directConnectOpen(TnmqCustomConnection *ownConnection);
  void directConnectClose();
  bool onlineLineReplication(TnmqCustomConnection *ownConnection, const QString &oracleSql,
                             double runTime, bool lastLine, TnmqProgressBar *recordBar,
                             const QString &msSqlSql);

  // ---- Read by the tests and the definition run --------------------------------
  const std::vector<Entry> &Entries() const { return entries_; }
  // Entry index of each export position (0-based positions).
  const std::vector<int> &ExportOrder() const { return exportOrder_; }
  int LastIndex() const { return int(entries_.size()) - 1; }
  QString RootTable() const { return rootTable_; }
  QString RootKey() const { return rootKey_; }
  QString SettingsFile() const { return settingsFile_; }

  // ---- State of a definition run --------------------------------------------
  QString Definition;
  int WriteMode = 1;          // 0 "U", 1 "D", 2 "A"
  int DefaultWriteMode = 1;
  bool CompareUpdDates = false;
  bool OraLogin = false;
  QString ProtocolFileName, BaseFileName, Title;
  bool OnlineMode = false;
  bool ServerSide = true;
  bool ReportErrors = true;
  TTxtFile *TextFile = nullptr;        // the caller's open file, not owned
  QString TextFileName;                // TextFile's name in messages; empty: its own
  // The caller's files of a line, each within the receiver's bound; when
  // given, in place of TextFile. A root row's tree goes whole into one of
  // them. Not owned.
  TTransportParts *Parts = nullptr;
  TProtFile *Protocol = nullptr;       // the caller's run protocol, not owned
  int ProcessedCount = 0, ChangedCount = 0, FailedCount = 0;
  // The root rows whose details one query reads (details of the root that
  // carry no details of their own); memory grows with it, not with the set.
  int DetailBatchRows = 500;
  bool ReadCursorUseServer = true;
  bool WriteCursorUseServer = false;
  // The direct connection and its work; null until directConnectOpen.
  TOnlineReplication *Online() const { return online_.get(); }

 private:
  class TreeWriter;
  void freeDatasources();
  bool parseEntries(const QStringList &items, const QString &tableName);

  TnmqCustomConnection *remoteServer_ = nullptr;
  QString rootTable_, rootKey_;
  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<TempDatasource>> datasources_;  // the entries' datasources
  std::vector<int> exportOrder_;
  QString settingsFile_;
  std::unique_ptr<TOnlineReplication> online_;
};

// The error of a record-tree copy in online mode while the direct
// connection is not open.
extern const char *const onlineNotAvailableText;
