// Queries of the installation's own tables run straight on the driver
// connection, inside whatever transaction the connection holds: values
// bound by name as texts (dates as "dd.mm.yyyy hh:nn:ss" under
// boundDateTimeSql), rows read one by one, so a caller reads only the few
// it needs of an indexed order.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

#include "platform/date_time.h"

class DbStatement;
class DbValue;
class TnmqCustomConnection;

using TBoundTexts = QList<QPair<QString, QString>>;

// The statement prepared, bound and run; null with the database's reason
// in error and, beside it, the statement in the connection's SQL log.
std::unique_ptr<DbStatement> runOwnStatement(TnmqCustomConnection *connection, const QString &sql,
                                             const TBoundTexts &values, QString &error);

// The first column of the query's first row as a date; 0 for no row or
// NULL. False with the database's reason in error.
bool queryFirstDate(TnmqCustomConnection *connection, const QString &sql, const TBoundTexts &values,
                    TDateTime &date, QString &error);

// A date as the driver read it; 0 for NULL.
TDateTime driverDate(const DbValue &value);

// The bound text of a date: "dd.mm.yyyy hh:nn:ss" of the value rounded to
// the second; empty (NULL) for 0.
QString boundDateText(TDateTime value);

// The second a table's date column stores the value as, which the driver
// cuts (never rounds) from the value's millisecond.
TDateTime storedSecond(TDateTime value);
