// Rewrites of Oracle statements into what SQLite runs. Map of this file:
// masking, edits and their offset anchors, the word rewrites, rownum,
// statement classification and block parsing, and the entry point.
#include "platform/db/oracle_rewrite.h"

#include "platform/db/oracle_connect_by.h"
#include "platform/db/oracle_expressions.h"
#include "platform/db/oracle_function_rewrite.h"
#include "platform/db/oracle_lock_rewrite.h"
#include "platform/db/oracle_primary_key_rewrite.h"
#include "platform/db/oracle_rewrite_bulk.h"
#include "platform/db/oracle_table_functions.h"
#include "platform/db/oracle_tokens.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr QChar kLiteralFill = QChar(0x01);
constexpr QChar kNameFill = QChar(0x02);

// ---- Masking ---------------------------------------------------------------

// Copies a quoted span (quote char q, doubled quote as escape) starting at i,
// filling its inside; returns the index after the closing quote.
int maskQuoted(const QString &sql, QString &mask, int i, QChar q, QChar fill) {
  int j = i + 1;
  while (j < sql.size()) {
    if (sql[j] == q) {
      if (j + 1 < sql.size() && sql[j + 1] == q) {
        mask[j] = fill;
        mask[j + 1] = fill;
        j += 2;
        continue;
      }
      return j + 1;
    }
    mask[j] = fill;
    ++j;
  }
  return j;  // unterminated: the rest stays masked
}

int blankUntil(QString &mask, int from, int to) {
  for (int k = from; k < to; ++k)
    if (mask[k] != QLatin1Char('\n')) mask[k] = QLatin1Char(' ');
  return to;
}

// ---- Edits -----------------------------------------------------------------

OracleStatement applyEdits(const QString &sql, std::vector<OracleEdit> edits) {
  // At one offset, inserts go first, in the order they were made.
  std::stable_sort(edits.begin(), edits.end(), [](const OracleEdit &a, const OracleEdit &b) {
    return a.start != b.start ? a.start < b.start : (a.length == 0 && b.length != 0);
  });
  OracleStatement st;
  int pos = 0;
  for (const OracleEdit &e : edits) {
    if (e.start < pos) continue;  // overlapping edit: the first one wins
    st.anchors.push_back({int(st.sql.size()), pos, true});
    st.sql += QStringView(sql).mid(pos, e.start - pos);
    st.anchors.push_back({int(st.sql.size()), e.start, false});
    st.sql += e.text;
    pos = e.start + e.length;
  }
  st.anchors.push_back({int(st.sql.size()), pos, true});
  st.sql += QStringView(sql).mid(pos);
  return st;
}

// ---- Word rewrites -------------------------------------------------------------

// "KAVOR.kvd_s50" names the table kvd_s50 when KAVOR is the connected user;
// bare sysdate is a call; dbms_lob.substr and dbms_lob.compare have names
// SQLite can register; dbms_lob.getlength is the engine's own length, which
// counts a BLOB's bytes without reading them and a text's characters.
void rewriteNames(const std::vector<OracleToken> &tokens, const QString &user, std::vector<OracleEdit> &edits) {
  const QString prefix = user + QLatin1Char('.');
  for (size_t i = 0; i < tokens.size(); ++i) {
    const OracleToken &t = tokens[i];
    if (t.kind != OracleToken::Name) continue;
    const bool call = i + 1 < tokens.size() && tokens[i + 1].kind == OracleToken::Open;
    if (!user.isEmpty() && t.text.startsWith(prefix) && t.text.size() > prefix.size())
      edits.push_back({t.start, int(prefix.size()), QString()});
    else if (t.text == QLatin1String("sysdate") && !call)
      edits.push_back({t.start, t.end - t.start, QStringLiteral("sysdate()")});
    else if ((t.text == QLatin1String("dbms_lob.substr") || t.text == QLatin1String("dbms_lob.compare")) && call)
      edits.push_back({t.start, t.end - t.start, QString(t.text).replace(QLatin1Char('.'), QLatin1Char('_'))});
    else if (t.text == QLatin1String("dbms_lob.getlength") && call)
      edits.push_back({t.start, t.end - t.start, QStringLiteral("length")});
  }
}

// dbms_lob.compare takes its arguments cast to BLOB: the bytes it compares
// stay the same (a text's UTF-8, a number's text), but a value the engine
// already holds in a register, as the file's row in a MERGE's upsert,
// reaches the function as it lies; a plain argument of that kind is copied
// first, one copy more of a LOB of many megabytes. The brackets and commas
// are replaced rather than inserted around, so that edits inside the
// arguments keep their places.
void rewriteLobCompare(const std::vector<OracleToken> &tokens, std::vector<OracleEdit> &edits) {
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const OracleToken &open = tokens[i + 1];
    if (!tokens[i].isName("dbms_lob.compare") || open.kind != OracleToken::Open || open.partner <= int(i) + 2) continue;
    edits.push_back({open.start, open.end - open.start, QStringLiteral("(CAST(")});
    for (int k = int(i) + 2; k < open.partner; ++k) {
      const OracleToken &t = tokens[size_t(k)];
      if (t.kind == OracleToken::Open && t.partner > k) k = t.partner;
      else if (t.kind == OracleToken::Comma)
        edits.push_back({t.start, t.end - t.start, QStringLiteral(" AS BLOB), CAST(")});
    }
    const OracleToken &close = tokens[size_t(open.partner)];
    edits.push_back({close.start, close.end - close.start, QStringLiteral(" AS BLOB))")});
  }
}

// Oracle's FROM after DELETE is optional; SQLite's is not.
void rewriteDeleteFrom(const std::vector<OracleToken> &tokens, std::vector<OracleEdit> &edits) {
  if (tokens.size() >= 2 && tokens[0].isName("delete") && !tokens[1].isName("from"))
    edits.push_back({tokens[1].start, 0, QStringLiteral("FROM ")});
}

// ---- Rownum --------------------------------------------------------------------

// The query block around a rownum condition, found on the tokens of its
// bracket (or of the statement) outside inner brackets.
struct QueryBlock {
  int select = -1, from = -1, where = -1;
  int end = 0;           // token index where the block ends (compound keyword, ORDER BY of a compound, group end)
  int groupEnd = 0;      // token index of the closing bracket, or the token count
  bool compound = false;
  bool aggregate = false;  // aggregates, DISTINCT, GROUP BY or HAVING
};

bool isCompoundKeyword(const OracleToken &t) {
  return t.isName("union") || t.isName("intersect") || t.isName("minus") || t.isName("except");
}

bool isAggregateName(const QString &name) {
  static const char *const names[] = {"count", "sum", "avg", "min", "max", "listagg", "stddev", "variance", "median"};
  for (const char *n : names)
    if (name == QLatin1String(n)) return true;
  return false;
}

// True when the select list from..to calls an aggregate outside sub-selects.
bool hasAggregate(const std::vector<OracleToken> &t, int from, int to) {
  for (int k = from; k < to; ++k) {
    if (t[size_t(k)].kind == OracleToken::Open && k + 1 < to && t[size_t(k + 1)].isName("select") &&
        t[size_t(k)].partner > k) {
      k = t[size_t(k)].partner;
      continue;
    }
    if (t[size_t(k)].kind == OracleToken::Name && isAggregateName(t[size_t(k)].text) && k + 1 < to &&
        t[size_t(k + 1)].kind == OracleToken::Open)
      return true;
  }
  return false;
}

QueryBlock queryBlockAround(const std::vector<OracleToken> &t, int at) {
  QueryBlock b;
  int groupBegin = 0;
  b.groupEnd = int(t.size());
  for (int k = at - 1; k >= 0; --k) {
    if (t[size_t(k)].kind == OracleToken::Open && t[size_t(k)].partner > at) {
      groupBegin = k + 1;
      b.groupEnd = t[size_t(k)].partner;
      break;
    }
  }
  std::vector<int> top;  // the group's own tokens
  for (int k = groupBegin; k < b.groupEnd; ++k) {
    top.push_back(k);
    if (t[size_t(k)].kind == OracleToken::Open && t[size_t(k)].partner > k) k = t[size_t(k)].partner;
  }
  b.end = b.groupEnd;
  int order = -1;
  for (int k : top) {
    const OracleToken &tok = t[size_t(k)];
    if (isCompoundKeyword(tok)) {
      b.compound = true;
      if (k > at && b.end == b.groupEnd) b.end = k;
    }
    if (k < at && tok.isName("select")) {
      b.select = k;
      b.from = b.where = -1;
    }
    if (k < at && b.select >= 0 && tok.isName("from") && b.from < 0) b.from = k;
    if (k < at && b.from >= 0 && tok.isName("where")) b.where = k;
    if (k > at && tok.isName("order") && order < 0) order = k;
    if (k > at && (tok.isName("group") || tok.isName("having"))) b.aggregate = true;
  }
  if (b.compound && order >= 0 && order < b.end) b.end = order;
  if (b.select >= 0 && b.from > b.select) {
    const int first = b.select + 1;
    if (first < b.from && (t[size_t(first)].isName("distinct") || t[size_t(first)].isName("unique")))
      b.aggregate = true;
    b.aggregate = b.aggregate || hasAggregate(t, first, b.from);
  }
  return b;
}

// Character offset where a clause that ends before token index end stops:
// after the last token before it, but not before minimum.
int clauseEnd(const std::vector<OracleToken> &t, int end, int minimum) {
  int k = end - 1;
  while (k >= 0 && t[size_t(k)].kind == OracleToken::Semicolon) --k;
  return k < 0 ? minimum : std::max(minimum, t[size_t(k)].end);
}

// A condition "rownum < n", "rownum <= n" or "rownum = 1" that is a plain
// conjunct of a WHERE: its limit and the text that goes with it.
struct RownumCondition {
  int at = 0;  // token index of rownum
  qint64 limit = 0;
  int removeFrom = 0, removeTo = 0;  // character offsets of "and rownum < n" or the like
};

bool rownumConditionAt(const QString &mask, const std::vector<OracleToken> &t, int i, RownumCondition &c) {
  const int n = int(t.size());
  if (i < 1 || i + 2 >= n || !t[size_t(i)].isName("rownum") || t[size_t(i + 2)].kind != OracleToken::Number)
    return false;
  const OracleToken &op = t[size_t(i + 1)];
  if (!op.isOperator("<") && !op.isOperator("<=") && !op.isOperator("=")) return false;
  bool whole = false;
  const OracleToken &number = t[size_t(i + 2)];
  const qint64 value = mask.mid(number.start, number.end - number.start).toLongLong(&whole);
  if (!whole || (op.isOperator("=") && value != 1)) return false;
  const bool afterWhere = t[size_t(i - 1)].isName("where");
  if (!afterWhere && !t[size_t(i - 1)].isName("and")) return false;  // not a plain conjunct: SQLite's error
  c.at = i;
  c.limit = op.isOperator("<") ? value - 1 : value;
  c.removeFrom = t[size_t(i - 1)].start;
  c.removeTo = number.end;
  if (afterWhere && i + 3 < n && t[size_t(i + 3)].isName("and")) {
    c.removeFrom = t[size_t(i)].start;
    c.removeTo = i + 4 < n ? t[size_t(i + 4)].start : t[size_t(i + 3)].end;
  } else {
    while (c.removeFrom > 0 && mask[c.removeFrom - 1].isSpace()) --c.removeFrom;
  }
  return true;
}

// The limit of an aggregating block goes on the rows of its only source (a
// table or a bracket, with an optional alias) in a sub-select:
// "from t a where x and rownum < 3 group by y" becomes
// "from (SELECT * FROM t a where x LIMIT 2) a group by y". False when the
// block has another source.
bool limitBeforeAggregate(const std::vector<OracleToken> &t, const QueryBlock &b, const RownumCondition &c,
                          std::vector<OracleEdit> &edits) {
  const int first = b.from + 1;
  if (first >= b.where) return false;
  const bool bracket = t[size_t(first)].kind == OracleToken::Open;
  if (!bracket && t[size_t(first)].kind != OracleToken::Name) return false;
  const int sourceEnd = bracket ? t[size_t(first)].partner + 1 : first + 1;
  const bool aliased = b.where - sourceEnd == 1 && t[size_t(sourceEnd)].kind == OracleToken::Name;
  if (b.where != sourceEnd && !aliased) return false;
  const QString alias = aliased ? t[size_t(sourceEnd)].text
                        : bracket ? QString()
                                  : t[size_t(first)].text.section(QLatin1Char('.'), -1);
  int whereEnd = b.end;
  for (int k = c.at + 3; k < b.end; ++k) {
    if (t[size_t(k)].kind == OracleToken::Open && t[size_t(k)].partner > k) {
      k = t[size_t(k)].partner;
    } else if (t[size_t(k)].isName("group") || t[size_t(k)].isName("having") || t[size_t(k)].isName("order")) {
      whereEnd = k;
      break;
    }
  }
  edits.push_back({t[size_t(first)].start, 0, QStringLiteral("(SELECT * FROM ")});
  edits.push_back({c.removeFrom, c.removeTo - c.removeFrom, QString()});
  edits.push_back({clauseEnd(t, whereEnd, c.removeTo), 0,
                   QStringLiteral(" LIMIT %1)").arg(c.limit) + (alias.isEmpty() ? QString() : QLatin1Char(' ') + alias)});
  return true;
}

// "where ... and rownum < n" becomes "where ..." with "LIMIT n-1" at the end
// of the query block. With aggregates the limit must come before the rows
// are counted (limitBeforeAggregate); a member of a compound query gets a
// sub-select of its own. Anything else is refused: false, with the error
// in refusal.
bool rewriteRownum(const QString &mask, const std::vector<OracleToken> &t, std::vector<OracleEdit> &edits,
                   OracleStatement &refusal) {
  for (int i = 1; i < int(t.size()); ++i) {
    RownumCondition c;
    if (!rownumConditionAt(mask, t, i, c)) continue;
    const QueryBlock b = queryBlockAround(t, i);
    if (b.select < 0 || b.from < 0 || b.where < 0) continue;
    const QString limit = QStringLiteral(" LIMIT %1").arg(c.limit);
    if (b.aggregate) {
      if (limitBeforeAggregate(t, b, c, edits)) continue;
      refusal.kind = OracleStatement::Kind::Refused;
      refusal.errorCode = 3001;
      refusal.errorText = QStringLiteral("unimplemented feature");
      refusal.errorPosition = t[size_t(i)].start;
      return false;
    }
    if (b.compound) {
      edits.push_back({t[size_t(b.select)].start, 0, QStringLiteral("SELECT * FROM (")});
      edits.push_back({c.removeFrom, c.removeTo - c.removeFrom, QString()});
      edits.push_back({clauseEnd(t, b.end, c.removeTo), 0, limit + QStringLiteral(")")});
    } else {
      edits.push_back({c.removeFrom, c.removeTo - c.removeFrom, QString()});
      edits.push_back({clauseEnd(t, b.groupEnd, c.removeTo), 0, limit});
    }
  }
  return true;
}

std::vector<bool> dateParameterFlags(const std::vector<int> &numberOf, const std::vector<int> &dateTokens) {
  std::vector<bool> flags;
  for (int i : dateTokens) {
    const int number = numberOf[size_t(i)];
    if (number < 1) continue;
    if (flags.size() < size_t(number)) flags.resize(size_t(number), false);
    flags[size_t(number - 1)] = true;
  }
  return flags;
}

// The caller's parameters' names, each a name's first spelling with its
// number without its mark ("" for "?" and "?NNN"), as the statement
// reports the engine's names.
std::vector<QString> callerParameterNames(const std::vector<OracleToken> &tokens, const std::vector<int> &numberOf,
                                          int count) {
  std::vector<QString> names(static_cast<size_t>(count));
  for (size_t i = 0; i < tokens.size(); ++i) {
    const QString &text = tokens[i].text;
    if (numberOf[i] > 0 && !text.startsWith(QLatin1Char('?')) && names[size_t(numberOf[i] - 1)].isEmpty())
      names[size_t(numberOf[i] - 1)] = text.mid(1);
  }
  return names;
}

std::vector<OracleStatement::LikeBinding> likeBindings(
    const std::vector<int> &numberOf, const std::vector<OracleExpressionRewrite::LikeParameter> &parameters) {
  std::vector<OracleStatement::LikeBinding> bindings;
  for (const auto &p : parameters) bindings.push_back({numberOf[size_t(p.token)] - 1, p.glob - 1, p.flag - 1, p.escape});
  std::stable_sort(bindings.begin(), bindings.end(),
                   [](const auto &a, const auto &b) { return a.parameter < b.parameter; });
  return bindings;
}

// ---- Classification and blocks ---------------------------------------------

QString normaliseProcedureName(QString name) {
  name.remove(QRegularExpression(QStringLiteral("\\s")));
  return name.toLower();
}

// A part of a block that is a plain statement: it starts with one of these.
bool isStatementPart(const QString &trimmedMask) {
  static const QRegularExpression verb(
      QStringLiteral(R"(^(insert|update|delete|merge|create|drop|alter)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return verb.match(trimmedMask).hasMatch();
}

// Parses "BEGIN part; part; END;" into its procedure calls and statements;
// false with the offset of the fault when a part is neither.
bool parseBlock(const QString &sql, const QString &mask, int bodyStart, int bodyEnd,
                OracleStatement &st) {
  static const QRegularExpression call(QStringLiteral(
      R"(^([A-Za-z_][\w$#]*(?:\s*\.\s*[A-Za-z_][\w$#]*)*)\s*(?:\((.*)\))?\s*$)"),
      QRegularExpression::DotMatchesEverythingOption);
  int depth = 0, partStart = bodyStart;
  for (int k = bodyStart; k <= bodyEnd; ++k) {
    const QChar c = k < bodyEnd ? mask[k] : QLatin1Char(';');
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')')) --depth;
    if (c != QLatin1Char(';') || depth > 0) continue;
    const QString part = mask.mid(partStart, k - partStart);
    int lead = 0;
    while (lead < part.size() && part[lead].isSpace()) ++lead;
    const QString trimmed = part.trimmed();
    partStart += lead;
    if (!trimmed.isEmpty() && trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
      OracleBlockPart p;
      p.position = partStart;
      if (isStatementPart(trimmed)) {
        p.kind = OracleBlockPart::Kind::Statement;
        p.statement = sql.mid(partStart, trimmed.size());
      } else if (const auto m = call.match(trimmed); m.hasMatch()) {
        p.name = normaliseProcedureName(m.captured(1));
        if (m.capturedStart(2) >= 0) {
          p.argumentsPosition = partStart + int(m.capturedStart(2));
          p.arguments = sql.mid(p.argumentsPosition, m.capturedLength(2));
        }
      } else {
        st.errorPosition = partStart;
        return false;
      }
      st.parts.push_back(p);
    }
    partStart = k + 1;
  }
  return true;
}

bool classify(const QString &sql, const QString &mask, OracleStatement &st) {
  static const QRegularExpression noop(QStringLiteral(R"(^\s*alter\s+session\s)"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression commit(QStringLiteral(R"(^\s*(commit|rollback)(\s+work)?\s*;?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression block(
      QStringLiteral(R"(^(\s*begin\s)(.*)(\bend\s*;?[\s/]*)$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression declare(QStringLiteral(R"(^\s*(declare|begin)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression explain(
      QStringLiteral(R"(^\s*explain\s+plan\s+(?:set\s+statement_id\s*=\s*('[^']*')\s*)?for\s)"),
      QRegularExpression::CaseInsensitiveOption);
  if (const auto m = explain.match(mask); m.hasMatch()) {
    st.kind = OracleStatement::Kind::ExplainPlan;
    const QString id = sql.mid(m.capturedStart(1), m.capturedLength(1));
    st.planStatementId = id.mid(1, id.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    st.sql = sql.mid(m.capturedEnd());
    return true;
  }
  if (noop.match(mask).hasMatch()) {
    st.kind = OracleStatement::Kind::NoOp;
    return true;
  }
  if (const auto m = commit.match(mask); m.hasMatch()) {
    st.kind = m.captured(1).toLower() == QLatin1String("commit") ? OracleStatement::Kind::Commit
                                                                  : OracleStatement::Kind::Rollback;
    return true;
  }
  if (const auto m = block.match(mask); m.hasMatch()) {
    st.kind = parseBlock(sql, mask, int(m.capturedStart(2)), int(m.capturedEnd(2)), st)
                  ? OracleStatement::Kind::Block
                  : OracleStatement::Kind::BadBlock;
    return true;
  }
  // Any other PL/SQL is refused as a block the engine cannot run.
  if (const auto m = declare.match(mask); m.hasMatch()) {
    st.kind = OracleStatement::Kind::BadBlock;
    st.errorPosition = int(m.capturedStart(1));
    return true;
  }
  return false;
}

}  // namespace

QString maskOracleStatement(const QString &sql) {
  QString mask = sql;
  int i = 0;
  while (i < sql.size()) {
    const QChar c = sql[i];
    const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
    if (c == QLatin1Char('\'')) {
      i = maskQuoted(sql, mask, i, c, kLiteralFill);
    } else if (c == QLatin1Char('"')) {
      i = maskQuoted(sql, mask, i, c, kNameFill);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      const int eol = int(sql.indexOf(QLatin1Char('\n'), i));
      i = blankUntil(mask, i, eol < 0 ? int(sql.size()) : eol);
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
      i = blankUntil(mask, i, close < 0 ? int(sql.size()) : close + 2);
    } else {
      ++i;
    }
  }
  return mask;
}

int OracleStatement::originalOffset(int rewrittenOffset) const {
  if (anchors.empty() || rewrittenOffset < 0) return rewrittenOffset;
  auto it = std::upper_bound(anchors.begin(), anchors.end(), rewrittenOffset,
                             [](int v, const Anchor &a) { return v < a.out; });
  if (it == anchors.begin()) return rewrittenOffset;
  --it;
  return it->verbatim ? it->orig + (rewrittenOffset - it->out) : it->orig;
}

OracleStatement rewriteOracleStatement(const QString &sql, const OracleRewriteContext &context) {
  const QString mask = maskOracleStatement(sql);
  OracleStatement probe;
  if (classify(sql, mask, probe)) return probe;
  // Error offsets of a hierarchical query refer to its rewritten form.
  if (const QString hierarchical = rewriteConnectBy(sql, mask); !hierarchical.isEmpty())
    return rewriteOracleStatement(hierarchical, context);
  BulkRewriteRefusal refusal;
  if (const QString bulk = rewriteBulkStatement(sql, mask, context.schema, &refusal); !bulk.isEmpty())
    return rewriteOracleStatement(bulk, context);
  if (refusal.code != 0) {
    probe.kind = OracleStatement::Kind::Refused;
    probe.errorCode = refusal.code;
    probe.errorText = refusal.text;
    probe.errorPosition = refusal.position;
    return probe;
  }
  const std::vector<OracleToken> tokens = tokenizeOracle(sql, mask, OracleParameterForms::AlsoEngine);
  const QString user = context.user.toLower();
  std::vector<OracleEdit> edits;
  rewriteNames(tokens, user, edits);
  rewriteLobCompare(tokens, edits);
  rewriteDeleteFrom(tokens, edits);
  rewriteLocksAndAliases(tokens, edits);
  rewritePrimaryKeyNotNull(sql, tokens, edits);
  if (!rewriteRownum(mask, tokens, edits, probe)) return probe;
  OracleExpressionRewrite expressions =
      rewriteOracleExpressions(sql, tokens, context.schema, user, context.boundedLike, context.likePatternLimit);
  if (expressions.unboundedLike >= 0) {
    probe.kind = OracleStatement::Kind::Refused;
    probe.errorCode = 1031;
    probe.errorText = QStringLiteral("insufficient privileges (like)");
    probe.errorPosition = expressions.unboundedLike;
    return probe;
  }
  edits.insert(edits.end(), expressions.edits.begin(), expressions.edits.end());
  if (!oracleStatementDefinesSchema(tokens))
    rewriteOracleFunctionCalls(sql, tokens, context.schema, expressions.likeParameters.empty(), edits);
  rewriteTableFunctions(tokens, edits);
  OracleStatement st = applyEdits(sql, std::move(edits));
  const std::vector<int> &numberOf = expressions.parameterNumbers;
  st.dateParameters = dateParameterFlags(numberOf, expressions.dateParameters);
  if (!expressions.likeParameters.empty()) {
    st.likeBindings = likeBindings(numberOf, expressions.likeParameters);
    st.parameterNames = callerParameterNames(tokens, numberOf, expressions.parameterCount);
    st.engineParameters = expressions.engineParameterCount;
    std::vector<bool> dates(size_t(st.engineParameters), false);
    for (int number : expressions.parameterSlots) {
      st.parameterSlots.push_back(number - 1);
      if (number > 0 && st.parameterSlots.size() <= st.dateParameters.size())
        dates[size_t(number - 1)] = st.dateParameters[st.parameterSlots.size() - 1];
    }
    st.dateParameters = std::move(dates);
  }
  return st;
}
