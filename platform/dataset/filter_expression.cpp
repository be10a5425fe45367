// The filter expression: a tokenizer, a recursive-descent parser into a
// small tree, and its evaluation against one row.
#include "platform/dataset/filter_expression.h"

#include "platform/dataset/dataset_types.h"
#include "platform/date_time_format.h"

#include <cmath>
#include <vector>

// Tree node. Or and And have two kids. Not and IsNull have one. Compare and Like have left and
// right. In has the left operand followed by each list item.
struct FilterExpression::Node {
  enum Op { Or, And, Not, Compare, In, Like, IsNull, Field, Literal };
  Op op = Literal;
  QString cmp;                                // Compare: "=", "<>", ...
  bool negated = false;                       // NOT IN, NOT LIKE, IS NOT NULL
  std::vector<std::unique_ptr<Node>> kids;
  // The same index is later passed to the fieldValue callback of Evaluate.
  int field = -1;                             // Field: index into names_
  FilterValue literal;                        // Literal
};

using Node = FilterExpression::Node;

namespace {

[[noreturn]] void illegal() { throw EDatabaseError(QStringLiteral("Illegal filter expression")); }

// LIKE: "%" stands for any run of characters, "_" for one. Walked with the
// last "%" to fall back to, so the time stays within the text's length
// times the pattern's, and no pattern is made of the values.
bool likeMatches(const QString &text, const QString &pattern, bool caseInsensitive) {
  const QList<uint> t = text.toUcs4();
  const QList<uint> p = pattern.toUcs4();
  const auto same = [caseInsensitive](uint a, uint b) {
    return a == b || (caseInsensitive && QChar::toCaseFolded(a) == QChar::toCaseFolded(b));
  };
  // star is the pattern index of the last "%" seen, and resume is the text index it currently
  // swallows up to. Example: "a%c" against "abbc" matches 'a', records star=1, fails 'c' against
  // 'b' twice (resume moves to 2, then 3), then matches 'c' and ends with pi equal to the pattern
  // length, which is true.
  qsizetype ti = 0, pi = 0, star = -1, resume = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == u'%') {
      star = pi++;
      resume = ti;
    } else if (pi < p.size() && (p[pi] == u'_' || same(p[pi], t[ti]))) {
      ++pi;
      ++ti;
    } else if (star >= 0) {
      pi = star + 1;
      ti = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'%') ++pi;
  return pi == p.size();
}

struct Token {
  enum Kind { End, Name, Text, Number, Symbol };
  Kind kind = End;
  QString text;  // name, text value, number text or symbol; names upper-cased for keywords
};

std::vector<Token> tokenize(const QString &s) {
  std::vector<Token> tokens;
  qsizetype i = 0;
  const qsizetype n = s.size();
  const auto isNameChar = [](QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
  };
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) { ++i; continue; }
    // Text literals use single quotes, and a doubled quote inside stands for one quote. An
    // unterminated quote raises "Illegal filter expression".
    if (c == u'\'') {
      QString text;
      ++i;
      for (;;) {
        if (i >= n) illegal();
        if (s[i] == u'\'') {
          if (i + 1 < n && s[i + 1] == u'\'') { text += u'\''; i += 2; continue; }
          ++i;
          break;
        }
        text += s[i++];
      }
      tokens.push_back({Token::Text, text});
    } else if (c == u'[') {
      const qsizetype close = s.indexOf(u']', i + 1);
      if (close < 0 || close == i + 1) illegal();
      tokens.push_back({Token::Name, s.mid(i + 1, close - i - 1)});
      tokens.back().kind = Token::Name;
      i = close + 1;
    } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
      qsizetype j = i;
      while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
      tokens.push_back({Token::Number, s.mid(i, j - i)});
      i = j;
    } else if (isNameChar(c)) {
      qsizetype j = i;
      while (j < n && isNameChar(s[j])) ++j;
      tokens.push_back({Token::Name, s.mid(i, j - i)});
      i = j;
    } else {
      // Two-character operators are checked first, so "<=" is not split into "<" and "=".
      static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
      const QString two = s.mid(i, 2);
      if (twoChar.contains(two)) {
        tokens.push_back({Token::Symbol, two});
        i += 2;
      } else if (QStringLiteral("=<>(),-+").contains(c)) {
        tokens.push_back({Token::Symbol, QString(c)});
        ++i;
      } else {
        illegal();
      }
    }
  }
  tokens.push_back({Token::End, QString()});
  return tokens;
}

bool isKeyword(const Token &t, const char *word) {
  return t.kind == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Reserved words cannot be bare field names in an operand, but a bracketed name such as "[AND]" is
// also a Name token and is rejected the same way.
bool isReserved(const Token &t) {
  for (const char *w : {"AND", "OR", "NOT", "IN", "LIKE", "IS", "NULL"})
    if (isKeyword(t, w)) return true;
  return false;
}

}  // namespace

// Precedence from loosest to tightest is OR, then AND, then NOT or parentheses, then one
// comparison. Names are registered in target_.names_ while parsing.
class FilterParser {
 public:
  FilterParser(const QString &text, FilterExpression &target) : tokens_(tokenize(text)), target_(target) {}

  std::unique_ptr<Node> Run() {
    auto root = Or();
    if (peek().kind != Token::End) illegal();
    return root;
  }

 private:
  const Token &peek() const { return tokens_[pos_]; }
  // At the End token the position stays put, so repeated takes keep returning End instead of
  // reading past the vector.
  const Token &take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  bool takeSymbol(const char *symbol) {
    if (peek().kind == Token::Symbol && peek().text == QLatin1String(symbol)) { ++pos_; return true; }
    return false;
  }
  bool takeKeyword(const char *word) {
    if (isKeyword(peek(), word)) { ++pos_; return true; }
    return false;
  }
  void expectSymbol(const char *symbol) {
    if (!takeSymbol(symbol)) illegal();
  }

  static std::unique_ptr<Node> make(Node::Op op) {
    auto node = std::make_unique<Node>();
    node->op = op;
    return node;
  }

  // Chains are left-associative: "a OR b OR c" becomes Or(Or(a,b),c).
  std::unique_ptr<Node> Or() {
    auto left = And();
    while (takeKeyword("OR")) {
      auto node = make(Node::Or);
      node->kids.push_back(std::move(left));
      node->kids.push_back(And());
      left = std::move(node);
    }
    return left;
  }

  std::unique_ptr<Node> And() {
    auto left = Factor();
    while (takeKeyword("AND")) {
      auto node = make(Node::And);
      node->kids.push_back(std::move(left));
      node->kids.push_back(Factor());
      left = std::move(node);
    }
    return left;
  }

  std::unique_ptr<Node> Factor() {
    // NOT applies to the following factor only, so "NOT a=1 AND b=2" is And(Not(a=1), b=2).
    if (takeKeyword("NOT")) {
      auto node = make(Node::Not);
      node->kids.push_back(Factor());
      return node;
    }
    if (takeSymbol("(")) {
      auto inner = Or();
      expectSymbol(")");
      return inner;
    }
    return Compare();
  }

  // An operand must be followed by a comparison, IS [NOT] NULL, [NOT] IN or [NOT] LIKE. A bare
  // operand as a condition is illegal, so Field and Literal nodes only ever occur as kids.
  std::unique_ptr<Node> Compare() {
    auto left = Operand();
    const Token &t = peek();
    if (t.kind == Token::Symbol && QStringList{"=", "<>", "<", "<=", ">", ">="}.contains(t.text)) {
      auto node = make(Node::Compare);
      node->cmp = take().text;
      node->kids.push_back(std::move(left));
      node->kids.push_back(Operand());
      return node;
    }
    if (takeKeyword("IS")) {
      auto node = make(Node::IsNull);
      node->negated = takeKeyword("NOT");
      if (!takeKeyword("NULL")) illegal();
      node->kids.push_back(std::move(left));
      return node;
    }
    // A NOT here belongs to IN or LIKE. If neither follows, the expression is illegal.
    const bool negated = takeKeyword("NOT");
    if (takeKeyword("IN")) {
      auto node = make(Node::In);
      node->negated = negated;
      node->kids.push_back(std::move(left));
      expectSymbol("(");
      do node->kids.push_back(Operand());
      while (takeSymbol(","));
      expectSymbol(")");
      return node;
    }
    if (takeKeyword("LIKE")) {
      auto node = make(Node::Like);
      node->negated = negated;
      node->kids.push_back(std::move(left));
      node->kids.push_back(Operand());
      return node;
    }
    illegal();
  }

  std::unique_ptr<Node> Operand() {
    // A leading "-" is only allowed before a number. A "+" is accepted and ignored before any
    // operand.
    double sign = 1.0;
    if (takeSymbol("-")) sign = -1.0;
    else takeSymbol("+");
    const Token &t = take();
    auto node = make(Node::Literal);
    switch (t.kind) {
      case Token::Number: {
        bool ok = false;
        const double v = t.text.toDouble(&ok);
        if (!ok) illegal();
        node->literal = FilterValue::OfNumber(sign * v);
        return node;
      }
      case Token::Text:
        if (sign < 0) illegal();
        node->literal = FilterValue::OfText(t.text);
        return node;
      case Token::Name:
        if (sign < 0 || isReserved(t)) illegal();
        node->op = Node::Field;
        node->field = fieldIndex(t.text);
        return node;
      default:
        illegal();
    }
  }

  // Names match case-insensitively, so "Name" and "NAME" share one index. A new name is appended.
  int fieldIndex(const QString &name) {
    for (int i = 0; i < target_.names_.size(); ++i)
      if (target_.names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    target_.names_.append(name);
    return int(target_.names_.size() - 1);
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  FilterExpression &target_;
};

FilterExpression::~FilterExpression() = default;

std::shared_ptr<const FilterExpression> FilterExpression::Parse(const QString &text) {
  std::shared_ptr<FilterExpression> expression(new FilterExpression());
  // A blank text is refused before parsing.
  if (text.trimmed().isEmpty()) illegal();
  FilterParser parser(text, *expression);
  expression->root_ = parser.Run();
  return expression;
}

// ---- Evaluation --------------------------------------------------------------

namespace {

struct Evaluator {
  const std::function<FilterValue(int)> &fieldValue;
  bool caseInsensitive;

  FilterValue value(const Node &n) const { return n.op == Node::Field ? fieldValue(n.field) : n.literal; }

  // Brings two non-null values to one kind; false when they cannot compare.
  static bool align(FilterValue &a, FilterValue &b) {
    // Same kinds are compared directly. Two Date values and two Number values both compare by
    // their number member in compare.
    if (a.kind == b.kind) return true;
    if (a.kind == FilterValue::Text) return align(b, a);  // the text is converted
    if (b.kind != FilterValue::Text) {
      // Number against date: both are day counts.
      return true;
    }
    // The text is read as a date, optionally followed by a blank and a time, and the time is added
    // to the date's day count. A text that does not parse leaves the pair not comparable.
    if (a.kind == FilterValue::Date) {
      TDateTime date;
      const QString t = b.text.trimmed();
      const qsizetype blank = t.indexOf(u' ');
      if (!TryStrToDate(blank < 0 ? t : t.left(blank), date)) return false;
      double when = date;
      if (blank >= 0) {
        TDateTime time;
        if (!TryStrToTime(t.mid(blank + 1).trimmed(), time)) return false;
        when += time;
      }
      b = FilterValue::OfDate(when);
      return true;
    }
    // A number against a text: a decimal comma is accepted, so "3,5" becomes 3.5.
    bool ok = false;
    const double number = QString(b.text).trimmed().replace(u',', u'.').toDouble(&ok);
    if (ok) {
      b = FilterValue::OfNumber(number);
      return true;
    }
    // If the text is no number, the number is turned into text and the two are compared as texts.
    // For example, 12 against 'abc' compares "12" with "abc".
    a = FilterValue::OfText(QString::number(a.number));
    return true;
  }

  int compare(FilterValue a, FilterValue b, bool &comparable) const {
    // Any NULL side makes the pair not comparable, so every comparison with NULL, "<>" included,
    // is false.
    comparable = !(a.kind == FilterValue::Null || b.kind == FilterValue::Null) && align(a, b);
    if (!comparable) return 0;
    if (a.kind == FilterValue::Text && b.kind == FilterValue::Text)
      return a.text.compare(b.text, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  }

  static QString textOf(const FilterValue &v) {
    return v.kind == FilterValue::Text ? v.text : QString::number(v.number);
  }

  bool test(const Node &n) const {
    switch (n.op) {
      case Node::Or: return test(*n.kids[0]) || test(*n.kids[1]);
      case Node::And: return test(*n.kids[0]) && test(*n.kids[1]);
      case Node::Not: return !test(*n.kids[0]);
      // The only test that can be true for a NULL value.
      case Node::IsNull: return (value(*n.kids[0]).kind == FilterValue::Null) != n.negated;
      case Node::Compare: {
        bool comparable = false;
        const int c = compare(value(*n.kids[0]), value(*n.kids[1]), comparable);
        if (!comparable) return false;
        if (n.cmp == QLatin1String("=")) return c == 0;
        if (n.cmp == QLatin1String("<>")) return c != 0;
        if (n.cmp == QLatin1String("<")) return c < 0;
        if (n.cmp == QLatin1String("<=")) return c <= 0;
        if (n.cmp == QLatin1String(">")) return c > 0;
        return c >= 0;
      }
      case Node::In: {
        const FilterValue left = value(*n.kids[0]);
        // A NULL left side fails both IN and NOT IN. NOT IN is true when no item compares equal,
        // including items that are not comparable at all.
        if (left.kind == FilterValue::Null) return false;
        for (size_t i = 1; i < n.kids.size(); ++i) {
          bool comparable = false;
          if (compare(left, value(*n.kids[i]), comparable) == 0 && comparable) return !n.negated;
        }
        return n.negated;
      }
      case Node::Like: {
        const FilterValue left = value(*n.kids[0]);
        const FilterValue pattern = value(*n.kids[1]);
        // Numbers are matched by their text, so "12 LIKE '1%'" can be true.
        if (left.kind == FilterValue::Null || pattern.kind == FilterValue::Null) return false;
        return likeMatches(textOf(left), textOf(pattern), caseInsensitive) != n.negated;
      }
      // Never reached from a parsed tree: these nodes are read through value(), not test().
      case Node::Field:
      case Node::Literal:
        break;
    }
    return false;
  }
};

}  // namespace

bool FilterExpression::Evaluate(const std::function<FilterValue(int)> &fieldValue, bool caseInsensitive) const {
  return Evaluator{fieldValue, caseInsensitive}.test(*root_);
}
