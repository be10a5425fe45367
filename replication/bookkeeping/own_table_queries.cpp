// Queries of the installation's own tables on the driver connection.
#include "replication/bookkeeping/own_table_queries.h"

#include "data/custom_connection.h"
#include "data/db_utils.h"
#include "foundation/date_routines.h"
#include "platform/dataset/cell_convert.h"
#include "platform/db/db_driver.h"

namespace {

// The driver's words are the reason; the statement, the program's own,
// goes to the SQL log beside them.
std::nullptr_t failedStatement(TnmqCustomConnection *connection, const DbError &failure, const QString &sql,
                               QString &error) {
  error = failure.text;
  connection->logSql(failure.text + QStringLiteral("\r\n") + sql, false);
  return nullptr;
}

}  // namespace

std::unique_ptr<DbStatement> runOwnStatement(TnmqCustomConnection *connection, const QString &sql,
                                             const TBoundTexts &values, QString &error) {
  DbConnection *db = connectionDriver(connection);
  if (!db) {
    error = QStringLiteral("Keine Datenbankverbindung");
    return nullptr;
  }
  std::unique_ptr<DbStatement> st = db->prepare(sql);
  if (!st) {
    return failedStatement(connection, db->lastError(), sql, error);
  }
  for (const auto &[name, text] : values) {
    if (!st->bindValue(name, text.isNull() ? DbValue() : DbValue(text))) {
      return failedStatement(connection, st->lastError(), sql, error);
    }
  }
  if (!st->execute()) {
    return failedStatement(connection, st->lastError(), sql, error);
  }
  return st;
}

bool queryFirstDate(TnmqCustomConnection *connection, const QString &sql, const TBoundTexts &values,
                    TDateTime &date, QString &error) {
  date = 0.0;
  const std::unique_ptr<DbStatement> st = runOwnStatement(connection, sql, values, error);
  if (!st) return false;
  if (st->next()) date = driverDate(st->value(0));
  return true;
}

TDateTime driverDate(const DbValue &value) {
  if (value.isNull()) return 0.0;
  const DbDateTime wall = value.toWallClock();
  if (!wall.date.isValid() || !wall.time.isValid()) return 0.0;
  return validDate(DateTimeFromParts(wall.date, wall.time));
}

QString boundDateText(TDateTime value) { return value == 0.0 ? QString() : dateTimeToText(value); }

TDateTime storedSecond(TDateTime value) {
  // Date and time both from the value's millisecond, as the driver takes
  // them, so a value just before midnight stays on its day.
  const QTime time = value.ToQTime();
  const QDate date = value.ToQDate();
  if (!date.isValid() || !time.isValid()) return value;
  return TDateTime::Compose(TDateTime::FromQDate(date).DayNumber(),
                            TDateTime::FromQTime(QTime(time.hour(), time.minute(), time.second())));
}
