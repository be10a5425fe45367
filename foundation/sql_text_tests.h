// Cleaning SQL texts of comments, telling a plain query from any other
// statement, and telling a plain name from anything else.
#pragma once

#include <QString>

// With blockComments every "/* ... */" is deleted (optimizer hints "/*+ */"
// kept unless removeHints); blank lines and "--" lines are deleted and,
// unless keepLineEndComments, "--" comments at line ends cut off; every
// line then ends with CR LF, and the literal text '#$D#$A' becomes CR LF.
// sql and result both receive the cleaned text, which is also answered.
QString removeSqlCommentsEx(QString &sql, bool blockComments, bool keepLineEndComments,
                            bool removeHints, QString &result);
QString removeSqlComments(QString &sql, bool blockComments, bool keepLineEndComments,
                          QString &result);
// Block comments removed (hints kept) and "--" lines deleted; blank lines
// and line-end comments stay.
QString removeSqlLineComments(QString &sql, QString &result);
// "select" occurs outside comments, brackets and literals, no "create",
// "replace", "insert", "update", "delete" or "alter" before it, and no
// "into" or "drop" anywhere.
bool isSelectStatement(const QString &sql);
// A plain table or column name: a letter or "_", then letters, digits, "_",
// "$" or "#". Nothing that could be SQL, a macro token or a quoted name.
bool isSqlIdentifier(const QString &name);
