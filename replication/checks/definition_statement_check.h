// The check of a replication definition line's statement: before the line
// runs, and again for every statement that the data layer prepares while
// the line runs (what the line becomes after its macros are expanded, what
// lookup_sql and get_sql run). It reads the statement with the SQL
// tokenizer, so a word inside a literal or a quoted name is never taken for
// code.
#pragma once

#include <QString>

// Empty when the statement may run; otherwise the German reason. The
// statement must be one SELECT, read by a grammar that admits its parts: a
// query block (SELECT [DISTINCT|UNIQUE|ALL] list FROM tables and joins,
// then WHERE, START WITH, CONNECT BY, GROUP BY and HAVING), several joined
// by UNION [ALL], INTERSECT, MINUS or EXCEPT, and ORDER BY at the end.
// Between its parts stand expressions (values, operators, bracketed parts,
// CASE ... END and the words of a condition), never two values in a row;
// a bracket that starts with SELECT is checked as a statement of its own.
// Anything after the statement, ";", SELECT INTO and FOR UPDATE are
// refused, as are characters that are no SQL of either dialect and
// literals left open. A macro token ("::...::", "<:...:>") stands for a
// value or a name, unless it sets a parameter or runs a function with side
// effects. The caller passes the line as the data layer will expand it:
// dialect markers resolved and comments removed.
QString definitionStatementFault(const QString &sql);

// The same for a statement as the data layer sends it, its macros
// expanded: what is left of a macro token is text of the statement and
// read as such, and a token that would set a parameter or have side
// effects is refused even inside a literal.
QString expandedStatementFault(const QString &sql);
