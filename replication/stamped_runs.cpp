// The participants' kept stamped runs: reading, writing with the stamp,
// removing the older, and the answers read from them.
#include "replication/stamped_runs.h"

#include <algorithm>
#include <cmath>

#include "data/data_request.h"
#include "data/db_utils.h"
#include "data/statements.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time_format.h"
#include "replication/installation_upgrade.h"

namespace {

// Every read, insert and delete below goes to this one table, always filtered by the trimmed
// participant code and compared on run_time.
const QString kTable = QStringLiteral("kvd_d1724");

// Stamps hold whole seconds.
bool sameSecond(TDateTime a, TDateTime b) { return std::abs(double(a) - double(b)) < 0.5 / 86400.0; }

// Builds an Oracle to_date call for a named bind parameter; its pattern is the one that reads back
// the text dateText produces, so a bound date arrives as the same second.
QString toDate(const QString &param) {
  return QStringLiteral("to_date(:") + param + QStringLiteral(", 'dd.mm.yyyy hh24:mi:ss')");
}

// The bound form of a date; empty (NULL) for 0.
QString dateText(TDateTime value) {
  return value == 0.0 ? QString() : FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), value);
}

// A missing field or a NULL value gives 0.0, the same value that dateText binds as NULL, so an
// unset date reads back as 0; other values pass through validDate.
TDateTime fieldDate(const TDataSet *row, const QString &name) {
  const TField *field = row->FindField(name);
  return field && !field->IsNull() ? validDate(field->AsDateTime()) : TDateTime(0.0);
}

// The error text is not built here but read from the global parameter GloReconcileText.
QString failed() { return gloParamStr("GloReconcileText"); }

}  // namespace

// Fills runs newest first (order by run_time desc). runs is cleared at the start, so after a false
// return it is empty and error holds the reason.
bool readStampedRuns(TnmqCustomConnection *connection, const QString &code, QList<TStampedRun> &runs,
                     QString &error) {
  runs.clear();
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  TempDatasource ds(connection);
  // Told through error, never in a box.
  const bool reconcile = gloParamBool("GloReconcileActive", false);
  // The previous flag is saved and put back right after the request, before rc is checked, so a
  // failed request does not leave the flag switched off.
  setGloParamBool("GloReconcileActive", false);
  const int rc = data_request_bound(connection, ds.get(),
                                    QStringLiteral("select run_time, staged_by, export_from from ") + kTable +
                                        QStringLiteral(" where code = :code order by run_time desc"),
                                    QStringLiteral("Gestempelte Läufe des Teilnehmers"), QStringList{code.trimmed()});
  setGloParamBool("GloReconcileActive", reconcile);
  if (rc != 0) {
    error = failed();
    return false;
  }
  for (ds->first(); !ds->eof(); ds->next()) {
    const TDataSet *row = ds->DataSet();
    runs << TStampedRun{fieldDate(row, QStringLiteral("run_time")),
                        row->FieldByName(QStringLiteral("staged_by"))->AsString(),
                        fieldDate(row, QStringLiteral("export_from"))};
  }
  return true;
}

// Replaces the row of the run's second, inserts the run, then deletes every row older than the
// kKeptStampedRuns-th newest time. Example with kKeptStampedRuns 3: rows at 10:00, 09:00 and 08:00
// plus a new run at 11:00 give times 11, 10, 9, 8; oldestKept is 09:00, so only the 08:00 row is
// deleted.
bool keepStampedRun(TnmqCustomConnection *connection, const QString &code, const TStampedRun &run, QString &error) {
  QList<TStampedRun> runs;
  if (!readStampedRuns(connection, code, runs, error)) return false;
  // The run's own second once, then the latest that are kept with it.
  QList<TDateTime> times{run.runTime};
  for (const TStampedRun &kept : std::as_const(runs))
    if (!sameSecond(kept.runTime, run.runTime)) times << kept.runTime;
  std::sort(times.begin(), times.end(), std::greater<>());
  // times always holds at least the run itself, so the index is never negative; with fewer times
  // than kKeptStampedRuns the oldest one is taken and the delete finds nothing older.
  const TDateTime oldestKept = times.at(std::min<qsizetype>(times.size(), kKeptStampedRuns) - 1);
  const bool done =
      forgetStampedRun(connection, code, run.runTime, error) &&
      execSql(connection,
              QStringLiteral("insert into ") + kTable +
                  QStringLiteral(" (id, code, run_time, staged_by, export_from, ins_date) values (:id, :code, ") +
                  toDate(QStringLiteral("run_time")) + QStringLiteral(", :staged_by, ") +
                  toDate(QStringLiteral("export_from")) + QStringLiteral(", sysdate)"),
              {NewGuidString(), code.trimmed(), dateText(run.runTime), run.stagedBy, dateText(run.exportFrom)}) &&
      execSql(connection,
              QStringLiteral("delete from ") + kTable + QStringLiteral(" where code = :code and run_time < ") +
                  toDate(QStringLiteral("oldest")),
              {code.trimmed(), dateText(oldestKept)});
  // forgetStampedRun fills error itself, but the two execSql calls take no error argument, so
  // their failure is given the global text here.
  if (!done && error.isEmpty()) error = failed();
  return done;
}

bool forgetStampedRun(TnmqCustomConnection *connection, const QString &code, TDateTime runTime, QString &error) {
  if (execSql(connection,
              QStringLiteral("delete from ") + kTable + QStringLiteral(" where code = :code and run_time = ") +
                  toDate(QStringLiteral("run_time")),
              {code.trimmed(), dateText(runTime)}))
    return true;
  error = failed();
  return false;
}

// Matches within half a second of stamp. A stamp of 0 or less matches nothing, so a missing stamp
// never pairs with a row whose run_time is unset. The pointer refers into runs and holds only
// while that list is unchanged.
const TStampedRun *stampingRun(const QList<TStampedRun> &runs, TDateTime stamp) {
  if (stamp <= 0.0) return nullptr;
  const auto found = std::find_if(runs.begin(), runs.end(), [stamp](const TStampedRun &run) {
    return sameSecond(run.runTime, stamp);
  });
  return found == runs.end() ? nullptr : &*found;
}

// 0.0 means unset both in the rows and in the result: rows without export_from are skipped, and
// 0.0 comes back when no row has one.
TDateTime earliestExportFrom(const QList<TStampedRun> &runs) {
  TDateTime earliest = 0.0;
  for (const TStampedRun &run : runs)
    if (run.exportFrom != 0.0 && (earliest == 0.0 || run.exportFrom < earliest)) earliest = run.exportFrom;
  return earliest;
}
