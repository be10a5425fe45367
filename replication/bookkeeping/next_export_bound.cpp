// The lower bounds of the next and the last exports to a participant.
#include "replication/bookkeeping/next_export_bound.h"

#include <algorithm>

#include "data/data_request.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "replication/bookkeeping/imported_changes.h"
#include "replication/bookkeeping/stamped_runs.h"
#include "replication/bookkeeping/tree_detail_notes.h"

namespace {

// The participant's last replication, 0 before the first. Told through
// error, never in a box.
bool readLastRepli(TnmqCustomConnection *connection, const QString &participant, TDateTime &last, QString &error) {
  TempDatasource ds(connection);
  const bool reconcile = gloParamBool("GloReconcileActive", false);
  setGloParamBool("GloReconcileActive", false);
  // A removed participant's row (deleted -2) that kept the code comes last.
  const int rc = data_request_bound(connection, ds.get(),
                                    QStringLiteral("select last_repli from kvd_s1722 where code = :code "
                                                   "order by nvl(deleted, 0) desc"),
                                    QStringLiteral("Letzte Replikation des Teilnehmers"), QStringList{participant});
  setGloParamBool("GloReconcileActive", reconcile);
  if (rc != 0) {
    error = gloParamStr("GloReconcileText");
    return false;
  }
  if (ds->eof()) {
    error = QStringLiteral("Der Teilnehmer ") + participant + QStringLiteral(" wurde nicht gefunden.");
    return false;
  }
  last = validDate(ds->DataSet()->FieldByName(QStringLiteral("last_repli"))->AsDateTime());
  return true;
}

bool readLateRows(TnmqCustomConnection *connection, bool insertDates, QList<TExportsToParticipant::LateRows> &late,
                  QString &error) {
  QList<TImportedChangesEntry> entries;
  if (!readImportedChanges(connection, insertDates, entries, error)) return false;
  for (const TImportedChangesEntry &entry : std::as_const(entries)) late << TExportsToParticipant::LateRows{entry.from, entry.written};
  return true;
}

}  // namespace

bool nextExportBound(TnmqCustomConnection *connection, const QString &participant, bool insertDates,
                     TDateTime &bound, QString &error) {
  TDateTime last = 0.0;
  if (!readLastRepli(connection, participant, last, error)) return false;
  if (last == 0.0) {
    bound = EncodeDate(1800, 1, 1);
    return true;
  }
  const int margin = exportDateMarginMinutes();
  TDateTime imported = 0.0;
  if (!importedSinceLastRepli(connection, last, insertDates, margin, imported, error)) return false;
  bound = exportLowerBound(last, imported, margin);
  return true;
}

bool TExportsToParticipant::Read(TnmqCustomConnection *connection, const QString &participant, bool insertDates,
                                 QString &error) {
  connection_ = connection;
  participant_ = participant.trimmed();
  QList<TStampedRun> latest;
  late_.clear();
  if (!readLastRepli(connection, participant_, lastRepli_, error) ||
      !readStampedRuns(connection, participant_, latest, error, 1) ||
      !readLateRows(connection, insertDates, late_, error) || !readTreeDetailNotesSince(connection, notesSince_, error))
    return false;
  runsKept_ = !latest.isEmpty();
  return true;
}

TDateTime TExportsToParticipant::hadFrom(TDateTime change, TDateTime noted) const {
  // Without a note, an import may have written the row until the notes
  // were whole (an earlier version's import, or a note pruned).
  TDateTime had = std::max(double(change), double(noted == 0.0 ? notesSince_ : noted));
  for (const LateRows &rows : late_)
    if (rows.from <= change && rows.written > had) had = rows.written;
  return had;
}

bool TExportsToParticipant::SentBy(TDateTime change, TDateTime noted, TDateTime moment, bool &sent, QString &error) {
  sent = false;
  const TDateTime had = hadFrom(change, noted);
  TDateTime first = 0.0;
  if (runsKept_) {
    if (!firstStampedRunAfter(connection_, participant_, had, first, error)) return false;
  } else if (lastRepli_ > had) {
    first = lastRepli_;
  }
  // A first kept run after the moment leaves open whether an earlier one,
  // no longer kept, carried the row by then: it stays.
  sent = first != 0.0 && first <= moment;
  return true;
}
