// Oracle's functions in the statements of the embedded engine, and the
// index on upper(col) kept for "upper(col) = v".
#include "platform/db/oracle_function_rewrite.h"

#include "platform/db/oracle_functions.h"
#include "platform/db/oracle_schema.h"

namespace {

constexpr int kCaseRanges = 4;  // as oracle_case_keys.cpp gives them

using Tokens = std::vector<OracleToken>;

const OracleToken *tokenAt(const Tokens &t, int i) { return i >= 0 && i < int(t.size()) ? &t[size_t(i)] : nullptr; }

bool isName(const Tokens &t, int i, const char *name) {
  const OracleToken *tok = tokenAt(t, i);
  return tok && tok->isName(name);
}

// A name that a call of the name could not be: a table after INTO, FROM,
// UPDATE, JOIN or TABLE.
bool namesTable(const Tokens &t, int i) {
  for (const char *word : {"into", "from", "update", "join", "table"})
    if (isName(t, i - 1, word)) return true;
  return false;
}

// The words that end a WHERE or an ON, at its own level.
bool endsCondition(const OracleToken &tok) {
  if (tok.kind == OracleToken::Close || tok.kind == OracleToken::Semicolon || tok.kind == OracleToken::Comma)
    return true;
  for (const char *word : {"group", "order", "having", "union", "intersect", "minus", "except", "limit", "join",
                           "left", "right", "inner", "full", "cross", "natural", "connect", "start", "where",
                           "returning", "for"})
    if (tok.isName(word)) return true;
  return false;
}

// Words that would make a condition at the level of the comparison more
// than one of the ANDs of its WHERE or ON.
bool joinsOtherwise(const OracleToken &tok) {
  for (const char *word : {"or", "between", "case", "when", "then", "else", "end"})
    if (tok.isName(word)) return true;
  return false;
}

// Whether the tokens from first to last (a comparison) stand as one of the
// ANDs of a WHERE or ON: right before it WHERE, ON or AND, right after it
// AND or the end of the condition, and no OR (nor anything that would
// join it otherwise) at its level back to the WHERE or ON and on to the
// end of the condition.
bool isConjunct(const Tokens &t, int first, int last) {
  const OracleToken *before = tokenAt(t, first - 1), *after = tokenAt(t, last + 1);
  if (!before || !(before->isName("where") || before->isName("on") || before->isName("and"))) return false;
  if (after && !after->isName("and") && !endsCondition(*after)) return false;
  for (int k = last + 1; k < int(t.size()); ++k) {
    const OracleToken &tok = t[size_t(k)];
    if (tok.kind == OracleToken::Open && tok.partner > k) {
      k = tok.partner;
      continue;
    }
    if (endsCondition(tok)) break;
    if (joinsOtherwise(tok)) return false;
  }
  for (int k = first - 1; k >= 0; --k) {
    const OracleToken &tok = t[size_t(k)];
    if (tok.kind == OracleToken::Close && tok.partner >= 0 && tok.partner < k) {
      k = tok.partner;
      continue;
    }
    if (tok.isName("where") || tok.isName("on")) return true;
    if (tok.kind == OracleToken::Open || joinsOtherwise(tok) || endsCondition(tok)) return false;
  }
  return false;
}

// A column as the engine reads it in an index's expression: a name (with
// its table) that is no keyword, or a quoted name; its name alone, in
// lower case.
bool columnAt(const QString &sql, const Tokens &t, int i, QString &column) {
  const OracleToken *tok = tokenAt(t, i);
  if (!tok) return false;
  if (tok->kind == OracleToken::QuotedName) {
    column = sql.mid(tok->start + 1, tok->end - tok->start - 2).toLower();
    return !column.isEmpty() && !column.contains(QLatin1Char('"'));
  }
  if (tok->kind != OracleToken::Name || isOracleKeyword(tok->text) || tok->text == QLatin1String("sysdate") ||
      tok->text == QLatin1String("rownum"))
    return false;
  column = tok->text.section(QLatin1Char('.'), -1);
  return true;
}

// A value that may stand several times for one: a literal (not an empty
// one, which is NULL) or a parameter with a name or a number.
bool repeatableValue(const Tokens &t, int i) {
  const OracleToken *tok = tokenAt(t, i);
  if (!tok) return false;
  if (tok->kind == OracleToken::Literal) return tok->end - tok->start > 2;
  if (tok->kind != OracleToken::Parameter || tok->text.size() < 2) return false;
  return tok->text.startsWith(QLatin1Char(':')) || (tok->text.startsWith(QLatin1Char('?')) && tok->text[1].isDigit());
}

// "upper(col) = v" at i as the ranges of the index's keys and Oracle's
// test; false where it is no such comparison.
bool caseIndexEdit(const QString &sql, const Tokens &t, int i, const OracleSchema &schema,
                   std::vector<OracleEdit> &edits) {
  const QString function = t[size_t(i)].text;
  if (function != QLatin1String("upper") && function != QLatin1String("lower")) return false;
  QString column;
  const OracleToken *open = tokenAt(t, i + 1), *equals = tokenAt(t, i + 4);
  if (!open || open->partner != i + 3 || !columnAt(sql, t, i + 2, column) || !equals || !equals->isOperator("=") ||
      !repeatableValue(t, i + 5) || !isConjunct(t, i, i + 5) || !schema.hasCaseIndex(function, column))
    return false;
  const OracleToken &last = t[size_t(i + 5)];
  const QString key = function + QLatin1Char('(') +
                      sql.mid(t[size_t(i + 2)].start, t[size_t(i + 2)].end - t[size_t(i + 2)].start) +
                      QLatin1Char(')');
  const QString value = sql.mid(last.start, last.end - last.start);
  QStringList ranges;
  for (int range = 1; range <= kCaseRanges; ++range)
    ranges << QStringLiteral("%1 BETWEEN nmq_%2_from(%3, %4) AND nmq_%2_to(%3, %4)")
                  .arg(key, function, value)
                  .arg(range);
  const QString text = QStringLiteral("((%1) AND nmq_%2 = %3)").arg(ranges.join(QStringLiteral(" OR ")), key, value);
  edits.push_back({t[size_t(i)].start, last.end - t[size_t(i)].start, text});
  return true;
}

}  // namespace

void rewriteOracleFunctionCalls(const QString &sql, const std::vector<OracleToken> &tokens,
                                const OracleSchema *schema, bool keepIndexes, std::vector<OracleEdit> &edits) {
  for (int i = 0; i + 1 < int(tokens.size()); ++i) {
    const OracleToken &tok = tokens[size_t(i)];
    if (tok.kind != OracleToken::Name || tokens[size_t(i + 1)].kind != OracleToken::Open || namesTable(tokens, i))
      continue;
    const QString name = oracleStatementFunction(tok.text);
    if (name.isEmpty()) continue;
    if (keepIndexes && schema && caseIndexEdit(sql, tokens, i, *schema, edits)) {
      i += 5;
      continue;
    }
    edits.push_back({tok.start, tok.end - tok.start, name});
  }
}
