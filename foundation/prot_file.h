// TProtFile: the human-readable protocol file of an import or export run
// (header naming the run, one timestamped line per message, a footer with
// times, row counts and the errors), and the routines that name, open,
// close and offer it. One file per name and day: later runs of the day
// append their blocks.
#pragma once

#include <QString>
#include <memory>

#include "foundation/txt_file.h"
#include "platform/date_time.h"
#include "platform/string_list.h"

class TProtFile : public TTxtFile {
 public:
  // The text file with these two flags, never read-only, no error for a
  // missing file, no memory copy.
  TProtFile(const QString &fileName, bool createNew, bool appendAtEnd);

  // Writes the text as a log line and keeps it in Messages; a non-zero
  // errors count puts the text into ErrorList and adds to ErrorCount.
  void AddMessage(const QString &text, int errors);
  // A blank sql means SqlText: label line, statement, separator, empty line.
  void WriteSqlStatement(const QString &sql);
  void WriteSeparator();
  void WriteHeader();
  void WriteShortHeader();
  void WriteFooter();
  void WriteShortFooter();
  // Sets EndTime, writes the footer (the short one without Source) and
  // closes the file. With report, shows the error count with the check box
  // "Protokolldatei öffnen" and opens the file when it is ticked. False when
  // the protocol did not reach the disk whole (TTxtFile::Close).
  bool CloseProtocol(bool report);

  TDateTime StartTime = 0.0;
  TDateTime EndTime = 0.0;
  int LinesProcessed = 0;
  int LinesOk = 0;
  int LinesIgnored = 0;
  int LinesNotNewer = 0;
  int LinesUnchanged = 0;
  int ErrorCount = 0;
  int LinesAppended = 0;
  int LinesEdited = 0;
  int LinesDeleted = 0;
  int EmptyKeyCount = 0;
  bool Detailed = false;
  QString Messages;
  TStringList ErrorList;
  QString Title;
  QString Source;
  QString Target;
  QString ExecutedBy;
  QString UserAndComputer;
  QString SqlText;

 private:
  void writeLabel(const QString &label, const QString &value);
  void writeEmptyLine();
  void writeRowCounts();
  void writeChangeCounts();
  void writeErrorList();
};

// The protocol file name of a run: the name without extension,
// " Protokoll ", today as "dd_mm_yyyy" and ".txt"; with a folder that is not
// blank, the folder in front of the name part.
void BuildProtocolFileName(const QString &name, const QString &folder, QString &fileName);

// Opens (or continues, when append is set or the file exists) the protocol
// file and writes its header. False, with protFile reset, when the file
// could not be opened; exceptions of the platform reach the caller.
bool OpenProtocol(std::unique_ptr<TProtFile> &protFile, const QString &fileName,
                  const QString &title, const QString &source, const QString &target,
                  const QString &executedBy, const QString &sqlText, bool append,
                  bool detailed);

// The text that says a protocol file could not be written, and why (the
// system's reason; a general input or output error when none is given).
QString protocolFileFault(const QString &fileName, const QString &reason);

// With ask, shows the text with the check box "Protokolldatei öffnen" and
// answers its state (an empty text shows nothing: False); without ask, True.
// True opens the file in its associated program.
bool AskOpenProtocolFile(const QString &fileName, bool ask, const QString &text);
