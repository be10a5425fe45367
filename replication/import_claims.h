// Transport files taken for their import. Before a file of the input
// folder is imported, its sidecar and then the file itself are renamed,
// through the held folder, into its subfolder "Import", which only the
// import writes. A file that cannot be renamed there cannot be removed
// either, and is not imported at all. The name stays, so texts and the
// import log name the file as it arrived. After its import the file and
// its sidecar are removed; after a failure they are put back.
//
// What a stopped run left there is settled by the next run before it
// imports: a file the import log lists was imported and is removed, any
// other goes back into the input folder and is imported in its turn; a
// lone sidecar goes back to its file, or is removed when its file is gone
// (removed after its import). The folder is removed once it is empty.
#pragma once

#include <QString>

#include "platform/own_folder.h"

class TImportLog;

class TImportClaims {
 public:
  // The input folder must stay open while this lives.
  explicit TImportClaims(const TOwnFolder &input) : input_(input) {}

  // The number of transport files a stopped run left taken.
  int Waiting();
  // Settles what a stopped run left taken. Empty on success, otherwise the
  // German sentences that say what could not be settled.
  QString Recover(const TImportLog &log);
  // Takes the transport file name of the input folder and its sidecar.
  // False with the reason (German, without a full stop) when it cannot;
  // both are then where they were.
  bool Take(const QString &name, QString &reason);
  // Puts the taken file and its sidecar back into the input folder.
  bool PutBack(const QString &name, QString &reason);
  // Removes the taken file, then its sidecar.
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
  QString settleSidecar(const QString &sidecar);
  QString settleFile(const QString &name, const TImportLog &log);

  const TOwnFolder &input_;
  TOwnFolder folder_;
};
