// The expression rewrites of the embedded engine. Map of this file: the
// parser of operator chains (a chain is terms joined by + - ||, a term is
// factors joined by * /), the types of chains, the places where a value
// meets a date, and the edits (the bounded LIKE among them).
#include "platform/db/oracle_expressions.h"

#include "platform/db/oracle_schema.h"
#include "platform/db/stored_date.h"
#include "platform/db/text_search.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

enum class Type { Unknown, Number, Text, Date };

struct Term {
  int begin = 0, end = 0;          // token range
  std::vector<int> factorBegins;   // one per factor
  std::vector<int> factorEnds;
  std::vector<int> ops;            // the * and / between the factors
};

struct Chain {
  int begin = 0, end = 0;
  std::vector<Term> terms;
  std::vector<int> ops;  // the + - || between the terms
};

class ExpressionRewriter {
 public:
  ExpressionRewriter(const QString &sql, const std::vector<OracleToken> &tokens, const OracleSchema *schema,
                     const QString &user, bool boundedLike, long long likePatternLimit)
      : sql_(sql),
        t_(tokens),
        schema_(schema),
        user_(user),
        count_(int(tokens.size())),
        boundedLike_(boundedLike),
        likePatternLimit_(likePatternLimit) {}

  OracleExpressionRewrite run();

 private:
  // ---- Parsing ----
  const OracleToken *at(int i) const { return i >= 0 && i < count_ ? &t_[size_t(i)] : nullptr; }
  bool isOp(int i, const char *op) const { return at(i) && at(i)->isOperator(op); }
  int primaryEnd(int i) const;
  int factorEnd(int i) const;
  bool parseTerm(int i, Term &term) const;
  bool parseChain(int i, Chain &chain) const;
  void walk(int begin, int end);
  void walkGroupsIn(int begin, int end);

  // ---- Types ----
  bool isTable(const QString &name) const;
  void collectTables();
  bool isDateColumn(const QString &name) const;
  Type factorType(int begin, int end);
  Type termType(const Term &term);
  Type chainType(int chain);
  Type rangeType(int begin, int end);
  std::vector<std::pair<int, int>> arguments(int open) const;
  std::vector<std::pair<int, int>> selectList(int select) const;

  // ---- Where values meet dates ----
  void markValue(int begin, int end);
  void markComparisons();
  void markInsertValues();
  void markFunctionArguments();

  // ---- Edits ----
  void likeEdits();
  bool likeEdit(int like);
  bool definesSchema() const;
  void caseSensitiveLikeEdits();
  bool globEdit(int like);
  bool literalGlobEdit(int like, int last, const std::string &escape);
  bool parameterGlobEdit(int like, int last, const std::string &escape);
  bool leftOfSameLevel(int like) const;
  bool isPlainColumn(int i) const;
  void numberParameters();
  struct BoundLike {
    int like;    // the token LIKE
    int last;    // its pattern's, or its escape character's
    int column;  // the token x
    size_t opening;  // the edit that opens the form before x
    bool negated;
    std::string escape;
  };
  QString parameterText(int number) const { return QLatin1Char('?') + QString::number(number); }
  bool singleToken(int begin, OracleToken::Kind kind) const;
  QString literalText(int i) const;
  void chainEdits(int chain);
  void termEdits(const Term &term);
  void valueEdits();
  void insert(int pos, const QString &text) { out_.edits.push_back({pos, 0, text}); }
  void replaceToken(int i, const QString &text) {
    out_.edits.push_back({t_[size_t(i)].start, t_[size_t(i)].end - t_[size_t(i)].start, text});
  }

  const QString &sql_;
  const std::vector<OracleToken> &t_;
  const OracleSchema *schema_;
  QString user_;
  int count_;
  bool boundedLike_;
  long long likePatternLimit_;
  std::vector<Chain> chains_;
  QHash<int, int> chainByBegin_, chainByEnd_;
  QHash<int, Type> chainTypes_;
  QSet<QString> tables_;
  mutable QHash<QString, bool> tableCache_;
  std::vector<char> dateValue_;  // per token: a literal or parameter read as a date
  std::vector<char> written_;    // per token: a pattern parameter that a bound LIKE writes
  std::vector<BoundLike> boundLikes_;
  OracleExpressionRewrite out_;
};

// ---- Parsing -----------------------------------------------------------------

// The end of the primary starting at i (a value, a call, a bracketed group,
// CASE ... END), or -1 when none starts there.
int ExpressionRewriter::primaryEnd(int i) const {
  const OracleToken *tok = at(i);
  if (!tok) return -1;
  switch (tok->kind) {
    case OracleToken::Literal:
    case OracleToken::Number:
    case OracleToken::Parameter:
    case OracleToken::QuotedName:
      return i + 1;
    case OracleToken::Open:
      return tok->partner > i ? tok->partner + 1 : -1;
    case OracleToken::Name: {
      if (tok->text == QLatin1String("case")) return tok->partner > i ? tok->partner + 1 : -1;
      if (isOracleKeyword(tok->text)) return -1;
      const OracleToken *next = at(i + 1);
      if ((tok->text == QLatin1String("date") || tok->text == QLatin1String("timestamp")) && next &&
          next->kind == OracleToken::Literal)
        return i + 2;
      if (next && next->kind == OracleToken::Open && next->partner > i + 1) return next->partner + 1;
      return i + 1;
    }
    default:
      return -1;
  }
}

// A primary with its unary signs.
int ExpressionRewriter::factorEnd(int i) const {
  while (isOp(i, "+") || isOp(i, "-")) ++i;
  return primaryEnd(i);
}

bool ExpressionRewriter::parseTerm(int i, Term &term) const {
  int end = factorEnd(i);
  if (end < 0) return false;
  term.begin = i;
  term.factorBegins.push_back(i);
  term.factorEnds.push_back(end);
  while ((isOp(end, "*") || isOp(end, "/")) && factorEnd(end + 1) > 0) {
    term.ops.push_back(end);
    term.factorBegins.push_back(end + 1);
    const int next = factorEnd(end + 1);
    term.factorEnds.push_back(next);
    end = next;
  }
  term.end = end;
  return true;
}

bool ExpressionRewriter::parseChain(int i, Chain &chain) const {
  Term term;
  if (!parseTerm(i, term)) return false;
  chain.begin = i;
  chain.terms.push_back(term);
  int end = term.end;
  while (isOp(end, "+") || isOp(end, "-") || isOp(end, "||")) {
    Term next;
    if (!parseTerm(end + 1, next)) break;
    chain.ops.push_back(end);
    chain.terms.push_back(next);
    end = next.end;
  }
  chain.end = end;
  return true;
}

// Records every chain between begin and end, outer chains before the
// chains inside their brackets.
void ExpressionRewriter::walk(int begin, int end) {
  int i = begin;
  while (i < end) {
    Chain chain;
    if (parseChain(i, chain) && chain.end <= end) {
      const int index = int(chains_.size());
      chainByBegin_.insert(chain.begin, index);
      chainByEnd_.insert(chain.end, index);
      chains_.push_back(chain);
      walkGroupsIn(chain.begin, chain.end);
      i = chain.end;
      continue;
    }
    const OracleToken &tok = t_[size_t(i)];
    if ((tok.kind == OracleToken::Open || tok.isName("case")) && tok.partner > i && tok.partner <= end) {
      walk(i + 1, tok.partner);
      i = tok.partner + 1;
      continue;
    }
    ++i;
  }
}

void ExpressionRewriter::walkGroupsIn(int begin, int end) {
  for (int j = begin; j < end; ++j) {
    const OracleToken &tok = t_[size_t(j)];
    if ((tok.kind == OracleToken::Open || tok.isName("case")) && tok.partner > j && tok.partner < end) {
      walk(j + 1, tok.partner);
      j = tok.partner;
    }
  }
}

// ---- Types -------------------------------------------------------------------

bool ExpressionRewriter::isTable(const QString &name) const {
  if (!schema_) return false;
  auto it = tableCache_.constFind(name);
  if (it == tableCache_.constEnd()) it = tableCache_.insert(name, schema_->columns(name) != nullptr);
  return *it;
}

// The tables a statement names: every name that is a table, also after the
// connected user's name.
void ExpressionRewriter::collectTables() {
  for (int i = 0; i < count_; ++i) {
    const OracleToken &tok = t_[size_t(i)];
    if (tok.kind != OracleToken::Name) continue;
    const QStringList parts = tok.text.split(QLatin1Char('.'));
    QString name;
    if (parts.size() == 1) name = parts[0];
    if (parts.size() == 2 && !user_.isEmpty() && parts[0] == user_) name = parts[1];
    if (!name.isEmpty() && !isOracleKeyword(name) && isTable(name)) tables_.insert(name);
  }
}

bool ExpressionRewriter::isDateColumn(const QString &name) const {
  const QString column = name.section(QLatin1Char('.'), -1);
  for (const QString &table : tables_) {
    const std::vector<OracleSchemaColumn> *columns = schema_->columns(table);
    if (!columns) continue;
    for (const OracleSchemaColumn &c : *columns)
      if (c.isDate && c.name == column) return true;
  }
  return false;
}

// The argument ranges of the call whose bracket opens at open.
std::vector<std::pair<int, int>> ExpressionRewriter::arguments(int open) const {
  std::vector<std::pair<int, int>> list;
  const int close = t_[size_t(open)].partner;
  if (close <= open + 1) return list;
  int start = open + 1;
  for (int j = open + 1; j <= close; ++j) {
    const OracleToken &tok = t_[size_t(j)];
    if (j == close || tok.kind == OracleToken::Comma) {
      list.emplace_back(start, j);
      start = j + 1;
    } else if ((tok.kind == OracleToken::Open || tok.isName("case")) && tok.partner > j) {
      j = tok.partner;
    }
  }
  return list;
}

// The type of the chain spanning exactly begin..end; Unknown for anything else.
Type ExpressionRewriter::rangeType(int begin, int end) {
  auto it = chainByBegin_.constFind(begin);
  if (it == chainByBegin_.constEnd() || chains_[size_t(*it)].end != end) return Type::Unknown;
  return chainType(*it);
}

Type ExpressionRewriter::factorType(int begin, int end) {
  while (begin < end && (isOp(begin, "+") || isOp(begin, "-"))) ++begin;
  const OracleToken &tok = t_[size_t(begin)];
  if (end - begin == 1) {
    switch (tok.kind) {
      case OracleToken::Literal: return Type::Text;
      case OracleToken::Number: return Type::Number;
      case OracleToken::Name:
        return tok.text == QLatin1String("sysdate") || isDateColumn(tok.text) ? Type::Date : Type::Unknown;
      default: return Type::Unknown;
    }
  }
  if (tok.kind == OracleToken::Open) return rangeType(begin + 1, end - 1);
  if (tok.kind != OracleToken::Name || end - begin < 2) return Type::Unknown;
  if (at(begin + 1)->kind == OracleToken::Literal) return Type::Date;  // DATE '2024-01-01'
  if (at(begin + 1)->kind != OracleToken::Open) return Type::Unknown;
  static const QSet<QString> dates{QStringLiteral("to_date"), QStringLiteral("sysdate"),
                                   QStringLiteral("add_months"), QStringLiteral("last_day")};
  static const QSet<QString> firstArgument{QStringLiteral("trunc"), QStringLiteral("round")};
  static const QSet<QString> anyArgument{QStringLiteral("nvl"), QStringLiteral("coalesce"),
                                         QStringLiteral("greatest"), QStringLiteral("least")};
  if (dates.contains(tok.text)) return Type::Date;
  const auto args = arguments(begin + 1);
  if (firstArgument.contains(tok.text))
    return !args.empty() && rangeType(args[0].first, args[0].second) == Type::Date ? Type::Date : Type::Unknown;
  if (anyArgument.contains(tok.text)) {
    for (const auto &[b, e] : args)
      if (rangeType(b, e) == Type::Date) return Type::Date;
  }
  return Type::Unknown;
}

Type ExpressionRewriter::termType(const Term &term) {
  if (term.ops.empty()) return factorType(term.factorBegins[0], term.factorEnds[0]);
  return Type::Number;
}

// Left to right as Oracle evaluates: date + n and date - n are dates,
// date - date a number of days, anything || anything a text.
Type ExpressionRewriter::chainType(int chain) {
  auto known = chainTypes_.constFind(chain);
  if (known != chainTypes_.constEnd()) return *known;
  chainTypes_.insert(chain, Type::Unknown);  // no endless recursion on odd input
  const Chain &c = chains_[size_t(chain)];
  Type type = termType(c.terms[0]);
  for (size_t k = 0; k < c.ops.size(); ++k) {
    const QString &op = t_[size_t(c.ops[k])].text;
    const Type right = termType(c.terms[k + 1]);
    if (op == QLatin1String("||"))
      type = Type::Text;
    else if (type == Type::Date && right == Type::Date && op == QLatin1String("-"))
      type = Type::Number;
    else if (type == Type::Date || right == Type::Date)
      type = Type::Date;
    else
      type = Type::Number;
  }
  chainTypes_.insert(chain, type);
  return type;
}

// ---- Where values meet dates -------------------------------------------------

// Marks the literal or parameter that is the whole of begin..end.
void ExpressionRewriter::markValue(int begin, int end) {
  if (end - begin != 1) return;
  const OracleToken &tok = t_[size_t(begin)];
  if (tok.kind == OracleToken::Literal || tok.kind == OracleToken::Parameter) dateValue_[size_t(begin)] = 1;
}

// "d = '24.12.2023'", "d between :a and :b", "d in ('01.01.2024', ...)", and
// "set d = :p" in the same way.
void ExpressionRewriter::markComparisons() {
  static const QSet<QString> comparisons{QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                         QStringLiteral("^="), QStringLiteral("<"),  QStringLiteral(">"),
                                         QStringLiteral("<="), QStringLiteral(">=")};
  for (int i = 0; i < count_; ++i) {
    const OracleToken &tok = t_[size_t(i)];
    if (tok.kind == OracleToken::Operator && comparisons.contains(tok.text)) {
      const auto left = chainByEnd_.constFind(i);
      const auto right = chainByBegin_.constFind(i + 1);
      if (left == chainByEnd_.constEnd() || right == chainByBegin_.constEnd()) continue;
      const Chain &l = chains_[size_t(*left)], &r = chains_[size_t(*right)];
      if (chainType(*left) == Type::Date) markValue(r.begin, r.end);
      if (chainType(*right) == Type::Date) markValue(l.begin, l.end);
      continue;
    }
    const bool between = tok.isName("between"), in = tok.isName("in");
    if (!between && !in) continue;
    const int before = at(i - 1) && at(i - 1)->isName("not") ? i - 1 : i;
    const auto left = chainByEnd_.constFind(before);
    if (left == chainByEnd_.constEnd() || chainType(*left) != Type::Date) continue;
    if (in && at(i + 1) && at(i + 1)->kind == OracleToken::Open && at(i + 1)->partner > i + 1) {
      for (const auto &[b, e] : arguments(i + 1)) markValue(b, e);
    } else if (between) {
      const auto low = chainByBegin_.constFind(i + 1);
      if (low == chainByBegin_.constEnd()) continue;
      const Chain &l = chains_[size_t(*low)];
      markValue(l.begin, l.end);
      if (at(l.end) && at(l.end)->isName("and")) {
        const auto high = chainByBegin_.constFind(l.end + 1);
        if (high != chainByBegin_.constEnd()) markValue(chains_[size_t(*high)].begin, chains_[size_t(*high)].end);
      }
    }
  }
}

// "insert into t (a, d) values (:a, :d)": the values of DATE columns, by
// the column list or the table's own column order.
void ExpressionRewriter::markInsertValues() {
  if (!schema_) return;
  for (int i = 0; i + 3 < count_; ++i) {
    if (!t_[size_t(i)].isName("insert") || !t_[size_t(i + 1)].isName("into")) continue;
    const OracleToken &table = t_[size_t(i + 2)];
    if (table.kind != OracleToken::Name) continue;
    QString name = table.text;
    if (!user_.isEmpty() && name.startsWith(user_ + QLatin1Char('.'))) name = name.mid(user_.size() + 1);
    const std::vector<OracleSchemaColumn> *columns = schema_->columns(name);
    if (!columns) continue;
    int k = i + 3;
    std::vector<bool> isDate;
    if (at(k)->kind == OracleToken::Open && at(k)->partner > k) {
      for (const auto &[b, e] : arguments(k)) {
        bool date = false;
        if (e - b == 1 && t_[size_t(b)].kind == OracleToken::Name)
          for (const OracleSchemaColumn &c : *columns)
            if (c.name == t_[size_t(b)].text.section(QLatin1Char('.'), -1)) date = c.isDate;
        isDate.push_back(date);
      }
      k = at(k)->partner + 1;
    } else {
      for (const OracleSchemaColumn &c : *columns) isDate.push_back(c.isDate);
    }
    std::vector<std::pair<int, int>> values;
    if (at(k) && at(k)->isName("values") && at(k + 1) && at(k + 1)->kind == OracleToken::Open &&
        at(k + 1)->partner > k + 1)
      values = arguments(k + 1);
    else if (at(k) && at(k)->isName("select"))
      values = selectList(k);
    for (size_t v = 0; v < values.size() && v < isDate.size(); ++v) {
      auto [b, e] = values[v];
      // A select list item may carry an alias: "'24.12.2023' as d".
      if (e - b == 3 && t_[size_t(b + 1)].isName("as")) e = b + 1;
      if (e - b == 2 && t_[size_t(b + 1)].kind == OracleToken::Name) e = b + 1;
      if (isDate[v]) markValue(b, e);
    }
  }
}

// The items of the select list of the query whose SELECT is at select.
std::vector<std::pair<int, int>> ExpressionRewriter::selectList(int select) const {
  std::vector<std::pair<int, int>> list;
  int start = select + 1;
  if (at(start) && (at(start)->isName("distinct") || at(start)->isName("all"))) ++start;
  for (int j = start; j <= count_; ++j) {
    const OracleToken *tok = at(j);
    if (!tok || tok->isName("from") || tok->kind == OracleToken::Close || tok->kind == OracleToken::Comma ||
        tok->kind == OracleToken::Semicolon) {
      list.emplace_back(start, j);
      if (!tok || tok->kind != OracleToken::Comma) break;
      start = j + 1;
    } else if ((tok->kind == OracleToken::Open || tok->isName("case")) && tok->partner > j) {
      j = tok->partner;
    }
  }
  return list;
}

// nvl(d, '31.12.1920') and its kin take the type of a date argument; trunc
// and to_char read a date literal as a date.
void ExpressionRewriter::markFunctionArguments() {
  static const QSet<QString> sameType{QStringLiteral("nvl"), QStringLiteral("coalesce"),
                                      QStringLiteral("greatest"), QStringLiteral("least")};
  static const QSet<QString> dateFirst{QStringLiteral("trunc"), QStringLiteral("to_char")};
  for (int i = 0; i + 1 < count_; ++i) {
    const OracleToken &tok = t_[size_t(i)];
    if (tok.kind != OracleToken::Name || t_[size_t(i + 1)].kind != OracleToken::Open) continue;
    const auto args = arguments(i + 1);
    if (sameType.contains(tok.text)) {
      bool date = false;
      for (const auto &[b, e] : args) date = date || rangeType(b, e) == Type::Date;
      if (date)
        for (const auto &[b, e] : args) markValue(b, e);
    } else if (dateFirst.contains(tok.text) && !args.empty() && args[0].second - args[0].first == 1 &&
               t_[size_t(args[0].first)].kind == OracleToken::Literal) {
      markValue(args[0].first, args[0].second);
    }
  }
}

// ---- Edits -------------------------------------------------------------------

// Every LIKE becomes the bounded one, or the first that cannot is reported.
void ExpressionRewriter::likeEdits() {
  for (int i = 0; i < count_ && out_.unboundedLike < 0; ++i)
    if (t_[size_t(i)].isName("like") && !likeEdit(i)) out_.unboundedLike = t_[size_t(i)].start;
}

// "a [NOT] LIKE b [ESCAPE c]", its operands chains: "[(NOT ]nmq_like(a, b[,
// c])[)]". The call opens before any call of a's own chain, whose edits
// come later; where it closes, the calls of its last operand close too,
// with the same ")".
bool ExpressionRewriter::likeEdit(int like) {
  const bool negated = at(like - 1) && at(like - 1)->isName("not");
  const auto left = chainByEnd_.constFind(negated ? like - 1 : like);
  auto right = chainByBegin_.constFind(like + 1);
  if (left == chainByEnd_.constEnd() || right == chainByBegin_.constEnd()) return false;
  const int escape = chains_[size_t(*right)].end;
  if (at(escape) && at(escape)->isName("escape")) {
    right = chainByBegin_.constFind(escape + 1);
    if (right == chainByBegin_.constEnd()) return false;
    replaceToken(escape, QStringLiteral(","));
  }
  insert(t_[size_t(chains_[size_t(*left)].begin)].start,
         negated ? QStringLiteral("(NOT nmq_like(") : QStringLiteral("nmq_like("));
  if (negated) replaceToken(like - 1, QString());
  replaceToken(like, QStringLiteral(","));
  insert(t_[size_t(chains_[size_t(*right)].end - 1)].end, negated ? QStringLiteral("))") : QStringLiteral(")"));
  return true;
}

bool ExpressionRewriter::definesSchema() const { return oracleStatementDefinesSchema(t_); }

// The schema's LIKE is the engine's own and the statements' compares case:
// each LIKE becomes GLOB, or nmq_like where GLOB cannot take its pattern
// or would run it slower; like(pattern, text) called as a function becomes
// nmq_like_call, which takes its arguments in that order. Where LIKE's left
// operand starts with the right operand of an operator of LIKE's level
// ("1 = x LIKE p" is "(1 = x) LIKE p" to the engine) it becomes MATCH,
// which stands on that level and calls match(pattern, text[, escape]), the
// same as nmq_like_call.
void ExpressionRewriter::caseSensitiveLikeEdits() {
  if (definesSchema()) return;
  for (int i = 0; i < count_; ++i) {
    if (!t_[size_t(i)].isName("like") || globEdit(i)) continue;
    if (leftOfSameLevel(i))
      replaceToken(i, QStringLiteral("MATCH"));
    else if (!likeEdit(i) && at(i + 1) && at(i + 1)->kind == OracleToken::Open)
      replaceToken(i, QStringLiteral("nmq_like_call"));
  }
  numberParameters();
}

// "a [NOT] LIKE p [ESCAPE e]", p a literal or a parameter and e a literal
// of one character, as GLOB (literalGlobEdit, parameterGlobEdit).
bool ExpressionRewriter::globEdit(int like) {
  const int pattern = like + 1;
  const bool literal = singleToken(pattern, OracleToken::Literal);
  if (!literal && !singleToken(pattern, OracleToken::Parameter)) return false;
  if (dateValue_[size_t(pattern)]) return false;
  std::string escape;
  int last = pattern;
  if (at(pattern + 1) && at(pattern + 1)->isName("escape")) {
    if (!singleToken(pattern + 2, OracleToken::Literal)) return false;
    escape = literalText(pattern + 2).toStdString();
    if (escape.empty() || utf8CharacterEnd(escape, 0) != escape.size()) return false;
    last = pattern + 2;
  }
  return literal ? literalGlobEdit(like, last, escape) : parameterGlobEdit(like, last, escape);
}

// "a [NOT] GLOB g", g the literal's GLOB form, unless GLOB would run it
// slower than nmq_like or not at all.
bool ExpressionRewriter::literalGlobEdit(int like, int last, const std::string &escape) {
  const int pattern = like + 1;
  const QString text = literalText(pattern);
  QString glob;
  // An empty literal is NULL, as the value edits make it.
  if (!text.isEmpty()) {
    const std::string form = globPatternOfLike(text.toStdString(), escape);
    if (globFormNeedsLike(form, likePatternLimit_)) return false;
    glob = QString::fromStdString(form).replace(QLatin1Char('\''), QStringLiteral("''"));
    replaceToken(pattern, QLatin1Char('\'') + glob + QLatin1Char('\''));
  }
  if (last != pattern) out_.edits.push_back({t_[size_t(pattern)].end, t_[size_t(last)].end - t_[size_t(pattern)].end, {}});
  replaceToken(like, QStringLiteral("GLOB"));
  return true;
}

// "x [NOT] LIKE :p [ESCAPE e]", x a column: "([NOT ](coalesce(?f,
// nmq_like(x, :p[, e])) AND x GLOB ?g))" (the outer brackets only with
// NOT). ?g and ?f are the statement's own: ?g takes the GLOB form of the
// value of :p and ?f is 1, or, where GLOB would be slow, ?g is "*" and ?f
// NULL, so that nmq_like answers with the value as bound. nmq_like comes
// first: where it answers, no row pays for the GLOB "*" as well. Any
// other x: nmq_like. The text around x is written once the parameters
// have their numbers (numberParameters).
bool ExpressionRewriter::parameterGlobEdit(int like, int last, const std::string &escape) {
  const bool negated = at(like - 1) && at(like - 1)->isName("not");
  const auto left = chainByEnd_.constFind(negated ? like - 1 : like);
  if (left == chainByEnd_.constEnd() || chains_[size_t(*left)].end - chains_[size_t(*left)].begin != 1) return false;
  const int x = chains_[size_t(*left)].begin;
  if (!isPlainColumn(x) || out_.parameterNumbers[size_t(like + 1)] < 1 || leftOfSameLevel(like)) return false;
  const size_t opening = out_.edits.size();
  insert(t_[size_t(x)].start, negated ? QStringLiteral("(NOT (") : QStringLiteral("("));
  if (negated) replaceToken(like - 1, QString());
  written_[size_t(like + 1)] = 1;
  boundLikes_.push_back({like, last, x, opening, negated, escape});
  return true;
}

// Whether the token before LIKE's left operand chain may be an operator of
// LIKE's own level (=, <>, IS, IN, BETWEEN's AND, ...), which the engine
// reads first. Only the tokens that surely open an operand say no.
bool ExpressionRewriter::leftOfSameLevel(int like) const {
  const bool negated = at(like - 1) && at(like - 1)->isName("not");
  const auto left = chainByEnd_.constFind(negated ? like - 1 : like);
  if (left == chainByEnd_.constEnd()) return false;
  const int before = chains_[size_t(*left)].begin - 1;
  const OracleToken *tok = at(before);
  if (!tok || tok->kind == OracleToken::Open || tok->kind == OracleToken::Comma) return false;
  if (tok->isName("and")) {
    const auto between = chainByEnd_.constFind(before);
    return between != chainByEnd_.constEnd() && at(chains_[size_t(*between)].begin - 1) &&
           at(chains_[size_t(*between)].begin - 1)->isName("between");
  }
  if (tok->isName("not")) return at(before - 1) && at(before - 1)->isName("is");
  static const char *const opening[] = {"or", "where", "when", "then", "else", "on", "having", "select"};
  for (const char *name : opening)
    if (tok->isName(name)) return false;
  return true;
}

// A column's name that no other edit changes, so that it may stand twice.
bool ExpressionRewriter::isPlainColumn(int i) const {
  const OracleToken &tok = t_[size_t(i)];
  if (tok.kind == OracleToken::QuotedName) return true;
  return tok.kind == OracleToken::Name && !isOracleKeyword(tok.text) && tok.text != QLatin1String("sysdate") &&
         (user_.isEmpty() || !tok.text.startsWith(user_ + QLatin1Char('.')));
}

// With parameters of the statement's own the engine numbers every one
// as it first stands, and each stands there as a plain "?", later as
// "?N": the engine looks up no number before it has seen one of a higher
// number, which for each of thousands would take as many steps.
void ExpressionRewriter::numberParameters() {
  if (boundLikes_.empty()) return;
  struct Place {
    int offset;
    int token;  // a parameter of the caller's, or -1
    size_t like;
  };
  std::vector<Place> places;
  for (int i = 0; i < count_; ++i)
    if (t_[size_t(i)].kind == OracleToken::Parameter && !written_[size_t(i)] && out_.parameterNumbers[size_t(i)] > 0)
      places.push_back({t_[size_t(i)].start, i, 0});
  for (size_t k = 0; k < boundLikes_.size(); ++k) places.push_back({t_[size_t(boundLikes_[k].like)].start, -1, k});
  std::sort(places.begin(), places.end(), [](const Place &a, const Place &b) { return a.offset < b.offset; });
  std::vector<int> &engineOf = out_.parameterSlots;
  engineOf.assign(size_t(out_.parameterCount), 0);
  int next = 0;
  const auto place = [&](int &number) {
    if (number > 0) return parameterText(number);
    number = ++next;
    return QStringLiteral("?");
  };
  for (const Place &p : places) {
    if (p.token >= 0) {
      replaceToken(p.token, place(engineOf[size_t(out_.parameterNumbers[size_t(p.token)] - 1)]));
      continue;
    }
    const BoundLike &b = boundLikes_[p.like];
    const OracleToken &column = t_[size_t(b.column)], &end = t_[size_t(b.last)];
    const int pattern = b.like + 1;
    int glob = 0, flag = 0;
    // In the order they stand; nothing but x lies between the two texts.
    QString &opening = out_.edits[b.opening].text;
    opening += QStringLiteral("coalesce(") + place(flag);
    opening += QStringLiteral(", nmq_like(") + sql_.mid(column.start, column.end - column.start) + QStringLiteral(", ");
    opening += place(engineOf[size_t(out_.parameterNumbers[size_t(pattern)] - 1)]);
    if (b.last != pattern) opening += QStringLiteral(", ") + sql_.mid(end.start, end.end - end.start);
    opening += QStringLiteral(")) AND ");
    const QString close = b.negated ? QStringLiteral("))") : QStringLiteral(")");
    const QString text = QStringLiteral(" GLOB ") + place(glob) + close;
    out_.edits.push_back({t_[size_t(b.like)].start, end.end - t_[size_t(b.like)].start, text});
    out_.likeParameters.push_back({pattern, glob, flag, b.escape});
  }
  out_.engineParameterCount = next;
}

// Whether the operand starting at begin is that one token of that kind.
bool ExpressionRewriter::singleToken(int begin, OracleToken::Kind kind) const {
  const auto chain = chainByBegin_.constFind(begin);
  return at(begin) && at(begin)->kind == kind && chain != chainByBegin_.constEnd() &&
         chains_[size_t(*chain)].end == begin + 1;
}

// What the literal token i stands for.
QString ExpressionRewriter::literalText(int i) const {
  const OracleToken &tok = t_[size_t(i)];
  return sql_.mid(tok.start + 1, tok.end - tok.start - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

// Runs of || become one nmq_concat; + and - with a date become nmq_add and
// nmq_sub. The left operand of a run is everything before it, so every run
// opens its call at the start of the chain, the later runs outside.
void ExpressionRewriter::chainEdits(int chain) {
  const Chain &c = chains_[size_t(chain)];
  struct Run {
    QString function;
    size_t lastTerm;
  };
  std::vector<Run> runs;
  Type type = termType(c.terms[0]);
  for (size_t k = 0; k < c.ops.size(); ++k) {
    const QString &op = t_[size_t(c.ops[k])].text;
    const Type right = termType(c.terms[k + 1]);
    QString function;
    if (op == QLatin1String("||")) {
      function = QStringLiteral("nmq_concat(");
      type = Type::Text;
    } else if (type == Type::Date || right == Type::Date || type == Type::Text || right == Type::Text) {
      // With a text, SQLite would read "x1" as 0 where Oracle reports an
      // invalid number.
      function = op == QLatin1String("+") ? QStringLiteral("nmq_add(") : QStringLiteral("nmq_sub(");
      const bool dates = type == Type::Date && right == Type::Date && op == QLatin1String("-");
      type = !dates && (type == Type::Date || right == Type::Date) ? Type::Date : Type::Number;
    } else {
      type = Type::Number;
      continue;
    }
    replaceToken(c.ops[k], QStringLiteral(","));
    if (!runs.empty() && runs.back().lastTerm == k && function == QLatin1String("nmq_concat(") &&
        runs.back().function == function)
      runs.back().lastTerm = k + 1;
    else
      runs.push_back({function, k + 1});
  }
  if (runs.empty()) return;
  QString opening;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) opening += it->function;
  insert(t_[size_t(c.begin)].start, opening);
  for (const Run &run : runs) insert(t_[size_t(c.terms[run.lastTerm].end - 1)].end, QStringLiteral(")"));
}

// Each / becomes nmq_div of everything before it and the next factor.
void ExpressionRewriter::termEdits(const Term &term) {
  QString opening;
  for (size_t k = 0; k < term.ops.size(); ++k) {
    if (t_[size_t(term.ops[k])].text != QLatin1String("/")) continue;
    opening += QStringLiteral("nmq_div(");
    replaceToken(term.ops[k], QStringLiteral(","));
    insert(t_[size_t(term.factorEnds[k + 1] - 1)].end, QStringLiteral(")"));
  }
  if (!opening.isEmpty()) insert(t_[size_t(term.begin)].start, opening);
}

// An empty literal is NULL; a date literal that meets a date takes the
// stored form; a parameter that meets a date is reported.
void ExpressionRewriter::valueEdits() {
  for (int i = 0; i < count_; ++i) {
    const OracleToken &tok = t_[size_t(i)];
    if (tok.kind == OracleToken::Literal && tok.end - tok.start == 2) {
      replaceToken(i, QStringLiteral("NULL"));
      continue;
    }
    if (!dateValue_[size_t(i)]) continue;
    if (tok.kind == OracleToken::Parameter) {
      out_.dateParameters.push_back(i);
      continue;
    }
    const QString inside = sql_.mid(tok.start + 1, tok.end - tok.start - 2);
    DbDateTime date;
    if (!inside.contains(QLatin1String("''")) && parseDateText(inside, date))
      out_.edits.push_back({tok.start + 1, tok.end - tok.start - 2, storedDateText(date)});
  }
}

OracleExpressionRewrite ExpressionRewriter::run() {
  dateValue_.assign(size_t(count_), 0);
  written_.assign(size_t(count_), 0);
  out_.parameterNumbers = oracleParameterNumbers(t_);
  for (int number : out_.parameterNumbers) out_.parameterCount = std::max(out_.parameterCount, number);
  walk(0, count_);
  collectTables();
  markComparisons();
  markInsertValues();
  markFunctionArguments();
  if (boundedLike_)
    likeEdits();
  else
    caseSensitiveLikeEdits();
  // Edits of outer chains first: an insert at an offset keeps its order.
  for (int k = 0; k < int(chains_.size()); ++k) {
    chainEdits(k);
    for (const Term &term : chains_[size_t(k)].terms) termEdits(term);
  }
  valueEdits();
  return std::move(out_);
}

}  // namespace

OracleExpressionRewrite rewriteOracleExpressions(const QString &sql, const std::vector<OracleToken> &tokens,
                                                 const OracleSchema *schema, const QString &user,
                                                 bool boundedLike, long long likePatternLimit) {
  return ExpressionRewriter(sql, tokens, schema, user, boundedLike, likePatternLimit).run();
}

// CREATE of a view, trigger, index or table (not one made from a query),
// or ALTER.
bool oracleStatementDefinesSchema(const std::vector<OracleToken> &tokens) {
  const auto at = [&tokens](size_t i) { return i < tokens.size() ? &tokens[i] : nullptr; };
  if (at(0) && at(0)->isName("alter")) return true;
  if (!at(0) || !at(0)->isName("create")) return false;
  size_t i = 1;
  for (; at(i) && !at(i)->isName("table"); ++i)
    if (at(i)->isName("view") || at(i)->isName("trigger") || at(i)->isName("index")) return true;
  for (; at(i); ++i) {
    if (at(i)->kind == OracleToken::Open) return true;
    if (at(i)->isName("as")) return false;
  }
  return true;
}
