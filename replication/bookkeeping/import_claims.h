// Transport files taken for their import. Before a file of the input
// folder is imported, the run locks it (an exclusive lock on the open
// file, which the system drops when the run ends, however it ends); only
// then are its sidecar and the file itself renamed, through the held
// folder, into its subfolder "Import", which only the import writes. The
// lock goes with the file and is held until the file is removed or put
// back, so a file belongs to its run while that run lives: another run,
// of this installation or of another one reading the same folder, passes
// it by. A file that cannot be renamed there cannot be removed either,
// and is not imported at all. The name stays, so texts and the import log
// name the file as it arrived. After its import the file and its sidecar
// are removed; after a failure they are put back.
//
// A run with an identity takes the file straight to its marked name: the
// name followed by "." and the installation's identity (so the name no
// longer ends in ".trp"), its sidecar taken before it to the marked name +
// ".md5". So no file of this version ever lies unmarked in "Import", and
// the import commits its rows in batches from a marked file only: its rows
// may be in that installation's database, and only there. A name too long
// to be marked within the file system's 255 bytes (its marked sidecar
// included) is marked in a shorter form: a prefix of it, "~" and the MD5 of
// the whole name, noted in the import log (see TImportLog::NoteName); texts
// and the import log name the file as it arrived.
//
// What a run that is gone left there is settled by the next run before it
// imports. A marked file the log lists was imported and is removed; one
// the log does not list goes back when its mark is this installation's
// identity or one the import log notes as importing into this database (a
// standby sharing it, or this installation before its program ini moved
// or its host was renamed), as its import did not end; one of another
// installation stays, with a note, until that installation's next run
// settles it: its rows may be in that database. An unmarked taken file was
// taken by an earlier version, which takes no locks: it is removed when the
// log lists it (this installation imported it before its upgrade), put
// back when its sidecar is marked (a run that marks was gone before it
// marked the file, before any row), and otherwise left to that version,
// with a note, as its run may still be importing it. A run without an
// identity marks nothing and puts back any unmarked taken file the log
// does not list. A sidecar goes back to its file in the input folder, or
// is removed when its file is gone (removed after its import). A file
// whose lock another run holds is left alone. The folder is removed once
// it is empty.
#pragma once

#include <QString>

#include "foundation/failure_text.h"
#include "platform/own_folder.h"

class TImportLog;

// What came of taking a file.
enum class TClaim {
  Taken,      // locked, with its sidecar, for this run
  Elsewhere,  // another run holds it, or it is no longer in the input folder
  Failed      // it cannot be locked or taken; the reason says why
};

class TImportClaims {
 public:
  // The input folder must stay open while this lives. identity: the
  // installation's (sixteen hexadecimal digits), which Take writes into a
  // taken file's name; empty: files are not marked. The marks of other
  // installations are known by the import log Recover is given.
  explicit TImportClaims(const TOwnFolder &input, const QString &identity = {})
      : input_(input), identity_(identity) {}

  // The number of transport files left taken: unmarked, or marked with
  // this installation's identity.
  int Waiting();
  // Settles what runs that are gone left taken. Empty on success, otherwise
  // the German sentences that say what could not be settled. A file left
  // to the installation or version that took it adds its line to notes.
  QString Recover(const TImportLog &log, QString &notes);
  // Locks the transport file name of the input folder for this run. The
  // reason (German, without a full stop) when it fails.
  TClaim Lock(const QString &name, QString &reason);
  // Notes in the log the name of the locked file when it is taken under a
  // shorter name (see above). False with the database's reason.
  bool NoteName(const QString &name, const TImportLog &log, TFailureText &reason) const;
  // Takes the locked file and its sidecar into "Import", marked as this
  // installation's (see above). False with the reason when it cannot; both
  // are then where they were, still locked.
  bool Take(const QString &name, QString &reason);
  // Lets go of the locked file without taking it.
  void Release();
  // Whether the taken file is still where this run put it.
  bool Holds(const QString &name) const;
  // Puts the taken file and its sidecar back into the input folder and
  // lets go of it. A file of that name which arrived there meanwhile stays:
  // the taken one is then removed, and when the two differ (by their MD5s)
  // its progress note in log goes with it, as the arrived file is the
  // sender's newer version. Until the arrived file's sidecar is there, and
  // while another run holds it, the taken one stays taken. A sidecar of the
  // name that arrived there meanwhile stays too: the taken one is removed.
  bool PutBack(const QString &name, const TImportLog &log, QString &reason);
  // Removes the taken file, then its sidecar, and lets go of it. A file
  // that is no longer where this run put it fails (ENOENT).
  bool Remove(const QString &name, QString &reason);
  // The path a taken file is read by: through the held folder, under its
  // marked name once marked.
  QString HeldPath(const QString &name) const { return folder_.HeldPath() + entry(name); }
  // The text with the held paths of both folders named by the input
  // folder's path and a marked name by the name, as the files arrived.
  QString Shown(QString text) const;
  // Removes the folder when this run had it open and it is empty. False
  // with the reason when it cannot be removed.
  bool Close(QString &reason);

 private:
  bool open(bool make, QString &reason);
  bool takeSidecar(const QString &sidecar, const QString &taken, QString &reason);
  // Locks the entry of folder, which arrived as name (empty: the entry).
  TClaim lockIn(const TOwnFolder &folder, const QString &entry, const QString &name = {});
  // The entry in its folder of the file that arrived as name.
  QString entry(const QString &name) const;
  // The sidecar in "Import" of the held file that arrived as name; empty
  // when it has none there.
  QString sidecarOf(const QString &name) const;
  bool holdsMarked(const QString &name) const;
  // Sets name to the name the file taken (unmarked) as taken arrived with:
  // taken itself unless it is a shortened name. False with the failure's
  // text added when the log cannot be read.
  bool arrivedName(const QString &taken, const TImportLog &log, QString &name, QString &failure) const;
  // Whether the taken file's sidecar carries a mark.
  bool sidecarMarked(const QString &name) const;
  // Renames the taken sidecar back beside the file that arrived as file,
  // or removes it where one of the name arrived there meanwhile.
  bool sidecarBack(const QString &sidecar, const QString &file, QString &reason);
  QString settleSidecar(const QString &sidecar, const QString &owner, const QString &file);
  QString settleLoneSidecar(const QString &sidecar);
  QString settleFile(const QString &name, const TImportLog &log, QString &notes);
  QString settleMarked(const QString &entry, const QString &name, const QString &marker, const TImportLog &log,
                       QString &notes);
  bool removeTaken(const QString &name, QString &reason);
  bool putBack(const QString &name, const QString &sidecar, const TImportLog &log, QString &reason);

  const TOwnFolder &input_;
  const QString identity_;
  TOwnFolder folder_;
  TFileDescriptor held_;  // the locked file of this run
  QString heldName_;      // its name as it arrived
  QString heldEntry_;     // its entry: that name, or marked in "Import"
};
