// SQL text surgery without a parser: clauses, tables and aliases of the FROM
// clause, added or replaced WHERE conditions, search conditions, count
// statements, select lists and bracketed calls. Keywords are found as whole
// words outside brackets and literals; positions are 1-based, 0 = none.
#pragma once

#include <QString>
#include <QStringList>

#include "foundation/sql_search.h"  // sqlGetBracketText

// The clause of keyword (markers of the default connection resolved and
// comments removed first); empty when the keyword is missing.
QString sqlGetClause(const QString &sql, const QString &keyword);
// The trimmed clause of keyword in sql, with its start and length (both 0
// when the keyword is missing or is "into", "update" or "table", whose
// clause is the word that follows them).
QString sqlFindClause(const QString &sql, const QString &keyword, int &start, int &length);
// Every find (ignoring case) replaced in the clause of keyword; the clause is
// put back with one blank on each side. A missing keyword leaves sql as is.
QString sqlReplaceInClause(const QString &sql, const QString &find, const QString &replacement,
                           const QString &keyword);
// The table of the n-th FROM entry, without its schema unless keepSchema.
QString sqlGetFromTable(const QString &sql, int n, bool keepSchema);
// The alias of the n-th FROM entry; without one, the whole entry when
// tableWhenNoAlias, else empty.
QString sqlGetFromAlias(const QString &sql, int n, bool tableWhenNoAlias);
// The alias of table in the FROM clause; without one, the table name in lower
// case when tableWhenNoAlias, else empty.
QString sqlGetTableAlias(const QString &sql, const QString &table, bool tableWhenNoAlias);
// The WHERE clause replaced by condition, or condition added when missing.
QString sqlReplaceWhere(const QString &sql, const QString &condition);
// The select list holds name as a whole word.
bool sqlSelectHasField(const QString &sql, const QString &name);
// condition added to the WHERE clause (or as a new one, or to a bare
// condition list); an empty condition leaves the statement as it is.
QString sqlAddWhere(const QString &sql, const QString &condition, bool removeComments);
// The statement's own WHERE keyword put on a line of its own when its line
// holds mark: a whole line that is dropped then no longer takes the
// keyword, nor the text before it on that line, with it.
QString sqlIsolateWhereKeyword(const QString &sql, const QString &mark);
// The statement's own WHERE clause after lines were dropped from it: a
// leading or trailing AND or OR removed, and the keyword too when no
// condition is left. A statement that needs neither stays as it is.
QString sqlTidyWhere(const QString &sql);
// A case-insensitive search condition for search over the ";"-separated
// fields; empty for a blank search or a lone wildcard.
QString sqlSearchCondition(const QString &fields, const QString &search, const QString &prefix);
// The same condition with the pattern bound: each comparison reads
// ":" + paramName + number, the numbers counting on from names' size; the
// names and the pattern (wildcards translated, "%" appended, upper case)
// are appended to names and values. The text never holds the search text.
// A ";" in the pattern becomes "_" (and "=" LIKE), as parameter values
// travel to the request as a ";"-list.
QString sqlSearchConditionBound(const QString &fields, const QString &search, const QString &prefix,
                                const QString &paramName, QStringList &names, QStringList &values);
// The pattern of a search text as the search conditions compare it; equals
// for a text ending in its only "." (compared with "=", the "." removed).
// False for a blank search or a lone wildcard.
bool sqlSearchPattern(const QString &search, QString &pattern, bool &equals);
// The select list replaced by " count(*) ", the text cut before ORDER BY.
QString sqlCountStatement(const QString &sql);
// The select list replaced by list (put in front when there is none).
QString sqlSetSelectList(const QString &sql, const QString &list);
