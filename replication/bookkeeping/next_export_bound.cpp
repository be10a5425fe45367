// The lower bound of the next export to a participant.
#include "replication/bookkeeping/next_export_bound.h"

#include "data/data_request.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "replication/bookkeeping/imported_changes.h"

namespace {

// The participant's last replication, 0 before the first. Told through
// error, never in a box.
bool readLastRepli(TnmqCustomConnection *connection, const QString &participant, TDateTime &last, QString &error) {
  TempDatasource ds(connection);
  // The global GloReconcileActive flag is switched off for this one request and put back to its
  // earlier value right after it, before rc is even looked at.
  const bool reconcile = gloParamBool("GloReconcileActive", false);
  setGloParamBool("GloReconcileActive", false);
  // A removed participant's row (deleted -2) that kept the code comes last.
  const int rc = data_request_bound(connection, ds.get(),
                                    QStringLiteral("select last_repli from kvd_s1722 where code = :code "
                                                   "order by nvl(deleted, 0) desc"),
                                    QStringLiteral("Letzte Replikation des Teilnehmers"), QStringList{participant});
  setGloParamBool("GloReconcileActive", reconcile);
  if (rc != 0) {
    // The request's failure text is read from the global GloReconcileText parameter, not from the
    // dataset.
    error = gloParamStr("GloReconcileText");
    return false;
  }
  // No row means that no participant carries this code, deleted or not.
  if (ds->eof()) {
    error = QStringLiteral("Der Teilnehmer ") + participant + QStringLiteral(" wurde nicht gefunden.");
    return false;
  }
  last = validDate(ds->DataSet()->FieldByName(QStringLiteral("last_repli"))->AsDateTime());
  return true;
}

}  // namespace

// Gives 01.01.1800 before the first replication. Otherwise it asks for imports since the last
// replication and leaves the bound to exportLowerBound. On any false return, bound is left as the
// caller passed it.
bool nextExportBound(TnmqCustomConnection *connection, const QString &participant, bool insertDates,
                     TDateTime &bound, QString &error) {
  TDateTime last = 0.0;
  if (!readLastRepli(connection, participant, last, error)) return false;
  // A last_repli of 0 stands for no replication yet, so the import look-up is skipped altogether.
  if (last == 0.0) {
    bound = EncodeDate(1800, 1, 1);
    return true;
  }
  // The same margin feeds both the look-up of late imports and exportLowerBound, so both work from
  // one window.
  const int margin = exportDateMarginMinutes();
  TDateTime imported = 0.0;
  if (!importedSinceLastRepli(connection, last, insertDates, margin, imported, error)) return false;
  bound = exportLowerBound(last, imported, margin);
  return true;
}
