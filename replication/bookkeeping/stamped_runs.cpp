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
#include "replication/bookkeeping/tree_detail_notes.h"

namespace {

const QString kTable = QStringLiteral("kvd_d1724");

// Stamps hold whole seconds.
bool sameSecond(TDateTime a, TDateTime b) { return std::abs(double(a) - double(b)) < 0.5 / 86400.0; }

QString dateSql(TnmqCustomConnection *connection, const char *name) {
  return boundDateTimeSql(connection, QLatin1String(name));
}

// A statement on the participant's runs with its code and one date bound;
// false with the reason in error.
bool runsStatement(TnmqCustomConnection *connection, const QString &sql, const QString &code, TDateTime date,
                   QString &error) {
  return runOwnStatement(connection, sql, {{QStringLiteral("C"), code.trimmed()}, {QStringLiteral("D"), boundDateText(date)}},
                         error) != nullptr;
}

// When a run's rows go out now: this moment, and never before the latest
// note of an import (tree_detail_notes.h). Stored to the second, it lies
// after every note written before it (firstStampedRunAfter tells them
// apart by it), even one of this second: that import wrote its row before
// the run's export read it, or after the run had gone.
bool sentNow(TnmqCustomConnection *connection, TDateTime &sent, QString &error) {
  TDateTime lastNote = 0.0;
  if (!latestTreeDetailNote(connection, lastNote, error)) return false;
  sent = std::max(double(Now()), lastNote == 0.0 ? 0.0 : double(lastNote) + 1.0 / 86400.0);
  return true;
}

}  // namespace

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
  while (runs.size() < latest && st->next())
    runs << TStampedRun{driverDate(st->value(0)), st->value(1).toText(), driverDate(st->value(2))};
  return true;
}

bool keepStampedRun(TnmqCustomConnection *connection, const QString &code, const TStampedRun &run, int keptDays,
                    QString &error) {
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  // The run's own second once.
  if (!forgetStampedRun(connection, code, run.runTime, error)) return false;
  // When the run's rows went: now, after its export and packing.
  TDateTime sent = 0.0;
  if (!sentNow(connection, sent, error)) return false;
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
                        {QStringLiteral("N"), boundDateText(sent)}},
                       error)) {
    error = protocolText(u"Der Lauf konnte nicht vermerkt werden.") + QStringLiteral("\r\n") + error;
    return false;
  }
  // The older go, unless they are among the last few.
  QList<TStampedRun> last;
  if (!readStampedRuns(connection, code, last, error)) return false;
  if (last.size() < kKeptStampedRuns) return true;
  const TDateTime before = std::min(double(run.runTime - keptDays), double(last.last().runTime));
  return runsStatement(connection,
                       QStringLiteral("delete from ") + kTable + QStringLiteral(" where code = :C and run_time < ") +
                           dateSql(connection, "D"),
                       code, before, error);
}

bool sendStampedRunNow(TnmqCustomConnection *connection, const QString &code, TDateTime runTime, QString &error) {
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  TDateTime sent = 0.0;
  if (sentNow(connection, sent, error) &&
      runOwnStatement(connection,
                      QStringLiteral("update ") + kTable + QStringLiteral(" set ins_date = ") +
                          dateSql(connection, "N") + QStringLiteral(" where code = :C and run_time = ") +
                          dateSql(connection, "D"),
                      {{QStringLiteral("C"), code.trimmed()},
                       {QStringLiteral("D"), boundDateText(runTime)},
                       {QStringLiteral("N"), boundDateText(sent)}},
                      error))
    return true;
  error = protocolText(u"Der Lauf konnte nicht vermerkt werden.") + QStringLiteral("\r\n") + error;
  return false;
}

bool forgetStampedRun(TnmqCustomConnection *connection, const QString &code, TDateTime runTime, QString &error) {
  if (!ensureInstallationTable(connection, kTable, error)) return false;
  return runsStatement(connection,
                       QStringLiteral("delete from ") + kTable + QStringLiteral(" where code = :C and run_time = ") +
                           dateSql(connection, "D"),
                       code, runTime, error);
}

bool firstStampedRunAfter(TnmqCustomConnection *connection, const QString &code, TDateTime moment,
                          TDateTime &first, QString &error) {
  first = 0.0;
  const TBoundTexts values{{QStringLiteral("C"), code.trimmed()}, {QStringLiteral("D"), boundDateText(moment)}};
  // By the index on (code, ins_date): the first row read is the one.
  const std::unique_ptr<DbStatement> st =
      runOwnStatement(connection,
                      QStringLiteral("select ins_date from ") + kTable +
                          QStringLiteral(" where code = :C and ins_date > ") + dateSql(connection, "D") +
                          QStringLiteral(" order by ins_date"),
                      values, error);
  if (!st) return false;
  if (st->next()) first = driverDate(st->value(0));
  // A run an earlier version kept, without the moment it sent, went at its start.
  TDateTime older = 0.0;
  if (!queryFirstDate(connection,
                      QStringLiteral("select min(run_time) from ") + kTable +
                          QStringLiteral(" where code = :C and ins_date is null and run_time > ") +
                          dateSql(connection, "D"),
                      values, older, error))
    return false;
  if (older != 0.0 && (first == 0.0 || older < first)) first = older;
  return true;
}

bool latestSentMoment(TnmqCustomConnection *connection, TDateTime &latest, QString &error) {
  latest = 0.0;
  QString reason;
  if (queryFirstDate(connection, QStringLiteral("select max(ins_date) from ") + kTable, {}, latest, reason)) return true;
  // Without the runs' table no run was kept: nothing to follow.
  if (reason.contains(QLatin1String("ORA-00942"))) return true;
  error = reason;
  return false;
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
