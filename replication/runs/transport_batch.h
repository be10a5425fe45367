// The transport batch file: an ini file whose "[Files]" section lists
// transport files, run as one import.
#pragma once

#include <QString>

class QWidget;
class TnmqCustomConnection;
class TnmqDatasource;
class TnmqProgressBar;
class TnmqProtokoll;

// Imports the files that the batch lists, each once, in line order, or
// exports them. An entry is "file;table;skz -- comment", the file taken
// relative to the batch's folder; an import uses only the file part. An
// export writes each entry's table (its section's "Sql", or "Sql#1",
// "Sql#2" ..., else "select * from table" with "skz = " + skz) in its
// section's "Modus" (else defaultMode) into the file, which it first
// deletes unless keepFiles; "[options] NoTransReplicaDef=1" writes the
// rows as they are instead of their record trees. sqlText receives the SQL
// of the first block of the last imported file. An export hands its last
// file to deliverExportFile (openResult, packResult, mail; not
// interactive). Only batchFile and the connection and datasource to work
// with are needed; the rest keeps its default unless the caller means
// otherwise. True when at least one file was handled and GloError is
// empty at the end.
struct TransportBatchRequest {
  QWidget *owner = nullptr;
  TnmqCustomConnection *connection = nullptr;
  TnmqProtokoll *logger = nullptr;
  TnmqDatasource *datasource = nullptr;
  QString batchFile{};
  bool import = true;  // false: export
  bool keepFiles = false;
  bool openResult = false, packResult = false, mail = false;
  bool askToContinue = false;
  int defaultMode = 0;
  bool checksumInsteadOfLog = true;
  QString protocolFile{};
  bool showProgress = false;
  TnmqProgressBar *progressBar = nullptr;
};
bool transportBatchCheck(const TransportBatchRequest &request, QString &sqlText);
