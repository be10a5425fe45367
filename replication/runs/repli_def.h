// Replication definitions: the run of one definition (its active SQL lines,
// each exported with its record trees into a transport file of its own, or
// only counted), the list of definitions, and the process-wide results the
// manager reads after each run.
#pragma once

#include <QString>
#include <QStringList>

#include "foundation/failure_text.h"
#include "platform/date_time.h"

class QWidget;
class TnmqCustomConnection;
class TnmqDatasource;
class TnmqProgressLabel;
class TnmqProgressBar;

// Process-wide results of the export and the import of an input folder.
extern QString repliProtocolText;  // framed protocol files of the runs
extern QString repliResultText;    // "n Export-Abfragen, Ok" / "..., Fehler"
extern TFailureText repliImportFailure; // the lines that stopped the last unattended import of an input folder
extern int repliCount;             // lines of the last definition; -1 not read
extern int repliRecordCount;       // rows exported or counted
extern int repliFileCount;         // transport files found by the import

// The protocol file of a run named name: GloProtPath + the protocol-file
// name of name made safe as a file name.
QString repliProtocolFileName(const QString &name);

// Runs the definition sid. Line n of the definition's active lines goes to
// outputFolder + "REPLI_" + filePart + "_" + defNumber + "_" + n (three
// digits) + ".trp" with its ".md5" sidecar; information mode only counts.
// lastRepliDate is replaced by 01.01.1800 when it is not a valid date. An
// empty output folder replicates online through the direct connection
// (online_replication.h); as server side the date may be lowered to the
// clients' oldest delivery. A line restricted to the rows changed since the
// last replication selects them from exportLowerBound (imported_changes.h):
// midnight of the day of that date less the margin, or earlier where a late import wrote
// older rows since. True when every line was handled; False after an error, and
// after a cancel confirmed in the progress dialog (GloCancel is then set).
// Only remoteServer and sid are needed; the rest keeps its default unless
// the caller means otherwise.
struct RepliDefRequest {
  QWidget *form = nullptr;
  TnmqCustomConnection *remoteServer = nullptr;
  QString sid{};
  bool serverSide = false;
  bool compareUpdDates = false;
  TnmqProgressBar *lineBar = nullptr, *recordBar = nullptr;
  TnmqProgressLabel *countLabel = nullptr, *nameLabel = nullptr;
  QString outputFolder{}, filePart{};
  // The output folder as the export reaches it when that is not by
  // outputFolder's name: a folder held open (TOwnFolder::HeldPath). The
  // files, sidecars and protocols beside them are written there; messages
  // and protocols name the files in outputFolder.
  QString heldOutputFolder{};
  bool infoMode = false;
  QString defNumber{};
  TDateTime runTime = 0.0;  // 0: now
  bool reportErrors = false, useInsDate = false, allDirections = false;
  // When given, receives the name (in the output folder) of each transport
  // file written whole, in the order written; its ".md5" sidecar
  // (md5FileName) lies beside it. A file of a line that failed is not
  // named.
  QStringList *writtenFiles = nullptr;
  // No transport file grows beyond what a receiver with this installation's
  // unpack bounds takes (UnpackMaxEntryMB, UnpackMaxArchiveMB): a line's
  // rows go into as many files as they need (transport_parts.h), and a row
  // that with what must go with it fits in no file fails the line, with a
  // message naming the table, the row's key, the bound and the receiver.
  // maxFileBytes above 0 sets the largest file instead of the bounds.
  QString receiver{};
  qint64 maxFileBytes = 0;
};
bool transportExportRepliDef(const RepliDefRequest &request, TDateTime &lastRepliDate);

// Fills datasource with the replication definitions (type 3) ordered by
// their place in the tree; with a user sid, joined with that user's rights
// rows. True when it then holds rows.
bool get_S17_Rep_Layouts(TnmqCustomConnection *remoteServer, TnmqDatasource *datasource,
                         const QString &userSid, const QString &condition);
