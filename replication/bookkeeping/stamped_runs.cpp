// The participants' kept stamped runs: reading, writing with the stamp,
// removing the older, and the answers read from them.
#include "replication/bookkeeping/stamped_runs.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "data/apply_updates.h"
#include "data/data_request.h"
#include "data/db_utils.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "platform/clock.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "replication/bookkeeping/installation_upgrade.h"

namespace {

const QString kTable = QStringLiteral("kvd_d1724");

// Stamps hold whole seconds.
bool sameSecond(TDateTime a, TDateTime b) { return std::abs(double(a) - double(b)) < 0.5 / 86400.0; }

TDateTime fieldDate(const TDataSet *row, const QString &name) {
  const TField *field = row->FindField(name);
  return field && !field->IsNull() ? validDate(field->AsDateTime()) : TDateTime(0.0);
}

TStampedRun runOf(const TDataSet *row) {
  return {fieldDate(row, QStringLiteral("run_time")), row->FieldByName(QStringLiteral("staged_by"))->AsString(),
          fieldDate(row, QStringLiteral("export_from"))};
}

// The participant's kept runs, the latest first, read into ds (whose
// changes then save them: dates travel as bound values, in no dialect's
// words). False with the reason in error.
bool requestRuns(TnmqCustomConnection *connection, TnmqDatasource *ds, const QString &code, QString &error) {
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  const QuietRequests quiet;
  if (data_request_bound(connection, ds,
                         QStringLiteral("select * from ") + kTable +
                             QStringLiteral(" where code = :code order by run_time desc"),
                         QStringLiteral("Gestempelte Läufe des Teilnehmers"), QStringList{code.trimmed()}) == 0)
    return true;
  error = gloParamStr("GloReconcileText");
  return false;
}

bool saveRuns(TnmqCustomConnection *connection, TnmqDatasource *ds, QString &error) {
  const QuietRequests quiet;
  if (apply_updates_ds(connection, ds, false) == 0) return true;
  error = gloParamStr("GloReconcileText");
  return false;
}

// Removes the rows whose run keep answers False for, each row asked once
// in their order: a delete moves to the next row, or to the one before
// where it removed the last.
void removeRuns(TDataSet *rows, const std::function<bool(const TStampedRun &)> &keep) {
  const int count = rows->RecordCount();
  rows->First();
  for (int row = 0; row < count; ++row) {
    if (keep(runOf(rows)))
      rows->Next();
    else
      rows->Delete();
  }
}

}  // namespace

bool readStampedRuns(TnmqCustomConnection *connection, const QString &code, QList<TStampedRun> &runs,
                     QString &error) {
  runs.clear();
  TempDatasource ds(connection);
  if (!requestRuns(connection, ds.get(), code, error)) return false;
  for (ds->first(); !ds->eof(); ds->next()) runs << runOf(ds->DataSet());
  return true;
}

bool keepStampedRun(TnmqCustomConnection *connection, const QString &code, const TStampedRun &run, QString &error) {
  TempDatasource ds(connection);
  if (!requestRuns(connection, ds.get(), code, error)) return false;
  // The run's own second once, beside the latest others up to the number kept.
  int kept = 1;
  removeRuns(ds->DataSet(), [&](const TStampedRun &other) {
    return !sameSecond(other.runTime, run.runTime) && kept++ < kKeptStampedRuns;
  });
  const bool written = ds->append() && ds->asString(QStringLiteral("id"), NewGuidString()) &&
                       ds->asString(QStringLiteral("code"), code.trimmed()) &&
                       ds->asDateTime(QStringLiteral("run_time"), run.runTime) &&
                       ds->asString(QStringLiteral("staged_by"), run.stagedBy, true) &&
                       ds->asDateTime(QStringLiteral("export_from"), run.exportFrom, true) &&
                       ds->asDateTime(QStringLiteral("ins_date"), Now()) && ds->post();
  if (!written) {
    error = QStringLiteral("Der Lauf konnte nicht vermerkt werden.");
    return false;
  }
  return saveRuns(connection, ds.get(), error);
}

bool forgetStampedRun(TnmqCustomConnection *connection, const QString &code, TDateTime runTime, QString &error) {
  TempDatasource ds(connection);
  if (!requestRuns(connection, ds.get(), code, error)) return false;
  removeRuns(ds->DataSet(), [runTime](const TStampedRun &run) { return !sameSecond(run.runTime, runTime); });
  return saveRuns(connection, ds.get(), error);
}

const TStampedRun *stampingRun(const QList<TStampedRun> &runs, TDateTime stamp) {
  if (stamp <= 0.0) return nullptr;
  const auto found = std::find_if(runs.begin(), runs.end(), [stamp](const TStampedRun &run) {
    return sameSecond(run.runTime, stamp);
  });
  return found == runs.end() ? nullptr : &*found;
}

TDateTime earliestExportFrom(const QList<TStampedRun> &runs) {
  TDateTime earliest = 0.0;
  for (const TStampedRun &run : runs)
    if (run.exportFrom != 0.0 && (earliest == 0.0 || run.exportFrom < earliest)) earliest = run.exportFrom;
  return earliest;
}
