// The archives of one participant's run on their way into its output
// folder. Staging copies each archive whole from the run's own folder
// below "Temp" beside its final name, as the name + "." + the
// installation's identity + ".part", which no importer reads; only after
// the participant's stamp is in the database do the staged copies take
// their names. A run killed in between leaves staged copies that the
// participant's next run settles by the stamp: a copy of a run that was
// stamped is renamed, any other removed, so its rows go out once, with the
// next export.
//
// Two installations may write one output folder. Each touches only the
// copies marked with its own identity (and the unmarked "<name>.part"
// copies of its participant's code, kept for copies left by earlier
// versions), and no copy ever takes a name that is taken: nothing of the
// other installation is removed, renamed or overwritten.
//
// Everything happens in the folders as they were opened for the run:
// whoever may make entries there cannot have a copy written, renamed or
// removed through a link.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/date_time.h"
#include "platform/own_folder.h"

class TArchiveOutbox {
 public:
  // Takes the run's output folder and its own folder below "Temp" (both
  // opened by the caller; source stays closed for a run that exports
  // nothing), and the installation's identity, which its staged copies
  // carry. Copies staged in the folder held before are forgotten, not
  // removed: the participant's next run settles them.
  void Hold(TOwnFolder folder = {}, TOwnFolder source = {}, const QString &marker = {});
  const TOwnFolder &Folder() const { return folder_; }
  const TOwnFolder &Source() const { return source_; }

  // Copies each archive (names in Source()) into the held folder under its
  // staged name. Refuses an archive whose name the folder holds already, in
  // any form, a copy staged by another installation included. False at the
  // first failure, with nothing of this call left staged and the reason in
  // Error().
  bool Stage(const QStringList &archives);
  // Gives every staged copy its final name. A copy that went meanwhile is
  // staged again from Source() first; every copy is in place, and no name
  // taken meanwhile, before the first is renamed. A final name that is
  // taken is never replaced. False
  // when a copy cannot be staged again or renamed, with the reason in
  // Error(); the copies not renamed stay staged (Discard removes them).
  bool Publish();
  // Removes the staged copies.
  void Discard();
  const QString &Error() const { return error_; }

  // Settles the staged copies that an earlier run of participant code left
  // in the held folder: a copy whose run time (in its name) is not after
  // lastRepli was stamped and is renamed to its final name; any other is
  // removed. Copies of other installations are left alone, and so are
  // those that pack another participant's transport file (a code that
  // differs only by a blank, a dot or "_" gives the same archive names).
  // False when one cannot be settled, with the reason in error.
  bool Settle(const QString &code, TDateTime lastRepli, QString &error) const;
  // The staged name of a final name.
  QString StagedName(const QString &finalName) const;

 private:
  bool taken(const QString &finalName);
  bool stageOne(const QString &archive);
  bool publishOne(const QString &staged, const QString &finalName) const;
  // The final name of a staged copy of this installation; empty for any
  // other name.
  QString ownFinalName(const QString &name) const;

  TOwnFolder folder_;
  TOwnFolder source_;
  QString marker_;
  QStringList staged_;  // final names whose staged copy exists
  QString error_;
};
