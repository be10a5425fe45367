// The entries of changes imports wrote late: the margin, the export's
// lower bound, the table's making, reading and pruning, and the notes of
// both import roads.
#include "replication/bookkeeping/imported_changes.h"

#include <algorithm>

#include "data/data_request.h"
#include "data/db_utils.h"
#include "data/statements.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/ini_routines.h"
#include "platform/clock.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time_format.h"
#include "platform/protocol_text.h"
#include "replication/bookkeeping/installation_upgrade.h"

namespace {

// Joins the lines of the statement importedChangesMergeSql builds, and parts the failing statement
// from the reason in NoteMerge's error.
const QString kCrLf = QStringLiteral("\r\n");
// The margin exportDateMarginMinutes gives when the ini has no valid ExportDateMargin.
constexpr int kDefaultMarginMinutes = 60;
// refreshToday reads the clock again only after this many calls, so a run that passes midnight
// judges at most this many more rows against the old day.
constexpr int kRowsPerClockRead = 1000;

// The bulk road runs on Oracle only.
QString toDate(const QString &param) {
  // For param "today" this gives to_date(:today, 'dd.mm.yyyy hh24:mi:ss'), the same form dateText
  // binds, so the bound text parses.
  return QStringLiteral("to_date(:") + param + QStringLiteral(", 'dd.mm.yyyy hh24:mi:ss')");
}

// The bound form of a date; empty (NULL) for 0.
QString dateText(TDateTime value) {
  return value == 0.0 ? QString() : FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), value);
}

// The earlier of two dates, 0 counting as none.
TDateTime earlierOf(TDateTime a, TDateTime b) {
  // Folding from 0 works: earlierOf(0, d) is d, and earlierOf(d, 0) is d.
  if (a == 0.0) return b;
  if (b == 0.0) return a;
  return std::min(double(a), double(b));
}

// 0 for a column the row lacks or a NULL value; any other value is passed through validDate.
TDateTime fieldDate(const TDataSet *row, const char *name) {
  const TField *field = row->FindField(QLatin1String(name));
  return field && !field->IsNull() ? validDate(field->AsDateTime()) : TDateTime(0.0);
}

// The later of a row's date and its del_date, as the export's date
// restriction finds it by either; 0 when it has neither.
TDateTime laterWithDeletion(TDateTime date, TDateTime deleted) {
  // For example upd_date 10.03 and del_date 12.03 give 12.03.
  return std::max(double(validDate(date)), double(validDate(deleted)));
}

// The hour that holds the date: entries are written by the hour, so a file
// in falling date order writes one per hour, not one per row.
TDateTime hourOf(TDateTime value) {
  // For example 14:37:12 on 10.03 gives 10.03 14:00:00.
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(value, hour, minute, second, msec);
  return DateOf(value) + EncodeTime(hour, 0, 0, 0);
}

// A request of this module answers through its result: no box, also
// while the run shows database errors.
int quietRequest(TnmqCustomConnection *connection, TnmqDatasource *ds, const QString &sql,
                 const QStringList &values = {}) {
  // Keeps the caller's setting and restores it once the request has answered, whatever the result.
  const bool before = gloParamBool("GloReconcileActive", false);
  setGloParamBool("GloReconcileActive", false);
  const int result = data_request(connection, ds, sql, QStringLiteral("Verspätet importierte Änderungen"), values);
  setGloParamBool("GloReconcileActive", before);
  return result;
}

// Read after a failed quietRequest as the reason it failed.
QString reconcileText() { return gloParamStr("GloReconcileText"); }

// The table, made as the manager's schema declares it when the
// installation lacks it.
bool ensureTable(TnmqCustomConnection *connection, QString &error) {
  return ensureInstallationTable(connection, QStringLiteral("kvd_d1723"), error);
}

// The later of the values of columns (of those present) of the rows
// aliased TEMP; "NULL" without any.
QString laterSql(const QStringList &columns, const QString &date) {
  // With UPD_DATE and DEL_DATE present this gives greatest( nvl( TEMP.UPD_DATE, TEMP.DEL_DATE ),
  // nvl( TEMP.DEL_DATE, TEMP.UPD_DATE ) ): the nvl pair keeps a NULL in one column from making the
  // greatest NULL, so the result is NULL only when both are.
  QStringList present;
  for (const QString &name : {date, QStringLiteral("DEL_DATE")})
    if (columns.contains(name, Qt::CaseInsensitive)) present << QStringLiteral("TEMP.") + name;
  if (present.isEmpty()) return QStringLiteral("NULL");
  if (present.size() == 1) return present.first();
  return QStringLiteral("greatest( nvl( ") + present[0] + QStringLiteral(", ") + present[1] +
         QStringLiteral(" ), nvl( ") + present[1] + QStringLiteral(", ") + present[0] + QStringLiteral(" ) )");
}

TDateTime stampOf(const QString &text) {
  // Parses the texts of the merge statement; empty, NULL or unparseable text gives 0, which note
  // ignores.
  const QDateTime value = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyyMMddHHmmss"));
  return value.isValid() ? validDate(TDateTime::FromQDateTime(value)) : TDateTime(0.0);
}

}  // namespace

QString exportDateMarginText() {
  // No ini set gives empty text, and with it the default margin.
  const QString ini = gloParamStr("GloInifile");
  return ini.isEmpty() ? QString()
                       : readIni(ini, QStringLiteral("Options"), QStringLiteral("ExportDateMargin"), QString()).trimmed();
}

bool isExportDateMargin(const QString &text, int &minutes) {
  bool number = false;
  // "90" gives 90 and true; "-5", "abc" and empty text give false. minutes is written even when
  // false.
  minutes = text.toInt(&number);
  return number && minutes >= 0 && minutes <= kMaxExportDateMarginMinutes;
}

int exportDateMarginMinutes() {
  int minutes = 0;
  return isExportDateMargin(exportDateMarginText(), minutes) ? minutes : kDefaultMarginMinutes;
}

TDateTime exportLowerBound(TDateTime lastRepli, TDateTime importedFrom, int marginMinutes) {
  // An invalid lastRepli returns its own day: no margin, and importedFrom is not looked at.
  if (validDate(lastRepli) == 0.0) return DateOf(lastRepli);
  // For example lastRepli 12.03 08:00, importedFrom 0 and margin 60 give 12.03 07:00, so 12.03
  // 00:00; margin 600 gives 11.03 22:00, so 11.03 00:00; importedFrom 10.03 15:00 gives 10.03
  // 00:00.
  return DateOf(earlierOf(lastRepli, importedFrom) - marginMinutes / (24.0 * 60.0));
}

bool importedChangesSince(TnmqCustomConnection *connection, TDateTime since, bool insertDates,
                          TDateTime &earliest, QString &error) {
  // Reset first, so a failed call leaves 0.
  earliest = 0.0;
  if (!ensureTable(connection, error)) return false;
  const QString column = insertDates ? QStringLiteral("insert_from") : QStringLiteral("change_from");
  TempDatasource ds(connection);
  if (quietRequest(connection, ds.get(),
                   QStringLiteral("select ") + column + QStringLiteral(" from kvd_d1723 where ins_date >= ") +
                       boundDateTimeSql(connection, QStringLiteral("since")),
                   {dateText(since)}) != 0) {
    error = reconcileText();
    return false;
  }
  // Held in a variable, so constData stays valid through the loop.
  const QByteArray name = column.toLatin1();
  for (ds->first(); !ds->eof(); ds->next()) earliest = earlierOf(earliest, fieldDate(ds->DataSet(), name.constData()));
  return true;
}

bool readImportedChanges(TnmqCustomConnection *connection, bool insertDates, QList<TImportedChangesEntry> &entries,
                         QString &error) {
  entries.clear();
  if (!ensureTable(connection, error)) return false;
  const char *column = insertDates ? "insert_from" : "change_from";
  TempDatasource ds(connection);
  if (quietRequest(connection, ds.get(),
                   QStringLiteral("select ") + QLatin1String(column) +
                       QStringLiteral(", ins_date from kvd_d1723 where ins_date is not null")) != 0) {
    error = reconcileText();
    return false;
  }
  for (ds->first(); !ds->eof(); ds->next()) {
    const TDateTime from = fieldDate(ds->DataSet(), column);
    if (from != 0.0) entries << TImportedChangesEntry{from, fieldDate(ds->DataSet(), "ins_date")};
  }
  return true;
}

bool importedSinceLastRepli(TnmqCustomConnection *connection, TDateTime lastRepli, bool insertDates,
                            int marginMinutes, TDateTime &earliest, QString &error) {
  earliest = 0.0;
  // No valid lastRepli: true with 0, and the table is not even made.
  if (validDate(lastRepli) == 0.0) return true;
  // For example lastRepli 12.03 08:00 and margin 60 read the entries written from 12.03 07:00 on.
  return importedChangesSince(connection, lastRepli - marginMinutes / (24.0 * 60.0), insertDates, earliest, error);
}

bool pruneImportedChanges(TnmqCustomConnection *connection, TFailureText &error) {
  if (QString missing; !ensureTable(connection, missing)) {
    error = TFailureText(missing);
    return false;
  }
  TempDatasource ds(connection);
  // A removed participant (deleted -2) runs no more: it holds nothing.
  if (quietRequest(connection, ds.get(),
                   QStringLiteral("select last_repli from kvd_s1722 where last_repli is not null "
                                  "and (deleted is null or deleted > -2)")) != 0) {
    error = gloFailure(QStringLiteral("GloReconcileText"));
    return false;
  }
  TDateTime oldest = 0.0;
  // The earliest last replication of all participants that still count.
  for (ds->first(); !ds->eof(); ds->next()) oldest = earlierOf(oldest, fieldDate(ds->DataSet(), "last_repli"));
  // No participant that ran: nothing is removed.
  if (oldest == 0.0) return true;
  // For example oldest 12.03 08:00 and margin 60 remove what was written before 12.03 07:00; each
  // participant reads from its own last replication less the margin, no earlier than this, so no
  // entry one of them still reads is removed.
  const TDateTime before = oldest - exportDateMarginMinutes() / (24.0 * 60.0);
  if (execSql(connection, QStringLiteral("delete from kvd_d1723 where ins_date < ") +
                  boundDateTimeSql(connection, QStringLiteral("before")),
              {dateText(before)}))
    return true;
  error = gloFailure(QStringLiteral("GloReconcileText"));
  return false;
}

QString importedChangesMergeSql(const TMergedBlock &block) {
  const QString change = laterSql(block.columns, QStringLiteral("UPD_DATE"));
  const QString insert = laterSql(block.columns, QStringLiteral("INS_DATE"));
  // A row is late only when one of its dates lies before today: plain
  // comparisons find the few, the aggregates read only them.
  QStringList early;
  for (const QString &date : {QStringLiteral("UPD_DATE"), QStringLiteral("INS_DATE"), QStringLiteral("DEL_DATE")})
    if (block.columns.contains(date, Qt::CaseInsensitive))
      early << QStringLiteral("TEMP.") + date + QStringLiteral(" < ") + toDate(QStringLiteral("today"));
  // None of the three date columns: NoteMerge then notes nothing for the block.
  if (early.isEmpty()) return QString();
  QString sql = QStringLiteral("SELECT to_char( min( ") + change + QStringLiteral(" ), 'yyyymmddhh24miss' ) CHANGE_FROM") +
                kCrLf + QStringLiteral("     , to_char( min( ") + insert +
                QStringLiteral(" ), 'yyyymmddhh24miss' ) INSERT_FROM") + kCrLf + QStringLiteral("FROM ") +
                block.tempTable + QStringLiteral(" TEMP") + kCrLf + QStringLiteral("WHERE ( ") +
                early.join(QStringLiteral(" OR ")) + QStringLiteral(" )") + kCrLf;
  // The MERGE writes every row of the block, so every early row counts.
  if (block.matchedWritten && block.writeCondition.trimmed().isEmpty()) return sql;
  // Rows the MERGE passes over are left out: without matchedWritten every row whose ID table
  // holds, with it those whose held row fails writeCondition.
  sql += QStringLiteral("  AND NOT EXISTS ( SELECT NULL FROM ") + block.table +
         QStringLiteral(" DEST WHERE DEST.ID = TEMP.ID");
  if (block.matchedWritten) sql += QStringLiteral(" AND NOT ( ") + block.writeCondition.trimmed() + QStringLiteral(" )");
  return sql + QStringLiteral(" )");
}

// ---- The notes of an import -------------------------------------------------------

void TImportedChanges::refreshToday() {
  // The first call reads the clock; after that each 1000th call reads it again.
  if (today_ != 0.0 && ++sinceToday_ < kRowsPerClockRead) return;
  sinceToday_ = 0;
  today_ = Date();
}

bool TImportedChanges::IsLate(const TDataSet *row) {
  return IsLate(RowDates{fieldDate(row, "upd_date"), fieldDate(row, "ins_date"), fieldDate(row, "del_date")});
}

bool TImportedChanges::IsLate(const RowDates &row) {
  refreshToday();
  // For example upd_date 10.03 12:00, no del_date and ins_date 09.03 give change 10.03 12:00 and
  // insert 09.03; with today 12.03 the row is late.
  const TDateTime change = laterWithDeletion(row.upd, row.del), insert = laterWithDeletion(row.ins, row.del);
  // Dates of today or later, and a row with no dates at all, are not late.
  return (change != 0.0 && change < today_) || (insert != 0.0 && insert < today_);
}

bool TImportedChanges::NoteRow(const TDataSet *row) {
  return NoteRow(RowDates{fieldDate(row, "upd_date"), fieldDate(row, "ins_date"), fieldDate(row, "del_date")});
}

bool TImportedChanges::NoteRow(const RowDates &row) {
  refreshToday();
  // True without writing when neither date lies below what is held.
  return note(laterWithDeletion(row.upd, row.del), laterWithDeletion(row.ins, row.del));
}

bool TImportedChanges::NoteMerge(const TMergedBlock &block) {
  const QString sql = importedChangesMergeSql(block);
  // Empty statement: the block has no date column, nothing to note.
  if (sql.isEmpty()) return true;
  refreshToday();
  TempDatasource ds(connection_);
  if (quietRequest(connection_, ds.get(), sql, {dateText(today_)}) != 0) {
    // The statement for the protocol, not for the error channel.
    error_ = gloFailure(QStringLiteral("GloReconcileText")) + TFailureText(kCrLf + sql, QString());
    return false;
  }
  // No row: nothing to note. A NULL minimum gives 0 through stampOf and is ignored.
  if (ds->eof()) return true;
  return note(stampOf(ds->asString(QStringLiteral("CHANGE_FROM"))), stampOf(ds->asString(QStringLiteral("INSERT_FROM"))));
}

// An entry is written when a date lies before today and before what the
// entries written so far hold.
bool TImportedChanges::note(TDateTime change, TDateTime insert) {
  // For example today 12.03 and held 10.03 14:00: a date 10.03 14:30 is not lower and writes
  // nothing; 10.03 13:50 is, and changes the held date to 10.03 13:00.
  const auto lowers = [this](TDateTime date, TDateTime held) {
    return date != 0.0 && date < today_ && (held == 0.0 || date < held);
  };
  const bool lowerChange = lowers(change, change_), lowerInsert = lowers(insert, insert_);
  if (!lowerChange && !lowerInsert) return true;
  // Both are kept rounded to the hour, so further dates in that hour never write again.
  if (lowerChange) change_ = hourOf(change);
  if (lowerInsert) insert_ = hourOf(insert);
  return writeEntry();
}

bool TImportedChanges::writeEntry() {
  // The table is made once per object; after a failure the next entry tries again, and error_
  // takes the reason, empty on success.
  if (!tableReady_) {
    QString error;
    tableReady_ = ensureTable(connection_, error);
    error_ = TFailureText(error);
  }
  if (!tableReady_) return false;
  const auto date = [this](const char *param) { return boundDateTimeSql(connection_, QLatin1String(param)); };
  const QString sql = QStringLiteral("insert into kvd_d1723 (id, change_from, insert_from, ins_date) values (:id, ") +
                      date("change_from") + QStringLiteral(", ") + date("insert_from") + QStringLiteral(", ") +
                      date("ins_date") + QStringLiteral(")");
  // Each entry gets a new id and is written now; it carries both held dates, so it holds the
  // earliest so far of each, a 0 one bound as NULL.
  if (execSql(connection_, sql, {NewGuidString(), dateText(change_), dateText(insert_), dateText(Now())})) return true;
  // The database's reason goes into the protocol text.
  error_ = gloFailure(QStringLiteral("GloReconcileText")).map([](const QString &reason) {
    return protocolText(u"Die verspätet importierten Änderungen konnten nicht vermerkt werden: %1", reason);
  });
  return false;
}
