// The transport batch file: an ini file whose "[Files]" section lists
// transport files, run as one import.
#pragma once

#include <QString>

class QWidget;
class TnmqCustomConnection;
class TnmqDatasource;
class TnmqProgressBar;
class TnmqProtokoll;

// Imports the files that the batch lists, each once, in line order. An
// entry is "file;table;skz -- comment"; only the file part counts, taken
// relative to the batch's folder. sqlText receives the SQL of the first
// block of the last imported file. True when at least one file was handled
// and GloError is empty at the end.
bool transportBatchCheck(QWidget *owner, TnmqCustomConnection *connection, TnmqProtokoll *logger,
                         TnmqDatasource *datasource, const QString &batchFile, bool import,
                         QString &sqlText, bool keepFiles, bool openResult, bool packResult,
                         bool mail, bool askToContinue, int defaultMode, bool openRelations,
                         bool checksumInsteadOfLog, const QString &protocolFile, bool showProgress,
                         TnmqProgressBar *progressBar);
