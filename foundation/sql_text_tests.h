// Cleaning SQL texts of comments, telling a plain query from any other
// statement, and telling a plain name from anything else.
#pragma once

#include <QString>

// Each routine reads the text as the SQL tokenizer does: a comment, a line
// break or a '#$D#$A' inside a literal or a quoted name is text of that
// literal or name and stays as written.
//
// With blockComments every closed "/* ... */" is deleted (optimizer hints
// "/*+ */" kept unless removeHints); blank lines and "--" lines are deleted
// and, unless keepLineEndComments, "--" comments at line ends cut off;
// every line then ends with CR LF, and each '#$D#$A' that joins two
// literals ('a'#$D#$A'b') becomes CR LF, making them one literal. sql and
// result both receive the cleaned text, which is also answered.
QString removeSqlCommentsEx(QString &sql, bool blockComments, bool keepLineEndComments,
                            bool removeHints, QString &result);
QString removeSqlComments(QString &sql, bool blockComments, bool keepLineEndComments,
                          QString &result);
// Block comments removed (hints kept) and "--" lines deleted; blank lines
// and line-end comments stay; lines end with CR LF and '#$D#$A' joints
// become CR LF as above.
QString removeSqlLineComments(QString &sql, QString &result);
// Block comments (hints too), blank lines and "--" lines removed; line-end
// comments stay; the lines joined by CR LF, no '#$D#$A' expansion.
QString removeSqlCommentLines(const QString &sql);
// "select" occurs outside comments, brackets and literals, no "create",
// "replace", "insert", "update", "delete" or "alter" before it, and no
// "into" or "drop" anywhere.
bool isSelectStatement(const QString &sql);
// A plain table or column name: a letter or "_", then letters, digits, "_",
// "$" or "#". Nothing that could be SQL, a macro token or a quoted name.
bool isSqlIdentifier(const QString &name);
