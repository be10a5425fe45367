// The import of an input folder: unpack and file away its archives, then
// import its transport files one by one in name order, each taken before
// its import and removed with its sidecar once imported, and leave the
// summary for the manager.
#include "replication/runs/transport_import_dir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>

#include "data/db_utils.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/file_info.h"
#include "foundation/file_text.h"
#include "foundation/folder_routines.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/progress_controls.h"
#include "platform/clock.h"
#include "platform/db/db_driver.h"
#include "platform/exceptions.h"
#include "platform/fault_point.h"
#include "platform/own_folder.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "platform/ui_service.h"
#include "platform/writer_temp_files.h"
#include "platform/zip_extract.h"
#include "replication/bookkeeping/import_claims.h"
#include "replication/bookkeeping/import_log.h"
#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "replication/file/transport_file_scan.h"
#include "replication/import/manager_tables.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool nobodyWatches() { return UnattendedImport() || !uiService().canPersonAnswer(); }

// A box for a person; unattended the text goes to the debug channel, the
// run's protocol text and the import's failure text, which whoever runs
// the import says on its error channel, so nothing waits.
void reportFailure(const TFailureText &text) {
  if (!nobodyWatches()) {
    showError(text.text);
    return;
  }
  LogDebugLine(text.text);
  repliProtocolText += text.text + kCrLf;
  repliImportFailure += text + TFailureText(kCrLf);
}

// Plain text: the operator reads all of it.
void reportFailure(const QString &plain) { reportFailure(TFailureText(plain)); }

// The first archive, transport file or sidecar in the folder that is a
// symbolic link; empty when there is none.
QString firstLinkedFile(const TOwnFolder &folder) {
  QStringList links;
  for (const char *mask : {"*.zip", "*.trp", "*.trp.md5"}) folder.Files(QLatin1String(mask), &links);
  return links.isEmpty() ? QString() : links.first();
}

// The table a refused write named as waiting for its rebuild; empty when
// the text names none.
QString refusedWaitingTable(const QString &text) {
  static const QRegularExpression named(QStringLiteral("ORA-01031: Die Tabelle (\\S+) wird nicht geschrieben"));
  const auto m = named.match(text);
  return m.hasMatch() ? plainTableName(m.captured(1)) : QString();
}

void setBar(TnmqProgressBar *bar, int maximum, int position) {
  if (!bar) return;
  if (maximum >= 0) bar->SetMax(maximum);
  bar->SetPosition(position);
}

void setLabel(TnmqProgressLabel *label, const QString &text) {
  if (label) label->SetCaption(text);
}

class TImportDirRun {
 public:
  // Works in the open folders input and its archive folder.
  TImportDirRun(QWidget *form, TnmqCustomConnection *server, const TOwnFolder &input, const TOwnFolder &archive,
                TnmqProgressBar *fileBar, TnmqProgressBar *recordBar, TnmqProgressLabel *countLabel,
                TnmqProgressLabel *messageLabel, const TImportParticipant &participant, const QString &identity)
      : form_(form), server_(server), input_(input), archive_(archive), folder_(input.Path()),
        held_(input.HeldPath()), fileBar_(fileBar),
        recordBar_(recordBar), countLabel_(countLabel), messageLabel_(messageLabel), participant_(participant),
        identity_(identity), claims_(input, identity),
        log_(server) {
    db_ = connectionDriver(server);
    if (db_) waiting_ = db_->tablesAwaitingRebuild();
  }

  // Whether a file waits for a table's rebuild (held back, left in the
  // folder untaken); the import of the other files went on.
  bool Held() const { return heldAny_; }

  bool Unpack() {
    const QStringList archives = input_.Files(QStringLiteral("*.zip"));
    setBar(recordBar_, int(archives.size()), 0);
    setLabel(messageLabel_, QStringLiteral("Dateien dekomprimieren..."));
    refresh();
    for (int i = 0; i < archives.size(); ++i) {
      const QString archive = folder_ + archives.at(i);
      // Held from before its unpacking until it is filed: an archive that
      // another run reading this folder holds or has filed is that run's.
      const TFileDescriptor held = input_.LockFile(archives.at(i));
      if (held.valid() ? !input_.HoldsOpenFile(archives.at(i), held) : errno == EWOULDBLOCK || errno == ENOENT) {
        repliProtocolText += protocolText(u"Die Datei %1 wird von einem anderen Lauf entpackt.", archive) + kCrLf;
        continue;
      }
      // A refused archive stays where it is, with the reason said. Only the
      // folder's own level is imported: an entry in a subfolder would be
      // unpacked there and never read.
      // Read and written through the open folder, never by its name.
      QString reason;
      if (!unzipToFolder(held_, held_ + archives.at(i), false, false, &reason, &input_)) {
        reportFailure(protocolText(u"Die Datei %1 konnte nicht nach %2 entpacht werden. Der Import wird abgebrochen.",
                                   archive, folder_) +
                      kCrLf + QLatin1Char('(') + reason + QLatin1Char(')'));
        return false;
      }
      // An archive left in the folder would be unpacked and imported again
      // by the next run, over changes made since.
      if (!input_.MoveFile(archives.at(i), archive_)) {
        reportFailure(protocolText(u"Die Datei %1 konnte nicht nach %2 verschoben werden. Der Import wird abgebrochen.",
                                   archive, archive_.Path()) +
                      kCrLf + QLatin1Char('(') + systemErrorText(errno) + QLatin1Char(')'));
        return false;
      }
      setBar(recordBar_, -1, i + 1);
      refresh();
    }
    return true;
  }

  bool Import() {
    // Files a stopped run had taken: back in the folder, or gone when
    // imported, or left to the installation or version that took them.
    QString waiting;
    const QString unsettled = claims_.Recover(log_, waiting);
    repliProtocolText += waiting;
    if (!unsettled.isEmpty()) {
      reportFailure(claims_.Shown(unsettled) + protocolText(u"Der Import wird abgebrochen."));
      return false;
    }
    removeOrphanSidecars();
    const QStringList files = input_.Files(QStringLiteral("*.trp"));
    const int count = int(files.size());
    repliFileCount = count;
    const TDateTime start = Now();
    setBar(fileBar_, count, 0);
    setBar(recordBar_, count, 0);
    setLabel(countLabel_, QStringLiteral("0/") + QString::number(count));
    bool ok = true;
    for (int done = 0; ok && done < count; ++done) ok = importOne(files.at(done), done + 1, count);
    if (QString reason; !claims_.Close(reason)) {
      reportFailure(protocolText(u"Das Verzeichnis %1Import/ konnte nicht gelöscht werden (%2).", folder_, reason));
      ok = false;
    }
    repliCount = count;
    repliFileCount = count;
    repliResultText = QStringLiteral("Import-Dateien: ") + QString::number(count) + QStringLiteral(", Dauer: ") +
                      durationText(start, Now()) + QStringLiteral(" - ");
    return ok;
  }

 private:
  // A sidecar without its transport file whose archive in "Archiv" holds
  // the very same sidecar: an earlier run imported and removed the file and
  // was stopped before the sidecar went. Any other lone sidecar stays.
  void removeOrphanSidecars() {
    for (const QString &name : input_.Files(QStringLiteral("*.trp.md5"))) {
      const QString file = name.chopped(4);
      if (input_.Holds(file)) continue;
      QByteArray archived;
      if (!TZipExtract(archive_.HeldPath() + zipFileName(file)).ReadEntry(name, archived, 64) ||
          archived.isEmpty() || readSidecar(held_ + name) != archived)
        continue;
      input_.RemoveFile(name);
    }
  }

  // A table whose rebuild waits (DbConnection::tablesAwaitingRebuild)
  // holds back the files that write it and, to keep their order, the
  // later files that write a table of theirs; the other files go in. A
  // held file stays in the folder, untaken, and goes in at the first pass
  // after the rebuild. True, said, when the file waits so.
  bool holdsBack(const QString &name, const QStringList &tables) {
    for (const QString &table : tables) {
      QString cause = blocked_.value(table);
      if (cause.isEmpty()) cause = awaitedByWrite(table);
      if (!cause.isEmpty()) {
        hold(name, tables, cause);
        return true;
      }
    }
    return false;
  }

  // Whether the import log lists the file in the folder as imported; a
  // log that cannot be read lists nothing here (the file's taking says
  // that).
  bool listedAhead(const QString &name) const {
    bool listed = false;
    TFailureText unread;
    return log_.Lists(name, getFileMd5(held_ + name, false), listed, unread) && listed;
  }

  // The tables the file's headers name, up to one that cannot be read.
  static QStringList tablesWritten(const QString &file) {
    QStringList tables;
    transportFileTables(file, tables);
    for (QString &table : tables) table = plainTableName(table);
    return tables;
  }

  // The waiting table a write to table writes (itself, or by a trigger or
  // a foreign key's action); empty for none.
  QString awaitedByWrite(const QString &table) {
    if (waiting_.isEmpty() || !db_) return {};
    const auto known = awaitedByWrite_.constFind(table);
    if (known != awaitedByWrite_.constEnd()) return *known;
    return awaitedByWrite_[table] = db_->rebuildAwaitedByWrite(table);
  }

  void hold(const QString &name, const QStringList &tables, const QString &cause) {
    for (const QString &table : tables) blocked_.insert(table, cause);
    heldAny_ = true;
    reportFailure(protocolText(u"Die Datei %1 wartet im Eingangsverzeichnis, bis die Indizes der Tabelle %2 neu "
                               u"aufgebaut sind, die eine frühere Version schrieb; sie schreibt Zeilen der Tabelle %3 "
                               u"(siehe docs/installation-over-the-years.md, \"A table whose rebuild waits\").",
                               folder_ + name, cause, tables.join(QStringLiteral(", "))));
  }

  // Imports one file; True when it was imported (or the import log lists
  // it as imported) and removed, or another run has it, or it waits for a
  // table's rebuild (holdsBack). A file without its
  // sidecar is not read: it may still be arriving. A file that cannot be
  // taken cannot be removed either: imported, it would be imported again by
  // every run, over changes made since.
  bool importOne(const QString &name, int done, int count) {
    const QString file = folder_ + name;
    setLabel(messageLabel_, name);
    // Read ahead only while a table waits: a file whose headers cannot all
    // be read is imported, and fails there as it would have. A file the
    // import log lists is not imported at all: it goes as every listed
    // file goes, and holds back nothing.
    QStringList tables;
    if (!waiting_.isEmpty() && !listedAhead(name)) tables = tablesWritten(held_ + name);
    if (holdsBack(name, tables)) {
      showDone(done, count);
      return true;
    }
    QString reason;
    const TClaim claim = claims_.Lock(name, reason);
    if (claim == TClaim::Elsewhere) {
      repliProtocolText +=
          protocolText(u"Die Datei %1 ist von einem anderen Lauf genommen und wird hier nicht importiert.", file) + kCrLf;
      showDone(done, count);
      return true;
    }
    if (claim == TClaim::Taken && !input_.HoldsFile(md5FileName(name))) {
      claims_.Release();
      reportFailure(protocolText(u"Die Datei %1 wird nicht importiert: Die Prüfsummen-Datei %2 fehlt. Der Import wird "
                                 u"abgebrochen.",
                                 file, md5FileName(file)));
      return false;
    }
    if (claim == TClaim::Taken && !noteOwner(name, file)) {
      claims_.Release();
      return false;
    }
    if (claim == TClaim::Failed || !claims_.Take(name, reason)) {
      claims_.Release();
      reportFailure(protocolText(u"Die Datei %1 kann nicht aus dem Eingangsverzeichnis genommen werden und wird nicht "
                                 u"importiert (%2). Der Import wird abgebrochen.",
                                 file, claims_.Shown(reason)));
      return false;
    }
    faultPoint("import-taken");
    bool listed = false;
    if (!logged(name, file, listed)) return putBack(name, file);
    TFailureText unsaved;
    QString waitsFor;
    bool imported = listed || importTaken(name, file, unsaved, waitsFor);
    showDone(done, count);
    if (!claims_.Holds(name)) return gone(file);
    // A write the look before did not foresee was refused for a waiting
    // table: the file waits as above (what earlier blocks saved stays, and
    // the file goes on after them).
    if (!imported && !waitsFor.isEmpty()) {
      if (!claims_.PutBack(name, log_, reason)) {
        reportFailure(protocolText(u"Die Datei %1 konnte nicht zurückgestellt werden (%2).", file, reason));
        return false;
      }
      // Put in its place under its name since the look before, the file
      // was not read there.
      if (tables.isEmpty()) tables = tablesWritten(held_ + name);
      hold(name, tables, waitsFor);
      return true;
    }
    if (!imported) return putBack(name, file);
    // Its rows are saved even when the log refused the entry: the file goes
    // all the same, as put back it would be imported again over the changes
    // made since; the run stops at the refusal.
    if (!unsaved.isEmpty()) reportFailure(unsaved);
    faultPoint("import-committed");
    if (!claims_.Holds(name)) return gone(file);
    if (!claims_.Remove(name, reason)) {
      reportFailure(protocolText(u"Die Datei %1 konnte nicht gelöscht werden. Der Import wird abgebrochen.", file) +
                    kCrLf + QLatin1Char('(') + reason + QLatin1Char(')'));
      return false;
    }
    return unsaved.isEmpty() && !gloCancel();
  }

  void showDone(int done, int count) {
    setLabel(countLabel_, QString::number(done) + QLatin1Char('/') + QString::number(count));
    setBar(fileBar_, -1, done);
    setBar(recordBar_, -1, done);
    refresh();
  }

  // The text of a taken file that is no longer where this run put it:
  // someone else moved or removed it during its import.
  QString goneText(const QString &file) const {
    return protocolText(u"Die Datei %1 ist während ihres Imports aus dem Verzeichnis %2Import/ verschwunden. Der "
                        u"Import wird abgebrochen.",
                        file, folder_);
  }

  // Says so; always False: the run stops there.
  bool gone(const QString &file) {
    claims_.Release();
    reportFailure(goneText(file));
    return false;
  }

  // Sets listed to whether the import log lists the taken file: imported
  // once, it came back (put back by an earlier version's run that reads
  // the same folder, or delivered again) and goes without being imported
  // over the changes made since. False, said, when the log cannot be read.
  bool logged(const QString &name, const QString &file, bool &listed) {
    TFailureText error;
    if (!log_.Lists(name, getFileMd5(claims_.HeldPath(name), false), listed, error)) {
      reportFailure(protocolText(u"Das Import-Protokoll konnte nicht gelesen werden: %1", error.text) + kCrLf +
                    protocolText(u"Die Datei %1 wird nicht importiert. Der Import wird abgebrochen.", file));
      return false;
    }
    if (listed)
      repliProtocolText +=
          protocolText(u"Die Datei %1 wurde schon importiert und wird nicht noch einmal importiert.", file) + kCrLf;
    return true;
  }

  // Notes in the import log, before the file is taken under its marked
  // name, that this installation marks the files it imports into this
  // database (so that any run on it settles them), and the name of a file
  // taken under a shorter one. False, said, when the log refuses.
  bool noteOwner(const QString &name, const QString &file) {
    TFailureText reason;
    if (!markerNoted_ && !log_.NoteMarker(identity_, reason)) {
      reportFailure(reason.map([this](const QString &why) {
        return protocolText(u"Die Installation %1 konnte nicht im Import-Protokoll vermerkt werden (%2). Der Import "
                            u"wird abgebrochen.",
                            identity_, why);
      }));
      return false;
    }
    markerNoted_ = true;
    if (claims_.NoteName(name, log_, reason)) return true;
    reportFailure(reason.map([&file](const QString &why) {
      return protocolText(u"Der Name der Datei %1 konnte nicht im Import-Protokoll vermerkt werden (%2). Der Import "
                          u"wird abgebrochen.",
                          file, why);
    }));
    return false;
  }

  // Imports the taken file, named in every text as it arrived. Its entry
  // in the import log commits with its last rows; unsaved receives the
  // text that says why the log refused it, empty when it did not.
  // waitsFor receives the table whose rebuild waits where that refused the
  // import, which is then not said as a failure.
  bool importTaken(const QString &name, const QString &file, TFailureText &unsaved, QString &waitsFor) {
    TImportLogEntry entry{&log_, name, getFileMd5(claims_.HeldPath(name), false), {}};
    QString headerText;
    TTransportImportArgs args;
    args.connection = server_;
    args.fileName = claims_.HeldPath(name);  // read through the open folder
    args.shownFileName = file;
    args.modeOverride = -2;
    args.withProtocol = true;
    args.headerText = &headerText;
    args.owner = form_;
    args.checksumInsteadOfLog = true;
    args.protocolFile = repliProtocolFileName(name);
    args.progressBar = recordBar_;
    args.participant = participant_;
    args.logEntry = &entry;
    QString protocolFault;
    args.protocolFault = &protocolFault;
    // The day's protocol file keeps every run of the day; the run's text
    // takes only what this import adds, so that a file failing at every
    // pass does not carry all earlier passes in each pass's error row.
    const qint64 before = qMax<qint64>(fileSize(args.protocolFile), 0);
    bool imported = false;
    try {
      imported = transportImport(args);
    } catch (const Exception &e) {
      // Said as the file arrived, never by the path this run reads it by.
      const bool held = claims_.Holds(name);
      if (held && claims_.Shown(e.Message()) == e.Message()) throw;
      throw Exception(held ? claims_.Shown(e.Message()) : goneText(file));
    }
    repliProtocolText += claims_.Shown(framedFileText(args.protocolFile, before));
    if (imported && !entry.refusal.isEmpty())
      unsaved = TFailureText(protocolText(u"Der Import der Datei %1 konnte nicht im Import-Protokoll vermerkt werden. Der "
                                          u"Import wird abgebrochen.",
                                          file) +
                             kCrLf + QLatin1Char('(')) +
                entry.refusal + TFailureText(QStringLiteral(")"));
    // The file's rows stay imported; what its protocol file lacks, the
    // reason of a failure above all, is said here instead, and the run
    // stops at it.
    if (!protocolFault.isEmpty()) {
      const TFailureText lost =
          imported ? TFailureText(protocolFault)
                   : TFailureText(protocolFault + kCrLf) + gloFailure(QStringLiteral("GloError")).map([this](const QString &text) {
                       return claims_.Shown(text);
                     });
      if (imported) unsaved = unsaved.isEmpty() ? lost : unsaved + TFailureText(kCrLf) + lost;
      else reportFailure(lost);
    } else if (!imported && isAwaitingRebuildRefusal(gloError())) {
      waitsFor = refusedWaitingTable(gloError());
    } else if (!imported && !gloCancel() && nobodyWatches()) {
      // The file's protocol holds the reason; the error channel gets it
      // with the file's name.
      reportFailure(protocolText(u"Der Import der Datei %1 ist fehlgeschlagen. Der Import wird abgebrochen.", file));
      const TFailureText reason =
          gloFailure(QStringLiteral("GloError")).map([this](const QString &text) { return claims_.Shown(text); });
      if (!reason.isEmpty()) repliImportFailure += reason + TFailureText(kCrLf);
    }
    return imported;
  }

  // Puts the file back, where the next run finds it; the blocks it saved
  // stay saved. Always False: the run stops at a failed file.
  bool putBack(const QString &name, const QString &file) {
    if (QString reason; !claims_.PutBack(name, log_, reason))
      reportFailure(protocolText(u"Die Datei %1 konnte nicht zurückgestellt werden (%2).", file, reason));
    return false;
  }

  void refresh() {
    repaintWindow(form_);
    QCoreApplication::processEvents();
  }

  QWidget *form_;
  TnmqCustomConnection *server_;
  const TOwnFolder &input_;
  const TOwnFolder &archive_;
  QString folder_;  // the input folder's name, for messages
  QString held_;    // the open input folder itself, for reads and writes
  TnmqProgressBar *fileBar_;
  TnmqProgressBar *recordBar_;
  TnmqProgressLabel *countLabel_;
  TnmqProgressLabel *messageLabel_;
  TImportParticipant participant_;
  QString identity_;          // this installation's, marking what it takes
  bool markerNoted_ = false;  // the log notes identity_ as a marker here
  TImportClaims claims_;
  TImportLog log_;
  DbConnection *db_ = nullptr;
  QSet<QString> waiting_;           // tables whose rebuild waits, lower case
  QHash<QString, QString> awaitedByWrite_;  // a table's write, to the waiting table it writes
  QHash<QString, QString> blocked_;  // a held file's tables, to the waiting table that holds them
  bool heldAny_ = false;
};

// The input folder and its archive folder, made when missing and opened
// without following a symbolic link in their place; a folder that cannot
// be had is reported.
bool openImportFolders(const QString &inputFolder, TOwnFolder &input, TOwnFolder &archive) {
  if (input.Open(unixPath(inputFolder), TFolderMake::All) &&
      archive.OpenSub(input, QStringLiteral("Archiv"), true))
    return true;
  const TOwnFolder &refused = input.IsOpen() ? archive : input;
  if (refused.Fault() == TFolderFault::Link) {
    reportFailure(refused.Refusal());
    return false;
  }
  const int error = refused.SystemError();
  ensureDirectoryEx(refused.Path(), false, !nobodyWatches());  // its own box for a person
  reportFailure(protocolText(u"Das Verzeichnis %1 konnte nicht angelegt werden.", refused.Path()) +
                (error != 0 ? kCrLf + QLatin1Char('(') + systemErrorText(error) + QLatin1Char(')') : QString()));
  return false;
}

}  // namespace

bool transportImportDir(QWidget *form, TnmqCustomConnection *remoteServer,
                        const QString &inputFolder, TnmqProgressBar *fileBar,
                        TnmqProgressBar *recordBar, TnmqProgressLabel *countLabel,
                        TnmqProgressLabel *messageLabel, bool infoMode,
                        [[maybe_unused]] bool openRelations,  // an import opens no relations
                        const TImportParticipant &participant, const QString &identity, bool *held) {
  if (held) *held = false;
  const QDateTime start = QDateTime::currentDateTime();
  // No failure may leave an earlier run's summary behind.
  if (!infoMode) repliResultText.clear();
  repliImportFailure = {};
  TOwnFolder input, archive;
  if (!openImportFolders(inputFolder, input, archive)) {
    if (!infoMode) repliResultText = QStringLiteral("Fehler");
    return false;
  }
  if (infoMode) {
    repliFileCount = int(input.Files(QStringLiteral("*.zip")).size() + input.Files(QStringLiteral("*.trp")).size()) +
                     TImportClaims(input, identity).Waiting();
    return true;
  }
  if (const QString linked = firstLinkedFile(input); !linked.isEmpty()) {
    reportFailure(protocolText(u"Die Datei %1 ist eine symbolische Verknüpfung und wird nicht gelesen. Der Import wird "
                               u"abgebrochen.",
                               input.Path() + linked));
    repliResultText = QStringLiteral("Fehler");
    return false;
  }
  // What copies and unpacking that were killed left there. "Archiv", which
  // may hold the archives of years, is never listed: archives reach it by a
  // rename, which leaves nothing half done.
  removeDeadWritersFiles(input.Descriptor(), start);
  TImportDirRun run(form, remoteServer, input, archive, fileBar, recordBar, countLabel, messageLabel, participant,
                    identity);
  bool ok = run.Unpack() && run.Import();
  if (ok && run.Held()) {
    if (held) *held = true;
    ok = false;
  }
  if (ok)
    repliResultText += QStringLiteral("Ok");
  else
    repliResultText += gloCancel() ? QStringLiteral("Abbruch") : QStringLiteral("Fehler");
  return ok;
}
