// The run of one participant: its client, the import of its input folder,
// the export of its definitions, packing and copying the archives, and
// the rows that record it.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "data/db_utils.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/program_ini.h"
#include "foundation/prot_file.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "foundation/txt_file.h"
#include "manager/installation_identity.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_view.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/fault_point.h"
#include "platform/own_folder.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "platform/ui_service.h"
#include "replication/bookkeeping/imported_changes.h"
#include "replication/bookkeeping/next_export_bound.h"
#include "replication/bookkeeping/stamped_runs.h"
#include "replication/export/transport_export.h"
#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "replication/rules/replication_direction.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/shared_input_folders.h"
#include "replication/runs/transport_import_dir.h"

namespace {

TnmqContext &ctx() { return *nmqContext(); }

// The folder of a run's own files below its output folder.
const QString kTempName = QStringLiteral("Temp");

}  // namespace

QString TSyncomatCore::GetStatusTrimmed() const { return trimTrailingStr(statusText_, QStringLiteral("."), 0); }

// GloMandant from the participant's code or the setting, GloMandantSID
// from kvd_s50. False when the run is to end without work: the client was
// not found or the question was declined.
bool TSyncomatCore::resolveClient(bool information) {
  ctx().SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("-1"));
  const QString code = dsS1722_.asString(QStringLiteral("code"));
  const QString client = getParam(QStringLiteral("use_mandant_code")) == QLatin1String("1")
                             ? copyFrom(getToken(code, QStringLiteral("_"), 1), 2)
                             : getParam(QStringLiteral("mandant"));
  ctx().SetGloParamStr(QStringLiteral("GloMandant"), client);
  if (client.isEmpty()) {
    ctx().SetGloParamStr(QStringLiteral("GloMandantSID"), dsS1722_.asString(QStringLiteral("s50_sid")));
    return true;
  }
  const QString sid = dbLookup(connection_.get(), QStringLiteral("kvd_s50"), QStringLiteral("1"), client,
                               QStringLiteral("code"), QStringLiteral("sid"), QStringLiteral(";"));
  if (isNoValue(sid)) {
    showInfo(QStringLiteral("Der Mandant <") + client + QStringLiteral("> wurde nicht gefunden."));
    return false;
  }
  ctx().SetGloParamStr(QStringLiteral("GloMandantSID"), sid);
  if (!getParamBool(QStringLiteral("mandant_query"))) return true;
  return askYesNo((information ? QStringLiteral("Wollen Sie die Info für den Mandanten <")
                               : QStringLiteral("Wollen Sie die Replikation für den Mandanten <")) +
                  client + QStringLiteral("> durchführen?"));
}

void TSyncomatCore::lockForRun(bool locked) {
  if (view_) view_->SetLocked(locked);
  if (locked) {
    setStatus(QStringLiteral("Replikation vorbereiten..."));
    dsS1711_.disableControls();
    dsS1711_.setFilter(QStringLiteral("tv_img = 1"));
  } else {
    dsS1711_.setFilter(QString());
    dsS1711_.enableControls();
  }
}

void TSyncomatCore::resetRunDisplay() {
  for (TCoreProgressBar *bar : {&pb1, &pb2, &pb3}) bar->SetPosition(0);
  label1.SetCaption(QStringLiteral("0/0"));
  label2.SetCaption(QStringLiteral("0/0"));
  label3.SetCaption(QString());
}

// The folders of a run: its input folder, its output folder (held by the
// outbox for the archives) and, below the output folder's Temp, the
// run's own folder, named by the installation's identity: it holds what
// this installation's runs write there and nothing else, so another
// installation whose participant writes the same output folder never
// meets it. Temp and the run's folder are the program's own: no one else
// may make entries there. In a real run the archives that killed runs left
// staged in the output folder are settled by the participant's stamp, then
// the run's folder is emptied of what an earlier run of this installation
// left (one pass runs at a time) but other participants' archives. Each
// folder is made when missing and opened without following a symbolic
// link in its place: a link refuses the run, and nothing is deleted
// through it. An input folder that is one of the installation's output
// folders refuses the run too: it would take in the archives this
// installation has not yet handed on.
bool TSyncomatCore::prepareFolders(bool importOn, bool exportOn, bool information, const QString &inputFolder) {
  const auto refuse = [this](const TOwnFolder &folder) {
    if (folder.Fault() == TFolderFault::Link || folder.Fault() == TFolderFault::NotPrivate)
      return refuseRun(folder.Refusal());
    // Why, as the system says it (a full disk, no right to write there).
    const int error = folder.SystemError();
    return refuseRun(protocolText(u"Das Verzeichnis %1 konnte nicht angelegt werden.", folder.Path()),
                     error != 0 ? systemErrorText(error) : QString());
  };
  TOwnFolder input, output, temp, own;
  if (importOn && !input.Open(inputFolder, TFolderMake::All)) return refuse(input);
  const QString outPath = dsS1722_.asString(QStringLiteral("out_path"));
  // An import alone settles what lies staged there, when the folder exists.
  if (!outPath.isEmpty() && !output.Open(outPath, exportOn ? TFolderMake::All : TFolderMake::None) &&
      (exportOn || output.Fault() != TFolderFault::Missing))
    return refuse(output);
  const QString identity = installationIdentity(programIniFile(QLatin1String(kIniFile)));
  if (exportOn) {
    if (!(temp.OpenSub(output, kTempName, true) && temp.RequireOwn())) return refuse(temp);
    if (!(own.OpenSub(temp, identity, true, 0700) && own.RequireOwn())) return refuse(own);
  } else if (temp.OpenSub(output, kTempName, false) && temp.RequireOwn()) {
    own.OpenSub(temp, identity, false);
  }
  inputShared_ = false;
  if (importOn) {
    const QString owner = outputFolderOwner(input);
    if (!owner.isEmpty())
      return refuseRun(protocolText(u"Das Eingangsverzeichnis %1 des Teilnehmers %2 ist das Ausgangsverzeichnis des "
                                    u"Teilnehmers %3. Aus ihm wird nicht importiert.",
                                    input.Path(), dsS1722_.asString(QStringLiteral("code")), owner));
    QStringList readers = participantsReading(input, participantFolders());
    readers.removeAll(dsS1722_.asString(QStringLiteral("code")));
    inputShared_ = !readers.isEmpty();
  }
  const QString code = dsS1722_.asString(QStringLiteral("code"));
  // Participants whose archives get the same names move each other's to
  // later seconds.
  int alike = 0;
  if (exportOn)
    forEachParticipant([&] { alike += TArchiveOutbox::AlikeCodes(code, dsS1722_.asString(QStringLiteral("code"))); });
  outbox_.Hold(std::move(output), std::move(temp), std::move(own), identity, std::max(alike, 1));
  if (information) return true;
  const TDateTime stamp = dsS1722_.asDateTime(QStringLiteral("last_repli"));
  QString error;
  inputTellsSender_ = false;
  emptiedInput_.clear();
  if (importOn && !inputFolderTellsSender(connection_.get(), code, input, inputShared_, inputTellsSender_, error)) {
    WriteProtocol(inputFolderNotNoted(code, error), QString(), true, QString());
    return false;
  }
  QList<TStampedRun> runs;
  if (!readStampedRuns(connection_.get(), code, runs, error)) {
    WriteProtocol(protocolText(u"Die gestempelten Läufe des Teilnehmers %1 konnten nicht gelesen werden: %2", code, error),
                  QString(), true, QString());
    return false;
  }
  // Who staged the stamped runs' copies, as the database says.
  if (!outbox_.Settle(code, stamp, runs, error)) {
    WriteProtocol(error, QString(), true, QString());
    return false;
  }
  if (exportOn) outbox_.ClearSource(code);
  return true;
}

bool TSyncomatCore::refuseRun(const QString &text, const QString &reason) {
  // Unattended the error row says it.
  if (uiService().canPersonAnswer()) showError(reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason);
  WriteProtocol(text, reason, true, QString());
  return false;
}

void TSyncomatCore::runFault(const QString &text) {
  repliProtocolText += text + QStringLiteral("\r\n");
  sayRunFault(text);
}

void TSyncomatCore::sayRunFault(const TFailureText &text) {
  showError(text.said);
  QString reason;
  if (!AppendLogLine(runProtocolFile_, text.text, &reason))
    repliProtocolText += protocolFileFault(runProtocolFile_, reason) + QStringLiteral("\r\n");
}

// The code of the first participant (in the order of the codes) whose
// output folder is the folder input holds; empty when there is none.
QString TSyncomatCore::outputFolderOwner(const TOwnFolder &input) {
  QString owner;
  forEachParticipant([&] {
    const QString outPath = dsS1722_.asString(QStringLiteral("out_path"));
    if (owner.isEmpty() && !outPath.isEmpty() && input.IsFolder(outPath))
      owner = dsS1722_.asString(QStringLiteral("code"));
  });
  return owner;
}

QList<TParticipantFolder> TSyncomatCore::participantFolders() {
  QList<TParticipantFolder> folders;
  forEachParticipant([&] {
    folders.append({dsS1722_.asString(QStringLiteral("code")), dsS1722_.asString(QStringLiteral("in_path"))});
  });
  return folders;
}

QString TSyncomatCore::inputFolderNotNoted(const QString &code, const QString &reason) {
  return protocolText(u"Das Eingangsverzeichnis des Teilnehmers %1 konnte nicht vermerkt werden: %2", code, reason);
}

void TSyncomatCore::warnSharedInputFolders() {
  for (const TSharedInputFolder &shared : sharedInputFolders(participantFolders())) {
    // Its readers that do not run in this pass (or do not import) tell no
    // sender either once the folder is theirs alone again.
    for (const QString &code : shared.codes)
      if (QString error; !noteInputFolderShared(connection_.get(), code, error))
        WriteProtocol(inputFolderNotNoted(code, error), QString(), true, QString());
    WriteProtocol(protocolText(u"Das Eingangsverzeichnis %1 lesen die Teilnehmer %2. Seine Dateien nennen keinen "
                               u"Absender: Positionen, die der Datei eines Baums fehlen, werden nicht als gelöscht "
                               u"markiert. Leiten Sie die Dateien jedes Teilnehmers zuerst in ein eigenes Verzeichnis "
                               u"und tragen Sie es dann als sein Eingangsverzeichnis ein; was hier noch liegt, bleibt "
                               u"liegen und wird ohne Absender importiert.",
                               shared.folder, shared.codes.join(QStringLiteral(", "))),
                  QString(), false, QStringLiteral("WARNUNG"));
  }
}

bool TSyncomatCore::runImport(bool information, const QString &inputFolder, const QString &importText) {
  labelTabelle.SetCaption(QStringLiteral("Datei................"));
  resetRunDisplay();
  setStatus(importText + QStringLiteral("..."));
  bool held = false;
  const bool result =
      transportImportDir(nullptr, connection_.get(), inputFolder, &pb2, &pb3, &label2, &label3, information,
                         getParam(QStringLiteral("OpenRelations")) != QLatin1String("0"),
                         {dsS1722_.asString(QStringLiteral("code")), definitionFilter_,
                          getParam(QStringLiteral("use_ins_date")) == QLatin1String("1"), inputTellsSender_},
                         outbox_.Marker(), &held);
  if (information) return result;
  // A folder that tells no sender does again once this run, its only
  // reader, left it empty: noted with the run's stamp.
  emptiedInput_ = !inputShared_ && !inputTellsSender_ ? inputFolder : QString();
  // Keeps the import row's time ahead of the export row's. The window
  // stays served meanwhile; the loop sleeps until an event or the end.
  if (importPauseMs > 0) {
    QEventLoop pause;
    QTimer::singleShot(importPauseMs, &pause, &QEventLoop::quit);
    pause.exec();
  }
  // Its lines are in the protocol text already.
  if (!result && !repliImportFailure.isEmpty())
    sayRunFault(repliImportFailure.map([](const QString &text) { return text.trimmed(); }));
  writeRow(GetStatusTrimmed() + QStringLiteral(" - ") + repliResultText, repliProtocolText, !result, QString(),
           QString());
  // Files that wait for a table's rebuild hold back no other line: the
  // export goes on and is stamped, while the error row makes the pass
  // fail. The export reads such a table as the engine answers it (only
  // writes would meet the earlier version's keys), and what its peer sent
  // waits in the folder and replaces only older rows when it goes in.
  return result || held;
}

bool TSyncomatCore::runExport(bool information, TDateTime passTime, const QString &exportText) {
  const TOwnFolder &runFolder = outbox_.Source();
  const QString code = dsS1722_.asString(QStringLiteral("code"));
  const bool serverParticipant = isServerParticipant(code);
  setStatus(exportText + QStringLiteral("..."));
  const int definitions = qMax(dsS1711_.RecordCount(), 0);
  pb1.SetMax(definitions);
  pb1.SetPosition(0);
  label1.SetCaption(QStringLiteral("0/%1").arg(definitions));
  dsS1711_.first();
  const TDateTime exportStart = Now();
  labelTabelle.SetCaption(QStringLiteral("Tabelle................"));
  const bool useInsDate = getParam(QStringLiteral("use_ins_date")) == QLatin1String("1");
  TDateTime lastRepli = dsS1722_.asDateTime(QStringLiteral("last_repli"));
  int queries = 0;
  int number = 0;
  // A failed prune keeps more notes than needed, which only widens an
  // export: a row of its own, the export goes on.
  TFailureText pruneError;
  if (!information && !pruneImportedChanges(connection_.get(), pruneError))
    WriteProtocol(protocolText(u"Die verspätet importierten Änderungen konnten nicht bereinigt werden."), pruneError,
                  true, QString());
  bool result = information || readExportFrom(code, useInsDate);
  QStringList written;
  for (; result && !dsS1711_.eof(); dsS1711_.next()) {
    ++number;
    // Towards a client this installation is the server side; towards the
    // server participant every line goes, whatever its direction.
    result = transportExportRepliDef({.remoteServer = connection_.get(),
                                      .sid = dsS1711_.asString(QStringLiteral("SID")),
                                      .serverSide = !serverParticipant,
                                      .compareUpdDates = true,
                                      .lineBar = &pb3,
                                      .recordBar = &pb2,
                                      .countLabel = &label2,
                                      .nameLabel = &label3,
                                      .outputFolder = runFolder.Path(),
                                      .filePart = runFileStem(passTime),
                                      // Written into the folder opened for the run, whatever
                                      // becomes of its name meanwhile.
                                      .heldOutputFolder = runFolder.HeldPath(),
                                      .infoMode = information,
                                      .defNumber = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')),
                                      .runTime = passTime,
                                      .reportErrors = true,
                                      .useInsDate = useInsDate,
                                      .allDirections = serverParticipant,
                                      .writtenFiles = &written,
                                      .receiver = code},
                                     lastRepli);
    queries += repliCount;
    if (!result) break;
    pb1.StepIt();
    label1.SetCaption(QStringLiteral("%1/%2").arg(pb1.Position()).arg(pb1.Max()));
    pb2.SetPosition(0);
    pb3.SetPosition(0);
  }
  const QString duration = durationText(exportStart, Now());
  if (gloCancel()) {
    writeRow(protocolText(u"Abbruch durch Benutzer"), repliProtocolText, true, QString(), QString());
    return false;
  }
  QString summary = GetStatusTrimmed() + QStringLiteral(" - Export-Abfragen: ") + QString::number(queries) +
                    QStringLiteral(", Sätze: ") + QString::number(repliRecordCount) + QStringLiteral(", Dauer: ") +
                    duration;
  if (!information) summary += replacedCharsWarning();
  summary += QStringLiteral(" - ");
  if (result) {
    resetRunDisplay();
    label1.SetCaption(QString());
    label2.SetCaption(QString());
    if (!information) result = packAndCopy(written);
  }
  summary += result ? QStringLiteral("Ok") : QStringLiteral("Fehler");
  if (!information) writeRow(summary, repliProtocolText, !result, QString(), QString());
  return result;
}

// The lower bound of the run's export, which its stamp keeps: a file of
// the participant that crossed the run's archives lacks what they carry
// from there on. False with the reason in the protocol text.
bool TSyncomatCore::readExportFrom(const QString &code, bool useInsDate) {
  QString error;
  if (nextExportBound(connection_.get(), code.trimmed(), useInsDate, exportFrom_, error)) return true;
  exportFrom_ = 0.0;
  repliProtocolText +=
      protocolText(u"Die letzte Replikation des Teilnehmers %1 konnte nicht gelesen werden: %2", code, error) +
      QStringLiteral("\r\n");
  return false;
}

// Values that travel with "?" for characters outside Windows-1252: one
// warning row naming each, and their count for the run's summary (empty
// when there is none).
QString TSyncomatCore::replacedCharsWarning() {
  const int count = int(transportExportReplacedChars.size());
  if (count == 0) return {};
  const QString counted = protocolText(u"Werte mit Zeichen außerhalb von Windows-1252: %1", QString::number(count));
  WriteProtocol(GetStatusTrimmed() + QStringLiteral(" - ") + counted,
                transportExportReplacedChars.join(QStringLiteral("\r\n")), false, QStringLiteral("WARNUNG"));
  transportExportReplacedChars.clear();
  return QStringLiteral(", ") + counted;
}

// The part of this run's file names after "REPLI_": its time and the
// participant's code.
QString TSyncomatCore::runFileStem(TDateTime passTime) {
  return timeStampStr(passTime) + QStringLiteral("_") + dsS1722_.asString(QStringLiteral("code"));
}

// Each transport file the export wrote, named by the export, with its
// sidecar into an archive of its own, then the archives staged in the
// output folder; they take their names once the participant's stamp is
// saved. Nothing is taken by a listing: what is packed is what this run
// wrote into its own folder. A file that is missing, or rows selected
// without a file written, keep the run from counting as delivered, with
// the reason in the protocol text.
bool TSyncomatCore::packAndCopy(const QStringList &files) {
  setStatus(QStringLiteral("Dateien komprimieren..."));
  const TOwnFolder &runFolder = outbox_.Source();
  if (files.isEmpty() && repliRecordCount > 0) {
    runFault(protocolText(u"Der Export hat %1 Sätze ausgewählt, aber keine Transport-Datei geschrieben.",
                          QString::number(repliRecordCount)));
    return false;
  }
  const int n = int(files.size());
  pb3.SetMax(n);
  pb3.SetPosition(0);
  QStringList archives;
  for (int i = 0; i < n; ++i) {
    setStatus(QStringLiteral("Dateien komprimieren...%1/%2").arg(i + 1).arg(n));
    const QString &name = files[i];
    if (name.contains(QLatin1Char('/')) || !runFolder.HoldsFile(name)) {
      runFault(protocolText(u"Die Transport-Datei %1 wurde nicht gefunden.", runFolder.Path() + name));
      return false;
    }
    // A file without its sidecar is never handed on: its reader could not
    // tell a whole file from a cut one.
    if (!runFolder.HoldsFile(md5FileName(name))) {
      runFault(protocolText(u"Zur Datei %1 fehlt die Prüfsummendatei.", runFolder.Path() + name));
      return false;
    }
    // Nor one whose sidecar is not a whole sum: its reader would stop at it
    // for good, and so would every later file of the participant.
    if (!isWholeSum(readSidecar(runFolder.HeldPath() + md5FileName(name)))) {
      runFault(protocolText(u"Die Prüfsummendatei zur Datei %1 ist unvollständig.", runFolder.Path() + name));
      return false;
    }
    // Its own name, or a later second where a participant whose code is
    // alike took that name.
    const QString archive = outbox_.ArchiveName(name);
    if (archive.isEmpty()) {
      runFault(outbox_.Error());
      return false;
    }
    QString error;
    if (!packFileWithSidecar(runFolder.HeldPath() + name, runFolder.HeldPath() + archive, error)) {
      runFault(packFailureText(runFolder.Path() + archive, runFolder.Shown(error)));
      return false;
    }
    runFolder.RemoveFile(name);
    runFolder.RemoveFile(md5FileName(name));
    archives << archive;
    faultPoint("pack-archive");
    pb3.SetPosition(i + 1);
    QCoreApplication::processEvents();
  }
  if (outbox_.Stage(archives)) return true;
  runFault(outbox_.Error());
  return false;
}

bool TSyncomatCore::doRepli(int &errorState, bool information, TDateTime passTime, int kind) {
  errorState = 0;
  runDelivered_ = false;
  exportFrom_ = 0.0;
  // Copies an earlier run staged but could not publish are its
  // participant's to settle, never this run's to discard.
  outbox_.Hold();
  const bool timerWasOn = timer1_.isActive();
  timer1_.stop();
  bool result = true;
  if (!resolveClient(information)) {
    ++skippedRuns_;
    if (timerWasOn) timer1_.start();
    return true;
  }
  lockForRun(true);
  const QString inPath = dsS1722_.asString(QStringLiteral("in_path"));
  const QString outPath = dsS1722_.asString(QStringLiteral("out_path"));
  const bool importOn = !inPath.isEmpty() && kind != rkExportOnly;
  const bool exportOn = !outPath.isEmpty() && kind != rkImportOnly;
  const QString inputFolder = includeBackslash(inPath);
  bool exported = false;
  runProtocolFile_ = repliProtocolFileName(QStringLiteral("REPLI_") + runFileStem(passTime));
  if (!prepareFolders(importOn, exportOn, information, inputFolder)) {
    result = false;
  } else {
    try {
      ctx().SetGloParamBool(QStringLiteral("GloReconcileActive"), getParamBool(QStringLiteral("reconcile")));
      ctx().SetGloParamBool(QStringLiteral("GloForceReconcileActive"), getParamBool(QStringLiteral("reconcile")));
      ctx().SetGloParamStr(QStringLiteral("GloReconcileText"), QString());
      repliRecordCount = 0;
      repliFileCount = 0;
      repliProtocolText.clear();
      transportExportReplacedChars.clear();
      ctx().SetGloParamBool(QStringLiteral("GloCancel"), false);
      const QString bez = dsS1722_.asString(QStringLiteral("bez"));
      const QString info = QStringLiteral("Info für ");
      const QString importText = (information ? info : QStringLiteral("Import für ")) + bez;
      const QString client = ctx().GetGloParam(QStringLiteral("GloMandant"), QString());
      const QString exportText = (information ? info : QStringLiteral("Export für ")) + bez +
                                 (client.isEmpty() ? QString() : QStringLiteral("  -  ") + client);
      if (importOn) result = runImport(information, inputFolder, importText);
      faultPoint("run-imported");
      if (result && exportOn) result = exported = runExport(information, passTime, exportText);
    } catch (const Exception &e) {
      WriteProtocol(protocolText(u"Fehler in doRepli()"), e.Message(), true, QString());
      result = exported = false;
    } catch (const std::exception &e) {
      WriteProtocol(protocolText(u"Fehler in doRepli()"), QString::fromLocal8Bit(e.what()), true, QString());
      result = exported = false;
    }
  }
  ctx().SetGloParamBool(QStringLiteral("GloReconcileActive"), true);
  ctx().SetGloParamBool(QStringLiteral("GloForceReconcileActive"), false);
  lockForRun(false);
  resetRunDisplay();
  // In a pass over every participant the next one's run follows at once;
  // the pass works out the next run when it ends.
  if (!passOverAll_) ComputeNextReplication();
  ShowStatus(QString());
  if (timerWasOn) timer1_.start();
  // A participant without an output folder owes no export.
  runDelivered_ = result && (outPath.isEmpty() || exported);
  return result;
}
