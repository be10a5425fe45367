// String routines: padding and cutting, trimming and removing, quoting,
// comparison and SQL condition fragments. Search and replacement are in
// string_search.cpp, conversions in string_conversions.cpp.
#include "foundation/string_routines.h"

#include "foundation/small_text_routines.h"
#include "foundation/sql_search.h"
#include "foundation/token_routines.h"
#include "platform/ansi_codec.h"
#include "platform/trim_routines.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// --- Padding and cutting --------------------------------------------------

QString padLeft(const QString &text, int width, const QString &fill) {
  // The text is cut before padding, so padLeft("12345", 3, "0") gives "123"; with fill "ab" and
  // width 4, "x" grows to "abx" and then to "ababx".
  QString result = leftStr(text, width);
  if (fill.isEmpty()) return result;  // an empty fill could never widen it
  while (result.size() < width) result.prepend(fill);
  return result;
}

QString padRight(const QString &text, int width, const QString &fill) {
  QString result = leftStr(text, width);
  if (fill.isEmpty()) return result;
  while (result.size() < width) result.append(fill);
  return result;
}

QString padLeftBlanks(const QString &text, int width) {
  return padLeft(text, width, QStringLiteral(" "));
}

QString padRightBlanks(const QString &text, int width) {
  return padRight(text, width, QStringLiteral(" "));
}

QString intToStr2(int n) { return padLeft(QString::number(n), 2, QStringLiteral("0")); }

QString intToStr3(int n) { return padLeft(QString::number(n), 3, QStringLiteral("0")); }

QString intToStr10(int n) { return padLeft(QString::number(n), 10, QStringLiteral("0")); }

QString int64ToStr(qint64 n) { return QString::number(n); }

// QString::left and right return the whole string for a negative count, so the guard makes any n
// <= 0 give empty text.
QString leftStr(const QString &text, int n) { return n <= 0 ? QString() : text.left(n); }

QString rightStr(const QString &text, int n) { return n <= 0 ? QString() : text.right(n); }

QString copyFrom(const QString &text, int from) {
  // A start below 1 counts as 1, so copyFrom(t, 0) is the whole text.
  if (from < 1) from = 1;
  return text.mid(from - 1);
}

QString copyStr(const QString &text, int from, int count) {
  // QString::mid takes a negative count as "to the end", so the count is checked first.
  if (count <= 0) return {};
  if (from < 1) from = 1;
  return text.mid(from - 1, count);
}

QString firstChar(const QString &text) { return text.left(1); }

QString repeatStr(const QString &text, int n) { return n <= 0 ? QString() : text.repeated(n); }

// --- Trimming and removing ------------------------------------------------

QString trimTrailingStr(const QString &text, const QString &s, int maxCount) {
  // An empty s matches at every step and would never stop the loop when maxCount is 0.
  if (s.isEmpty()) return text;
  QString result = text;
  // With maxCount 2, trimming ";" from "a;;;" gives "a;".
  for (int removed = 0; !result.isEmpty() && (maxCount <= 0 || removed < maxCount); ++removed) {
    if (!result.endsWith(s)) break;
    result.chop(s.size());
  }
  return result;
}

QString trimLeadingStr(const QString &text, const QString &s, int maxCount) {
  if (s.isEmpty()) return text;
  QString result = text;
  for (int removed = 0; !result.isEmpty() && (maxCount <= 0 || removed < maxCount); ++removed) {
    if (!result.startsWith(s)) break;
    result.remove(0, s.size());
  }
  return result;
}

QString trimLeadingBlanks(const QString &text) {
  return trimLeadingStr(text, QStringLiteral(" "), 0);
}

QString trimTrailingBlanks(const QString &text) {
  return trimTrailingStr(text, QStringLiteral(" "), 0);
}

QString removeBlanks(const QString &text, const QString &stopChar) {
  // Blanks from the stop character on are kept: ("a b=c d", "=") gives "ab=c d".
  const qsizetype stop = isEmpty(stopChar) ? -1 : text.indexOf(stopChar);
  if (stop < 0) return QString(text).remove(QLatin1Char(' '));
  return text.left(stop).remove(QLatin1Char(' ')) + text.mid(stop);
}

QString cutTrailingChar(const QString &text, QChar c) {
  return text.endsWith(c) ? text.left(text.size() - 1) : text;
}

QString removeText(const QString &text, const QString &s) {
  return strReplace(text, s, QString(), true, true);
}

QString collapseRepeats(const QString &text, const QString &s) {
  if (s.isEmpty()) return text;
  const QString pair = s + s;
  QString result = text;
  while (containsText(pair, result)) result = strReplace(result, pair, s, true, true);
  return result;
}

QString crLfToBlank(const QString &text) {
  return QString(text).replace(kCrLf, QStringLiteral(" "));
}

QString replaceLineBreaks(const QString &text, QChar c) {
  // CR LF is replaced before the lone characters; otherwise it would come out as two separate
  // replacements that cannot be told apart from two lone breaks.
  QString result = QString(text).replace(kCrLf, QString(2, c));
  result.replace(QLatin1Char('\r'), c);
  result.replace(QLatin1Char('\n'), c);
  return result;
}

namespace {

int findMark(const QString &mark, const QString &text, int from, bool plainSearch) {
  return plainSearch ? strPosFrom(mark, text, from, true) : posOutsideQuotesFrom(mark, text, from);
}

}  // namespace

QString deleteBetween(const QString &text, const QString &startMark, const QString &endMark,
                      bool plainSearch) {
  const bool noStart = isEmpty(startMark);
  const bool noEnd = isEmpty(endMark);
  if (noStart && noEnd) return text;
  if (noStart) {
    const int end = findMark(endMark, text, 1, plainSearch);
    // With only an end mark, everything before it is dropped and the mark itself stays.
    return end > 0 ? text.mid(end - 1) : text;
  }
  if (noEnd) {
    const int start = findMark(startMark, text, 1, plainSearch);
    // With only a start mark, the mark and everything after it are dropped.
    return start > 0 ? text.left(start - 1) : text;
  }
  QString result = text;
  // After a deletion the next search begins at the same position, because the text behind it has
  // moved left.
  for (int start = findMark(startMark, result, 1, plainSearch); start > 0;
       start = findMark(startMark, result, start, plainSearch)) {
    const int end = findMark(endMark, result, start, plainSearch);
    // A start mark with no end mark after it ends the work and leaves the rest unchanged.
    if (end == 0) break;
    // This deletes the start mark through the end mark: with start 3, end 8 and an end mark of
    // length 2, it deletes 7 characters, positions 3 to 9.
    result.remove(start - 1, end + endMark.size() - start);
  }
  return result;
}

// --- Quoting -----------------------------------------------------------------

QString doubleQuotes(const QString &text) {
  return QString(text).replace(QStringLiteral("'"), QStringLiteral("''"));
}

QString stripQuotes(const QString &text, const QString &quote, bool bothEnds) {
  if (quote.isEmpty() || !text.startsWith(quote)) return text;
  if (bothEnds && !text.endsWith(quote)) return text;
  const qsizetype inner = text.size() - 2 * quote.size();
  // A text no longer than two quotes, such as "'" or "''", gives empty text.
  return inner <= 0 ? QString() : text.mid(quote.size(), inner);
}

QString unquoteStr(const QString &text) {
  return stripQuotes(Trim(text), QStringLiteral("'"), true);
}

namespace {

qsizetype leadingRun(const QString &text, QChar c) {
  qsizetype n = 0;
  while (n < text.size() && text[n] == c) ++n;
  return n;
}

qsizetype trailingRun(const QString &text, QChar c) {
  qsizetype n = 0;
  while (n < text.size() && text[text.size() - 1 - n] == c) ++n;
  return n;
}

}  // namespace

QString balanceQuoteChars(const QString &text, QChar c) {
  const qsizetype lead = leadingRun(text, c);
  const qsizetype trail = trailingRun(text, c);
  // The longer run is cut at its own end: "'''a'" has runs of 3 and 1 and becomes "'a'".
  if (lead > trail) return text.mid(lead - trail);
  if (trail > lead) return text.left(text.size() - (trail - lead));
  return text;
}

QString unquoteTokens(const QString &text, QChar c, const QString &sep) {
  QString result = text;
  // The count is taken once from the original text; a cleaned token holds no separator, so the
  // count stays valid for result.
  const int count = getTokenCount(text, sep);
  for (int n = 1; n <= count; ++n) {
    const QString token = getToken(result, sep, n, 1);
    // Balancing first makes both ends carry c equally, so stripping one c from each end removes a
    // matching pair: "''x'" becomes "'x'" and then "x".
    const QString clean = stripQuotes(balanceQuoteChars(token, c), QString(c), false);
    result = setToken(result, sep, n, clean);
  }
  return result;
}

// --- Comparison and tests ------------------------------------------------------

bool isSameText(const QString &a, const QString &b) { return sameTextAscii(Trim(a), Trim(b)); }

bool isSameTextNoBlanks(const QString &a, const QString &b) {
  const auto squeeze = [](const QString &s) {
    return keepTextChars(s, true).remove(QLatin1Char(' '));
  };
  return isSameText(squeeze(a), squeeze(b));
}

bool startsWithText(const QString &prefix, const QString &text, bool whole) {
  if (whole) return isSameText(prefix, text);
  if (text.size() < prefix.size()) return false;
  if (prefix.isEmpty()) return true;
  return isSameText(prefix, text.left(prefix.size()));
}

bool isWildcard(const QString &text) {
  if (isEmpty(text)) return false;
  return QStringLiteral("#%*?").contains(text[0]);
}

// --- SQL fragments ----------------------------------------------------------------

QString sqlAndCondition(const QString &a, const QString &b, bool brackets) {
  if (isEmpty(b)) return a;
  if (isEmpty(a)) return b;
  // With brackets, "a=1" and "b=2" give "(a=1) \r\n and (b=2)"; a blank side is dropped rather
  // than bracketed.
  if (brackets) return "(" + a + ") " + kCrLf + " and (" + b + ")";
  return a + kCrLf + " and " + b;
}

QString sqlEqualsCondition(const QString &field, const QString &value, bool upper) {
  // A blank field gives an empty condition, which sqlAndCondition then drops.
  if (isEmpty(field)) return {};
  const QString quoted = doubleQuotes(value);
  // Quotes are doubled before upper-casing, which leaves them unchanged, so the literal stays
  // well-formed.
  if (upper) return "( upper(" + field + ") = '" + ansiUpperCase(quoted) + "')";
  return "( " + field + " = '" + quoted + "')";
}
