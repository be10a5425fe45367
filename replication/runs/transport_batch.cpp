// The transport batch file: reading its "[Files]" entries and importing
// each listed file once, or exporting each entry's table into its file.
#include "replication/runs/transport_batch.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "data/data_request.h"
#include "data/datasource.h"
#include "data/sql_surgery.h"
#include "foundation/context_values.h"
#include "foundation/controls_services.h"
#include "foundation/file_routines.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/progress_dialog.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_text_tests.h"
#include "platform/dataset/dataset.h"
#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"
#include "replication/export/export_delivery.h"
#include "replication/export/transport_export.h"
#include "replication/file/md5_sidecar.h"
#include "replication/file/transport_file.h"
#include "replication/import/transport_import.h"
#include "replication/trees/trans_replica.h"

namespace {

const QString crlf = QStringLiteral("\r\n");

// The values of "[Files]" in line order.
QStringList batchEntries(const QString &batchFile) {
  TMemIniFile ini(batchFile);
  TStringList keys;
  ini.ReadSection(QStringLiteral("Files"), keys);
  QStringList entries;
  for (int i = 0; i < keys.Count(); ++i)
    entries << ini.ReadString(QStringLiteral("Files"), keys[i], QString());
  return entries;
}

// A file of a batch is a name in the batch's own folder: no folder part,
// no "..", no drive, so no entry reaches or deletes a file elsewhere.
bool isPlainFileName(const QString &name) {
  return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
         !name.contains(QChar(0));
}

// The file part of an entry: before "--", its first ";" token, trimmed.
QString entryFilePart(const QString &entry) {
  return entry.section(QStringLiteral("--"), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed();
}

// The entry's file in the batch's folder; empty when the entry names none
// or names it otherwise than as a plain name. The pre-check and the loop
// share it.
QString entryFile(const QString &entry, const QString &folder) {
  const QString name = entryFilePart(entry);
  return isPlainFileName(name) ? expandRelativePath(name, folder) : QString();
}

QString notAPlainName(const QString &batchFile, const QString &name) {
  return QStringLiteral("Der Eintrag \"") + name + QStringLiteral("\" der Stapeldatei ") + batchFile +
         QStringLiteral(" ist kein Dateiname in ihrem Ordner und wird nicht bearbeitet.");
}

// A question nobody can answer takes the answer that ends the batch: No
// to going on, Yes to stopping.
bool askGoOn(const QString &text) {
  if (UnattendedImport()) {
    LogDebugLine(text);
    return false;
  }
  return askYesNo(text);
}
bool askStop(const QString &text) {
  if (UnattendedImport()) {
    LogDebugLine(text);
    return true;
  }
  return askYesNo(text);
}

void tell(const QString &text) {
  if (UnattendedImport()) LogDebugLine(text);
  else showInfo(text);
}

void tellError(const QString &text) {
  if (UnattendedImport()) LogDebugLine(text);
  else showError(text);
}

// An entry that is not run: told, and kept in GloError for the batch's result.
bool refuseEntry(const QString &text) {
  tellError(text);
  setGloError(text);
  return false;
}

// One entry of an export batch.
struct ExportEntry {
  QString name;  // the file part as written
  QString file, table, skz;
};

// The entry's part before "--": file (with "TRP" added, in the batch's
// folder; empty when the part is no plain name), table and skz.
ExportEntry exportEntry(const QString &entry, const QString &folder) {
  const QStringList parts = entry.section(QStringLiteral("--"), 0, 0).split(QLatin1Char(';'));
  ExportEntry e;
  e.name = parts.value(0).trimmed();
  e.file = entryFile(entry, folder);
  if (!e.file.isEmpty()) {
    QString changed;
    ensureFileExtension(e.file, QStringLiteral("TRP"), changed);
  }
  e.table = parts.value(1).trimmed();
  e.skz = parts.value(2).trimmed();
  return e;
}

// The entry's table goes into statements of its own: a plain name, with
// an owner at most; its skz is compared as a number.
QString refusedExportEntry(const QString &batchFile, const ExportEntry &entry) {
  if (entry.file.isEmpty()) return notAPlainName(batchFile, entry.name);
  const QStringList parts = entry.table.split(QLatin1Char('.'));
  if (parts.size() > 2 || !std::all_of(parts.begin(), parts.end(), isSqlIdentifier))
    return QStringLiteral("Ungültiger Tabellenname in der Stapeldatei ") + batchFile + QStringLiteral(": ") + entry.table;
  if (!entry.skz.isEmpty() && !isInteger(entry.skz, false))
    return QStringLiteral("Ungültiges skz in der Stapeldatei ") + batchFile + QStringLiteral(": ") + entry.skz;
  return QString();
}

// Unless the files are kept, each listed file, its sidecar and their
// copies in the temporary folder go first, so every table starts a new
// file. False when one could not be deleted (told).
bool clearExportFiles(const QStringList &entries, const QString &folder) {
  for (const QString &entry : entries) {
    QString file = exportEntry(entry, folder).file, requested;
    if (file.isEmpty()) continue;
    QString temp = file;
    if (!copyToTempPath(temp, requested, false)) {
      tellError(QStringLiteral("Fehler beim Löschen der Datei ") + temp);
      return false;
    }
    for (const QString &name : {file, md5FileName(file), md5FileName(temp)}) {
      if (!deleteFileQuiet(name)) {
        tellError(QStringLiteral("Fehler beim Löschen der Datei ") + name);
        return false;
      }
    }
  }
  return true;
}

// Runs sql into the datasource; the error text, empty when it ran.
QString requestRows(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sql) {
  if (!gloParamBool(QStringLiteral("GloUseODAC"))) {
    if (data_request(connection, datasource, sql) == 0) return QString();
    const QString text = gloParamStr(QStringLiteral("GloReconcileText"));
    return text.isEmpty() ? QStringLiteral("data_request") : text;
  }
  try {
    datasource->SetRemoteServer(connection);
    datasource->SetDataMode(1);
    datasource->setSQL(sql);
    datasource->fetch();
    return QString();
  } catch (const Exception &e) {
    return e.Message();
  }
}

// Exports one entry's table into its file; False after the error was told.
bool exportTable(QWidget *owner, TnmqCustomConnection *connection, TnmqDatasource *datasource,
                 const TMemIniFile &ini, const ExportEntry &entry, int defaultMode, bool showProgress,
                 QString &sqlText) {
  QString sql;
  readIniMultiLine(ini, entry.table, QStringLiteral("Sql"), sql);
  const QString modeText = ini.ReadString(entry.table, QStringLiteral("Modus"), QString()).trimmed();
  const int mode = modeText.isEmpty() ? defaultMode : modeText.toInt();
  if (sql.trimmed().isEmpty()) {
    sql = QStringLiteral("select * from ") + entry.table;
    if (!entry.skz.isEmpty()) sql = sqlAddWhere(sql, QStringLiteral("skz = ") + entry.skz, false);
  }
  sqlText = sql;
  QString error = requestRows(connection, datasource, sql);
  if (error.isEmpty() && datasource->RecordCount() <= 0) {
    // An empty result still writes the table's block, from a set without rows.
    sql = QStringLiteral("select * from ") + sqlGetFromTable(sql, 1, false) + QStringLiteral(" where id = '-1'");
    error = requestRows(connection, datasource, sql);
  }
  if (!error.isEmpty()) return refuseEntry(QStringLiteral("Fehler bei Transportreplikation: ") + error + crlf + sql);
  if (ini.ReadString(QStringLiteral("options"), QStringLiteral("NoTransReplicaDef"), QStringLiteral("0")).trimmed() ==
      QStringLiteral("1"))
    return transportExport({.datasource = datasource,
                            .fileName = entry.file,
                            .append = true,
                            .withProtocol = true,
                            .mode = mode,
                            .ownerForm = owner,
                            .protocolTitle = entry.table,
                            .showProgress = showProgress});
  TTransReplica replica;
  if (!replica.Parse(connection, entry.table, QString())) return false;
  return replica.transportExportReplica(datasource, entry.file, QString(), entry.table, true, true, true,
                                        showProgress, mode, nullptr);
}

const QString exportHelp = QStringLiteral(
    "Eine Transport-Stapeldatei (TRS) hat folgenden Aufbau:\r\n\r\n[Files]\r\n"
    "1 = datei1.trp;Tabelle1      -- Kommentar1\r\n2 = datei2.trp;Tabelle2;skz  -- Kommentar2\r\n"
    "3 = datei3.trp;Tabelle3      -- Kommentar3\r\n...\r\n[Tabelle1]\r\n"
    "; abweichende SQL-Anweisung, falls leer dann 'select * from Tabelle1'\r\n"
    "Sql = select * from Tabelle1 where a = b\r\n\r\n[Tabelle2]\r\n"
    "; abweichende SQL-Anweisung, falls leer dann 'select * from Tabelle2'\r\n"
    "Sql#1 = select * from Tabelle1\r\nSql#2 = where a = b\r\nModus = 3\r\n...");

}  // namespace

namespace {

// What the loop over the entries needs of the call.
struct BatchRun : TransportBatchRequest {
  QString folder;
};

// Whether the batch has something to run; tells why not. An export first
// deletes the listed files unless they are kept.
bool batchValid(const BatchRun &run, const QStringList &entries, bool keepFiles) {
  if (run.import) {
    for (const QString &entry : entries) {
      const QString file = entryFile(entry, run.folder);
      if (!file.isEmpty() && QFileInfo::exists(file)) return true;
    }
    tell(QStringLiteral("In der Datei ") + run.batchFile + QStringLiteral(" wurden keine gültigen Einträge gefunden.") +
         QStringLiteral("\r\n\r\nEine Transport-Stapeldatei (TRS) hat folgenden Aufbau:\r\n\r\n[Files]\r\n"
                        "1 = datei1.trp\r\n2 = datei2.trp\r\n3 = datei3.trp\r\n..."));
    return false;
  }
  if (!entries.isEmpty()) return keepFiles || clearExportFiles(entries, run.folder);
  const QString caption =
      QStringLiteral("In der Datei ") + run.batchFile + QStringLiteral(" wurden keine gültigen Einträge gefunden");
  if (UnattendedImport()) LogDebugLine(caption + crlf + exportHelp);
  else ShowMemoDlg(caption, exportHelp, false);
  return false;
}

// One import entry. handled: False when the entry was skipped; stop: end
// the batch (a missing file not to be passed over).
bool importEntry(const BatchRun &run, const QString &entry, bool last, QSet<QString> &seen, QString &header,
                 bool &handled, bool &stop) {
  handled = false;
  const QString file = entryFile(entry, run.folder);
  if (file.isEmpty() && !entryFilePart(entry).isEmpty()) {
    handled = true;
    return refuseEntry(notAPlainName(run.batchFile, entryFilePart(entry)));
  }
  if (file.isEmpty() || seen.contains(QFileInfo(file).absoluteFilePath())) return true;
  seen.insert(QFileInfo(file).absoluteFilePath());
  if (!QFileInfo::exists(file)) {
    const QString missing = QStringLiteral("Die Transport-Datei ") + file + QStringLiteral(" wurde nicht gefunden.");
    if (last) {
      tell(missing);
      stop = true;
    } else {
      stop = !askGoOn(missing + QStringLiteral(" Wollen Sie den Transport-Import trotzdem fortsetzen?"));
    }
    return true;
  }
  handled = true;
  TTransportImportArgs args;
  args.connection = run.connection;
  args.logger = run.logger;
  args.fileName = file;
  args.modeOverride = -2;
  args.preview = run.datasource;
  args.withProtocol = true;
  header.clear();
  args.headerText = &header;
  args.owner = run.owner;
  args.checksumInsteadOfLog = run.checksumInsteadOfLog;
  args.protocolFile = run.protocolFile;
  args.showProgress = run.showProgress;
  args.progressBar = run.progressBar;
  return transportImport(args);
}

}  // namespace

bool transportBatchCheck(const TransportBatchRequest &request, QString &sqlText) {
  const BatchRun run{request, QFileInfo(request.batchFile).absolutePath()};
  const QStringList entries = batchEntries(run.batchFile);
  if (!batchValid(run, entries, run.keepFiles)) return false;
  const QString caption = run.import ? QStringLiteral("Transport-Stapel-Import") : QStringLiteral("Transport-Stapel-Export");
  TfrmProgressDlg *progress =
      run.showProgress ? BeginProgressCount(run.owner, caption, QStringLiteral("Transport-Stapel vorbereiten..."),
                                        int(entries.size()), true)
                   : nullptr;
  // The entries each switch the wait cursor; the batch keeps it steady.
  const THourGlassSuspended steadyCursor;
  setGloCancel(false);
  const TMemIniFile ini(run.batchFile);
  QSet<QString> seen;
  QString header, lastFile, exportSql;
  bool failed = false, ok = true;
  for (int i = 0; i < entries.size(); ++i) {
    const bool last = i == entries.size() - 1;
    const bool cancel = (progress && progress->IsCancelled()) || gloParamBool(QStringLiteral("GloCancel"));
    if ((cancel || failed) && askStop(QStringLiteral("Wollen Sie den ") + caption + QStringLiteral(" abbrechen?"))) {
      ok = false;
      break;
    }
    bool handled = true, stop = false;
    try {
      if (run.import) {
        failed = !importEntry(run, entries.at(i), last, seen, header, handled, stop);
        if (stop) break;
        if (handled) {
          lastFile = entryFile(entries.at(i), run.folder);
          if (!failed) getTransportHeaderItem(header, 1, sqlText);
        }
      } else {
        const ExportEntry entry = exportEntry(entries.at(i), run.folder);
        lastFile = entry.file;
        const QString refused = refusedExportEntry(run.batchFile, entry);
        failed = !refused.isEmpty() ? !refuseEntry(refused)
                                    : !exportTable(run.owner, run.connection, run.datasource, ini, entry, run.defaultMode, run.showProgress,
                                                   exportSql);
        if (!exportSql.isEmpty()) sqlText = exportSql;
      }
    } catch (const Exception &e) {
      // The entry failed; the batch ends with its outcome.
      const QString place = QStringLiteral("transportBatchCheck()");
      if (UnattendedImport()) LogDebugLine(exceptionReportText(e, windowObject(run.owner), place));
      else ReportException(e, windowObject(run.owner), place);
      if (progress) progress->EndProgress();
      return false;
    }
    if (!handled) continue;
    if (progress) progress->StepCount();
    if (failed && !last &&
        (!run.askToContinue ||
         !askGoOn(QStringLiteral("Bei der Abarbeitung der Stapeldatei ") + run.batchFile + QStringLiteral(" traten Fehler auf:") +
              crlf + gloError() + QStringLiteral("\r\n\r\nWollen Sie die Abarbeitung der Stapeldatei fortsetzen?")))) {
      ok = false;
      break;
    }
  }
  if (progress) progress->EndProgress();
  if (lastFile.isEmpty() || !gloError().isEmpty()) return false;
  if (!run.import) {
    sqlText.clear();
    deliverExportFile(lastFile, run.openResult, run.packResult, run.mail, false);
  }
  return ok;
}
