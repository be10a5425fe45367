// Maps SQLite's error texts to Oracle's numbers and texts.
#include "platform/db/oracle_errors.h"

#include "platform/db/oracle_rewrite.h"

#include <QRegularExpression>

namespace {

// Trims and upper-cases a name taken from SQLite's message, so " person.name " becomes
// "PERSON.NAME".
QString upperName(QString name) { return name.trimmed().toUpper(); }

bool startsWithVerb(const QString &statement) {
  // Leading whitespace and opening parentheses are skipped, so "(select ..." counts. The \b keeps
  // "selected" from matching.
  static const QRegularExpression verb(QStringLiteral(
      R"(^\s*(?:\(\s*)*(select|insert|update|delete|merge|create|drop|alter|truncate|with|grant|revoke|comment|rename|lock|explain|savepoint)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return verb.match(statement).hasMatch();
}

// Decided by the first word of the trimmed statement only.
bool isDelete(const QString &statement) {
  return statement.trimmed().startsWith(QLatin1String("delete"), Qt::CaseInsensitive);
}

bool isUpdate(const QString &statement) {
  return statement.trimmed().startsWith(QLatin1String("update"), Qt::CaseInsensitive);
}

// The part of SQLite's message after "prefix", or a null text.
QString after(const QString &message, const char *prefix) {
  // Returns a null text rather than an empty one, so callers can use isNull to tell a missing
  // prefix from an empty rest.
  const QLatin1String p(prefix);
  return message.startsWith(p) ? message.mid(p.size()) : QString();
}

// Where SQLite gives no offset for an unknown name, the first place the name
// stands in the code of the statement.
// A name is searched as text, never made into a pattern: it comes from the
// statement, which may carry outside text.
int positionOfName(const QString &statement, const QString &name) {
  if (name.isEmpty()) return -1;
  // The name is searched in maskOracleStatement's form of the statement, and the offset returned
  // is an index into that text.
  const QString mask = maskOracleStatement(statement);
  // Letters, digits, _, $ and # continue a name; an index outside the text counts as a boundary.
  const auto partOfName = [&mask](qsizetype i) {
    if (i < 0 || i >= mask.size()) return false;
    const char16_t c = mask.at(i).unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c == u'#';
  };
  // A match that sits inside a longer name is skipped. Looking for "t" in "select a from tt, t"
  // passes over the t of "select" and both t's of "tt".
  for (qsizetype at = mask.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
       at = mask.indexOf(name, at + 1, Qt::CaseInsensitive))
    if (!partOfName(at - 1) && !partOfName(at + name.size())) return int(at);
  return -1;
}

}  // namespace

// The number is padded to five digits, so 942 gives "ORA-00942: table or view does not exist".
DbError oracleError(int number, const QString &text, int position) {
  DbError e;
  e.code = number;
  e.text = QStringLiteral("ORA-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(text);
  e.position = position;
  return e;
}

DbError oracleError(const QString &message, const QString &statement, int position) {
  // An "ORA-nnnnn:" message keeps its number and text. DotMatchesEverythingOption lets that text
  // run over several lines.
  static const QRegularExpression raised(QStringLiteral(R"(^ORA-(\d{5}): ?(.*)$)"),
                                         QRegularExpression::DotMatchesEverythingOption);
  if (const auto m = raised.match(message); m.hasMatch())
    return oracleError(m.captured(1).toInt(), m.captured(2), position);
  QString rest;
  // A missing table and a missing view both become 942. Only the last dotted part is searched for,
  // so "main.person" searches "person".
  if (!(rest = after(message, "no such table: ")).isNull() || !(rest = after(message, "no such view: ")).isNull()) {
    // An offset that SQLite supplied is kept; the name search runs only when the position is
    // unknown.
    if (position < 0) position = positionOfName(statement, rest.section(QLatin1Char('.'), -1));
    return oracleError(942, QStringLiteral("table or view does not exist"), position);
  }
  if (!(rest = after(message, "UNIQUE constraint failed: ")).isNull())
    return oracleError(1, QStringLiteral("unique constraint (%1) violated").arg(upperName(rest)), position);
  if (!(rest = after(message, "NOT NULL constraint failed: ")).isNull()) {
    // "t.col" becomes T"."COL, which the quotes in the text turn into ("T"."COL").
    const QString column = upperName(rest).split(QLatin1Char('.')).join(QLatin1String("\".\""));
    if (isUpdate(statement))
      return oracleError(1407, QStringLiteral("cannot update (\"%1\") to NULL").arg(column), position);
    return oracleError(1400, QStringLiteral("cannot insert NULL into (\"%1\")").arg(column), position);
  }
  // An unknown function is reported like an unknown column, as ORA-00904.
  if (!(rest = after(message, "no such column: ")).isNull() || !(rest = after(message, "no such function: ")).isNull()) {
    if (position < 0) position = positionOfName(statement, rest.section(QLatin1Char('.'), -1));
    return oracleError(904, QStringLiteral("\"%1\": invalid identifier").arg(upperName(rest)), position);
  }
  // A foreign key failure during a delete means a child row remains. Any other statement is
  // missing its parent key.
  if (message.startsWith(QLatin1String("FOREIGN KEY constraint failed")))
    return isDelete(statement)
               ? oracleError(2292, QStringLiteral("integrity constraint violated - child record found"), position)
               : oracleError(2291, QStringLiteral("integrity constraint violated - parent key not found"), position);
  if (!(rest = after(message, "CHECK constraint failed: ")).isNull())
    return oracleError(2290, QStringLiteral("check constraint (%1) violated").arg(upperName(rest)), position);
  if (message.startsWith(QLatin1String("wrong number of arguments")))
    return oracleError(909, QStringLiteral("invalid number of arguments"), position);
  // Only SQLite's "table ... already exists" text maps to 955.
  if (message.startsWith(QLatin1String("table ")) && message.endsWith(QLatin1String(" already exists")))
    return oracleError(955, QStringLiteral("name is already used by an existing object"), position);
  if (message.startsWith(QLatin1String("database is locked")))
    return oracleError(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"),
                       position);
  // A statement that starts with a known verb gets 933; anything else gets 900.
  if (message.contains(QLatin1String("syntax error")) || message.startsWith(QLatin1String("incomplete input")))
    return startsWithVerb(statement) ? oracleError(933, QStringLiteral("SQL command not properly ended"), position)
                                     : oracleError(900, QStringLiteral("invalid SQL statement"), position);
  // Faults that Oracle has no number for keep SQLite's text.
  return oracleError(20000, message, position);
}
