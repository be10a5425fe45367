// Searches in SQL text that skip single-quoted literals and comments.
#include "syslib/sql_text_mask.h"

#include <QStringView>

namespace {

bool matchesAt(const QString &text, const QString &sub, qsizetype i) {
  return i + sub.size() <= text.size() &&
         QStringView(text).mid(i, sub.size()).compare(sub, Qt::CaseInsensitive) == 0;
}

// Index after the end of the literal, comment or plain character at i.
qsizetype skipHidden(const QString &text, qsizetype i) {
  const qsizetype n = text.size();
  if (text[i] == QLatin1Char('\'')) {
    const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
    return end < 0 ? n : end + 1;
  }
  if (matchesAt(text, QStringLiteral("--"), i)) {
    qsizetype end = i;
    while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
    return end;
  }
  if (matchesAt(text, QStringLiteral("/*"), i)) {
    const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
    return end < 0 ? n : end + 2;
  }
  return i;
}

}  // namespace

TSqlTextMask::TSqlTextMask(const QString &text) : hidden_(static_cast<size_t>(text.size()), false) {
  qsizetype i = 0;
  while (i < text.size()) {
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
  for (qsizetype k = from; k < from + count; ++k)
    if (hidden(k)) return true;
  return false;
}

bool isSqlWordDelimiter(QChar c) {
  static const QString delimiters = QStringLiteral(" ;(),.|\r\n");
  return delimiters.contains(c);
}

qsizetype findOutside(const QString &text, const QString &sub, qsizetype from) {
  if (sub.isEmpty()) return -1;
  const TSqlTextMask mask(text);
  for (qsizetype i = qMax<qsizetype>(from, 0); i + sub.size() <= text.size(); ++i)
    if (matchesAt(text, sub, i) && !mask.anyHidden(i, sub.size())) return i;
  return -1;
}

qsizetype findWordOutside(const QString &text, const QString &word, qsizetype from) {
  if (word.isEmpty()) return -1;
  const TSqlTextMask mask(text);
  for (qsizetype i = qMax<qsizetype>(from, 0); i + word.size() <= text.size(); ++i) {
    if (!matchesAt(text, word, i) || mask.anyHidden(i, word.size())) continue;
    const qsizetype after = i + word.size();
    if ((i == 0 || isSqlWordDelimiter(text[i - 1])) &&
        (after == text.size() || isSqlWordDelimiter(text[after])))
      return i;
  }
  return -1;
}

qsizetype findClosingBracket(const QString &text, qsizetype open) {
  const TSqlTextMask mask(text);
  int depth = 0;
  for (qsizetype i = open; i < text.size(); ++i) {
    if (mask.hidden(i)) continue;
    if (text[i] == QLatin1Char('(')) ++depth;
    if (text[i] == QLatin1Char(')') && --depth == 0) return i;
  }
  return -1;
}
