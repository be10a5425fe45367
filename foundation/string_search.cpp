// String routines: search from a start position (plain, outside quotes and
// brackets, whole SQL words) and replacement. Declared in
// string_routines.h.
#include "foundation/sql_search.h"
#include "foundation/string_routines.h"
#include "platform/ansi_codec.h"
#include "platform/fast_search.h"
#include "platform/trim_routines.h"

#include <QStringList>

int strPosFrom(const QString &sub, const QString &text, int start, bool forward) {
  return fastPos(sub, text, true, start, forward);
}

namespace {

// The base searches answer the end of the searched rest when nothing lies
// outside quotes or brackets; that, like 0, means not found here.
template <class BaseSearch>
int searchRestFrom(BaseSearch base, const QString &sub, const QString &text, int start) {
  // The search runs on the rest from start and maps the result back: in "ab'x'xy" from 3, the rest
  // "'x'xy" answers 4, which becomes position 6.
  if (start < 1) start = 1;
  const QString rest = copyFrom(text, start);
  const int r = base(rest, sub);
  // The answer 0 and an answer at or past the rest's length both count as not found.
  if (r == 0 || r >= rest.size()) return 0;
  return r + start - 1;
}

template <class WordSearch>
int searchWordFrom(WordSearch base, const QString &word, const QString &text, int start) {
  if (start < 1) start = 1;
  // A result of 0 or below passes through unchanged; only a hit is shifted by start - 1.
  const int r = base(word, copyFrom(text, start));
  return r < 1 ? r : r + start - 1;
}

}  // namespace

int posOutsideQuotesFrom(const QString &sub, const QString &text, int start) {
  return searchRestFrom(posOutsideQuotes, sub, text, start);
}

int posOutsideBracketsAndQuotesFrom(const QString &sub, const QString &text, int start) {
  return searchRestFrom(posOutsideBracketsAndQuotes, sub, text, start);
}

int posOutsideBracketsFrom(const QString &sub, const QString &text, int start) {
  return searchRestFrom(posOutsideBrackets, sub, text, start);
}

int posOutsideDoubleQuotesFrom(const QString &sub, const QString &text, int start) {
  return searchRestFrom(posOutsideDoubleQuotes, sub, text, start);
}

int posSqlKeywordFrom(const QString &word, const QString &text, int start) {
  return searchWordFrom(posSqlKeyword, word, text, start);
}

int posSqlWord(const QString &word, const QString &text, int start) {
  return searchWordFrom(posWordOutsideQuotes, word, text, start);
}

QString wordAfter(const QString &text, const QString &word) {
  QStringList parts;
  // Words are compared with word case-sensitively: "select a from t" with "from" gives "t", and a
  // word that comes last gives empty text.
  for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString trimmed = Trim(part);
    if (!trimmed.isEmpty()) parts.append(trimmed);
  }
  const qsizetype at = parts.indexOf(word);
  return at >= 0 && at + 1 < parts.size() ? parts[at + 1] : QString();
}

QString strReplace(const QString &text, const QString &find, const QString &replacement,
                   bool ignoreCase, bool all) {
  // Fold once: the case-free search would fold the whole text per step.
  const QString haystack = ignoreCase ? ansiUpperCase(text) : text;
  // Positions found in the folded copies are applied to the original text, so the result keeps the
  // text's own case outside the replacements.
  const QString needle = ignoreCase ? ansiUpperCase(find) : find;
  QString result;
  int from = 1;
  bool replaced = false;
  for (;;) {
    // Once one replacement is made and all is off, the search is skipped and the loop ends.
    const int p = (replaced && !all) ? 0 : fastPos(needle, haystack, true, from, true);
    if (p == 0) break;
    result += text.mid(from - 1, p - from) + replacement;
    // The search resumes after the match in the unchanged haystack, so inserted text is never
    // searched: replacing "a" with "aa" in "aa" gives "aaaa".
    from = p + static_cast<int>(find.size());
    replaced = true;
  }
  return result + text.mid(from - 1);
}

QString replaceFirstText(const QString &text, const QString &find, const QString &replacement) {
  return strReplace(text, find, replacement, true, false);
}

namespace {

template <class WordSearchFrom>
QString replaceWords(WordSearchFrom search, const QString &text, const QString &word,
                     const QString &replacement) {
  if (word.isEmpty()) return text;
  QString result = text;
  int from = 1;
  // Each search runs on the already-changed result and resumes after the inserted replacement, so
  // a replacement that contains the word is not matched again.
  for (int p = search(word, result, from); p > 0; p = search(word, result, from)) {
    result.replace(p - 1, word.size(), replacement);
    from = p + static_cast<int>(replacement.size());
  }
  return result;
}

}  // namespace

QString replaceWholeWord(const QString &text, const QString &word, const QString &replacement) {
  return replaceWords(posSqlKeywordFrom, text, word, replacement);
}

QString replaceSqlWord(const QString &text, const QString &word, const QString &replacement) {
  return replaceWords(posSqlWord, text, word, replacement);
}
