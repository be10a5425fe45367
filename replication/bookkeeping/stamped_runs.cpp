// The participants' kept stamped runs: reading, writing with the stamp,
// removing the older, and the answers read from them.
#include "replication/bookkeeping/stamped_runs.h"

#include <algorithm>
#include <cmath>

#include "data/db_utils.h"
#include "platform/clock.h"
#include "platform/db/db_driver.h"
#include "platform/protocol_text.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/bookkeeping/own_table_queries.h"

namespace {

// Every statement in this file names this one table, and each entry point that writes or reads it
// runs ensureInstallationTable first, so a database without the table gets it before the
// statement.
const QString kTable = QStringLiteral("kvd_d1724");

// Stamps hold whole seconds.
bool sameSecond(TDateTime a, TDateTime b) { return std::abs(double(a) - double(b)) < 0.5 / 86400.0; }

// Gives the SQL text that takes a date bound under the given name on this connection; the callers
// bind the value under the same name as text from boundDateText.
QString dateSql(TnmqCustomConnection *connection, const char *name) {
  return boundDateTimeSql(connection, QLatin1String(name));
}

// A statement on the participant's runs with its code and one date bound;
// false with the reason in error.
bool runsStatement(TnmqCustomConnection *connection, const QString &sql, const QString &code, TDateTime date,
                   QString &error) {
  // The code is trimmed here as in every other statement, so codes that differ only by surrounding
  // blanks meet the same rows.
  return runOwnStatement(connection, sql, {{QStringLiteral("C"), code.trimmed()}, {QStringLiteral("D"), boundDateText(date)}},
                         error) != nullptr;
}

}  // namespace

// runs is cleared first, so a caller sees an empty list and not stale entries when the call fails.
bool readStampedRuns(TnmqCustomConnection *connection, const QString &code, QList<TStampedRun> &runs,
                     QString &error, int latest) {
  runs.clear();
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  // The index on (code, run_time) gives them in order: only those read are fetched.
  const std::unique_ptr<DbStatement> st =
      runOwnStatement(connection,
                      QStringLiteral("select run_time, staged_by, export_from from ") + kTable +
                          QStringLiteral(" where code = :C order by run_time desc"),
                      {{QStringLiteral("C"), code.trimmed()}}, error);
  if (!st) return false;
  // Rows arrive newest first and reading stops after latest of them; a latest of zero or below
  // returns true with an empty list.
  while (runs.size() < latest && st->next())
    runs << TStampedRun{driverDate(st->value(0)), st->value(1).toText(), driverDate(st->value(2))};
  return true;
}

bool keepStampedRun(TnmqCustomConnection *connection, const QString &code, const TStampedRun &run, QString &error) {
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  // The run's own second once.
  if (!forgetStampedRun(connection, code, run.runTime, error)) return false;
  // The time of writing goes into ins_date, apart from the run's own stamp.
  const TDateTime now = Now();
  const QString insert = QStringLiteral("insert into ") + kTable +
                         QStringLiteral(" (id, code, run_time, staged_by, export_from, ins_date) values (:I, :C, ") +
                         dateSql(connection, "R") + QStringLiteral(", :S, ") + dateSql(connection, "E") +
                         QStringLiteral(", ") + dateSql(connection, "N") + QStringLiteral(")");
  if (!runOwnStatement(connection, insert,
                       {{QStringLiteral("I"), NewGuidString()},
                        {QStringLiteral("C"), code.trimmed()},
                        {QStringLiteral("R"), boundDateText(run.runTime)},
                        {QStringLiteral("S"), run.stagedBy.isEmpty() ? QString() : run.stagedBy},
                        {QStringLiteral("E"), boundDateText(run.exportFrom)},
                        {QStringLiteral("N"), boundDateText(now)}},
                       error)) {
    // The caller's error gets a German line first, then CRLF, then the reason the statement gave.
    error = protocolText(u"Der Lauf konnte nicht vermerkt werden.") + QStringLiteral("\r\n") + error;
    return false;
  }
  return true;
}

bool pruneStampedRuns(TnmqCustomConnection *connection, const QString &code, int keptDays, QString &error) {
  // The older go, unless they are among the last few.
  QList<TStampedRun> last;
  // Reads at most kKeptStampedRuns runs, newest first, so first() is the newest and last() the
  // oldest of the kept few.
  if (!readStampedRuns(connection, code, last, error)) return false;
  // With fewer runs than that, all of them are among the ones always kept and nothing is deleted.
  if (last.size() < kKeptStampedRuns) return true;
  // The cutoff never passes the oldest of the kept few; times are in days. Runs at 100, 99, 98
  // with keptDays 30 give min(70, 98) = 70. Runs at 100, 50, 10 give min(70, 10) = 10, so the run
  // at 10 stays.
  const TDateTime before = std::min(double(last.first().runTime - keptDays), double(last.last().runTime));
  return runsStatement(connection,
                       QStringLiteral("delete from ") + kTable + QStringLiteral(" where code = :C and run_time < ") +
                           dateSql(connection, "D"),
                       code, before, error);
}

bool forgetStampedRun(TnmqCustomConnection *connection, const QString &code, TDateTime runTime, QString &error) {
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  return runsStatement(connection,
                       QStringLiteral("delete from ") + kTable + QStringLiteral(" where code = :C and run_time = ") +
                           dateSql(connection, "D"),
                       code, runTime, error);
}

const TStampedRun *stampingRun(const QList<TStampedRun> &runs, TDateTime stamp) {
  // A zero or negative stamp has no run behind it.
  if (stamp <= 0.0) return nullptr;
  // Matches within half a second; the list is newest first, so the newest matching run is
  // returned.
  const auto found = std::find_if(runs.begin(), runs.end(), [stamp](const TStampedRun &run) {
    return sameSecond(run.runTime, stamp);
  });
  // The pointer points into runs and is only valid while that list is unchanged.
  return found == runs.end() ? nullptr : &*found;
}

TDateTime earliestExportFrom(const QList<TStampedRun> &runs) {
  TDateTime earliest = 0.0;
  for (const TStampedRun &run : runs)
    if (run.exportFrom != 0.0 && (earliest == 0.0 || run.exportFrom < earliest)) earliest = run.exportFrom;
  return earliest;
}
