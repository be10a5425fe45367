// The archives of one participant's run on their way into its output
// folder. Staging copies each archive whole beside its final name, as the
// name + ".part", which no importer reads; only after the participant's
// stamp is in the database are the staged copies renamed to their names.
// A run killed in between leaves staged copies that the participant's next
// run settles by the stamp: a copy of a run that was stamped is renamed,
// any other removed, so its rows go out once, with the next export.
//
// Everything happens in the output folder as it was opened for the run:
// whoever may make entries there cannot have a copy written, renamed or
// removed through a link.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/date_time.h"
#include "platform/own_folder.h"

class TArchiveOutbox {
 public:
  // Takes the run's output folder, opened by the caller, for the calls that
  // follow. Copies staged in the folder held before are forgotten, not
  // removed: the participant's next run settles them.
  void Hold(TOwnFolder folder);
  const TOwnFolder &Folder() const { return folder_; }

  // Copies each archive (names in the open folder from) into the held
  // folder as its name + ".part". Refuses an archive whose name the folder
  // holds already, in any form. False at the first failure, with nothing of
  // this call left staged and the reason in Error().
  bool Stage(const TOwnFolder &from, const QStringList &archives);
  // Renames every staged copy to its final name. False when one cannot be
  // renamed (it stays staged for the next run; the reason in Error()).
  bool Publish();
  // Removes the staged copies.
  void Discard();
  const QString &Error() const { return error_; }

  // Settles the staged copies that an earlier run of participant code left
  // in the held folder: a copy whose run time (in its name) is not after
  // lastRepli was stamped and is renamed to its final name; any other is
  // removed. False when one cannot be settled, with the reason in error.
  bool Settle(const QString &code, TDateTime lastRepli, QString &error) const;
  // The staged name of a final name.
  static QString StagedName(const QString &finalName) { return finalName + QStringLiteral(".part"); }

 private:
  bool stageOne(const TOwnFolder &from, const QString &archive);
  bool publishOne(const QString &finalName) const;

  TOwnFolder folder_;
  QStringList staged_;  // final names whose ".part" copy exists
  QString error_;
};
