// Searches in SQL text that skip single-quoted literals and comments.
#include "syslib/sql_text_mask.h"

namespace {

// A pair at the text's last character cannot open a comment, because the bounds check needs both
// characters; a lone trailing "-" or "/" stays visible.
bool pairAt(const QString &text, qsizetype i, char first, char second) {
  return i + 1 < text.size() && text[i] == QLatin1Char(first) && text[i + 1] == QLatin1Char(second);
}

// Index after the end of the literal or comment that opens at i; i itself
// when none opens there.
qsizetype skipHidden(const QString &text, qsizetype i) {
  const qsizetype n = text.size();
  // A literal runs to the next quote; an unclosed one hides the rest of the text. An escaped ''
  // closes one literal and at once opens the next, so the whole run stays hidden: "'it''s'" is
  // hidden in full.
  if (text[i] == QLatin1Char('\'')) {
    const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
    return end < 0 ? n : end + 1;
  }
  // The line comment stops before the CR or LF, so the line break itself stays visible and still
  // delimits words.
  if (pairAt(text, i, '-', '-')) {
    qsizetype end = i;
    while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
    return end;
  }
  if (pairAt(text, i, '/', '*')) {
    const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
    return end < 0 ? n : end + 2;
  }
  return i;
}

}  // namespace

TSqlTextMask::TSqlTextMask(const QString &text) : hidden_(static_cast<size_t>(text.size()), false) {
  qsizetype i = 0;
  while (i < text.size()) {
    // Scanning jumps past each literal or comment, so an opener inside one never starts another:
    // in "'--'" all four characters are one literal.
    const qsizetype end = skipHidden(text, i);
    if (end == i) {
      ++i;
      continue;
    }
    for (qsizetype k = i; k < end; ++k) hidden_[static_cast<size_t>(k)] = true;
    i = end;
  }
}

bool TSqlTextMask::anyHidden(qsizetype from, qsizetype count) const {
  // The range must lie inside the text, because hidden() indexes the vector without a check.
  for (qsizetype k = from; k < from + count; ++k)
    if (hidden(k)) return true;
  return false;
}

bool isSqlWordDelimiter(QChar c) {
  static const QString delimiters = QStringLiteral(" ;(),.|\r\n");
  return delimiters.contains(c);
}

qsizetype TSqlSearchText::find(const QString &sub, qsizetype from) const {
  // A negative from is read as 0. After a hit that touches a literal or comment, the search
  // resumes one character later, so overlapping hits are still found.
  if (sub.isEmpty()) return -1;
  for (qsizetype i = text_.indexOf(sub, qMax<qsizetype>(from, 0), Qt::CaseInsensitive); i >= 0;
       i = text_.indexOf(sub, i + 1, Qt::CaseInsensitive))
    if (!mask_.anyHidden(i, sub.size())) return i;
  return -1;
}

qsizetype TSqlSearchText::findWord(const QString &word, qsizetype from) const {
  for (qsizetype i = find(word, from); i >= 0; i = find(word, i + 1)) {
    const qsizetype after = i + word.size();
    // In "nvl(x)" the word "nvl" matches at 0, since "(" is a delimiter. In "nvlx", or after a
    // tab, it does not.
    if ((i == 0 || isSqlWordDelimiter(text_[i - 1])) &&
        (after == text_.size() || isSqlWordDelimiter(text_[after])))
      return i;
  }
  return -1;
}

qsizetype TSqlSearchText::closingBracket(qsizetype open) const {
  int depth = 0;
  for (qsizetype i = open; i < text_.size(); ++i) {
    if (mask_.hidden(i)) continue;
    // The count starts at open itself, so depth is 1 there. For "f(a(b))" with open = 1 the answer
    // is 6.
    if (text_[i] == QLatin1Char('(')) ++depth;
    if (text_[i] == QLatin1Char(')') && --depth == 0) return i;
  }
  return -1;
}
