// Searches in SQL and other texts: the end-mark searches outside literals
// and brackets, whole-word search, identifiers, separator characters
// outside brackets, ";"-list tests and character filters.
#include "foundation/sql_search.h"

#include <QByteArray>

#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/ansi_codec.h"
#include "platform/fast_search.h"
#include "platform/string_list.h"

namespace {

const QChar kQuote = QLatin1Char('\'');
const QChar kDoubleQuote = QLatin1Char('"');

// The umlauts and sharp s are shared by isWordChar and isTextChar, so both treat them as letters.
bool isGermanLetter(QChar c) {
  static const QString letters = QStringLiteral("ÄÖÜßäöü");
  return letters.contains(c);
}

// Boundaries for posSqlKeyword; "." and "|" are not among them, so in "t.from" the "from" is not a
// whole keyword.
bool isSqlKeywordDelimiter(QChar c) {
  static const QString delimiters = QStringLiteral(" ;(),\r\n");
  return delimiters.contains(c);
}

bool isWordDelimiter(QChar c) {
  static const QString delimiters = QStringLiteral(" ;(),.|\r\n");
  return delimiters.contains(c);
}

// What the end-mark search looks for around each occurrence.
enum class Outside { Quotes, DoubleQuotes, Brackets, BracketsAndQuotes };

// Quote and bracket counts of a prefix, kept up to date while the
// occurrences are visited in order.
struct PrefixCounts {
  int quotes = 0;
  int doubleQuotes = 0;
  // Only compared for equality, so a prefix counts as outside brackets whenever the two numbers
  // match, whatever their order.
  int opened = 0;
  int closed = 0;
  int upTo = 0;  // characters counted so far

  // Counts indices upTo..length-1, so across the rising positions posOutside passes each character
  // is read once. Called with the 1-based position p, it reaches index p-1, the occurrence's own
  // first character: a sub that begins with a quote or bracket is counted against itself.
  void extendTo(const QString &text, int length) {
    for (; upTo < length; ++upTo) {
      const QChar c = text.at(upTo);
      if (c == kQuote)
        ++quotes;
      else if (c == kDoubleQuote)
        ++doubleQuotes;
      else if (c == QLatin1Char('('))
        ++opened;
      else if (c == QLatin1Char(')'))
        ++closed;
    }
  }
};

bool isOutside(Outside kind, const PrefixCounts &counts) {
  switch (kind) {
    case Outside::Quotes: return counts.quotes % 2 == 0;
    case Outside::DoubleQuotes: return counts.doubleQuotes % 2 == 0;
    case Outside::Brackets: return counts.opened == counts.closed;
    case Outside::BracketsAndQuotes:
      return counts.opened == counts.closed && counts.quotes % 2 == 0;
  }
  return false;
}

// Whether occurrence p (in W of length w, end mark at e) ends the search
// without a test.
bool endsSearch(Outside kind, int p, int w, int e) {
  if (kind == Outside::BracketsAndQuotes)
    return p > e - 1;
  return p == w;
}

int posOutside(Outside kind, const QString &text, const QString &sub) {
  if (text.isEmpty())
    return 0;
  // Example: text "'a;b'" with sub ";" has no trailing ";" to cut, so w = "'a;b';" and e = 6; the
  // ";" at 3 follows one quote and is skipped, and the ";" at 6, the end mark, answers 6.
  const QString shortened = trimTrailingStr(text, sub, 0);
  const QString w = shortened + sub;
  const int e = static_cast<int>(shortened.size()) + 1;
  const int length = static_cast<int>(w.size());
  PrefixCounts counts;
  // Successive occurrences, overlapping, as posNth(w, sub, k) visits them;
  // folded once so that each step is a plain search.
  const QString upperW = ansiUpperCase(w);
  const QString upperSub = ansiUpperCase(sub);
  for (int p = fastPos(upperSub, upperW, true, 1, true); p > 0;
       p = fastPos(upperSub, upperW, true, p + 1, true)) {
    if (endsSearch(kind, p, length, e))
      return p;
    counts.extendTo(w, p);
    if (isOutside(kind, counts))
      return p;
  }
  return 0;
}

// Whole-word search: the first candidate from firstSearch, every further
// one by plain search. An end-mark search answers "not found" just past the
// text's end; a one-character word that ends the text is a real hit.
template <class FirstSearch>
int posWholeWord(const QString &word, const QString &text, bool (*isDelimiter)(QChar),
                 FirstSearch firstSearch) {
  const QString w = ansiLowerCase(word);
  const QString t = ansiLowerCase(text);
  const int length = static_cast<int>(t.size());
  int p = firstSearch(w, t);
  if (p > length)
    p = 0;
  while (p > 0) {
    const int after = p + static_cast<int>(w.size());
    // t is 0-based: t.at(p - 2) is the character before the candidate and t.at(after - 1) the one
    // just past it.
    const bool startsWord = p == 1 || isDelimiter(t.at(p - 2));
    const bool endsWord = after > length || isDelimiter(t.at(after - 1));
    if (startsWord && endsWord)
      return p;
    // The next search starts past the rejected candidate, so a later hit that overlaps it is not
    // seen.
    p = strPosFrom(w, t, after, true);
  }
  return 0;
}

// With blankForRemoved the result has the text's length and each kept character keeps its
// position.
QString keepChars(const QString &text, bool blankForRemoved, bool (*keep)(QChar)) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    if (keep(c))
      result.append(c);
    else if (blankForRemoved)
      result.append(QLatin1Char(' '));
  }
  return result;
}

bool isPrintableAscii(QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; }

bool isTextChar(QChar c) {
  return isPrintableAscii(c) || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
         isGermanLetter(c);
}

}  // namespace

bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
    return true;
  return u == '_' || u == '$' || u == '-' || isGermanLetter(c);
}

bool containsText(const QString &sub, const QString &text) {
  return fastPos(sub, text, false, 1, true) > 0;
}

int countText(const QString &text, const QString &sub) { return fastCount(sub, text, false); }

// Example: text "aaa", sub "aa", n = 2: the first search answers 1, the next starts at 2 and
// answers 2, so overlapping hits count. For n = -2 the search runs backward from the end, then
// from the hit minus one.
int posNth(const QString &text, const QString &sub, int n) {
  if (n == 0)
    n = 1;
  const bool forward = n > 0;
  int remaining = forward ? n : -n;
  const QString upperText = ansiUpperCase(text);
  const QString upperSub = ansiUpperCase(sub);
  int p = fastPos(upperSub, upperText, true, forward ? 1 : 0, forward);
  // remaining counts the hits still wanted, so n = 1 or -1 stops after the first search.
  while (p > 0 && --remaining > 0) {
    // Backward from position 0 would mean "from the end" again.
    if (!forward && p <= 1)
      return 0;
    p = fastPos(upperSub, upperText, true, forward ? p + 1 : p - 1, forward);
  }
  return p;
}

int posOutsideQuotes(const QString &text, const QString &sub) {
  return posOutside(Outside::Quotes, text, sub);
}

int posOutsideDoubleQuotes(const QString &text, const QString &sub) {
  return posOutside(Outside::DoubleQuotes, text, sub);
}

int posOutsideBrackets(const QString &text, const QString &sub) {
  return posOutside(Outside::Brackets, text, sub);
}

int posOutsideBracketsAndQuotes(const QString &text, const QString &sub) {
  return posOutside(Outside::BracketsAndQuotes, text, sub);
}

int posSqlKeyword(const QString &word, const QString &text) {
  return posWholeWord(word, text, isSqlKeywordDelimiter,
                      [](const QString &w, const QString &t) {
                        return posOutsideBracketsAndQuotes(t, w);
                      });
}

int posWordOutsideQuotes(const QString &word, const QString &text) {
  return posWholeWord(word, text, isWordDelimiter,
                      [](const QString &w, const QString &t) { return posOutsideQuotes(t, w); });
}

int posWord(const QString &word, const QString &text) {
  return posWholeWord(word, text, isWordDelimiter,
                      [](const QString &w, const QString &t) { return strPosFrom(w, t, 1, true); });
}

int countWordChars(const QString &text, int from) {
  if (from < 1)
    return 0;
  int count = 0;
  for (qsizetype i = from - 1; i < text.size() && isWordChar(text.at(i)); ++i)
    ++count;
  return count;
}

QString wordAtRowCol(const QString &text, const QString &position) {
  if (isEmpty(position))
    return {};
  const int row = strToIntSafe(getToken(position, QStringLiteral(";"), 1));
  const int column = strToIntSafe(getToken(position, QStringLiteral(";"), 2));
  TStringList lines;
  lines.SetText(text);
  if (row < 1 || row > lines.Count())
    return {};
  const QString &line = lines.Strings(row - 1);
  if (column < 1 || column > line.size())
    return {};
  // Example: line "a.bc d", column 4: start walks from 4 to 3 and stops at the "." at 2, then
  // steps to 3; end walks from 4 and stops at the blank at 5; the result is mid(2, 2) = "bc".
  int start = column;
  while (start >= 1 && isWordChar(line.at(start - 1)))
    --start;
  ++start;
  int end = column;  // first non-identifier character at or after the column
  while (end <= line.size() && isWordChar(line.at(end - 1)))
    ++end;
  // When the column holds no identifier character, start ends at column + 1 and end at column, and
  // qMax makes the result empty.
  return line.mid(start - 1, qMax(0, end - start));
}

// Example: chars ",", text "f(a,b),c": the first "," is at depth 1 and skipped, ")" brings depth
// back to 0, and the second "," answers 7.
int findCharOutside(const QString &chars, const QString &text, bool quotesHideBrackets) {
  // The set is folded once; each candidate is then one folded look-up.
  const QString upperChars = ansiUpperCase(chars);
  bool inLiteral = false;
  int depth = 0;
  const int length = static_cast<int>(text.size());
  for (int i = 0; i < length; ++i) {
    const QChar c = text.at(i);
    if (c == kQuote) {
      if (!inLiteral) {
        inLiteral = true;
      } else if (i + 1 >= length) {
        return 0;
      } else if (text.at(i + 1) == kQuote) {
        ++i;
      } else {
        inLiteral = false;
      }
    } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
      // Without quotesHideBrackets brackets inside literals change the depth too.
      if (!(inLiteral && quotesHideBrackets))
        depth += c == QLatin1Char('(') ? 1 : -1;
    } else if (depth <= 0 && !inLiteral && upperChars.contains(ansiUpperChar(c))) {
      return i + 1;
    }
  }
  return 0;
}

bool inTextList(const QString &value, const QString &list) {
  return compareTextList(value, list, QStringLiteral("="));
}

bool compareTextList(const QString &value, const QString &list, const QString &op) {
  TStringList items;
  strToList(&items, list, QStringLiteral(";"), true, true);
  // Both sides become lower-cased code-page bytes, so ">=" and "<=" compare byte by byte. Example:
  // value "m", list "a; z", op ">=": "m" >= "a" answers true. An empty list answers false.
  const QByteArray v = toAnsi(ansiLowerCase(value));
  for (int i = 0; i < items.Count(); ++i) {
    const QByteArray item = toAnsi(ansiLowerCase(items.Strings(i)));
    const bool hit = op == QLatin1String(">=")   ? v >= item
                     : op == QLatin1String("<=") ? v <= item
                                                 : v == item;
    if (hit)
      return true;
  }
  return false;
}

QString keepTextChars(const QString &text, bool blankForRemoved) {
  return keepChars(text, blankForRemoved, isTextChar);
}

QString keepPrintable(const QString &text, bool blankForRemoved) {
  return keepChars(text, blankForRemoved, isPrintableAscii);
}

// Example: text "x nvl(a,(b))", token "nvl" found at 3: the "(" at 6 and 9 raise depth to 2, the
// ")" at 11 lowers it to 1 and the ")" at 12 to 0; whole is "nvl(a,(b))" and 12 is returned. whole
// and inner stay empty whenever 0 is returned.
int sqlGetBracketText(const QString &text, const QString &token, QString &whole, QString &inner) {
  whole.clear();
  inner.clear();
  const int p = posSqlWord(token, text, 1);
  if (p == 0) return 0;
  int depth = 0;
  for (int i = p - 1; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('(')) ++depth;
    // Every character is skipped but the ")" that brings depth from 1 to 0; a ")" before the first
    // "(" finds depth 0 and is passed over.
    if (text[i] != QLatin1Char(')') || depth == 0 || --depth > 0) continue;
    whole = text.mid(p - 1, i - p + 2);
    inner = cutTrailingChar(whole.mid(whole.indexOf(QLatin1Char('(')) + 1).trimmed(), QLatin1Char(')'));
    return i + 1;
  }
  return 0;
}
