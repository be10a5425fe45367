// A definition line's statement read by a grammar of one SELECT.
#include "replication/checks/definition_statement_check.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

#include "foundation/macro_values_only.h"
#include "platform/db/oracle_rewrite.h"
#include "platform/db/oracle_tokens.h"
#include "replication/checks/sql_expression_words.h"

namespace {

using Tokens = std::vector<OracleToken>;

const QString kNotSelect = QStringLiteral("Die Anweisung ist keine einzelne SELECT-Anweisung");

// A name that can stand for a table or an alias.
bool isNameValue(const OracleToken &t) {
  return t.kind == OracleToken::QuotedName || (t.kind == OracleToken::Name && !isOracleKeyword(t.text));
}

// Tokens that are no SQL of either dialect, or that the grammar cannot see
// past: open literals, unpaired brackets, ";", Oracle's q-quote.
QString tokenFault(const QString &sql, const Tokens &tokens) {
  static const QSet<QString> operators = {"=", "<>", "!=", "^=", "<", ">", "<=", ">=", "+", "-", "*", "/", "||", "%"};
  for (size_t i = 0; i < tokens.size(); ++i) {
    const OracleToken &t = tokens[i];
    const QString written = sql.mid(t.start, t.end - t.start);
    if (t.kind == OracleToken::Semicolon) return QStringLiteral("Unzulässiges Zeichen in der Anweisung: \";\"");
    const QChar quote = t.kind == OracleToken::Literal ? QLatin1Char('\'') : QLatin1Char('"');
    if ((t.kind == OracleToken::Literal || t.kind == OracleToken::QuotedName) &&
        (written.size() < 2 || !written.endsWith(quote)))
      return QStringLiteral("Ein Literal oder Name ist nicht geschlossen");
    if ((t.kind == OracleToken::Open || t.kind == OracleToken::Close) && t.partner < 0)
      return QStringLiteral("Die Klammern sind nicht ausgeglichen");
    if (t.kind == OracleToken::Literal && i > 0 && tokens[i - 1].end == t.start &&
        (tokens[i - 1].isName("q") || tokens[i - 1].isName("nq")))
      return QStringLiteral("Unzulässige Schreibweise eines Literals");
    // "@name": a parameter as the MS SQL form of a statement carries it.
    const bool variable = t.isOperator("@") && i + 1 < tokens.size() && tokens[i + 1].kind == OracleToken::Name &&
                          tokens[i + 1].start == t.end;
    if ((t.kind == OracleToken::Operator && !operators.contains(t.text) && !variable) || t.kind == OracleToken::Other)
      return QStringLiteral("Unzulässiges Zeichen in der Anweisung: \"") + written + QLatin1Char('"');
  }
  return QString();
}

// The grammar: each routine reads from i up to end (exclusive) and leaves
// i on the first token it did not take; a fault ends the walk.
class SelectShape {
 public:
  SelectShape(const QString &sql, const Tokens &tokens) : sql_(sql), t_(tokens) {}

  QString fault() {
    size_t i = 0;
    QString fault = statement(i, t_.size());
    if (fault.isEmpty() && i < t_.size()) fault = unexpected(i);
    return fault;
  }

 private:
  bool is(size_t i, size_t end, const char *word) const { return i < end && t_[i].isName(word); }

  QString unexpected(size_t i) const {
    const OracleToken &t = t_[i];
    return kNotSelect + QStringLiteral(": \"") + sql_.mid(t.start, t.end - t.start) +
           QStringLiteral("\" ist an dieser Stelle nicht zulässig");
  }
  QString missing(size_t i, size_t end) const { return i < end ? unexpected(i) : kNotSelect; }

  // Blocks joined by set operators, then ORDER BY.
  QString statement(size_t &i, size_t end) {
    while (true) {
      QString fault = queryBlock(i, end);
      if (!fault.isEmpty()) return fault;
      if (is(i, end, "union")) {
        i += is(i + 1, end, "all") ? 2 : 1;
      } else if (is(i, end, "intersect") || is(i, end, "minus") || is(i, end, "except")) {
        ++i;
      } else {
        break;
      }
    }
    if (!is(i, end, "order")) return QString();
    if (is(i + 1, end, "siblings")) ++i;
    if (!is(i + 1, end, "by")) return QString();
    i += 2;
    return orderBy(i, end);
  }

  // SELECT ... FROM ... [clauses], or a bracketed statement.
  QString queryBlock(size_t &i, size_t end) {
    if (i < end && t_[i].kind == OracleToken::Open && size_t(t_[i].partner) < end) {
      const size_t close = size_t(t_[i].partner);
      size_t inner = i + 1;
      if (!is(inner, close, "select")) return missing(inner, close);
      QString fault = statement(inner, close);
      if (fault.isEmpty() && inner < close) fault = unexpected(inner);
      i = close + 1;
      return fault;
    }
    if (!is(i, end, "select")) return missing(i, end);
    ++i;
    if (is(i, end, "distinct") || is(i, end, "unique") || is(i, end, "all")) ++i;
    QString fault = selectList(i, end);
    if (fault.isEmpty()) fault = fromList(i, end);
    return fault.isEmpty() ? clauses(i, end) : fault;
  }

  QString selectList(size_t &i, size_t end) {
    while (true) {
      QString fault = expression(i, end);
      if (!fault.isEmpty()) return fault;
      alias(i, end);
      if (i < end && t_[i].kind == OracleToken::Comma) {
        ++i;
        continue;
      }
      if (is(i, end, "from")) return QString();
      return missing(i, end);
    }
  }

  // [AS] name after a column or a table; START WITH and NATURAL JOIN begin
  // the next part instead, though their first words are no keywords.
  void alias(size_t &i, size_t end) const {
    if (is(i, end, "as") && i + 1 < end && isNameValue(t_[i + 1])) i += 2;
    else if (i < end && isNameValue(t_[i]) && !(is(i, end, "start") && is(i + 1, end, "with")) &&
             afterJoinWords(i, end) == i)
      ++i;
  }

  // FROM table [alias] {, table [alias] | join table [alias] [ON expr | USING (...)]}.
  QString fromList(size_t &i, size_t end) {
    ++i;  // FROM
    QString fault = table(i, end);
    while (fault.isEmpty()) {
      const size_t next = afterJoinWords(i, end);
      if (i < end && t_[i].kind == OracleToken::Comma) {
        ++i;
        fault = table(i, end);
      } else if (next > i) {
        i = next;
        fault = joined(i, end);
      } else {
        break;
      }
    }
    return fault;
  }

  // A table's name or a bracketed statement, with its alias and the MS SQL
  // table hints WITH (...).
  QString table(size_t &i, size_t end) {
    if (i < end && t_[i].kind == OracleToken::Open) {
      QString fault = queryBlock(i, end);
      if (!fault.isEmpty()) return fault;
    } else if (i < end && isNameValue(t_[i]) && !(i + 1 < end && t_[i + 1].kind == OracleToken::Open)) {
      ++i;
    } else {
      return missing(i, end);
    }
    alias(i, end);
    if (is(i, end, "with") && i + 1 < end && t_[i + 1].kind == OracleToken::Open) return bracketed(++i, end);
    return QString();
  }

  // The index after [NATURAL] [INNER | CROSS | LEFT|RIGHT|FULL [OUTER]]
  // JOIN at i; i itself when no join stands there.
  size_t afterJoinWords(size_t i, size_t end) const {
    size_t j = i;
    if (is(j, end, "natural")) ++j;
    if (is(j, end, "inner") || is(j, end, "cross")) {
      ++j;
    } else if (is(j, end, "left") || is(j, end, "right") || is(j, end, "full")) {
      ++j;
      if (is(j, end, "outer")) ++j;
    }
    return is(j, end, "join") ? j + 1 : i;
  }

  // The joined table and its ON condition or USING list.
  QString joined(size_t &i, size_t end) {
    QString fault = table(i, end);
    if (!fault.isEmpty()) return fault;
    if (is(i, end, "on")) return expression(++i, end);
    if (is(i, end, "using")) return bracketed(++i, end);
    return QString();
  }

  // WHERE, START WITH, CONNECT BY [NOCYCLE], GROUP BY and HAVING.
  QString clauses(size_t &i, size_t end) {
    while (i < end) {
      if (is(i, end, "where") || is(i, end, "having")) {
        ++i;
      } else if ((is(i, end, "start") && is(i + 1, end, "with")) || (is(i, end, "group") && is(i + 1, end, "by"))) {
        i += 2;
      } else if (is(i, end, "connect") && is(i + 1, end, "by")) {
        i += is(i + 2, end, "nocycle") ? 3 : 2;
      } else {
        return QString();
      }
      QString fault = expressionList(i, end);
      if (!fault.isEmpty()) return fault;
    }
    return QString();
  }

  QString expressionList(size_t &i, size_t end) {
    while (true) {
      QString fault = expression(i, end);
      if (!fault.isEmpty() || i >= end || t_[i].kind != OracleToken::Comma) return fault;
      ++i;
    }
  }

  // Items with ASC or DESC and NULLS FIRST or LAST.
  QString orderBy(size_t &i, size_t end) {
    while (true) {
      QString fault = expression(i, end);
      if (!fault.isEmpty()) return fault;
      if (is(i, end, "asc") || is(i, end, "desc")) ++i;
      if (is(i, end, "nulls") && (is(i + 1, end, "first") || is(i + 1, end, "last"))) i += 2;
      if (i >= end || t_[i].kind != OracleToken::Comma) return QString();
      ++i;
    }
  }

  // One expression: values, operators, bracketed parts, CASE ... END and
  // the words of a condition. It ends before a comma, a word that belongs
  // to no expression, or a value right after a value.
  QString expression(size_t &i, size_t end) {
    const size_t first = i;
    bool previousValue = false;
    while (i < end) {
      const OracleToken &t = t_[i];
      if (t.kind == OracleToken::Comma || t.kind == OracleToken::Close) break;
      if (t.kind == OracleToken::Open) {
        // A call after its name; a bracket after another value would start
        // a second one.
        if (previousValue && t_[i - 1].kind != OracleToken::Name) break;
        QString fault = bracketed(i, end);
        if (!fault.isEmpty()) return fault;
        previousValue = true;
        continue;
      }
      if (t.isName("case") && t.partner > int(i) && size_t(t.partner) < end) {
        if (previousValue) break;
        QString fault = inside(i + 1, size_t(t.partner));
        if (!fault.isEmpty()) return fault;
        i = size_t(t.partner) + 1;
        previousValue = true;
        continue;
      }
      // An analytic or ordered-set call goes on after its value.
      if (previousValue && (t.isName("over") || t.isName("keep"))) {
        ++i;
        previousValue = false;
        continue;
      }
      if (previousValue && t.isName("within") && is(i + 1, end, "group")) {
        i += 2;
        previousValue = false;
        continue;
      }
      if (t.kind == OracleToken::Name && isOracleKeyword(t.text) && !isExpressionWord(t)) break;
      const bool value = isExpressionValue(t);
      if (value && previousValue && !joinsExpressionValues(t_[i - 1], t)) break;
      previousValue = value;
      ++i;
    }
    return i == first ? missing(i, end) : QString();
  }

  // A bracketed part at i (a call's arguments, a list, a subquery); i is
  // left after its closing bracket. A part that starts with SELECT is a
  // statement of its own; any other part may hold what calls take
  // (CAST(x AS ...), EXTRACT(YEAR FROM ...), OVER (PARTITION BY ...)),
  // its own brackets checked the same way.
  QString bracketed(size_t &i, size_t end) {
    if (i >= end || t_[i].kind != OracleToken::Open) return missing(i, end);
    const size_t close = size_t(t_[i].partner);
    size_t inner = i + 1;
    QString fault;
    if (is(inner, close, "select")) {
      fault = statement(inner, close);
      if (fault.isEmpty() && inner < close) fault = unexpected(inner);
    } else {
      fault = inside(inner, close);
    }
    i = close + 1;
    return fault;
  }

  // Every bracketed part between from and end.
  QString inside(size_t from, size_t end) {
    for (size_t i = from; i < end;) {
      if (t_[i].kind != OracleToken::Open) {
        ++i;
        continue;
      }
      QString fault = bracketed(i, end);
      if (!fault.isEmpty()) return fault;
    }
    return QString();
  }

  const QString &sql_;
  const Tokens &t_;
};

QString selectFault(const QString &text) {
  const Tokens tokens = tokenizeOracle(text, maskOracleStatement(text));
  if (tokens.empty() || !tokens[0].isName("select")) return kNotSelect;
  const QString fault = tokenFault(text, tokens);
  return fault.isEmpty() ? SelectShape(text, tokens).fault() : fault;
}

}  // namespace

QString definitionStatementFault(const QString &sql) {
  // Any other macro token stands for a value or a name: what it expands to
  // is checked again when the expanded statement is prepared.
  static const QRegularExpression macro(QStringLiteral("::.*?::|<:.*?:>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  const QString fault = macroSideEffectFault(sql);
  return fault.isEmpty() ? selectFault(QString(sql).replace(macro, QStringLiteral("macro_value"))) : fault;
}

QString expandedStatementFault(const QString &sql) {
  const QString fault = macroSideEffectFault(sql);
  return fault.isEmpty() ? selectFault(sql) : fault;
}
