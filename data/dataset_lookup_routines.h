// Dataset routines that read or delete through a query: a single value or a
// row count with one call, the deletion of every row of a query in blocks,
// and date-range and equality conditions as SQL text.
#pragma once

#include <QString>

#include "platform/date_time.h"
#include "platform/variant.h"

class TField;
class TnmqCustomConnection;
class TnmqDatasource;

// The named field of the first row of sql, requested on a temporary
// datasource on connection (provider "p0"); the default when sql or field
// is blank, the query has no row or no such field, or the value is NULL.
Variant LookupValue(TnmqCustomConnection *connection, const QString &sql, const QString &field,
                    const Variant &defaultValue);
// LookupValue with an empty default, as text.
QString LookupValueStr(TnmqCustomConnection *connection, const QString &sql, const QString &field);
// The first column of the first row of sql, requested on datasource (a
// temporary one without connection when null); the default as above.
Variant LookupValueDs(TnmqDatasource *datasource, const QString &sql, const Variant &defaultValue);
// The number of rows sql yields: its select list becomes " count(*) as
// Anzahl " and an ORDER BY is cut. standardFilters: the datasource's
// standard filters apply; direct: read in direct data mode 1. 0 when the
// request failed.
int CountRows(TnmqCustomConnection *connection, const QString &sql, bool standardFilters, bool direct);
// Deletes every row sql yields on datasource, 100 rows per request and
// save. The statement is lower-cased outside its literals. True once a
// request finds no row; False for an empty statement or when rows remain
// after the counted blocks and two more passes. A failed save shows
// "Fehler beim Löschen (applyUpdates) von " + CR LF + the block statement.
bool DeleteAllRows(TnmqDatasource *datasource, const QString &sql);

// The date-range condition on field between from and to (each 0 = absent).
// A bound with a time of day compares with a date-time literal ("convert(
// datetime, '...', 104)" on MS SQL, "to_date( '...', 'dd.mm.yyyy
// hh24:mi:ss')" otherwise); a whole day compares with a date text
// "'dd.mm.yyyy'", the upper bound then as "<" the following day. Both
// bounds: " (lower) and (upper) "; none: empty. The connection is not read.
QString SqlDateRangeCondition(TnmqCustomConnection *connection, const QString &field, bool isMSSQL,
                              TDateTime from, TDateTime to);
// The same in the dialect of the connection (IsMSSQL).
QString SqlDateRangeConditionAuto(TnmqCustomConnection *connection, const QString &field, TDateTime from,
                                  TDateTime to);
// "name = value" for a smallint, integer, word or float field, otherwise
// "name = 'value'" with quotes inside the value doubled; empty without a
// field.
QString FieldEqualsText(const TField *field);
