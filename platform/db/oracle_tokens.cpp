// Splitting Oracle statements into tokens for the embedded engine's rewrites.
#include "platform/db/oracle_tokens.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Interior markers of the mask: quotedEnd reads a run of kLiteralFill after a "'" as a literal's
// inside and a run of kNameFill after a '"' as a quoted name's inside, so the mask must fill each
// with its own character.
constexpr QChar kLiteralFill = QChar(0x01);
constexpr QChar kNameFill = QChar(0x02);

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// End of a quoted span starting at i in the mask: its inside is filled.
int quotedEnd(const QString &mask, int i, QChar fill) {
  // Skips the fill from just after the opening quote; e.g. a mask of "'", two fills, "'" at i=0
  // stops j at 3 and returns 4, the closing quote included, while an unclosed span ends at the
  // mask's end.
  int j = i + 1;
  while (j < mask.size() && mask[j] == fill) ++j;
  return j < mask.size() ? j + 1 : j;
}

// A name with its qualifiers: "a", "a.b", "a.b.c", "t.*".
int nameEnd(const QString &mask, int i) {
  int j = i;
  while (true) {
    while (j < mask.size() && isNameChar(mask[j])) ++j;
    // A point continues the name only before a name start or "*"; "a.1" stops before the point,
    // and "t.*" ends right after the star because nothing can qualify it further.
    if (j + 1 < mask.size() && mask[j] == u'.' && (isNameStart(mask[j + 1]) || mask[j + 1] == u'*')) {
      // Steps over the point, or over point and star, so that mask[j - 1] tells the two cases
      // apart.
      j += mask[j + 1] == u'*' ? 2 : 1;
      if (mask[j - 1] == u'*') return j;
      continue;
    }
    return j;
  }
}

int numberEnd(const QString &mask, int i) {
  int j = i;
  while (j < mask.size() && mask[j].isDigit()) ++j;
  // A point after the digits is taken as the fraction even with no digits after it, so "1." is one
  // number.
  if (j < mask.size() && mask[j] == u'.') {
    ++j;
    while (j < mask.size() && mask[j].isDigit()) ++j;
  }
  // An exponent counts only with a digit after "e", or a sign and a digit, so in "1e" or "1e+" the
  // number stops before the "e".
  if (j + 1 < mask.size() && (mask[j] == u'e' || mask[j] == u'E') &&
      (mask[j + 1].isDigit() || ((mask[j + 1] == u'+' || mask[j + 1] == u'-') && j + 2 < mask.size() &&
                                 mask[j + 2].isDigit()))) {
    // Skips the "e" and then either the first digit or the sign; e.g. "1e+5": j=1, j becomes 3,
    // and the loop reads "5" to end at 4.
    j += 2;
    while (j < mask.size() && mask[j].isDigit()) ++j;
  }
  return j;
}

// ":name" (not "::" and not after a name) or "?" with optional digits.
int parameterEnd(const QString &mask, int i) {
  // A bare "?" returns i + 1, so it is still a parameter.
  if (mask[i] == u'?') {
    int j = i + 1;
    while (j < mask.size() && mask[j].isDigit()) ++j;
    return j;
  }
  // Returning i means no parameter, and the tokenizer reads the ":" as an operator; a ":" after
  // another ":" or after a name character never opens one.
  if (i > 0 && (mask[i - 1] == u':' || isNameChar(mask[i - 1]))) return i;
  int j = i + 1;
  while (j < mask.size() && isNameChar(mask[j])) ++j;
  // Rejects the first ":" of "::" and a name closed by ":", as in ":a:".
  if (j < mask.size() && mask[j] == u':') return i;
  // A lone ":" (as in ":=") reads no name and is no parameter.
  return j > i + 1 ? j : i;
}

// A character of a name to the engine: ASCII letters, digits, "_", "$"
// and anything beyond ASCII.
bool isEngineNameChar(QChar c) {
  const char16_t u = c.unicode();
  return u >= 0x80 || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
         u == u'_' || u == u'$';
}

// Blank, tab and the other ASCII controls from line feed up to carriage return.
bool isEngineSpace(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// "$name", "@name" or "#name" as the engine reads a parameter: name
// characters joined by "::", perhaps closed by "(...)" without blanks.
// Read from the statement as the engine reads it; i where the engine sees
// none ("#" and a digit, a "(" left open) or where the parameter would
// reach into a literal or a comment, which the engine then reads as its
// own and the rewrites leave alone.
int engineParameterEnd(const QString &sql, const QString &mask, int i) {
  const QChar mark = sql[i];
  if (mark != u'$' && mark != u'@' && mark != u'#') return i;
  // For a "#" the digit check reads sql, not the mask.
  if (mark == u'#' && i + 1 < sql.size() && sql[i + 1] >= u'0' && sql[i + 1] <= u'9') return i;
  // Only name characters count, so "$::" alone has none and is rejected at the end.
  int j = i + 1, characters = 0;
  while (j < sql.size()) {
    if (isEngineNameChar(sql[j])) {
      ++characters;
      ++j;
    } else if (sql[j] == u':' && j + 1 < sql.size() && sql[j + 1] == u':') {
      j += 2;
    } else if (sql[j] == u'(' && characters > 0) {
      while (j < sql.size() && !isEngineSpace(sql[j]) && sql[j] != u')') ++j;
      if (j == sql.size() || sql[j] != u')') return i;
      ++j;
      break;
    } else {
      break;
    }
  }
  // Where mask and sql differ inside the span, part of it was masked, so the parameter is refused.
  if (characters == 0 || QStringView(mask).mid(i, j - i) != QStringView(sql).mid(i, j - i)) return i;
  return j;
}

int operatorEnd(const QString &mask, int i) {
  // Two-character operators are tried first; any other character, "$", "@" and "#" included, is an
  // operator of its own, so "<>" gives i+2 and "<" gives i+1.
  static const char *const pairs[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>"};
  for (const char *p : pairs)
    if (i + 1 < mask.size() && mask[i] == QLatin1Char(p[0]) && mask[i + 1] == QLatin1Char(p[1])) return i + 2;
  return i + 1;
}

// Pairs brackets, and CASE with its END.
void pairUp(std::vector<OracleToken> &tokens) {
  // Indices of brackets and CASEs not yet closed, innermost last.
  std::vector<int> open;
  for (int i = 0; i < int(tokens.size()); ++i) {
    OracleToken &t = tokens[size_t(i)];
    if (t.kind == OracleToken::Open || t.isName("case")) {
      open.push_back(i);
      continue;
    }
    const bool close = t.kind == OracleToken::Close;
    if (!close && !t.isName("end")) continue;
    // A bracket closes the innermost bracket, skipping unclosed CASEs.
    while (close && !open.empty() && tokens[size_t(open.back())].kind != OracleToken::Open) open.pop_back();
    // An END is left with partner -1 when the innermost open entry is a bracket, so it never pairs
    // across one; e.g. in "(case )" the ")" discards the CASE and pairs with "(".
    if (open.empty() || (!close && tokens[size_t(open.back())].kind == OracleToken::Open)) continue;
    t.partner = open.back();
    tokens[size_t(open.back())].partner = i;
    open.pop_back();
  }
}

}  // namespace

std::vector<OracleToken> tokenizeOracle(const QString &sql, const QString &mask, OracleParameterForms forms) {
  const bool engineForms = forms == OracleParameterForms::AlsoEngine;
  std::vector<OracleToken> tokens;
  int i = 0;
  // Tokens are found in the mask but their text is read from sql, so both strings must have the
  // same length.
  while (i < mask.size()) {
    const QChar c = mask[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    OracleToken t;
    t.start = i;
    int end = i + 1;
    // Literal and QuotedName tokens get no text; only their offsets locate them.
    if (c == u'\'') {
      t.kind = OracleToken::Literal;
      end = quotedEnd(mask, i, kLiteralFill);
    } else if (c == u'"') {
      t.kind = OracleToken::QuotedName;
      end = quotedEnd(mask, i, kNameFill);
    } else if (isNameStart(c)) {
      t.kind = OracleToken::Name;
      end = nameEnd(mask, i);
      t.text = sql.mid(i, end - i).toLower();
    } else if (c.isDigit() || (c == u'.' && i + 1 < mask.size() && mask[i + 1].isDigit())) {
      t.kind = OracleToken::Number;
      // For ".5" numberEnd starts after the point and reads "5" as the integer part.
      end = numberEnd(mask, c == u'.' ? i + 1 : i);
    } else if ((c == u':' || c == u'?') && parameterEnd(mask, i) > i) {
      t.kind = OracleToken::Parameter;
      end = parameterEnd(mask, i);
      t.text = sql.mid(i, end - i);
    } else if (engineForms && engineParameterEnd(sql, mask, i) > i) {
      t.kind = OracleToken::Parameter;
      end = engineParameterEnd(sql, mask, i);
      t.text = sql.mid(i, end - i);
    } else if (c == u'(' || c == u')' || c == u',' || c == u';') {
      t.kind = c == u'(' ? OracleToken::Open
               : c == u')' ? OracleToken::Close
               : c == u',' ? OracleToken::Comma
                            : OracleToken::Semicolon;
    } else {
      t.kind = OracleToken::Operator;
      end = operatorEnd(mask, i);
      t.text = sql.mid(i, end - i);
    }
    t.end = end;
    tokens.push_back(std::move(t));
    i = end;
  }
  // Partners are set only once every token exists, since a closer may come much later.
  pairUp(tokens);
  return tokens;
}

bool isOracleKeyword(const QString &lowerName) {
  // Built once, on the first call; lookups compare exactly, so callers pass the name already in
  // lower case.
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char *w :
         {"select", "from", "where", "and", "or", "not", "in", "is", "like", "between", "escape", "as", "on",
          "join", "inner", "left", "right", "outer", "full", "cross", "group", "by", "order", "having", "union",
          "all", "intersect", "minus", "except", "distinct", "unique", "when", "then", "else", "end", "set",
          "values", "into", "insert", "update", "delete", "merge", "create", "table", "view", "drop", "alter",
          "add", "asc", "desc", "exists", "prior", "connect", "with", "default", "constraint", "primary",
          "foreign", "references", "check", "for", "of", "nowait", "any", "some", "collate"})
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  return words.contains(lowerName);
}

std::vector<int> oracleParameterNumbers(const std::vector<OracleToken> &tokens) {
  QHash<QString, int> named;
  int highest = 0;
  std::vector<int> numberOf(tokens.size(), 0);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const OracleToken &t = tokens[i];
    if (t.kind != OracleToken::Parameter) continue;
    int number = 0;
    if (t.text.startsWith(QLatin1Char('?'))) {
      // "?NNN" takes the number written; a bare "?" takes one more than the highest so far.
      number = t.text.size() > 1 ? t.text.mid(1).toInt() : highest + 1;
    } else {
      auto it = named.constFind(t.text);
      // Named parameters are keyed by their text as written, mark and letter case included; e.g.
      // ":a ? :a ?5 ?" numbers 1, 2, 1, 5, 6.
      number = it != named.constEnd() ? *it : highest + 1;
      named.insert(t.text, number);
    }
    highest = std::max(highest, number);
    numberOf[i] = number;
  }
  return numberOf;
}
