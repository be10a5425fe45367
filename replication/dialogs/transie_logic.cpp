// The transport-replication dialog's rules, settings and OK flow.
#include "replication/dialogs/transie_logic.h"

#include <QFileInfo>

#include "data/data_request.h"
#include "data/datasource.h"
#include "data/object_table_sql.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_dialogs.h"
#include "foundation/file_names.h"
#include "foundation/file_routines.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/progress_dialog.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"
#include "replication/dialogs/last_file_dialogs.h"
#include "replication/export/export_delivery.h"
#include "replication/export/transport_export.h"
#include "replication/file/md5_sidecar.h"
#include "replication/runs/transport_batch.h"
#include "replication/trees/trans_replica.h"
#include "replication/trees/transport_export_replica.h"

namespace {

// Booleans are written to the ini as "1" or "0".
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// AllEntries walks every root and WithSubEntries the focused node with its children; CurrentOnly
// and any other mode walk the focused node alone.
TTransieNodeWalker::Scope scopeOf(int mode) {
  return mode == TTransieLogic::AllEntries       ? TTransieNodeWalker::AllRoots
         : mode == TTransieLogic::WithSubEntries ? TTransieNodeWalker::FocusedWithChildren
                                                 : TTransieNodeWalker::FocusedOnly;
}

// Shows the record being exported (its "bez", else its key value); a
// cancel the user confirms ends the run.
bool progressMessage(TnmqDatasource *datasource, const QString &keyValue) {
  // Without a progress dialog the export always continues.
  if (!frmProgressDlg) return true;
  const TField *bez = datasource->FindField(QStringLiteral("bez"));
  const QString name = bez && !bez->AsString().isEmpty() ? bez->AsString() : keyValue;
  // This is false only when the dialog reports a cancel and the user then answers yes; answering
  // no resumes the export.
  return frmProgressDlg->SetMessage(name + QStringLiteral("...")) ||
         !askYesNo(QStringLiteral("Wollen Sie den Transport-Export abbrechen?"));
}

// makeNameSafe takes a non-const name, hence the copy; its answer is returned.
QString safeName(const QString &name) {
  QString copy = name, result;
  return makeNameSafe(copy, result);
}

}  // namespace

// The number before ";" is the value kept in importMode; the default "6" is the first item.
QStringList TTransieLogic::importModeItems() {
  return {QStringLiteral("6;Vorhandene aktualisieren (immer), restliche anhängen"),
          QStringLiteral("3;Vorhandene aktualisieren (wenn neuer), restliche anhängen"),
          QStringLiteral("4;Vorhandene löschen, alle anhängen"),
          QStringLiteral("7;*** vorhandene ignorieren; nicht vorhandene anhängen"),
          QStringLiteral("8;*** vorhandene aktualisieren, wenn älter; nicht vorhandene anhängen"),
          QStringLiteral("9;*** vorhandene immer aktualisieren; nicht vorhandene anhängen")};
}

TTransieLogic::TTransieLogic(TnmqCustomConnection *remoteServer, TTransieNodeWalker *walker,
                             TnmqDatasource *datasource, const QString &section, const QString &baseFileName,
                             const QString &definition, bool batchOnly)
    : remoteServer_(remoteServer), walker_(walker), datasource_(datasource), section_(section),
      callerBaseName_(baseFileName), baseName_(baseFileName), definition_(definition) {
  // Settings are read first, so batchOnly below overrides a saved mode.
  loadSettings();
  if (batchOnly) {
    setMode(Batch);
    // Only Batch stays selectable; the three export modes are disabled.
    modeEnabled[AllEntries] = modeEnabled[WithSubEntries] = modeEnabled[CurrentOnly] = false;
  }
}

QString TTransieLogic::iniFile() const { return gloParamStr("GloIniFile"); }

// ---- Settings -----------------------------------------------------------------

void TTransieLogic::loadSettings() {
  const QString ini = iniFile();
  // This is disabled before the saved mode is checked, so a saved WithSubEntries falls back to
  // AllEntries when there is no walker.
  if (!walker_) modeEnabled[WithSubEntries] = false;
  int saved = readIniInt(ini, section_, QStringLiteral("TransRep_Mode"), 0);
  // Example: a saved 5 is out of range, and a saved 1 without a walker is disabled; both become
  // AllEntries.
  if (saved < 0 || saved > Batch || !modeEnabled[saved]) saved = AllEntries;
  mode = saved;
  batchFileName = readIni(ini, section_, QStringLiteral("TransRep_LastBatch"), QString());
  // The offered file name below is built from the base name, so the base name must match the
  // loaded mode.
  updateBaseFileName();
  fileName.clear();
  const QString last = unixPath(readIni(ini, section_, QStringLiteral("TransRep_LastFile"), QString()));
  // Only the folder of the last file is kept. The name is rebuilt from the base name: a last file
  // "D:/exp/old.trp" and base "Kunden_Meier" give the folder of "D:/exp/old.trp" plus the safe
  // form of "Kunden_Meier" and ".trp".
  if (!last.isEmpty()) fileName = getFilePath(last) + safeName(baseName_) + QStringLiteral(".trp");
  append = readIniBool(ini, section_, QStringLiteral("TransRep_Append"), false);
  zip = readIniBool(ini, section_, QStringLiteral("TransRep_zip"), false);
  eMail = readIniBool(ini, section_, QStringLiteral("TransRep_email"), false);
  // The order matters. setMode clears zip and e-mail in batch, then setZip clears append when zip
  // was saved. With both saved, zip wins, and setAppend only recomputes zipEnabled.
  setMode(mode);
  setZip(zip);
  setAppend(append);
}

void TTransieLogic::saveSettings() const {
  const QString ini = iniFile();
  writeIni(ini, section_, QStringLiteral("TransRep_LastFile"), fileName, false);
  writeIni(ini, section_, QStringLiteral("TransRep_LastBatch"), batchFileName, false);
  writeIni(ini, section_, QStringLiteral("TransRep_Mode"), QString::number(mode), false);
  writeIni(ini, section_, QStringLiteral("TransRep_Append"), flag(append), false);
  writeIni(ini, section_, QStringLiteral("TransRep_zip"), flag(zip), false);
  writeIni(ini, section_, QStringLiteral("TransRep_email"), flag(eMail), false);
}

// The name the transport file is offered under.
void TTransieLogic::updateBaseFileName() {
  // With no active dataset the base name keeps its previous value.
  if (!datasource_ || !datasource_->DataSet() || !datasource_->DataSet()->Active()) return;
  if (mode == AllEntries) {
    baseName_ = callerBaseName_;
  } else if (mode == Batch) {
    // A batch that names no existing file disables the export panel and offers no base name; an
    // existing one offers its name without extension.
    exportPanelEnabled = QFileInfo(batchFileName).isFile();
    baseName_ = exportPanelEnabled ? getFileNameWithoutExt(batchFileName) : QString();
  } else {
    baseName_ = callerBaseName_;
    TField *bez = datasource_->FindField(QStringLiteral("bez"));
    // Example: caller base "Kunden" and bez "Meier" give "Kunden_Meier"; an empty bez leaves
    // "Kunden".
    if (bez && !bez->AsString().isEmpty()) baseName_ += QLatin1Char('_') + bez->AsString();
  }
}

// ---- Control rules ------------------------------------------------------------

void TTransieLogic::setMode(int newMode) {
  mode = newMode;
  const bool batch = mode == Batch;
  fileControlsEnabled = !batch;
  batchEditEnabled = batch;
  // A batch run packs and mails nothing, so both options are cleared and disabled.
  if (batch) zip = eMail = false;
  zipEnabled = eMailEnabled = !batch;
  if (!batch) {
    // Outside batch, zip can be chosen only while append is off.
    zipEnabled = !append;
    exportPanelEnabled = true;
  }
  // The base name depends on the mode, so it is recomputed on every switch.
  updateBaseFileName();
}

void TTransieLogic::setAppend(bool on) {
  append = on;
  // Append and zip exclude each other; in batch zip stays disabled whatever append is.
  if (on) zip = false;
  if (mode != Batch) zipEnabled = !on;
}

void TTransieLogic::setZip(bool on) {
  zip = on;
  if (on) append = false;
  // Append can be chosen only while zip is off.
  appendEnabled = !on;
}

void TTransieLogic::setEMail(bool on) {
  eMail = on;
  if (on) {
    // E-mail sends a packed file, so it turns zip on (which clears append) and turns automatic
    // opening off.
    setZip(true);
    autoOpen = false;
  }
}

void TTransieLogic::leaveBatchEdit() {
  // A name that is not an existing file leaves the mode as it is.
  if (QFileInfo(batchFileName).isFile()) setMode(Batch);
}

bool TTransieLogic::chooseFile() {
  const bool fromEdit = !fileName.isEmpty();
  const QString folder = fromEdit ? getFilePath(unixPath(fileName)) : QString();
  // An entered file name wins; otherwise the dialog offers the safe base name with ".trp" and no
  // folder.
  const QString name = fromEdit ? getFileName(unixPath(fileName)) : safeName(baseName_) + QStringLiteral(".trp");
  const QString chosen = selectFileToSave(nullptr, QString(), folder, name, QStringLiteral("Transport-Dateien"),
                                          QStringLiteral("trp"));
  // A cancel leaves fileName unchanged.
  if (chosen.isEmpty()) return false;
  fileName = chosen;
  return true;
}

bool TTransieLogic::chooseBatch() {
  QString chosen;
  // The start folder passed is empty, so the dialog opens in the remembered batch's folder. The
  // current batchFileName is preselected, or the remembered name when there is none. The choice is
  // remembered under "LastfileTransportstapel" of an empty owner name.
  openDialogLastfileSimple(nullptr, QStringLiteral("Transportstapel"), QString(), chosen,
                           QStringLiteral("Transportstapel-Dateien"), QStringLiteral("trs"), batchFileName);
  if (chosen.isEmpty()) return false;
  batchFileName = chosen;
  // An existing chosen file switches the dialog to Batch mode.
  leaveBatchEdit();
  return true;
}

// ---- OK -------------------------------------------------------------------------

TTransieLogic::Outcome TTransieLogic::ok() {
  // Settings are saved before the checks, so they are kept even when the dialog stays open.
  saveSettings();
  const bool batch = mode == Batch;
  const QString file = (batch ? batchFileName : fileName).trimmed();
  if (file.isEmpty()) {
    showInfo(QStringLiteral("Geben Sie bitte einen Dateinamen an."));
    return Stay;
  }
  // Only the export target is confirmed for overwriting; in batch the file must already exist,
  // which runBatch checks.
  if (!batch && QFileInfo::exists(file) &&
      !askYesNo(QStringLiteral("Wollen Sie die bestehende Datei ") + file + QStringLiteral(" überschreiben?")))
    return Stay;
  title = file;
  // GloError is cleared so that a message shown after a failure comes from this run.
  setGloError(QString());
  bool keyMissing = false;
  const bool success = batch ? runBatch(file) : runExport(file, keyMissing);
  if (success) {
    // Only an export file is delivered; it is packed when zip or e-mail is on.
    if (!batch) deliverExportFile(file, autoOpen, zip || eMail, eMail, true);
    return CloseOk;
  }
  const QString error = gloParamStr("GloError");
  if (!error.isEmpty()) showInfo(error);
  // A missing key column cannot be fixed in the dialog, so it closes as cancelled; other failures
  // keep it open for another try.
  return keyMissing ? CloseCancel : Stay;
}

bool TTransieLogic::runBatch(const QString &file) {
  if (!checkFileExists(file)) return false;
  std::unique_ptr<TempDatasource> work;
  TTransReplica *replica = nullptr;
  // Without a definition from the caller, the batch uses "kvd_s00 sid".
  const QString definition = definition_.isEmpty() ? QStringLiteral("kvd_s00 sid") : definition_;
  if (!transportExportReplicaInit(remoteServer_, work, replica, definition)) return false;
  QString sql;
  // In batch, append means keeping the files, and zip or e-mail packs the result.
  const bool ok = transportBatchCheck({.connection = remoteServer_,
                                       .datasource = work->get(),
                                       .batchFile = file,
                                       .import = false,
                                       .keepFiles = append,
                                       .openResult = autoOpen,
                                       .packResult = zip || eMail,
                                       .mail = eMail,
                                       .askToContinue = true,
                                       .defaultMode = importMode.toInt(),
                                       .checksumInsteadOfLog = false,
                                       .showProgress = true},
                                      sql);
  // The replica is closed with the check's result, and the close's answer becomes the run's.
  return transportExportReplicaClose(work, replica, file, false, ok);
}

bool TTransieLogic::runExport(const QString &fileArg, bool &keyMissing) {
  // The count comes from a walk whose visitor always continues. Without a walker, AllEntries
  // counts the records and the other modes a single one.
  const int count = walker_ ? walker_->walk(scopeOf(mode), [] { return true; })
                            : (mode == AllEntries ? datasource_->RecordCount() : 1);
  QString definition = definition_;
  // The definition is derived from the first table of the datasource's last SQL.
  if (definition.isEmpty())
    definition = GetTransReplicaDefinition(sqlGetFromTable(datasource_->GetInternLastSQL(), 1, false), QString(), false,
                                           true, QString());
  std::unique_ptr<TempDatasource> work;
  TTransReplica *replica = nullptr;
  if (!transportExportReplicaInit(remoteServer_, work, replica, definition)) return false;
  QString file = fileArg, requested;
  // After this call, file names the path that is written and requested the target it is moved to
  // below; a failure skips the export but still closes the replica.
  bool ok = copyToTempPath(file, requested, append);
  const TTempPathCopy workingCopy(file, requested);
  if (ok) {
    QString key = replica->RootKey();
    // The root key, else MAIN_ID, must be a field of the datasource so that each record's key
    // value can be read.
    if (!datasource_->FindField(key)) key = QStringLiteral("MAIN_ID");
    if (!datasource_->FindField(key)) {
      setGloError(QStringLiteral("Das Schlüsselfeld ") + replica->RootKey().toUpper() +
                  QStringLiteral("/ID ist nicht in der Abfrage enthalten. Der Export kann nicht durchgeführt werden."));
      keyMissing = true;
      ok = false;
    } else {
      TfrmProgressDlg *progress = BeginProgress(nullptr, QStringLiteral("Transport-Replikation: ") + fileArg,
                                                QStringLiteral("Transport-Replikation..."), count, true);
      try {
        // An exception is reported and counted as a failure, so the progress ends and the replica
        // is still closed below.
        ok = exportRecords(file, key, count, *replica, work->get());
      } catch (const Exception &e) {
        ReportException(e, nullptr, QStringLiteral("actOkExecute()"));
        ok = false;
      }
      if (progress) progress->EndProgress();
    }
  }
  // The replica is closed on success and failure alike and receives the result so far.
  ok = transportExportReplicaClose(work, replica, file, false, ok);
  // The file is delivered only with its sidecar.
  if (ok && !moveFromTempPath(file, requested)) {
    setGloError(QStringLiteral("Die Datei ") + requested + QStringLiteral(" konnte nicht erstellt werden."));
    ok = false;
  }
  // The checksum file is written only after the move succeeded.
  if (ok && !writeMd5File(file)) {
    setGloError(QStringLiteral("Die Prüfsummen-Datei ") + md5FileName(file) +
                QStringLiteral(" konnte nicht geschrieben werden."));
    ok = false;
  }
  return ok;
}

bool TTransieLogic::exportRecords(const QString &file, const QString &keyColumn, int count, TTransReplica &replica,
                                  TnmqDatasource *work) {
  const int importModeValue = importMode.toInt();
  // Without a walker, all entries go out in one call over the whole datasource.
  if (!walker_ && mode == AllEntries)
    return replica.transportExportReplica(datasource_, file, QString(), title, true, append, true, true, importModeValue,
                                          nullptr);
  int done = 0;
  bool ok = true;
  auto exportOne = [&]() {
    const QString keyValue = datasource_->FindField(keyColumn)->AsString();
    if (!progressMessage(datasource_, keyValue)) return ok = false;
    // Only the first record follows the append option; later ones append to the file it started.
    // Example with count 3: done 0 uses append, done 1 and 2 append, and done 2 is marked last.
    const bool appendThis = done == 0 ? append : true;
    const bool last = done == count - 1;
    ++done;
    if (section_ == QStringLiteral("frmKat")) {
      // A catalogue row exports the rows of the object table it describes.
      QString sql;
      BuildObjectTableSql(datasource_, sql);
      // A row without an object table is skipped without a progress step; it still counts toward
      // done.
      if (sql.isEmpty()) return true;
      const QString table = sqlGetFromTable(sql, 1, false);
      // The replica is parsed anew for each row's table before that table's rows are requested
      // into work.
      if (!replica.Parse(remoteServer_, table, GetTransReplicaDefinition(table, QString(), false, true, QString())))
        return ok = false;
      if (data_request(remoteServer_, work, sql) != 0) {
        showError(QStringLiteral("Fehler bei Transportreplikation: ") + gloParamStr("GloReconcileText") +
                  QStringLiteral("\r\n") + sql);
        return ok = false;
      }
      ok = replica.transportExportReplica(work, file, QString(), title, true, appendThis, last, false, importModeValue,
                                          nullptr);
    } else {
      ok = replica.transportExportReplica(datasource_, file, keyValue, title, false, appendThis, last, false,
                                          importModeValue, nullptr);
    }
    if (frmProgressDlg) frmProgressDlg->Step();
    return ok;
  };
  // Without a walker, only the current record is exported.
  if (!walker_) return exportOne();
  // The walk stops at the first record whose export fails or is cancelled; ok keeps that result.
  walker_->walk(scopeOf(mode), exportOne);
  return ok;
}
