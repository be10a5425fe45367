// The transport batch file: reading its "[Files]" entries and importing
// each listed file once.
#include "replication/transport_batch.h"

#include <QFileInfo>
#include <QSet>

#include "foundation/context.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "platform/ini_file.h"
#include "platform/string_list.h"
#include "replication/progress_dialog.h"
#include "replication/transport_file.h"
#include "replication/transport_import.h"

namespace {

// The values of "[Files]" in line order.
QStringList batchEntries(const QString &batchFile) {
  // The key names only serve the lookup; the order is the section's own, so "3 = b.trp" written
  // before "1 = a.trp" is imported first.
  TMemIniFile ini(batchFile);
  TStringList keys;
  ini.ReadSection(QStringLiteral("Files"), keys);
  QStringList entries;
  for (int i = 0; i < keys.Count(); ++i)
    entries << ini.ReadString(QStringLiteral("Files"), keys[i], QString());
  return entries;
}

// The file part of an entry: before "--", its first ";" token, trimmed,
// relative to the batch's folder. The pre-check and the loop share it.
QString entryFile(const QString &entry, const QString &folder) {
  // Example: "data.trp;kvd_x;12 -- first" gives "data.trp", then expanded against the folder. An
  // empty file part gives an empty string, which both the pre-check and the loop skip.
  const QString file = entry.section(QStringLiteral("--"), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed();
  return file.isEmpty() ? QString() : expandRelativePath(file, folder);
}

// Without a context GloError counts as empty, which the final check reads as no error.
QString gloError() { return nmqContext() ? nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()) : QString(); }

// A question nobody can answer takes the answer that ends the batch.
bool ask(const QString &text) {
  // Unattended, the text goes to the debug log and false comes back: at the cancel question that
  // keeps the batch running, at the two questions whether to continue it ends the batch.
  if (UnattendedImport()) {
    LogDebugLine(text);
    return false;
  }
  return askYesNo(text);
}

void tell(const QString &text) {
  if (UnattendedImport()) LogDebugLine(text);
  else showInfo(text);
}

}  // namespace

bool transportBatchCheck(QWidget *owner, TnmqCustomConnection *connection, TnmqProtokoll *logger,
                         TnmqDatasource *datasource, const QString &batchFile, bool import,
                         QString &sqlText, bool, bool, bool, bool, bool askToContinue, int,
                         bool openRelations, bool checksumInsteadOfLog, const QString &protocolFile,
                         bool showProgress, TnmqProgressBar *progressBar) {
  if (!import) {
    showNotAvailable();
    return false;
  }
  // Relative entries resolve against this one folder, in the pre-check and in the loop alike.
  const QString folder = QFileInfo(batchFile).absolutePath();
  const QStringList entries = batchEntries(batchFile);
  // One existing file is enough to start; entries naming missing files are dealt with one by one
  // in the loop.
  bool valid = false;
  for (const QString &entry : entries) {
    const QString file = entryFile(entry, folder);
    if (!file.isEmpty() && QFileInfo::exists(file)) valid = true;
  }
  if (!valid) {
    tell(QStringLiteral("In der Datei ") + batchFile + QStringLiteral(" wurden keine gültigen Einträge gefunden.") +
         QStringLiteral("\r\n\r\nEine Transport-Stapeldatei (TRS) hat folgenden Aufbau:\r\n\r\n[Files]\r\n"
                        "1 = datei1.trp\r\n2 = datei2.trp\r\n3 = datei3.trp\r\n..."));
    return false;
  }
  const QString caption = QStringLiteral("Transport-Stapel-Import");
  TfrmProgressDlg *progress =
      showProgress ? BeginProgressCount(owner, caption, QStringLiteral("Transport-Stapel vorbereiten..."),
                                        int(entries.size()), true)
                   : nullptr;
  // GloCancel is reset first so that a cancel left over from an earlier run does not stop this
  // batch at its first entry.
  if (nmqContext()) nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), false);
  // handled holds absolute paths, so one file written relatively and absolutely is imported once;
  // a missing file is added too and never asked about again.
  QSet<QString> handled;
  QString header, lastFile;
  bool failed = false, ok = true;
  for (int i = 0; i < entries.size(); ++i) {
    const bool last = i == entries.size() - 1;
    const bool cancel = (progress && progress->IsCancelled()) ||
                        (nmqContext() && nmqContext()->GetGloParamBool(QStringLiteral("GloCancel"), false));
    // After a failure the user agreed to continue, this question comes once more before the next
    // entry; answering no goes on.
    if ((cancel || failed) && ask(QStringLiteral("Wollen Sie den ") + caption + QStringLiteral(" abbrechen?"))) {
      ok = false;
      break;
    }
    const QString file = entryFile(entries.at(i), folder);
    if (file.isEmpty() || handled.contains(QFileInfo(file).absoluteFilePath())) continue;
    handled.insert(QFileInfo(file).absoluteFilePath());
    if (!QFileInfo::exists(file)) {
      const QString missing = QStringLiteral("Die Transport-Datei ") + file + QStringLiteral(" wurde nicht gefunden.");
      // A missing last file is only reported, as nothing follows; ok stays true, so the result
      // rests on lastFile and GloError.
      if (last) {
        tell(missing);
        break;
      }
      if (!ask(missing + QStringLiteral(" Wollen Sie den Transport-Import trotzdem fortsetzen?"))) break;
      continue;
    }
    TTransportImportArgs args;
    args.connection = connection;
    args.logger = logger;
    args.fileName = file;
    args.modeOverride = -2;
    args.preview = datasource;
    args.withProtocol = true;
    // Cleared before each import so that sqlText comes only from this file's header.
    header.clear();
    args.headerText = &header;
    args.owner = owner;
    args.openRelations = openRelations;
    args.checksumInsteadOfLog = checksumInsteadOfLog;
    args.protocolFile = protocolFile;
    args.showProgress = showProgress;
    args.progressBar = progressBar;
    failed = !transportImport(args);
    lastFile = file;
    // Only a successful import updates sqlText, from header item 1; a failed file leaves the SQL
    // of the previous successful one.
    if (!failed) getTransportHeaderItem(header, 1, sqlText);
    if (progress) progress->StepCount();
    // A failure on the last entry ends the loop by itself; for earlier ones, without askToContinue
    // the batch stops at once, with it the user decides.
    if (failed && !last &&
        (!askToContinue ||
         !ask(QStringLiteral("Bei der Abarbeitung der Stapeldatei ") + batchFile + QStringLiteral(" traten Fehler auf:") +
              QStringLiteral("\r\n") + gloError() + QStringLiteral("\r\n\r\nWollen Sie die Abarbeitung der "
                                                                    "Stapeldatei fortsetzen?")))) {
      ok = false;
      break;
    }
  }
  if (progress) progress->EndProgress();
  // No imported file, or any GloError left by the imports, gives false even when every question
  // was answered to go on; a failed import that leaves GloError empty changes the result only if
  // it broke the loop.
  if (lastFile.isEmpty() || !gloError().isEmpty()) return false;
  return ok;
}
