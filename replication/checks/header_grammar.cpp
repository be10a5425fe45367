// The grammar of a transport block's header statement: a strict lexer
// (ASCII outside literals, no quoted names, no comments but the exporter's
// leading label) and a recursive descent over the shapes a header may
// have. It hands back the parts the import builds its statements from.
// Its work is linear in the statement's length: names are looked up in
// hashes, the length, the tables of a subquery and the nesting are bounded,
// and a time budget ends a check that runs too long all the same.
// Map: the bounds, the lexer, the parser (statement, condition, expression,
// subquery, ORDER BY), the column resolution, and the renderers.
#include "replication/checks/header_statement_check.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <utility>

#include "foundation/string_routines.h"

namespace {

// ---- Texts -----------------------------------------------------------------------

const QString kNotSelect = QStringLiteral("Die Anweisung ist keine einzelne SELECT-Anweisung");
const QString kNotOneTable = QStringLiteral("Die Anweisung liest nicht eine einzelne Tabelle");
const QString kAfterTable = QStringLiteral("Nach der Tabelle sind nur WHERE und ORDER BY zulässig");
const QString kBadCondition = QStringLiteral("Die WHERE-Bedingung ist kein zulässiger Ausdruck");
const QString kBadOrder = QStringLiteral("Ungültige Sortierung in der Anweisung");
const QString kTooDeep = QStringLiteral("Die WHERE-Bedingung ist zu tief geschachtelt");
const QString kTooManyInReach = QStringLiteral("Eine Unterabfrage der Bedingung hat zu viele Tabellen");
const QString kTooManyTables = QStringLiteral("Die Bedingung liest zu viele Tabellen");
const QString kOverBudget = QStringLiteral("Die Prüfung der Anweisung hat zu lange gedauert");

// ---- Bounds ------------------------------------------------------------------------
// Far above what exporters write; what lies beyond is no header.

constexpr int kMaxDepth = 64;
constexpr int kMaxNameLength = 128;
// The tables a column of a subquery may belong to: its FROM's and those of
// the FROMs around it, the block's table included.
constexpr int kMaxTablesInReach = 32;
// The different tables the subqueries of one WHERE read.
constexpr int kMaxWhereTables = 64;
// The clock is read once in so many steps of the lexer and the parser.
constexpr int kStepsPerClockRead = 1024;

QString quotedText(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A refusal ends the parse.
struct HeaderFault {
  QString text;
};
[[noreturn]] void refuse(const QString &text) { throw HeaderFault{text}; }

// The time the check may take; step() refuses once it has run out.
class CheckBudget {
 public:
  explicit CheckBudget(int budgetMs)
      : deadline_(budgetMs > 0 ? QDeadlineTimer(budgetMs) : QDeadlineTimer(QDeadlineTimer::Forever)) {}
  void step() {
    if (++steps_ % kStepsPerClockRead == 0 && deadline_.hasExpired()) refuse(kOverBudget);
  }

 private:
  QDeadlineTimer deadline_;
  int steps_ = 0;
};

// Words that are never a name of a column, a table or an alias: Oracle's
// reserved words (its pseudo-columns among them), the grammar's own, and
// the reserved statement and session words of MS SQL Server.
bool isReservedWord(const QString &lower) {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char *w :
         {// Oracle
          "access", "add", "all", "alter", "and", "any", "as", "asc", "audit", "between", "by", "char", "check",
          "cluster", "column", "comment", "compress", "connect", "create", "current", "date", "decimal", "default",
          "delete", "desc", "distinct", "drop", "else", "exclusive", "exists", "file", "float", "for", "from",
          "grant", "group", "having", "identified", "immediate", "in", "increment", "index", "initial", "insert",
          "integer", "intersect", "into", "is", "level", "like", "lock", "long", "maxextents", "minus", "mlslabel",
          "mode", "modify", "noaudit", "nocompress", "not", "nowait", "null", "number", "of", "offline", "on",
          "online", "option", "or", "order", "pctfree", "prior", "privileges", "public", "raw", "rename",
          "resource", "revoke", "row", "rowid", "rownum", "rows", "select", "session", "set", "share", "size",
          "smallint", "start", "successful", "synonym", "sysdate", "table", "then", "to", "trigger", "uid",
          "union", "unique", "update", "user", "validate", "values", "varchar", "varchar2", "view", "whenever",
          "where", "with",
          // the grammar's and the joins'
          "case", "when", "end", "escape", "nulls", "join", "inner", "left", "right", "outer", "full", "cross",
          "natural", "using", "except", "some",
          // MS SQL Server
          "begin", "commit", "rollback", "declare", "exec", "execute", "print", "waitfor", "deny", "truncate",
          "merge", "use", "if", "while", "return", "goto", "kill", "backup", "restore", "dbcc", "bulk",
          "openrowset", "opendatasource", "openquery", "openxml", "shutdown", "reconfigure", "setuser", "top",
          "pivot", "unpivot", "current_user", "session_user", "system_user", "current_timestamp"})
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  return words.contains(lower);
}

// The functions a WHERE may call, for look-ups.
const QSet<QString> &admittedFunctionSet() {
  static const QSet<QString> set(admittedHeaderFunctions().begin(), admittedHeaderFunctions().end());
  return set;
}

// ---- The lexer -------------------------------------------------------------------

struct Lexeme {
  enum Kind { Word, Literal, Number, Bind, Symbol, End };
  Kind kind = End;
  QString text;   // Word: as written ("t.name", "t.*"); Literal: the value; Symbol: as written
  QString lower;  // Word: lower case
  int partner = -1;  // "(" and ")": index of the other one
  bool touchesNext = false;  // no blank before the next lexeme
};

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isNameStart(QChar c) { return isAsciiLetter(c) || c == u'_'; }
bool isNameChar(QChar c) { return isNameStart(c) || (c >= u'0' && c <= u'9'); }
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Control characters, macro markers, ";" and "\" anywhere, literals
// included: such a text is no header of any writer.
void refuseCharacters(const QString &sql) {
  for (const char *marker : {"::", "<:", ":>"})
    if (sql.contains(QLatin1String(marker)))
      refuse(QStringLiteral("Makro-Kennzeichen sind nicht zulässig: ") + quotedText(QLatin1String(marker)));
  for (const QChar c : sql) {
    if (c == u';' || c == u'\\') refuse(QStringLiteral("Unzulässiges Zeichen in der Anweisung: ") + quotedText(c));
    const ushort u = c.unicode();
    if ((u < 0x20 && !isBlank(c)) || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029)
      refuse(QStringLiteral("Unzulässiges Steuerzeichen in der Anweisung (Code ") + QString::number(u) +
             QLatin1Char(')'));
  }
}

// The offset after the exporter's leading label "/* ... */", 0 when there
// is none (an optimizer hint "/*+" is no label).
int labelEnd(const QString &sql) {
  int i = 0;
  while (i < sql.size() && isBlank(sql[i])) ++i;
  if (!QStringView(sql).mid(i).startsWith(QLatin1String("/*")) || QStringView(sql).mid(i).startsWith(QLatin1String("/*+")))
    return 0;
  const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
  return close < 0 ? 0 : int(close + 2);
}

class Lexer {
 public:
  Lexer(const QString &sql, CheckBudget &budget) : s_(sql), budget_(budget) {}

  std::vector<Lexeme> run() {
    for (i_ = labelEnd(s_); i_ < s_.size();) {
      budget_.step();
      if (isBlank(s_[i_])) {
        if (!out_.empty()) out_.back().touchesNext = false;
        ++i_;
        continue;
      }
      next();
    }
    pairBrackets();
    out_.push_back(Lexeme{});
    return std::move(out_);
  }

 private:
  void push(Lexeme::Kind kind, QString text, QString lower = QString()) {
    Lexeme l;
    l.kind = kind;
    l.text = std::move(text);
    l.lower = std::move(lower);
    l.touchesNext = true;
    out_.push_back(std::move(l));
  }

  void next() {
    const QChar c = s_[i_];
    const QStringView rest = QStringView(s_).mid(i_);
    if (rest.startsWith(QLatin1String("--")) || rest.startsWith(QLatin1String("/*")) ||
        rest.startsWith(QLatin1String("*/")))
      refuse(QStringLiteral("Kommentare sind nicht zulässig"));
    if (c == u'"') refuse(QStringLiteral("Namen in Anführungszeichen sind nicht zulässig"));
    if (c == u'\'') return literal();
    if (isNameStart(c)) return word();
    if (isDigit(c)) return number();
    if ((c == u':' || c == u'@') && i_ + 1 < s_.size() && isNameStart(s_[i_ + 1])) return bind();
    symbol();
  }

  void literal() {
    QString value;
    for (int j = i_ + 1; j < s_.size(); ++j) {
      if (s_[j] != u'\'') {
        value += s_[j];
        continue;
      }
      if (j + 1 < s_.size() && s_[j + 1] == u'\'') {
        value += u'\'';
        ++j;
        continue;
      }
      // A literal glued to a word before it (q'..', n'..', x'..') is a
      // writing of either dialect that this grammar does not read.
      if (!out_.empty() && out_.back().touchesNext && out_.back().kind == Lexeme::Word)
        refuse(QStringLiteral("Unzulässige Schreibweise eines Literals"));
      push(Lexeme::Literal, value);
      i_ = j + 1;
      return;
    }
    refuse(QStringLiteral("Ein Literal ist nicht geschlossen"));
  }

  int nameEnd(int j) const {
    while (j < s_.size() && isNameChar(s_[j])) ++j;
    return j;
  }

  void word() {
    int end = nameEnd(i_);
    if (end < s_.size() && s_[end] == u'.') {
      if (end + 1 < s_.size() && s_[end + 1] == u'*') end += 2;
      else if (end + 1 < s_.size() && isNameStart(s_[end + 1])) end = nameEnd(end + 1);
      else refuse(QStringLiteral("Unzulässiger Name in der Anweisung: ") + quotedText(s_.mid(i_, end + 1 - i_)));
      if (end < s_.size() && s_[end] == u'.')
        refuse(QStringLiteral("Unzulässiger Name in der Anweisung: ") + quotedText(s_.mid(i_, end + 1 - i_)));
    }
    const QString text = s_.mid(i_, end - i_);
    if (text.size() > kMaxNameLength) refuse(QStringLiteral("Ein Name in der Anweisung ist zu lang"));
    push(Lexeme::Word, text, text.toLower());
    i_ = end;
  }

  void number() {
    int end = i_;
    while (end < s_.size() && isDigit(s_[end])) ++end;
    if (end + 1 < s_.size() && s_[end] == u'.' && isDigit(s_[end + 1])) {
      end += 2;
      while (end < s_.size() && isDigit(s_[end])) ++end;
    }
    if (end < s_.size() && (isNameChar(s_[end]) || s_[end] == u'.'))
      refuse(QStringLiteral("Unzulässige Zahl in der Anweisung: ") + quotedText(s_.mid(i_, end + 1 - i_)));
    push(Lexeme::Number, s_.mid(i_, end - i_));
    i_ = end;
  }

  void bind() {
    const int end = nameEnd(i_ + 1);
    // "@@name" is a server variable, ":a:" a macro's shape: no bind value.
    if (i_ > 0 && (s_[i_ - 1] == u'@' || s_[i_ - 1] == u':'))
      refuse(QStringLiteral("Unzulässiges Zeichen in der Anweisung: ") + quotedText(s_.mid(i_ - 1, 2)));
    push(Lexeme::Bind, s_.mid(i_ + 1, end - i_ - 1));
    i_ = end;
  }

  void symbol() {
    static const char *const pairs[] = {"<>", "!=", "^=", "<=", ">=", "||"};
    for (const char *p : pairs)
      if (QStringView(s_).mid(i_).startsWith(QLatin1String(p))) {
        push(Lexeme::Symbol, QString::fromLatin1(p));
        i_ += 2;
        return;
      }
    static const QString singles = QStringLiteral("()=<>+-*/,");
    if (!singles.contains(s_[i_]))
      refuse(QStringLiteral("Unzulässiges Zeichen in der Anweisung: ") + quotedText(s_.mid(i_, 1)));
    push(Lexeme::Symbol, s_.mid(i_, 1));
    ++i_;
  }

  void pairBrackets() {
    std::vector<int> open;
    for (int k = 0; k < int(out_.size()); ++k) {
      if (out_[size_t(k)].kind != Lexeme::Symbol) continue;
      if (out_[size_t(k)].text == QLatin1String("(")) {
        open.push_back(k);
      } else if (out_[size_t(k)].text == QLatin1String(")")) {
        if (open.empty()) refuse(QStringLiteral("Die Klammern sind nicht ausgeglichen"));
        out_[size_t(k)].partner = open.back();
        out_[size_t(open.back())].partner = k;
        open.pop_back();
      }
    }
    if (!open.empty()) refuse(QStringLiteral("Die Klammern sind nicht ausgeglichen"));
  }

  const QString &s_;
  CheckBudget &budget_;
  int i_ = 0;
  std::vector<Lexeme> out_;
};

// ---- The parser ------------------------------------------------------------------

// The tables in reach of a part of the condition: those of its FROM and,
// through parent, of the statements around it.
struct Scope {
  struct Entry {
    QString table, alias;  // lower case
  };
  std::vector<Entry> entries;
  int parent = -1;
  int reach = 0;  // the entries of this scope and of those around it
};

struct PendingColumn {
  QString qualifier, column;  // lower case
  int scope = 0;
};

class HeaderParser {
 public:
  HeaderParser(const std::vector<Lexeme> &lexemes, THeaderStatement &out, CheckBudget &budget)
      : l_(lexemes), out_(out), budget_(budget) {}

  void statement() {
    expectWord("select", kNotSelect);
    selectList();
    expectWord("from", kNotSelect);
    mainTable();
    if (isWord("where")) {
      ++p_;
      recording_ = true;
      condition();
      recording_ = false;
      if (out_.where.empty()) refuse(kBadCondition);
      resolveColumns();
    }
    if (isWord("order")) orderBy();
    if (!atEnd()) refuse(out_.hasWhere() ? kBadCondition : kAfterTable);
  }

 private:
  // ---- Looking at lexemes

  const Lexeme &at(int offset = 0) const {
    const size_t k = size_t(p_ + offset);
    return k < l_.size() ? l_[k] : l_.back();
  }
  bool atEnd() const { return at().kind == Lexeme::End; }
  bool isWord(const char *lower, int offset = 0) const {
    return at(offset).kind == Lexeme::Word && at(offset).lower == QLatin1String(lower);
  }
  bool isSymbol(const char *text, int offset = 0) const {
    return at(offset).kind == Lexeme::Symbol && at(offset).text == QLatin1String(text);
  }
  void expectWord(const char *lower, const QString &fault) {
    if (!isWord(lower)) refuse(fault);
    takeWord(lower);
  }
  void expectSymbol(const char *text) {
    if (!isSymbol(text)) refuse(kBadCondition);
    take(THeaderToken::Symbol, QString::fromLatin1(text));
  }
  // A plain name: no qualifier, no reserved word.
  bool isPlainName(int offset = 0) const {
    const Lexeme &l = at(offset);
    return l.kind == Lexeme::Word && !l.text.contains(QLatin1Char('.')) && !isReservedWord(l.lower);
  }

  // ---- Recording the WHERE's tokens

  void take(THeaderToken::Kind kind, const QString &text) {
    if (recording_) out_.where.push_back(THeaderToken{kind, text});
    ++p_;
  }
  // The grammar's own spelling of a word, never the file's.
  void takeWord(const char *lower) { take(THeaderToken::Word, QString::fromLatin1(lower)); }
  void noteFunction(const QString &name) {
    if (!recording_ || functionsSeen_.contains(name)) return;
    functionsSeen_.insert(name);
    out_.whereFunctions << name;
  }

  // Every part of a condition or a value passes here: the nesting bound
  // and the budget.
  struct Depth {
    Depth(int &d, CheckBudget &budget) : d_(d) {
      budget.step();
      if (++d_ > kMaxDepth) refuse(kTooDeep);
    }
    ~Depth() { --d_; }
    int &d_;
  };

  // ---- SELECT list and FROM of the statement itself (never used)

  void selectList() {
    selectItem();
    while (isSymbol(",")) {
      ++p_;
      selectItem();
    }
  }
  // *, t.*, or a value with an optional name.
  void selectItem() {
    if (isSymbol("*") || (at().kind == Lexeme::Word && at().text.endsWith(QLatin1String(".*")))) {
      ++p_;
      return;
    }
    expression();
    if (isWord("as")) ++p_;
    if (isPlainName()) ++p_;
  }

  void mainTable() {
    if (!isPlainName()) refuse(kNotOneTable);
    out_.table = at().text;
    ++p_;
    if (isPlainName()) {
      out_.alias = at().text;
      ++p_;
    }
    if (isSymbol(",") || isWord("join") || isWord("inner") || isWord("left") || isWord("cross"))
      refuse(kNotOneTable);
    scopes_.push_back(Scope{{Scope::Entry{out_.table.toLower(), out_.alias.toLower()}}, -1, 1});
  }

  // ---- Conditions

  void condition() {
    Depth d(depth_, budget_);
    conjunction();
    while (isWord("or")) {
      takeWord("or");
      conjunction();
    }
  }
  void conjunction() {
    negation();
    while (isWord("and")) {
      takeWord("and");
      negation();
    }
  }
  void negation() {
    if (isWord("not")) {
      takeWord("not");
      Depth d(depth_, budget_);
      return negation();
    }
    predicate();
  }

  // Whether the bracket at the current lexeme holds a condition (and not
  // the first value of a comparison): what follows its partner says so.
  bool bracketHoldsCondition() const {
    const int after = at().partner + 1 - p_;
    if (isWord("select", 1)) return false;
    const Lexeme &next = at(after);
    if (next.kind == Lexeme::Symbol) return next.text == QLatin1String(")") || next.text == QLatin1String(",");
    if (next.kind == Lexeme::Word)
      for (const char *w : {"in", "not", "between", "like", "is"})
        if (next.lower == QLatin1String(w)) return false;
    return true;
  }

  void predicate() {
    if (isWord("exists")) {
      takeWord("exists");
      return subqueryInBrackets();
    }
    if (isSymbol("(") && bracketHoldsCondition()) {
      expectSymbol("(");
      condition();
      return expectSymbol(")");
    }
    expression();
    comparisonTail();
  }

  void comparisonTail() {
    static const QSet<QString> comparisons = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
    if (at().kind == Lexeme::Symbol && comparisons.contains(at().text)) {
      const QString op = at().text == QLatin1String("!=") || at().text == QLatin1String("^=") ? QStringLiteral("<>")
                                                                                                : at().text;
      take(THeaderToken::Symbol, op);
      return expression();
    }
    if (isWord("is")) {
      takeWord("is");
      if (isWord("not")) takeWord("not");
      return expectWord("null", kBadCondition);
    }
    if (isWord("not")) takeWord("not");
    if (isWord("in")) {
      takeWord("in");
      return inList();
    }
    if (isWord("between")) {
      takeWord("between");
      expression();
      expectWord("and", kBadCondition);
      return expression();
    }
    if (isWord("like")) {
      takeWord("like");
      noteFunction(QStringLiteral("like"));
      expression();
      if (isWord("escape")) {
        takeWord("escape");
        expression();
      }
      return;
    }
    refuse(kBadCondition);
  }

  void inList() {
    if (!isSymbol("(")) refuse(kBadCondition);
    if (isWord("select", 1)) return subqueryInBrackets();
    expectSymbol("(");
    expression();
    while (isSymbol(",")) {
      expectSymbol(",");
      expression();
    }
    expectSymbol(")");
  }

  // ---- Subqueries: SELECT one value or * FROM plain tables [WHERE condition]

  void subqueryInBrackets() {
    Depth d(depth_, budget_);
    if (!recording_) refuse(kNotSelect);  // in the select list
    expectSymbol("(");
    const int parent = scope_;
    scopes_.push_back(Scope{{}, parent, scopes_[size_t(parent)].reach});
    scope_ = int(scopes_.size()) - 1;
    expectWord("select", kBadCondition);
    if (isSymbol("*")) expectSymbol("*");
    else expression();
    expectWord("from", kBadCondition);
    subqueryTable();
    while (isSymbol(",")) {
      expectSymbol(",");
      subqueryTable();
    }
    if (isWord("where")) {
      takeWord("where");
      condition();
    }
    expectSymbol(")");
    scope_ = parent;
  }

  void subqueryTable() {
    if (!isPlainName()) refuse(kBadCondition);
    const QString table = at().lower;
    take(THeaderToken::Table, at().text);
    QString alias;
    if (isPlainName()) {
      alias = at().lower;
      take(THeaderToken::Alias, at().text);
    }
    Scope &scope = scopes_[size_t(scope_)];
    if (++scope.reach > kMaxTablesInReach) refuse(kTooManyInReach);
    scope.entries.push_back(Scope::Entry{table, alias});
    if (tablesSeen_.contains(table)) return;
    if (tablesSeen_.size() >= kMaxWhereTables) refuse(kTooManyTables);
    tablesSeen_.insert(table);
    out_.whereTables << table;
  }

  // ---- Expressions

  void expression() {
    Depth d(depth_, budget_);
    term();
    while (isSymbol("+") || isSymbol("-") || isSymbol("||")) {
      take(THeaderToken::Symbol, at().text);
      term();
    }
  }
  void term() {
    factor();
    while (isSymbol("*") || isSymbol("/")) {
      take(THeaderToken::Symbol, at().text);
      factor();
    }
  }
  void factor() {
    if (isSymbol("-") || isSymbol("+")) take(THeaderToken::Sign, at().text);
    primary();
  }

  void primary() {
    const Lexeme &l = at();
    switch (l.kind) {
      case Lexeme::Number: return take(THeaderToken::Number, l.text);
      case Lexeme::Literal: return take(THeaderToken::Literal, l.text);
      case Lexeme::Bind: return take(THeaderToken::Bind, l.text);
      case Lexeme::Symbol:
        if (l.text != QLatin1String("(")) refuse(kBadCondition);
        if (isWord("select", 1)) refuse(QStringLiteral("Unterabfragen sind nur mit EXISTS oder IN zulässig"));
        expectSymbol("(");
        expression();
        return expectSymbol(")");
      case Lexeme::Word: return wordValue();
      case Lexeme::End: refuse(kBadCondition);
    }
  }

  void wordValue() {
    const QString lower = at().lower;
    if (lower == QLatin1String("null")) return takeWord("null");
    if (lower == QLatin1String("sysdate")) {
      noteFunction(lower);
      return takeWord("sysdate");
    }
    if (lower == QLatin1String("case")) return caseExpression();
    if (isSymbol("(", 1)) return functionCall();
    column();
  }

  void functionCall() {
    const QString name = at().lower;
    if (!admittedFunctionSet().contains(name))
      refuse(QStringLiteral("Unbekannte Funktion in der Bedingung: ") + at().text);
    noteFunction(name);
    take(THeaderToken::Function, name);
    expectSymbol("(");
    if (name == QLatin1String("getdate")) return expectSymbol(")");
    if (name == QLatin1String("convert")) {
      // convert( datetime, value [, style] ): the type is a word of its own.
      if (!isWord("datetime")) refuse(kBadCondition);
      takeWord("datetime");
      expectSymbol(",");
    }
    expression();
    while (isSymbol(",")) {
      expectSymbol(",");
      expression();
    }
    expectSymbol(")");
  }

  // CASE [value] WHEN ... THEN value ... [ELSE value] END.
  void caseExpression() {
    Depth d(depth_, budget_);
    takeWord("case");
    const bool searched = isWord("when");
    if (!searched) expression();
    if (!isWord("when")) refuse(kBadCondition);
    while (isWord("when")) {
      takeWord("when");
      if (searched) condition();
      else expression();
      expectWord("then", kBadCondition);
      expression();
    }
    if (isWord("else")) {
      takeWord("else");
      expression();
    }
    expectWord("end", kBadCondition);
  }

  // A column, plain or with the table or alias it belongs to.
  void column() {
    const Lexeme &l = at();
    const QStringList parts = l.lower.split(QLatin1Char('.'));
    for (const QString &part : parts)
      if (part == QLatin1String("*") || isReservedWord(part)) refuse(kBadCondition);
    if (recording_) notePending(PendingColumn{parts.size() > 1 ? parts[0] : QString(), parts.last(), scope_});
    take(THeaderToken::Column, l.text);
  }

  // ---- Columns to their tables

  // Each column once per scope and qualifier: the same name says the same.
  void notePending(PendingColumn column) {
    const QString key = QString::number(column.scope) + QLatin1Char(' ') + column.qualifier + QLatin1Char('.') +
                        column.column;
    if (pendingSeen_.contains(key)) return;
    pendingSeen_.insert(key);
    pending_.push_back(std::move(column));
  }

  // The tables a column may belong to, and a number that two lists of the
  // same tables share.
  struct TableList {
    QStringList names;
    int id = -1;
  };

  // Every column to the tables it may belong to; one that names the same
  // tables as an earlier one is not listed again.
  void resolveColumns() {
    QSet<QString> listed;
    for (const PendingColumn &c : pending_) {
      budget_.step();
      const TableList tables = c.qualifier.isEmpty() ? tablesInReach(c.scope) : namedTable(c);
      if (tables.names.isEmpty())
        refuse(QStringLiteral("Unbekannter Tabellenbezug in der Bedingung: ") + c.qualifier);
      const QString key = c.column + QLatin1Char(':') + QString::number(tables.id);
      if (listed.contains(key)) continue;
      listed.insert(key);
      out_.whereColumns.push_back(THeaderColumn{c.column, tables.names});
    }
  }

  // A plain column's tables: every table in reach of its scope, innermost
  // first, each once; worked out once per scope.
  const TableList &tablesInReach(int scope) {
    if (const auto kept = reachOf_.constFind(scope); kept != reachOf_.constEnd()) return *kept;
    TableList list;
    QSet<QString> seen;
    for (int s = scope; s >= 0; s = scopes_[size_t(s)].parent)
      for (const Scope::Entry &e : scopes_[size_t(s)].entries)
        if (!seen.contains(e.table)) {
          seen.insert(e.table);
          list.names << e.table;
        }
    list.id = listId(list.names.join(QLatin1Char(',')));
    return *reachOf_.insert(scope, list);
  }

  // A qualified column's table: the innermost one of that name or alias.
  TableList namedTable(const PendingColumn &c) {
    for (int s = c.scope; s >= 0; s = scopes_[size_t(s)].parent)
      for (const Scope::Entry &e : scopes_[size_t(s)].entries)
        if (c.qualifier == e.alias || c.qualifier == e.table) return TableList{{e.table}, listId(e.table)};
    return {};
  }

  int listId(const QString &joinedNames) {
    const auto found = listIds_.constFind(joinedNames);
    return found != listIds_.constEnd() ? *found : *listIds_.insert(joinedNames, int(listIds_.size()));
  }

  // ---- ORDER BY: columns or positions

  void orderBy() {
    ++p_;
    if (!isWord("by")) refuse(kBadOrder);
    do {
      ++p_;
      THeaderOrderItem item;
      const Lexeme &l = at();
      if (l.kind == Lexeme::Number && !l.text.contains(QLatin1Char('.'))) {
        item.column = l.text;
        item.position = true;
      } else if (l.kind == Lexeme::Word && !isReservedWord(l.lower) && !l.text.endsWith(QLatin1String(".*"))) {
        const QStringList parts = l.text.split(QLatin1Char('.'));
        if (parts.size() > 1 && parts[0].compare(out_.alias, Qt::CaseInsensitive) != 0 &&
            parts[0].compare(out_.table, Qt::CaseInsensitive) != 0)
          refuse(kBadOrder);
        item.column = parts.last();
      } else {
        refuse(kBadOrder);
      }
      ++p_;
      if (isWord("desc")) item.descending = true;
      if (isWord("asc") || isWord("desc")) ++p_;
      if (isWord("nulls")) {
        if (!isWord("first", 1) && !isWord("last", 1)) refuse(kBadOrder);
        item.nulls = at(1).lower;
        p_ += 2;
      }
      out_.orderBy.push_back(item);
    } while (isSymbol(","));
    if (!atEnd()) refuse(kBadOrder);
  }

  const std::vector<Lexeme> &l_;
  THeaderStatement &out_;
  CheckBudget &budget_;
  int p_ = 0;
  int depth_ = 0;
  bool recording_ = false;
  std::vector<Scope> scopes_;
  int scope_ = 0;
  std::vector<PendingColumn> pending_;
  QSet<QString> pendingSeen_;    // scope, qualifier and column of each pending one
  QHash<int, TableList> reachOf_;  // scope -> the tables in its reach
  QHash<QString, int> listIds_;    // tables joined by "," -> TableList::id
  QSet<QString> tablesSeen_;     // out_.whereTables
  QSet<QString> functionsSeen_;  // out_.whereFunctions
};

}  // namespace

const QStringList &admittedHeaderFunctions() {
  static const QStringList functions{
      // Oracle's, as the exporters and definitions write them
      "to_date", "to_char", "to_number", "nvl", "nvl2", "decode", "coalesce", "upper", "lower", "trim", "ltrim",
      "rtrim", "substr", "length", "instr", "replace", "lpad", "rpad", "trunc", "round", "abs", "greatest", "least",
      // the MS SQL forms the exporters write there
      "convert", "isnull", "getdate", "substring", "len", "charindex", "year", "month", "day"};
  return functions;
}

QString parseHeaderStatement(const QString &sql, THeaderStatement &statement, int budgetMs) {
  statement = THeaderStatement();
  try {
    if (sql.size() > kMaxHeaderStatementLength)
      refuse(QStringLiteral("Die Anweisung ist länger als ") + QString::number(kMaxHeaderStatementLength) +
             QStringLiteral(" Zeichen"));
    CheckBudget budget(budgetMs);
    refuseCharacters(sql);
    const std::vector<Lexeme> lexemes = Lexer(sql, budget).run();
    THeaderStatement parsed;
    HeaderParser(lexemes, parsed, budget).statement();
    statement = std::move(parsed);
    return QString();
  } catch (const HeaderFault &fault) {
    return fault.text;
  }
}

// ---- Rendering ------------------------------------------------------------------------

QString headerWhereText(const THeaderStatement &statement) {
  QString text;
  const THeaderToken *previous = nullptr;
  for (const THeaderToken &t : statement.where) {
    const bool glued = previous && (previous->kind == THeaderToken::Function || previous->kind == THeaderToken::Sign);
    if (previous && !glued) text += QLatin1Char(' ');
    switch (t.kind) {
      case THeaderToken::Literal:
        text += QLatin1Char('\'') + doubleQuotes(t.text) + QLatin1Char('\'');
        break;
      case THeaderToken::Bind: text += QStringLiteral("null"); break;
      default: text += t.text; break;
    }
    previous = &t;
  }
  return text;
}

QString headerOrderByText(const THeaderStatement &statement) {
  QStringList items;
  for (const THeaderOrderItem &item : statement.orderBy) {
    QString text = item.column;
    if (item.descending) text += QStringLiteral(" desc");
    if (!item.nulls.isEmpty()) text += QStringLiteral(" nulls ") + item.nulls;
    items << text;
  }
  return items.join(QStringLiteral(", "));
}
