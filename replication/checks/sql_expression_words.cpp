// The values and joining words of SQL expressions.
#include "replication/checks/sql_expression_words.h"

#include <QSet>

// Only a plain Name is checked against the keyword list, so a column such as salary counts as a
// value while a keyword token does not; operators, brackets and other kinds fall to false.
bool isExpressionValue(const OracleToken &t) {
  switch (t.kind) {
    case OracleToken::Literal:
    case OracleToken::Number:
    case OracleToken::QuotedName:
    case OracleToken::Parameter: return true;
    case OracleToken::Name: return !isOracleKeyword(t.text);
    default: return false;
  }
}

// The order matters: a is the token before b, so DATE then a literal joins, and so does a literal
// then DAY, but a literal then DATE does not.
bool joinsExpressionValues(const OracleToken &a, const OracleToken &b) {
  static const QSet<QString> before = {"date", "timestamp", "interval", "n"};
  static const QSet<QString> after = {"day", "month", "year", "hour", "minute", "second"};
  // The sets are compared exactly, so only lower-case token text matches them.
  if (b.kind == OracleToken::Literal && a.kind == OracleToken::Name && before.contains(a.text)) return true;
  return a.kind == OracleToken::Literal && b.kind == OracleToken::Name && after.contains(b.text);
}

// A keyword that is not in this set, such as SELECT or FROM, is neither a value nor a joining
// word.
bool isExpressionWord(const OracleToken &t) {
  static const QSet<QString> words = {"and", "or",   "not",  "in",   "is",  "like", "between", "escape", "exists",
                                      "case", "when", "then", "else", "end", "any",  "some",    "all",    "prior"};
  // A quoted name or literal with the same text is never a joining word, because only Name tokens
  // are tested.
  return t.kind == OracleToken::Name && words.contains(t.text);
}
