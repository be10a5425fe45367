// The bulk import of a transport file on Oracle 10 and 11: per block a
// temporary table shaped like the target, filled by the direct-path loader
// from the file's rows, and one MERGE into the target whose rule follows
// the block's mode (7 inserts only; 8 also updates where the file's latest
// change, the later of UPD_DATE and DEL_DATE, is newer than the target's,
// or as new and the row's contents are the greater; 9 always updates). In modes 8 and 9 a row without key is skipped and
// counted, as the row-wise import does. Large LOB values travel through a
// second temporary table. Also the statement texts it sends, and the gate
// that decides whether a file takes this road.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "replication/rules/replication_direction.h"

class TImportFileBudget;
class TManagerTableGuard;
struct TImportLogEntry;
class TTransportFileChunks;
class TTransportFileScan;

class TnmqCustomConnection;

// True when the connection is an Oracle connection of version 10 or 11 and
// every block of the file is a version-2 block of mode 7, 8 or 9 with an
// ID column (TTransportFileScan::EveryBlockMerges). A file that cannot be
// read or is damaged gives False: the row-wise import reports it.
bool transportImportUsesBulk(TnmqCustomConnection *connection, const QString &fileName);
// The same with the file's scan, which reads the file only when it has not
// yet been read and the connection asks for it.
bool transportImportUsesBulk(TnmqCustomConnection *connection, TTransportFileScan &scan);

// Imports the file through TnmqTransportImport, its texts naming it
// shownName (empty: fileName); with protocol, into
// protocolFileName or, when empty, GloProtPath + the file's protocol name;
// guard: the row-wise import's guard of the installation's own tables for
// this file, so its definitions are read once.
// chunks: what the check saw of the file, when it read it (TnmqTransportImport::Chunks);
// logEntry: the import log's entry, written with the file's last rows
// (TnmqTransportImport::LogEntry); budget: the file's, which the row-wise
// road goes on spending when it takes the file after (TnmqTransportImport::
// Budget).
// True when Execute answered 0; otherwise GloError holds the reason, and
// rowWise (when given) says whether the row-wise road takes the file: a
// block held one key twice, which the temporary table's key refuses, or an
// insert-only block's MERGE met a row the table refuses (isRowRefusal),
// which the row-wise road passes over as mode 1 does.
bool transportImportBulk(TnmqCustomConnection *connection, const QString &fileName, const QString &shownName,
                         bool withProtocol,
                         const QString &protocolFileName, const TManagerTableGuard &guard,
                         bool *rowWise = nullptr, TTransportFileChunks *chunks = nullptr,
                         TImportLogEntry *logEntry = nullptr, TImportFileBudget *budget = nullptr,
                         QString *protocolFault = nullptr);

// ---- The statements, as they are sent -------------------------------------------

// One column of the temporary table: its name and whether it is a CLOB
// (else a BLOB, for the blob table).
struct TBulkLobColumn {
  QString name;
  bool clob = false;
};

// ofSession: a global temporary table, whose rows are the session's own
// and never written to the database's files; for a loader that works in
// this session.
QString bulkCreateTempTableSql(const QString &tempTable, const QString &table, const QStringList &columns,
                               bool ofSession = false);
QString bulkPrimaryKeySql(const QString &table);
QString bulkCreateBlobTableSql(const QString &blobTable, const QList<TBulkLobColumn> &columns, bool ofSession = false);
QString bulkBlobInsertSql(const QString &blobTable, const QStringList &columns);
QString bulkBlobMergeSql(const QString &tempTable, const QString &blobTable, const QStringList &columns);
// Mode 8's condition on a matched row, in the aliases DEST and TEMP: the
// file's latest change (the later of UPD_DATE and DEL_DATE, a NULL counting
// as 31.12.1920) is newer than the target's, so an older update never
// undoes a newer delete; or it is the same and the file's columns hold
// the greater contents (greaterContentsSql of latest_change.h; lobColumns,
// those of columns that are BLOB or CLOB, through dbms_lob.compare), as
// the row-wise import decides, so a row changed on both sides in one
// second ends the same on both, whichever side imports first, while an
// equal row stays unwritten. Empty when either side
// has neither date (the row is then written, as the row-wise import
// writes it).
QString bulkNewerCondition(const QStringList &columns, const QStringList &targetColumns,
                           const QStringList &lobColumns = {});
// columns: the block's columns that the target has, in file order;
// targetColumns: all the target's columns (its UPD_DATE and DEL_DATE count
// in mode 8's rule); lobColumns as above; rows: a condition that takes
// the part of the temporary table's rows this statement merges, empty for
// all of them.
QString bulkMergeSql(const QString &table, const QString &tempTable, const QString &orderBy, int mode,
                     const QStringList &columns, const QStringList &targetColumns,
                     const QStringList &lobColumns = {}, const QString &rows = {});

// The importer of one file.
class TnmqTransportImport {
 public:
  TnmqTransportImport();
  ~TnmqTransportImport();
  TnmqTransportImport(const TnmqTransportImport &) = delete;
  TnmqTransportImport &operator=(const TnmqTransportImport &) = delete;

  // Accepts only a connected TnmqODACConnection, otherwise raises
  // "TnmqTransportImport.SetConnection : falscher Klassentyp fuer die
  // Connection: " + the connection's component path.
  void SetConnection(TnmqCustomConnection *connection);

  QString FileName;
  QString ShownName;        // the file as its texts name it; empty: FileName
  QString ProtocolFile;     // empty: no protocol
  bool KeepLoaderTables;    // from the configuration ini, Options/KeepLoaderTables
  QString LoaderProgram;    // empty: the loader that fits the connection
  TImportParticipant Participant;  // whose input folder holds the file; none: a file by hand
  // The guard of a caller that has one for this file (it outlives
  // Execute); none: Execute makes one from Participant.
  const TManagerTableGuard *Guard = nullptr;
  // What the check saw of the file, when it read it (TTransportFileScan::
  // Chunks); it outlives Execute. The load then takes no byte the check did
  // not see: a file found other fails with "Die Datei ... wurde während
  // ihres Imports verändert." (transportFileChangedText). None: a plain
  // reading.
  TTransportFileChunks *Chunks = nullptr;
  // The import log's entry of the file (transport_import.h): it commits
  // with the last part of the last block's MERGE, or by itself after a
  // last block that merged nothing. None: no entry.
  TImportLogEntry *LogEntry = nullptr;
  // What the file may cost (import_file_budget.h), started here unless it
  // runs already; it outlives Execute. None: Execute gives the file one of
  // ImportFileTimeout. Each part of the MERGE, each batch of the load and
  // the block's other statements run within what is left of it, a part
  // within ImportStatementTimeout too; a file over it fails with its text.
  TImportFileBudget *Budget = nullptr;

  // 0 success; 1 failed; 2 cancelled; -1 after an exception (logged and
  // shown, or sent to the debug channel in an unattended run).
  int Execute();
  // The reason of the last failure, empty after success.
  QString LastError() const;
  // What the error channel says of it: without the statements and
  // timings LastError() carries.
  QString LastErrorSaid() const;
  // Why a line of the protocol file was not written, empty when each was.
  QString ProtocolFault() const;
  bool DuplicateKey() const;  // the last Execute failed on a key its file holds twice
  bool RefusedRow() const;    // the last Execute failed on a row an insert-only MERGE met that the table refuses

 private:
  class Impl;
  std::unique_ptr<Impl> d_;
};
