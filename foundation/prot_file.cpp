// TProtFile and the routines that name, open, close and offer protocol
// files.
#include "foundation/prot_file.h"

#include <QFile>
#include <cerrno>

#include "foundation/date_routines.h"
#include "foundation/file_names.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/process_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/system_information.h"
#include "platform/clock.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"

namespace {

// Seventy dashes, shared by every separator line of header, footer and error list.
const QString separatorLine = QString(70, QLatin1Char('-'));

// Index just after the last "/" or "\", 0 when neither occurs: "C:\a/b.txt" gives max(4, 2) + 1 =
// 5.
qsizetype namePartStart(const QString &path) {
  return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
}

}  // namespace

// --- Object ------------------------------------------------------------------------

TProtFile::TProtFile(const QString &fileName, bool createNew, bool appendAtEnd)
    : TTxtFile(fileName, createNew, false, appendAtEnd, false, false) {}

// Each label is already padded to 22 characters, so all values start in the same column.
void TProtFile::writeLabel(const QString &label, const QString &value) {
  WriteLine(label + value);
}

void TProtFile::writeEmptyLine() { WriteLine(QString()); }

void TProtFile::WriteSeparator() { WriteLine(separatorLine); }

// Every message goes to the log and to Messages with a CR LF. Any non-zero count, negative ones
// included, lists the text and is added to ErrorCount.
void TProtFile::AddMessage(const QString &text, int errors) {
  WriteLogLine(text);
  Messages += text + QStringLiteral("\r\n");
  if (errors == 0) return;
  ErrorList.Add(text);
  ErrorCount += errors;
}

void TProtFile::WriteSqlStatement(const QString &sql) {
  WriteLine(QStringLiteral("Sql-Anweisung       : "));
  WriteLine(isEmpty(sql) ? SqlText : sql);
  WriteSeparator();
  writeEmptyLine();
}

// --- Header ------------------------------------------------------------------------

void TProtFile::WriteHeader() {
  // A blank line goes first only when iBytePos is above zero; at zero the block starts with the
  // separator.
  if (iBytePos > 0) writeEmptyLine();
  WriteSeparator();
  writeLabel(QStringLiteral("Titel               : "), Title);
  writeLabel(QStringLiteral("Quelle              : "), Source);
  writeLabel(QStringLiteral("Ziel                : "), Target);
  writeLabel(QStringLiteral("ausgeführt von      : "), ExecutedBy);
  // A label without a name, so the user and computer line reads as a continuation of "ausgeführt
  // von".
  writeLabel(QStringLiteral("                    : "), UserAndComputer);
  writeLabel(QStringLiteral("ausgeführt am       : "), dateTimeToText(StartTime));
  WriteSeparator();
  // Without SqlText the header ends at the separator; with it, the statement follows without a
  // closing separator or empty line.
  if (isEmpty(SqlText)) return;
  WriteLine(QStringLiteral("Sql-Anweisung       : "));
  WriteLine(SqlText);
}

void TProtFile::WriteShortHeader() {
  if (iBytePos > 0) writeEmptyLine();
  WriteSeparator();
  writeLabel(QStringLiteral("Titel               : "), Title);
  writeLabel(QStringLiteral("ausgeführt von      : "), ExecutedBy);
  writeLabel(QStringLiteral("                    : "), UserAndComputer);
  writeLabel(QStringLiteral("ausgeführt am       : "), dateTimeToText(StartTime));
  WriteSeparator();
  writeEmptyLine();
}

// --- Footer ------------------------------------------------------------------------

void TProtFile::writeRowCounts() {
  // LinesOk is derived only when it is still 0: 120 processed with 3 errors gives 117. A run that
  // really had no successful lines also gets the derived value.
  if (LinesOk == 0) LinesOk = LinesProcessed - ErrorCount;
  writeLabel(QStringLiteral("Zeilen verarbeitet  : "), QString::number(LinesProcessed));
  writeLabel(QStringLiteral("Zeilen erfolgreich  : "), QString::number(LinesOk));
  QString errors = QString::number(ErrorCount);
  if (ErrorCount > 0) errors += QStringLiteral(" Fehler gefunden");
  writeLabel(QStringLiteral("Fehler              : "), errors);
}

void TProtFile::writeChangeCounts() {
  // The whole change block is skipped when these six counters are zero. EmptyKeyCount is not among
  // them, so it is not printed on its own.
  if (LinesIgnored == 0 && LinesAppended == 0 && LinesEdited == 0 && LinesDeleted == 0 &&
      LinesNotNewer == 0 && LinesUnchanged == 0)
    return;
  WriteSeparator();
  writeLabel(QStringLiteral("Zeilen angehängt    : "), QString::number(LinesAppended));
  writeLabel(QStringLiteral("Zeilen bearbeitet   : "), QString::number(LinesEdited));
  writeLabel(QStringLiteral("Zeilen gelöscht     : "), QString::number(LinesDeleted));
  writeLabel(QStringLiteral("Zeilen ignoriert    : "), QString::number(LinesIgnored));
  // Tracks whether a separator already precedes the optional lines, so at most one separator sits
  // between the four basic counts and the optional ones.
  bool separated = false;
  if (LinesNotNewer != 0) {
    WriteSeparator();
    separated = true;
    writeLabel(QStringLiteral("Zeilen nicht neuer  : "), QString::number(LinesNotNewer));
  }
  if (LinesUnchanged != 0) {
    if (!separated) WriteSeparator();
    separated = true;
    writeLabel(QStringLiteral("Zeilen unverändert  : "), QString::number(LinesUnchanged));
  }
  // EmptyKeyCount comes last, so it needs no update of separated.
  if (EmptyKeyCount != 0) {
    if (!separated) WriteSeparator();
    writeLabel(QStringLiteral("Primärkey leer (-1) : "), QString::number(EmptyKeyCount));
  }
}

void TProtFile::writeErrorList() {
  // One separator and one numbered block per listed error, counted from 1.
  for (int i = 0; i < ErrorList.Count(); ++i) {
    WriteSeparator();
    WriteLine(QStringLiteral("Fehler ") + QString::number(i + 1) + QLatin1Char(':'));
    WriteLine(ErrorList[i]);
  }
}

void TProtFile::WriteFooter() {
  // The detailed footer repeats the run's identity with end time and duration; the plain one has
  // only a separator before the counts.
  if (Detailed) {
    writeEmptyLine();
    WriteSeparator();
    writeLabel(QStringLiteral("Titel               : "), Title);
    writeLabel(QStringLiteral("Quelle              : "), Source);
    writeLabel(QStringLiteral("Ziel                : "), Target);
    writeLabel(QStringLiteral("ausgeführt von      : "), ExecutedBy);
    writeLabel(QStringLiteral("ausgeführt am       : "), dateTimeToText(StartTime));
    writeLabel(QStringLiteral("beendet    am       : "), dateTimeToText(EndTime));
    writeLabel(QStringLiteral("Dauer               : "), durationText(StartTime, EndTime));
    writeEmptyLine();
  } else {
    WriteSeparator();
  }
  // The order is fixed: row counts, change counts, error list, closing separator.
  writeRowCounts();
  writeChangeCounts();
  writeErrorList();
  WriteSeparator();
  // Only the detailed footer ends with the "eof" marker; the short footer always writes it.
  if (Detailed) WriteLine(QStringLiteral("eof"));
  writeEmptyLine();
}

void TProtFile::WriteShortFooter() {
  writeEmptyLine();
  WriteSeparator();
  writeLabel(QStringLiteral("Titel               : "), Title);
  writeLabel(QStringLiteral("ausgeführt am       : "), dateTimeToText(StartTime));
  writeLabel(QStringLiteral("beendet    am       : "), dateTimeToText(EndTime));
  writeLabel(QStringLiteral("Dauer               : "), durationText(StartTime, EndTime));
  // In the short footer LinesProcessed is shown as modules and LinesAppended as entries, and both
  // appear only when one of them is non-zero.
  if (LinesProcessed != 0 || LinesAppended != 0) {
    writeEmptyLine();
    writeLabel(QStringLiteral("Module verarbeitet  : "), QString::number(LinesProcessed));
    writeLabel(QStringLiteral("Anzahl Einträge     : "), QString::number(LinesAppended));
  }
  WriteSeparator();
  WriteLine(QStringLiteral("eof"));
  writeEmptyLine();
}

bool TProtFile::CloseProtocol(bool report) {
  // EndTime is set before the footer so that the end time and duration lines use it.
  EndTime = Now();
  // The same test on Source as in OpenProtocol, so a full header gets the full footer and a short
  // header the short one.
  if (!isEmpty(Source))
    WriteFooter();
  else
    WriteShortFooter();
  // The file is closed before the user is asked, so an opened file shows the complete protocol.
  // The result of Close is returned whatever the answer.
  const bool closed = Close();
  if (!report) return closed;
  // ErrorCount 3 gives "Es traten 3 Fehler auf."; 0 or a negative count gives the text without
  // errors.
  const QString text = ErrorCount < 1
                           ? QStringLiteral("Es traten keine Fehler auf.")
                           : QStringLiteral("Es traten ") + QString::number(ErrorCount) +
                                 QStringLiteral(" Fehler auf.");
  AskOpenProtocolFile(sFileName, true, text);
  return closed;
}

// --- Free routines -------------------------------------------------------------------

void BuildProtocolFileName(const QString &name, const QString &folder, QString &fileName) {
  // Dots in today's date become underscores and colons are dropped, so the date can be part of a
  // file name.
  QString date = todayStr().replace(QLatin1Char('.'), QLatin1Char('_'));
  date.remove(QLatin1Char(':'));
  QString text =
      (removeFileExt(name) + QStringLiteral(" Protokoll ") + date + QStringLiteral(".txt"))
          .trimmed();
  if (!isEmpty(folder)) {
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')) && !prefix.endsWith(QLatin1Char('\\')))
      prefix += QLatin1Char('/');
    // With a folder, the name keeps only its part after the last slash: name "C:/x/Imp.csv" and
    // folder "D:/p" give "D:/p/Imp Protokoll <date>.txt".
    text = prefix + text.mid(namePartStart(text));
  }
  fileName = text;
}

bool OpenProtocol(std::unique_ptr<TProtFile> &protFile, const QString &fileName,
                  const QString &title, const QString &source, const QString &target,
                  const QString &executedBy, const QString &sqlText, bool append,
                  bool detailed) {
  QString path = fileName, name;
  // The file is opened under the name given back by makeFilePathSafe, not under path.
  makeFilePathSafe(path, true, name);
  // An existing file is continued rather than overwritten. createNew and appendAtEnd are always
  // opposite.
  const bool continueFile = append || QFile::exists(name);
  protFile = std::make_unique<TProtFile>(name, !continueFile, continueFile);
  // An unopened file is never handed back: the caller receives a null pointer and false.
  if (!protFile->bOpen) {
    protFile.reset();
    return false;
  }
  TProtFile &p = *protFile;
  p.StartTime = Now();
  p.ErrorList.Clear();
  p.Title = title;
  p.Source = source;
  p.Target = target;
  // A blank executedBy shows as "N/A" in header and footer.
  p.ExecutedBy = isEmpty(executedBy) ? QStringLiteral("N/A") : executedBy;
  p.UserAndComputer = userAndComputer();
  p.SqlText = sqlText;
  p.Detailed = detailed;
  // This must test the same field as CloseProtocol, since the header and the footer are chosen in
  // pairs by Source.
  if (isEmpty(source))
    p.WriteShortHeader();
  else
    p.WriteHeader();
  return true;
}

QString protocolFileFault(const QString &fileName, const QString &reason) {
  // An empty reason is replaced by the system's text for EIO.
  return protocolText(u"Die Protokolldatei %1 konnte nicht geschrieben werden: %2", fileName,
                      reason.isEmpty() ? systemErrorText(EIO) : reason);
}

bool AskOpenProtocolFile(const QString &fileName, bool ask, const QString &text) {
  // Without ask the file is opened directly. The answer reports the choice, not whether shellOpen
  // succeeded.
  const bool open = ask ? showInfoOnce(text, QStringLiteral("Protokolldatei öffnen")) : true;
  if (open) shellOpen(fileName);
  return open;
}
