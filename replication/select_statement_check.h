// The checks a statement passes before the engine runs text that it did not
// write itself: the header statement of a transport block (it arrives in a
// file) and the statement of a replication definition line. Both read the
// statement with the SQL tokenizer, so a word inside a literal or a quoted
// name is never taken for code.
#pragma once

#include <QString>

// Empty when the header statement of a block over `table` may be used;
// otherwise the German reason. It must be exactly one SELECT that reads
// `table` alone in its FROM (an alias allowed), whose WHERE, if any, is one
// expression (its subqueries may read other tables) and whose ORDER BY, if
// any, lists columns or positions only. Refused anywhere in the text: ";",
// "\", the macro markers "::", "<:" and ":>", comments (except one leading
// "/* ... */", the label the exporter puts in front, kept for stored
// files), control characters, characters that are no SQL of either dialect,
// and every word that writes or runs something.
QString headerStatementFault(const QString &sql, const QString &table);

// The header statement without the exporter's leading label: the text to
// take the table and the WHERE from once headerStatementFault passed.
QString headerStatementBody(const QString &sql);

// The protocol text of a refused header statement: the reason, the file's
// name (without its folder), the block's number (from 1) and the statement.
QString headerStatementRefusal(const QString &fault, const QString &fileName, int block, const QString &sql);

// Empty when a definition line's statement may run; otherwise the German
// reason. It must be one SELECT: no ";" outside literals and no word that
// writes or runs something. Macro tokens ("::...::", "<:...:>") count as
// values. The caller passes the text as the data layer will send it:
// dialect markers resolved and comments removed.
QString definitionStatementFault(const QString &sql);
