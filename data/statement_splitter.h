// The one splitter of SQL scripts into statements. It reads the script as
// the SQL tokenizer does, so a separator inside a literal, a double-quoted
// name or a comment never splits; each caller names the separators its
// script form uses (";" and "\", "/" lines, "go" lines, blocks that run to
// a "/" line).
#pragma once

#include <QList>
#include <QString>

// What ends a statement.
struct TSqlSplitRules {
  QString separators;           // characters that end a statement, e.g. ";" or ";\"
  bool outsideBrackets = false; // a separator inside round brackets does not count
  bool slashLines = false;      // a line holding only "/" ends a statement
  bool goLines = false;         // a line holding only "go" (any case) ends a statement
  // A statement that begins with BEGIN or DECLARE is a block: only a "/"
  // line ends it.
  bool blocks = false;
  // Answer every piece as it stands between two separators, blank ones
  // too, and the rest after the last separator (unterminated). Otherwise a
  // piece starts at its first character that is neither blank nor comment,
  // loses its trailing blanks, and blank pieces are dropped.
  bool rawPieces = false;
};

struct TSqlScriptStatement {
  QString sql;             // without its separator
  int offset = 0;          // 0-based position of its first character in the script
  bool terminated = true;  // false for the rest after the last separator
};

// Splits the script by the rules, in script order.
QList<TSqlScriptStatement> splitSqlStatements(const QString &script, const TSqlSplitRules &rules);
