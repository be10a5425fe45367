// The check a transport block's header statement passes before the engine
// runs text that it did not write itself (it arrives in a file). It reads
// the statement with the SQL tokenizer, so a word inside a literal or a
// quoted name is never taken for code.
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
