// The row-wise import of a transport file into the application database:
// the import itself, its variant with reused statements for record-tree
// files, the row reader and field copy both use, and the mode texts.
#pragma once

#include <QString>
#include <QStringList>

#include "foundation/failure_text.h"
#include "replication/rules/replication_direction.h"

class QWidget;
class TDataSet;
class TTxtFile;
class TnmqCustomConnection;
class TnmqDatasource;
class TnmqProgressBar;
class TnmqProtokoll;
class TImportLog;

// Set for runs nobody watches: the import asks nothing and shows no box.
// Each question takes the answer that ends the file; each box text goes to
// the debug channel and the file's protocol.
bool UnattendedImport();
void SetUnattendedImport(bool on);

// "Vorschau", "Alle Datensätze (zusätzlich) anhängen", ... for -1 to 6;
// "unbekannter Import-Modus: " + mode for any other.
QString importModeText(int mode);

// Reads one row into the dataset's current record: for each name of the
// field list a value is read; a name in the skip list or without a field
// is not assigned; "MAIN_ID" goes into "ID", "MAIN_D0101_ID" into
// "D0101_ID". False with the error text on a read or put error (the row is
// abandoned).
bool readTransportRow(TDataSet *dataset, const QStringList &fieldNames,
                      const QStringList *skipList, QString &error, TTxtFile &file);

// The key column of a block, as both import roads find it: the header's
// key field, else the table's own (id or sid by its name), when the file
// carries it; else "ID", else "MAIN_ID"; empty when the file has none.
QString transportKeyColumn(const QString &table, const QString &keyField, const QStringList &fieldNames);

// Whether a database's error text (and ODBC's SQLSTATE, where there is
// one) says it refused a row for its values (a key, NOT NULL, CHECK, a
// parent key, a value too long or of the wrong kind), not that the
// database failed (a lock, a time limit, a lost connection), which a later
// pass gets past. Mode 1 passes over such a row on either road.
bool isRowRefusal(const QString &text, const QString &sqlState = QString());

// A key value that names no record: empty, "-1" or beginning with "-".
// In the update modes both roads skip such a row and count it.
bool isEmptyTransportKey(const QString &value);

// The import log's entry of a file the folder import took: written in the
// transaction of the file's last rows (whichever road takes it), so a run
// stopped after them finds the file listed and never imports it again.
// With it, each commit of the file's rows keeps in the log how far the
// import got (TImportLog::NoteProgress: the blocks before one are in, and
// that block's first rows), and an import of the same file (name and MD5)
// after one that stopped, by its budget, a failure or a kill, goes on
// there: the rows before are read past and written no second time. A
// record tree goes on at the root whose rows were not yet all in.
struct TImportLogEntry {
  const TImportLog *log = nullptr;
  QString name;     // the file's name, without folder
  QString md5;
  TFailureText refusal;  // out: why the log refused the entry; the rows are saved all the same
};

// The file protocol's line of an import that goes on where an earlier one
// of the file stopped: in block, after its first rows.
QString importResumeText(int block, int rows);

// The arguments of one import call.
struct TTransportImportArgs {
  TnmqCustomConnection *connection = nullptr;
  TnmqProtokoll *logger = nullptr;      // import log; none: boxes instead
  QString fileName;
  QString shownFileName;                // as messages and protocols name the file; empty: fileName
  int modeOverride = -2;                // -2 the blocks' own, -1 preview, 0..6
  TnmqDatasource *preview = nullptr;    // receives the rows in mode -1
  bool withProtocol = false;
  QString *headerText = nullptr;        // in: table asked for; out: its header
  QWidget *owner = nullptr;
  bool updateAlways = false;
  bool offerProtocol = false;
  bool checksumInsteadOfLog = true;
  QString protocolFile;                 // empty: GloProtPath + the file's name
  bool showProgress = false;
  TnmqProgressBar *progressBar = nullptr;
  TImportParticipant participant;       // whose input folder holds the file; none: a file by hand
  TImportLogEntry *logEntry = nullptr;  // none: no entry, and no resuming
  QString *protocolFault = nullptr;     // out: why the protocol file was not written whole; empty when it was
};

// Imports one transport file. True when imported, or skipped because the
// import log already lists it; False with GloError set otherwise. With a
// logger the import log gets "TRANSIMP_OK" (name without extension, MD5),
// "TRANSIMP_FILE_SKIPPED" or "TRANSIMP_DATAREQ"; without one the latter two
// are told instead. A block's rows are looked up, inserted and updated by
// statements prepared once for the block, with their values bound. On an
// in-process Oracle connection the rows are committed every 1,000, at each
// block's end and before a failure is told; a record tree's root, its
// details and the marking of those its sender dropped commit as one.
bool transportImport(const TTransportImportArgs &args);

// The same for files whose first block has mode 4 or 6 on an in-process
// Oracle connection; always verifies the sidecar, never consults the
// import log, and a row that cannot be written ends the file without a
// question.
bool transportImportOptimized(const TTransportImportArgs &args);
