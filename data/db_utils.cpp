// Database utility routines.
#include "data/db_utils.h"

#include <QRegularExpression>
#include <QUuid>
#include <cmath>

#include "data/ado_statements.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/ora_session.h"
#include "data/sql_surgery.h"
#include "data/statements.h"
#include "data/table_cache.h"
#include "data/temp_datasource.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "foundation/utc_offset.h"
#include "platform/clock.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time_format.h"

// Id128 gives 32 hex digits with no braces or hyphens, which are then upper-cased.
QString NewGuidString() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Function-local storage for the last CheckSystemTime message. It is read by CheckSystemTimeResult
// and cleared at the start of every check.
QString &checkSystemTimeResult() {
  static QString text;
  return text;
}

TnmqContext *context() { return nmqContext(); }

// Accepts an optional sign and digits after trimming. "+12" and " 7 " match, while "1.0" and "" do
// not.
bool isInteger(const QString &value) {
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  return integer.match(value.trimmed()).hasMatch();
}

// The look-up statement with one bound parameter per non-blank key value
// (named after its field), so that no key value reaches the statement's
// text; params gets the values as the request's ";"-list. False when a key
// cannot be bound: a value holding ";" or a non-integer value of a single
// "sid" key, which no row can match.
bool lookupStatement(const QString &table, const QString &skz, const QString &keyValues, const QString &keyFields,
                     const QString &resultFields, QString &sql, QString &params) {
  // The result list turns ";" into ",", and deleted is always selected so that moveToActiveRow can
  // pick a row. "bez;code" on table T gives "select bez,code, deleted  from T".
  sql = QStringLiteral("select ") + QString(resultFields).replace(QLatin1Char(';'), QLatin1Char(',')) +
        QStringLiteral(", deleted ") + QStringLiteral(" from ") + table;
  // skz is added to the condition as it is given, not as a parameter.
  if (!isEmpty(skz)) sql = sqlAddWhere(sql, QStringLiteral("skz = ") + skz, false);
  QStringList fields;
  QStringList values;
  // Several key fields pair with the values by position. values.value(i) is empty past the end, so
  // keys "a;b" with values "1" bind only a.
  if (keyFields.contains(QLatin1Char(';'))) {
    fields = keyFields.split(QLatin1Char(';'));
    values = keyValues.split(QLatin1Char(';'));
  } else {
    if (keyValues.contains(QLatin1Char(';'))) return false;
    const bool sid = keyFields.trimmed().compare(QLatin1String("sid"), Qt::CaseInsensitive) == 0;
    if (sid && !isInteger(keyValues)) return false;
    fields << keyFields;
    // A single sid value is trimmed. Any other single value is kept as given.
    values << (sid ? keyValues.trimmed() : keyValues);
  }
  QStringList bound;
  for (int i = 0; i < fields.size(); ++i) {
    const QString field = fields[i].trimmed();
    const QString value = fields.size() > 1 ? values.value(i).trimmed() : values.value(i);
    // A blank value adds no condition, so that key field does not restrict the rows.
    if (isEmpty(value)) continue;
    // Field code gives "code = :code ". params keeps the values in the same order as these
    // placeholders.
    sql = sqlAddWhere(sql, field + QStringLiteral(" = :") + field + QLatin1Char(' '), false);
    bound << value;
  }
  params = bound.join(QLatin1Char(';'));
  return true;
}

QString joinedResult(TnmqDatasource *ds, const QString &resultFields, const QString &separator) {
  const QStringList fields = resultFields.split(QLatin1Char(';'));
  // A single result field is returned unquoted.
  if (fields.size() == 1) return ds->asString(fields[0].trimmed());
  QStringList values;
  for (const QString &field : fields) {
    const QString value = ds->asString(field.trimmed());
    // With several fields, a value holding ";" is wrapped in single quotes. bez "a;b" and code "X"
    // with separator "|" give "'a;b'|X".
    values.append(value.contains(QLatin1Char(';')) ? QLatin1Char('\'') + value + QLatin1Char('\'') : value);
  }
  return values.join(separator);
}

// The first row whose deleted is 0, else the first row.
void moveToActiveRow(TDataSet *dataSet) {
  dataSet->First();
  while (!dataSet->Eof()) {
    if (dataSet->FieldByName(QStringLiteral("deleted"))->AsInteger() == 0) return;
    dataSet->Next();
  }
  // When every row is soft deleted, the first row is still used.
  dataSet->First();
}

// The format matches the dd.mm.yyyy hh24:mi:ss mask and SQL Server style 104 used in dateTimeSql.
QString nowText() { return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), Now()); }

// The value cut to whole steps of 1/100000 day.
TDateTime cutToStep(TDateTime value) { return std::floor(double(value) * 100000.0) / 100000.0; }

}  // namespace

bool IsConnected(TnmqCustomConnection *connection) { return connection && connection->Connected(); }

bool IsMSSQL(TnmqCustomConnection *connection) { return IsConnected(connection) && connection->IsMSSQL(); }

QString GetDBAlias(TnmqCustomConnection *connection) { return connection ? connection->getAlias() : QString(); }

// Alias "DB1" and user "user1" give " [DB1] USER1".
QString GetConnectionCaption(TnmqCustomConnection *connection) {
  if (!IsConnected(connection)) return QStringLiteral("N/A");
  return QStringLiteral(" [") + connection->getAlias() + QStringLiteral("] ") + connection->getUser().toUpper();
}

QString GetConnectionErrorPos(TnmqCustomConnection *connection) {
  return IsConnected(connection) ? connection->getErrorPosition(QString()) : QString();
}

QString GetConnectionParam(TnmqCustomConnection *connection, const QString &name) {
  return connection ? connection->getAppParam(name).ToString() : QString();
}

// Returns the value read back after setting it. Without a connection it returns empty and sets
// nothing.
QString SetConnectionParam(TnmqCustomConnection *connection, const QString &name, const QString &value) {
  if (!connection) return QString();
  connection->setAppParam(name, value);
  return GetConnectionParam(connection, name);
}

// Returns -2 when not connected, 1 when fieldsMissing reports a gap, and 0 otherwise.
int TableHasFields(TnmqCustomConnection *connection, const QString &table, const QString &fields) {
  if (!IsConnected(connection)) return -2;
  return connection->fieldsMissing(table, fields) ? 1 : 0;
}

// The look-up through the table cache; skz joins the keys as field SKZ.
static QString cachedLookup(TnmqCacheControl *cache, const QString &table, const QString &skz,
                            const QString &keyValues, const QString &keyFields, const QString &resultFields,
                            const QString &separator, bool exact) {
  // A non-empty skz becomes an extra key. Keys "CODE" with values "A1" and skz "3" become
  // "CODE;SKZ" and "A1;3".
  const bool withSkz = !skz.isEmpty();
  return cache->LookupValue(table, withSkz ? keyFields + QStringLiteral(";SKZ") : keyFields,
                            withSkz ? keyValues + QLatin1Char(';') + skz : keyValues, resultFields, separator,
                            false, exact);
}

// The connection is ignored. This look-up is exact, whereas dbLookup's cached path is not.
QString CacheLookup(TnmqCustomConnection *, const QString &table, const QString &skz, const QString &keyValues,
                    const QString &keyFields, const QString &resultFields, const QString &separator) {
  if (!CacheMan()) {
    LogInternalWarning(QStringLiteral("lookup nicht moeglich ohne CacheManager"));
    return QString();
  }
  return cachedLookup(CacheMan(), table, skz, keyValues, keyFields, resultFields, separator, true);
}

QString dbLookup(TnmqCustomConnection *connection, const QString &table, const QString &skz,
                 const QString &keyValues, const QString &keyFields, const QString &resultFields,
                 const QString &separator) {
  // A present cache manager takes precedence over a database query.
  if (CacheMan()) return cachedLookup(CacheMan(), table, skz, keyValues, keyFields, resultFields, separator, false);
  TempDatasource ds(connection, false);
  // Soft-deleted rows are fetched too, and moveToActiveRow then prefers an active one.
  ds->nmqStandardFieldParams()->SetShowInactive(true);
  QString sql;
  QString params;
  // A key that cannot be bound, a failed request and no matching row all give an empty string, the
  // same as an empty value.
  if (!lookupStatement(table, skz, keyValues, keyFields, resultFields, sql, params)) return QString();
  if (data_request_bound(connection, ds.get(), sql, QString(), params, true) != 0) return QString();
  if (ds->DataSet()->IsEmpty()) return QString();
  moveToActiveRow(ds->DataSet());
  return joinedResult(ds.get(), resultFields, separator);
}

// A date and time given as text "dd.mm.yyyy hh:nn:ss" (a literal or a
// parameter) in the dialect's words.
static QString dateTimeSql(bool msSql, const QString &text) {
  // text is either a quoted literal or a ":name" parameter.
  if (msSql) return QStringLiteral("convert( datetime, ") + text + QStringLiteral(", 104)");
  return QStringLiteral("to_date(") + text + QStringLiteral(", 'dd.mm.yyyy hh24:mi:ss')");
}

QString softDeleteStatement(TnmqCustomConnection *connection, const QString &table, const QString &condition) {
  // The user is GloUserSID, or -1 when there is no context or the value is blank.
  QString user = context() ? context()->GetGloParam(QStringLiteral("GloUserSID"), QString()) : QString();
  if (isEmpty(user)) user = QStringLiteral("-1");
  QString sql;
  const bool msSql = IsMSSQL(connection);
  const QString now = dateTimeSql(msSql, QLatin1Char('\'') + nowText() + QLatin1Char('\''));
  // For SQL Server only the first word of the table text is used, which drops an alias: "KVD_S50
  // S50" becomes "KVD_S50". Other dialects keep the text whole.
  if (msSql)
    sql = QStringLiteral("update ") + table.trimmed().section(QLatin1Char(' '), 0, 0) +
          QStringLiteral(" set deleted = -2, del_date = ") + now + QStringLiteral(", del_user = ") + user;
  else
    sql = QStringLiteral("update ") + table + QStringLiteral(" set deleted = -2, del_date = ") + now +
          QStringLiteral(", del_user = ") + user;
  // Without a condition the statement has no where clause and marks every row of the table.
  if (!isEmpty(condition)) sql += kCrLf + QStringLiteral("where ") + condition;
  return sql;
}

// Name d gives "to_date(:d, 'dd.mm.yyyy hh24:mi:ss')" outside SQL Server.
QString boundDateTimeSql(TnmqCustomConnection *connection, const QString &name) {
  return dateTimeSql(IsMSSQL(connection), QLatin1Char(':') + name);
}

bool SoftDeleteSql(TnmqCustomConnection *connection, const QString &table, const QString &condition,
                   const QStringList &values) {
  return execSqlCommit(connection, softDeleteStatement(connection, table, condition), values);
}

// Returns null for no connection or for a database connection of any other type.
DbConnection *connectionDriver(TnmqCustomConnection *connection) {
  QObject *db = connection ? connection->GetDBConnection() : nullptr;
  if (auto *session = qobject_cast<TOraSession *>(db)) return &session->Connection();
  if (auto *ado = qobject_cast<TADOConnection *>(db)) return &ado->Driver();
  return nullptr;
}

QString GetSessionID(TnmqCustomConnection *connection) {
  QString id = QStringLiteral("keine_SPID");
  {
    TempDatasource ds(connection);
    QuietRequests quiet;
    const QString sql = IsMSSQL(connection) ? QStringLiteral("select @@spid as sessionID")
                                            : QStringLiteral("SELECT USERENV('SESSIONID') as sessionID FROM DUAL");
    if (data_request_noparams(connection, ds.get(), sql, QString(), true) == 0 && !ds->DataSet()->IsEmpty())
      id = ds->asString(QStringLiteral("sessionID"));
  }
  bool ok = false;
  const qint64 number = id.toLongLong(&ok);
  // A non-numeric id, including the fallback text, becomes 0 and so "00000000". Session 57 gives
  // "00000039".
  return QStringLiteral("%1").arg(quint32(ok ? number : 0), 8, 16, QLatin1Char('0')).toUpper();
}

bool SetOracleNlsSession(TnmqCustomConnection *connection) {
  hourGlassOn();
  bool ok = true;
  // SQL Server gets no settings and returns true.
  if (!IsMSSQL(connection)) {
    for (const char *setting : {"NLS_TERRITORY = 'GERMANY'", "NLS_DATE_LANGUAGE = 'GERMAN'", "NLS_LANGUAGE = 'GERMAN'",
                                "NLS_SORT = 'GERMAN'", "NLS_CALENDAR = 'GREGORIAN'", "NLS_NUMERIC_CHARACTERS = ',.'",
                                "NLS_DATE_FORMAT = 'dd.mm.yyyy'"})
      if (ok) ok = ExecSqlScriptEx(connection, QStringLiteral("alter session set ") + QString::fromLatin1(setting)) == 0;
  }
  hourGlassOff();
  return ok;
}

QString CheckSystemTimeResult() { return checkSystemTimeResult(); }
void ClearCheckSystemTimeResult() { checkSystemTimeResult().clear(); }

bool CheckSystemTime(TnmqCustomConnection *connection) {
  checkSystemTimeResult().clear();
  // With the check switched off in the configuration, no query is sent and the result is true.
  if (!context() || !context()->GetConfigBool(QStringLiteral("app"), QStringLiteral("CheckSystemTime"), false)) return true;
  TempDatasource ds(connection);
  TDateTime computer = 0.0;
  int answer = 0;
  {
    QuietRequests quiet;  // the former value comes back, not simply "on"
    // The computer time is taken right before the query, so the two readings are close together.
    computer = Now();
    const QString sql =
        IsMSSQL(connection) ? QStringLiteral("select getdate()") : QStringLiteral("select sysdate from dual");
    answer = data_request_noparams(connection, ds.get(), sql, QString(), true);
  }
  // A failed request shows the error box and returns false.
  if (answer != 0) {
    showError(QStringLiteral("Bei der Anmeldung an die Datenbank trat ein technisches Problem auf:") + kCrLf +
              context()->GetGloParam(QStringLiteral("GloReconcileText"), QString()) + kCrLf + kCrLf +
              QStringLiteral("Möglicherweise verwenden Sie nicht das aktuelle Zugriffsprogramm für die Datenbank "
                             "(PondoSrv.exe). ") +
              kCrLf + QStringLiteral("Benachrichtigen Sie bitte Ihren System-Administrator zur Aktualisierung Ihres Systems."));
    return false;
  }
  TDataSet *dataSet = ds->DataSet();
  // An empty result gives 0.
  const TDateTime exact = dataSet->IsEmpty() ? TDateTime(0.0) : dataSet->Fields()[0]->AsDateTime();
  const TDateTime database = cutToStep(exact);
  computer = cutToStep(computer);
  // Both times are cut to steps of 1/100000 day before comparing. 0.5000012 and 0.5000019 both
  // become 0.5 and count as equal, with no message.
  if (double(database) == double(computer)) return true;
  const QString format = QStringLiteral("dd.mm.yyyy hh:nn:ss");
  QString &result = checkSystemTimeResult();
  result = QStringLiteral("CheckSystemTime: Systemzeit Computer: ") + FormatDateTime(format, computer) +
           QStringLiteral(", auf Systemzeit DB: ") + FormatDateTime(format, database);
  // A database time of 0 or less, as from an empty result, keeps the message but returns true
  // without setting the clock.
  if (double(database) <= 0.0) return true;
  // The clock gets the database's own time, not the cut one shown above.
  const bool set = currentClock().setSystemTimeUtc(LocalTimeToUTC(exact));
  result += set ? QStringLiteral(", OK") : QStringLiteral(", FEHLER");
  return set;
}

// The switch's current value is kept (true when unset) and turned off. The destructor writes the
// kept value back.
QuietRequests::QuietRequests() : before_(gloParamBool("GloReconcileActive", true)) {
  setGloParamBool("GloReconcileActive", false);
}

QuietRequests::~QuietRequests() { setGloParamBool("GloReconcileActive", before_); }
