// Checking header statements token by token.
#include "replication/select_statement_check.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <vector>

#include "platform/db/oracle_rewrite.h"
#include "platform/db/oracle_tokens.h"
#include "replication/sql_expression_words.h"

namespace {

using Tokens = std::vector<OracleToken>;

const QString kNotSelect = QStringLiteral("Die Anweisung ist keine einzelne SELECT-Anweisung");
const QString kNotOneExpression = QStringLiteral("Die WHERE-Bedingung ist kein einzelner Ausdruck");

QString quotedText(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Words that write, run a program or a procedure, or end a transaction, in
// either dialect or the embedded engine; a qualified name counts by each
// part ("dbo.xp_cmdshell").
bool isRunningWord(const QString &name) {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char *w : {"insert", "update", "delete", "merge", "upsert", "drop", "create", "alter", "truncate",
                          "rename", "grant", "revoke", "begin", "declare", "exec", "execute", "call", "commit",
                          "rollback", "savepoint", "into", "pragma", "attach", "detach", "vacuum", "reindex",
                          "shutdown", "kill", "waitfor", "backup", "restore", "dbcc", "bulk", "openrowset",
                          "opendatasource", "openquery", "xp_cmdshell", "sp_executesql"})
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  const QStringList parts = name.split(QLatin1Char('.'));
  return std::any_of(parts.begin(), parts.end(), [](const QString &part) { return words.contains(part); });
}

QString runningWordFault(const Tokens &tokens) {
  for (const OracleToken &t : tokens)
    if (t.kind == OracleToken::Name && isRunningWord(t.text))
      return QStringLiteral("Die Anweisung darf nichts schreiben oder ausführen: ") + t.text;
  return QString();
}

// ";", "\", macro markers and control characters, wherever they stand.
QString characterFault(const QString &sql) {
  for (const char *marker : {"::", "<:", ":>"})
    if (sql.contains(QLatin1String(marker)))
      return QStringLiteral("Makro-Kennzeichen sind nicht zulässig: ") + quotedText(QLatin1String(marker));
  for (const QChar c : sql) {
    if (c == QLatin1Char(';') || c == QLatin1Char('\\'))
      return QStringLiteral("Unzulässiges Zeichen in der Anweisung: ") + quotedText(c);
    const bool lineChar = c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
    if ((c.unicode() < 0x20 && !lineChar) || c.unicode() == 0x7f)
      return QStringLiteral("Unzulässiges Steuerzeichen in der Anweisung (Code ") + QString::number(c.unicode()) +
             QLatin1Char(')');
  }
  return QString();
}

// The statement after the exporter's leading label "/* ... */" (an
// unclosed one stays).
QString withoutLabel(const QString &sql) {
  const QString rest = sql.trimmed();
  if (!rest.startsWith(QLatin1String("/*")) || rest.startsWith(QLatin1String("/*+"))) return rest;
  const qsizetype close = rest.indexOf(QLatin1String("*/"), 2);
  return close < 0 ? rest : rest.mid(close + 2).trimmed();
}

bool hasComment(const QString &sql) {
  return sql.contains(QLatin1String("--")) || sql.contains(QLatin1String("/*")) || sql.contains(QLatin1String("*/"));
}

bool isPrefixOfLiteral(const OracleToken &name, const OracleToken &literal) {
  return name.kind == OracleToken::Name && literal.kind == OracleToken::Literal && name.end == literal.start;
}

// Literals and names closed, brackets paired, no Oracle q-quote (read
// otherwise than here), only operators of SQL, no word that writes.
QString tokenFault(const QString &sql, const Tokens &tokens) {
  static const QSet<QString> operators = {"=", "<>", "!=", "^=", "<", ">", "<=", ">=", "+", "-", "*", "/", "||", "%"};
  for (size_t i = 0; i < tokens.size(); ++i) {
    const OracleToken &t = tokens[i];
    const QChar quote = t.kind == OracleToken::Literal ? QLatin1Char('\'') : QLatin1Char('"');
    const bool quoted = t.kind == OracleToken::Literal || t.kind == OracleToken::QuotedName;
    if (quoted && (t.end - t.start < 2 || sql[t.end - 1] != quote))
      return QStringLiteral("Ein Literal oder Name ist nicht geschlossen");
    if ((t.kind == OracleToken::Open || t.kind == OracleToken::Close) && t.partner < 0)
      return QStringLiteral("Die Klammern sind nicht ausgeglichen");
    if (i > 0 && isPrefixOfLiteral(tokens[i - 1], t) &&
        (tokens[i - 1].text == QLatin1String("q") || tokens[i - 1].text == QLatin1String("nq")))
      return QStringLiteral("Unzulässige Schreibweise eines Literals");
    // "@name": a parameter as the MS SQL form of a statement carries it.
    const bool variable = t.isOperator("@") && i + 1 < tokens.size() && tokens[i + 1].kind == OracleToken::Name &&
                          tokens[i + 1].start == t.end;
    const bool badOperator = t.kind == OracleToken::Operator && !operators.contains(t.text) && !variable;
    if (badOperator || t.kind == OracleToken::Other || (t.kind == OracleToken::Parameter && t.text.startsWith('?')))
      return QStringLiteral("Unzulässiges Zeichen in der Anweisung: ") + quotedText(sql.mid(t.start, t.end - t.start));
  }
  return runningWordFault(tokens);
}

// The header statement's shape: SELECT list FROM table [alias] [WHERE one
// expression] [ORDER BY columns].
class HeaderShape {
 public:
  HeaderShape(const Tokens &tokens, const QString &table) : t_(tokens), table_(table.toLower()) {}

  QString fault() {
    if (t_.empty() || !t_[0].isName("select")) return kNotSelect;
    size_t i = skipTo(1, "from");
    if (i <= 1 || i >= t_.size()) return kNotSelect;
    if (++i >= t_.size() || !isPlainName(t_[i]) || t_[i].text != table_)
      return QStringLiteral("Die Anweisung liest nicht allein die Tabelle ") + table_.toUpper();
    if (++i < t_.size() && isPlainName(t_[i])) ++i;  // the alias
    if (i < t_.size() && t_[i].isName("where")) {
      const QString where = whereFault(++i);
      if (!where.isEmpty()) return where;
    }
    if (i == t_.size()) return QString();
    if (orderByAt(i)) return orderByFault(i + 2);
    return QStringLiteral("Nach der Tabelle sind nur WHERE und ORDER BY zulässig");
  }

 private:
  bool isPlainName(const OracleToken &t) const {
    return t.kind == OracleToken::Name && !t.text.contains(QLatin1Char('.')) && !isOracleKeyword(t.text);
  }
  bool orderByAt(size_t i) const { return i + 1 < t_.size() && t_[i].isName("order") && t_[i + 1].isName("by"); }

  // The first token at bracket depth 0 from i that is the word.
  size_t skipTo(size_t i, const char *word) const {
    while (i < t_.size() && !t_[i].isName(word)) i = t_[i].kind == OracleToken::Open ? size_t(t_[i].partner) + 1 : i + 1;
    return i;
  }

  // Walks the WHERE from i to ORDER BY or the end: at depth 0 only values,
  // operators, bracketed parts and the words of an expression, never two
  // values in a row (that is a second statement on MS SQL Server).
  QString whereFault(size_t &i) const {
    bool previousValue = false, any = false;
    const OracleToken *previous = nullptr;
    for (; i < t_.size() && !orderByAt(i); previous = &t_[i], ++i) {
      const OracleToken &t = t_[i];
      any = true;
      if (t.kind == OracleToken::Open) {
        // A call, a list or a subquery: a value; a bracket right after a
        // value other than a name would start a second one.
        if (previousValue && previous->kind != OracleToken::Name) return kNotOneExpression;
        i = size_t(t.partner);
        previousValue = true;
        continue;
      }
      if (t.kind == OracleToken::Comma) return kNotOneExpression;
      if (t.kind == OracleToken::Name && isOracleKeyword(t.text) && !isExpressionWord(t)) return kNotOneExpression;
      const bool value = isExpressionValue(t);
      if (value && previousValue && !joinsExpressionValues(*previous, t)) return kNotOneExpression;
      previousValue = value || t.isName("end");
    }
    return any ? QString() : kNotOneExpression;
  }

  // Columns or positions, each with ASC or DESC and NULLS FIRST or LAST.
  QString orderByFault(size_t i) const {
    const QString fault = QStringLiteral("Ungültige Sortierung in der Anweisung");
    while (true) {
      if (i >= t_.size()) return fault;
      const OracleToken &item = t_[i++];
      if (item.kind != OracleToken::Number && (item.kind != OracleToken::Name || isOracleKeyword(item.text)))
        return fault;
      if (i < t_.size() && (t_[i].isName("asc") || t_[i].isName("desc"))) ++i;
      if (i + 1 < t_.size() && t_[i].isName("nulls") && (t_[i + 1].isName("first") || t_[i + 1].isName("last")))
        i += 2;
      if (i == t_.size()) return QString();
      if (t_[i++].kind != OracleToken::Comma) return fault;
    }
  }

  const Tokens &t_;
  const QString table_;
};

}  // namespace

QString headerStatementFault(const QString &sql, const QString &table) {
  QString fault = characterFault(sql);
  if (!fault.isEmpty()) return fault;
  const QString statement = withoutLabel(sql);
  if (hasComment(statement)) return QStringLiteral("Kommentare sind nicht zulässig");
  const Tokens tokens = tokenizeOracle(statement, maskOracleStatement(statement));
  fault = tokenFault(statement, tokens);
  return fault.isEmpty() ? HeaderShape(tokens, table).fault() : fault;
}

QString headerStatementBody(const QString &sql) { return withoutLabel(sql); }

QString headerStatementRefusal(const QString &fault, const QString &fileName, int block, const QString &sql) {
  return QStringLiteral("Ungültige SQL-Anweisung im Kopf der Transportdatei: ") + fault +
         QStringLiteral("\r\nDatei: ") + QFileInfo(fileName).fileName() + QStringLiteral(", Block ") +
         QString::number(block) + QStringLiteral("\r\n") + sql;
}
