// Database utility routines around the in-process connection: state and
// dialect tests, connection parameters, new GUID keys, the look-up of a
// value by key, the soft delete, the session id, the German session
// settings and the check of the computer's clock against the database's.
// None of them raises for database errors: they answer empty texts, false,
// "00000000" or the check's failure, after the error was reported.
#pragma once

#include <QString>
#include <QStringList>

class DbConnection;
class TnmqCustomConnection;

// A new GUID as 32 hex characters, without braces and dashes.
QString NewGuidString();

// GloReconcileActive off for the lifetime of the object, then as before: a
// request's failure is told through the caller's error, never in a box.
class QuietRequests {
 public:
  QuietRequests();
  ~QuietRequests();
  QuietRequests(const QuietRequests &) = delete;
  QuietRequests &operator=(const QuietRequests &) = delete;

 private:
  bool before_;
};

// The connection is assigned and connected.
bool IsConnected(TnmqCustomConnection *connection);
// Connected, and the connection is MS SQL Server.
bool IsMSSQL(TnmqCustomConnection *connection);
QString GetDBAlias(TnmqCustomConnection *connection);
// " [alias] USER" when connected, else "N/A".
QString GetConnectionCaption(TnmqCustomConnection *connection);
// The position ("row;column") of the connection's last error; empty when
// not connected.
QString GetConnectionErrorPos(TnmqCustomConnection *connection);
// The connection's application parameter as text; Set answers the new value.
QString GetConnectionParam(TnmqCustomConnection *connection, const QString &name);
QString SetConnectionParam(TnmqCustomConnection *connection, const QString &name, const QString &value);
// -2 when not connected; 0 when the table has every ";"-separated field,
// 1 when one is missing or the table has no field list.
int TableHasFields(TnmqCustomConnection *connection, const QString &table, const QString &fields);

// The result fields (";"-separated; several joined by separator, a value
// holding ";" in single quotes) of the row whose key fields hold keyValues
// (";"-separated, blank values left out), inactive and deleted rows
// included: the first row with deleted 0, else the first row. With a
// table cache (CacheMan) the cache answers instead. Key values are bound
// parameters, never statement text; a single key "sid" whose value is no
// integer matches nothing. Empty when nothing matches.
QString dbLookup(TnmqCustomConnection *connection, const QString &table, const QString &skz,
                 const QString &keyValues, const QString &keyFields, const QString &resultFields,
                 const QString &separator);
// The same through the table cache only, with exact: fewer or more than
// one matching row give empty values. Without a cache manager empty, after
// the internal warning "lookup nicht moeglich ohne CacheManager".
QString CacheLookup(TnmqCustomConnection *connection, const QString &table, const QString &skz,
                    const QString &keyValues, const QString &keyFields, const QString &resultFields,
                    const QString &separator);
// Marks the rows of table that meet condition (all when blank) deleted by
// an update statement: deleted -2, the deletion time and GloUserSID (-1 when
// blank). On MS SQL only the table's first word is used (no alias). True
// when the statement ran (execSqlCommit: a "commit" follows on Oracle).
// The condition is cut from stored statements, so it is sent as it
// stands, never through the macro language or the script runner; values
// are bound to its ":name" parameters by position.
bool SoftDeleteSql(TnmqCustomConnection *connection, const QString &table, const QString &condition,
                   const QStringList &values = {});
// The update statement of SoftDeleteSql, for a caller that runs it itself.
QString softDeleteStatement(TnmqCustomConnection *connection, const QString &table, const QString &condition);
// The parameter :name, bound to a text "dd.mm.yyyy hh:nn:ss", as a date in
// the connection's dialect: "convert( datetime, :name, 104)" on MS SQL
// (which has no to_date), "to_date(:name, 'dd.mm.yyyy hh24:mi:ss')"
// otherwise.
QString boundDateTimeSql(TnmqCustomConnection *connection, const QString &name);
// The driver connection the connection's statements run on: the Oracle
// session's or the MS SQL connection's; null for any other and for none.
DbConnection *connectionDriver(TnmqCustomConnection *connection);
// The database session id as 8 hexadecimal digits; "00000000" when it
// could not be read.
QString GetSessionID(TnmqCustomConnection *connection);
// The German session settings on Oracle; true on MS SQL. False at the
// first statement that failed.
bool SetOracleNlsSession(TnmqCustomConnection *connection);
// With the configuration key CheckSystemTime of section "app" on: compares
// the clock with the database's, to 1/100000 day; when they differ, sets
// the computer's clock to the database's time and notes both times and
// ", OK" or ", FEHLER" in CheckSystemTimeResult. False when the database
// could not be asked (shown) or the clock could not be set.
bool CheckSystemTime(TnmqCustomConnection *connection);
// The outcome of the last clock check; empty when the clocks agreed.
QString CheckSystemTimeResult();
void ClearCheckSystemTimeResult();
