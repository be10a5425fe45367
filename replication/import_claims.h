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
// What a run that is gone left there is settled by the next run before it
// imports: a file the import log lists was imported and is removed, any
// other goes back into the input folder and is imported in its turn; a
// lone sidecar goes back to its file, or is removed when its file is gone
// (removed after its import). A file whose lock another run holds is left
// alone. The folder is removed once it is empty.
#pragma once

#include <QString>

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
  // The input folder must stay open while this lives.
  explicit TImportClaims(const TOwnFolder &input) : input_(input) {}

  // The number of transport files left taken.
  int Waiting();
  // Settles what runs that are gone left taken. Empty on success, otherwise
  // the German sentences that say what could not be settled.
  QString Recover(const TImportLog &log);
  // Locks the transport file name of the input folder for this run. The
  // reason (German, without a full stop) when it fails.
  TClaim Lock(const QString &name, QString &reason);
  // Takes the locked file and its sidecar into "Import". False with the
  // reason when it cannot; both are then where they were, still locked.
  bool Take(const QString &name, QString &reason);
  // Lets go of the locked file without taking it.
  void Release();
  // Whether the taken file is still where this run put it.
  bool Holds(const QString &name) const;
  // Puts the taken file and its sidecar back into the input folder and
  // lets go of it.
  bool PutBack(const QString &name, QString &reason);
  // Removes the taken file, then its sidecar, and lets go of it. A file
  // that is no longer where this run put it fails (ENOENT).
  bool Remove(const QString &name, QString &reason);
  // The path a taken file is read by: through the held folder.
  QString HeldPath(const QString &name) const { return folder_.HeldPath() + name; }
  // The text with the held paths of both folders named by the input
  // folder's path, as the files arrived there.
  QString Shown(QString text) const;
  // Removes the folder when this run had it open and it is empty. False
  // with the reason when it cannot be removed.
  bool Close(QString &reason);

 private:
  bool open(bool make, QString &reason);
  TClaim lockIn(const TOwnFolder &folder, const QString &name);
  QString settleSidecar(const QString &sidecar);
  QString settleLoneSidecar(const QString &sidecar);
  QString settleFile(const QString &name, const TImportLog &log);
  bool removeTaken(const QString &name, QString &reason);

  const TOwnFolder &input_;
  TOwnFolder folder_;
  TFileDescriptor held_;  // the locked file of this run
};
