// The archives of one participant's run on their way into its output
// folder. Staging copies each archive whole beside its final name, as the
// name + ".part", which no importer reads; only after the participant's
// stamp is in the database are the staged copies renamed to their names.
// A run killed in between leaves staged copies that the participant's next
// run settles by the stamp: a copy of a run that was stamped is renamed,
// any other removed, so its rows go out once, with the next export.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/date_time.h"

class TArchiveOutbox {
 public:
  // Copies each archive (full names) into outFolder as its name + ".part".
  // Refuses an archive whose name the folder holds already. False at the
  // first failure, with nothing of this call left staged and the reason in
  // Error().
  bool Stage(const QStringList &archives, const QString &outFolder);
  // Renames every staged copy to its final name. False when one cannot be
  // renamed (it stays staged for the next run; the reason in Error()).
  bool Publish();
  // Removes the staged copies.
  void Discard();
  const QString &Error() const { return error_; }

  // Settles the staged copies that an earlier run of participant code left
  // in outFolder: a copy whose run time (in its name) is not after
  // lastRepli was stamped and is renamed to its final name; any other is
  // removed. False when one cannot be settled, with the reason in error.
  static bool Settle(const QString &outFolder, const QString &code, TDateTime lastRepli, QString &error);
  // The staged name of a final name.
  static QString StagedName(const QString &finalName) { return finalName + QStringLiteral(".part"); }

 private:
  QStringList staged_;  // final names whose ".part" copy exists
  QString error_;
};
