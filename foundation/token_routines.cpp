// Tokens and delimited lists: splitting texts into string lists, reading
// and replacing tokens, splitting outside brackets and quotes, the
// delimited-line reader, and small operations on line lists.
#include "foundation/token_routines.h"

#include "foundation/internal_warning.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_search.h"
#include "foundation/string_routines.h"
#include "platform/ansi_codec.h"
#include "platform/fast_search.h"
#include "platform/string_list.h"
#include "platform/trim_routines.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The size is turned into an int because the positions here are int and 1-based.
int len(const QString &text) { return static_cast<int>(text.size()); }

// Adds a split part under the rules of strToList.
void addPart(TStringList &list, const QString &part, bool trimItems, bool allowEmpty,
             bool keepDuplicates) {
  // Trimming comes before the empty and duplicate tests, so with trimming " a" and "a" count as
  // duplicates.
  const QString item = trimItems ? Trim(part) : part;
  if (!allowEmpty && isEmpty(item))
    return;
  if (!keepDuplicates && list.IndexOf(item) >= 0)
    return;
  list.Add(item);
}

// The common loop of the three outside splitters; find is one of the
// posOutside...From searches.
int splitOutside(TStringList &list, const QString &text, const QString &separator,
                 int (*find)(const QString &, const QString &, int)) {
  // find answers a 1-based position; a value of 0 or less ends the loop.
  list.Clear();
  if (text.isEmpty())
    return 0;
  // With a single blank as separator, rest is trimmed after each cut so that runs of blanks
  // collapse: "a  b" gives "a" and "b", with no empty part.
  const bool oneBlank = separator == QLatin1String(" ");
  QString rest = text;
  for (int p = find(separator, rest, 1); p > 0; p = find(separator, rest, 1)) {
    // Parts are always trimmed here and empty parts are kept, so "a,,b" gives three entries.
    list.Add(Trim(rest.left(p - 1)));
    rest = copyFrom(rest, p + len(separator));
    if (oneBlank)
      rest = Trim(rest);
  }
  list.Add(Trim(rest));
  return list.Count();
}

// A view of view behind position p (1-based), trimmed when asked; it
// shares view's characters, which must outlive it.
QString restView(const QString &view, int p, bool trimmed) {
  // p is the 1-based position of the separator, which is also the 0-based index just after it. For
  // example, view "a,b" with p 2 starts at "b".
  qsizetype from = p;
  qsizetype to = view.size();
  if (trimmed) {
    // Any character with a code of 32 or below counts as a blank here.
    while (from < to && view.at(from).unicode() <= 32)
      ++from;
    while (to > from && view.at(to - 1).unicode() <= 32)
      --to;
  }
  return QString::fromRawData(view.constData() + from, to - from);
}

QString entryOrEmpty(const TStringList &list, int n) {
  // n is 1-based; 0 or any value past the end gives an empty text.
  return n >= 1 && n <= list.Count() ? list.Strings(n - 1) : QString();
}

QString joinList(const TStringList &list, const QString &separator) {
  QString result;
  for (int i = 0; i < list.Count(); ++i) {
    if (i > 0)
      result += separator;
    result += list.Strings(i);
  }
  return result;
}

// The lines of a list as one text, without trailing line breaks.
QString linesToText(const TStringList &lines) {
  return trimTrailingStr(lines.Text(), kCrLf, 0);
}

bool startsWithKey(const QString &line, const QString &lowerKey) {
  // The key must already be lower-case. It is compared with the start of the trimmed, lower-cased
  // line.
  return ansiLowerCase(Trim(line)).left(lowerKey.size()) == lowerKey;
}

// Cuts every line at the key (outside literals); true when one changed.
bool cutLinesAtKey(TStringList &list, const QString &key) {
  bool changed = false;
  for (int i = 0; i < list.Count(); ++i) {
    const QString cut = deleteBetween(list.Strings(i), key, QString(), false);
    if (cut != list.Strings(i)) {
      list.SetStrings(i, cut);
      changed = true;
    }
  }
  return changed;
}

bool deleteKeyLines(TStringList &list, const QString &lowerKey) {
  bool deleted = false;
  // The loop runs backwards so that a deletion does not shift entries not yet visited. Empty lines
  // are deleted along with key lines.
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (isEmpty(list.Strings(i)) || startsWithKey(list.Strings(i), lowerKey)) {
      list.Delete(i);
      deleted = true;
    }
  }
  return deleted;
}

bool replaceKeyLines(TStringList &list, const QString &lowerKey, const QString &newLine) {
  bool changed = false;
  for (int i = 0; i < list.Count(); ++i) {
    if (startsWithKey(list.Strings(i), lowerKey)) {
      list.SetStrings(i, newLine);
      changed = true;
    }
  }
  return changed;
}

// Reader state of getTokenEx.
struct DelimitedLine {
  // This is the whole input line, read once from start to end.
  QString line;
  QChar sep;
  QChar qualifier;
  // When set, two qualifiers in a row inside a quoted field stand for one qualifier character.
  bool doubled;

  bool qualifierAt(int i) const { return i < len(line) && line.at(i) == qualifier; }
  // A closing qualifier ends quoting only at the end of the line or before a separator; elsewhere
  // it is kept as text.
  bool fieldEndsAfter(int i) const { return i + 1 >= len(line) || line.at(i + 1) == sep; }

  void read(TStringList &list) const {
    QString field;
    bool quoted = false;
    // Trace with ";" and '"': a;"b;c";d gives a, b;c and d. With doubled set, "x""y" gives x"y.
    for (int i = 0; i < len(line); ++i) {
      const QChar c = line.at(i);
      if (!quoted && c == sep) {
        list.Add(field);
        field.clear();
      } else if (c != qualifier) {
        field += c;
      } else if (!quoted) {
        // A qualifier opens a quoted field only at its start (blanks before
        // it are dropped); elsewhere it is an ordinary character.
        quoted = isEmpty(field);
        if (quoted)
          field.clear();
        else
          field += c;
      } else if (doubled && qualifierAt(i + 1)) {
        field += c;
        ++i;
      } else if (fieldEndsAfter(i)) {
        quoted = false;
      } else {
        field += c;
      }
    }
    // The last field is always added, so an empty line gives one empty field and a trailing
    // separator gives an empty last field.
    list.Add(field);
  }
};

}  // namespace

// --- Splitting ------------------------------------------------------------

int strToList(TStringList *list, const QString &text, const QString &separator, bool trimItems,
              bool keepDuplicates) {
  // A null list answers 0 and nothing is touched.
  if (!list)
    return 0;
  list->Clear();
  if (text.isEmpty())
    return 0;
  // Empty parts are kept only when the separator is non-blank as isEmpty sees it.
  const bool allowEmpty = !isEmpty(separator);
  // The separator is looked for ignoring case; both are folded once.
  const QString upperText = ansiUpperCase(text);
  const QString upperSeparator = ansiUpperCase(separator);
  int from = 1;
  // Positions are searched in the case-folded text but cut from the original, so the parts keep
  // their case. For example, " and " splits "a AND b" into "a" and "b".
  for (int p = fastPos(upperSeparator, upperText, true, from, true); p > 0;
       p = fastPos(upperSeparator, upperText, true, from, true)) {
    addPart(*list, text.mid(from - 1, p - from), trimItems, allowEmpty, keepDuplicates);
    // The scan resumes just after the separator found.
    from = p + len(separator);
  }
  // The part after the last separator is always offered, so "a;" gives "a" and an empty item.
  addPart(*list, copyFrom(text, from), trimItems, allowEmpty, keepDuplicates);
  return list->Count();
}

int getTokenCount(const QString &text, const QString &separator) {
  TStringList list;
  // Items are trimmed, and duplicates and empties are kept, so "a;;b" counts 3.
  return strToList(&list, text, separator, true, true);
}

int getTokenCountSemi(const QString &text) { return getTokenCount(text, QStringLiteral(";")); }

int strToListOutside(TStringList &list, const QString &text, const QString &separatorChars,
                     bool quotesHideBrackets) {
  list.Clear();
  if (text.isEmpty())
    return 0;
  // Parts are trimmed before a separator only when separatorChars is empty; the final part is
  // always trimmed.
  const bool trimParts = isEmpty(separatorChars);
  const bool oneBlank = separatorChars == QLatin1String(" ");
  // The rest is a view into text, so long scripts are not copied per split.
  QString rest = QString::fromRawData(text.constData(), text.size());
  for (int p = findCharOutside(separatorChars, rest, quotesHideBrackets); p > 0;
       p = findCharOutside(separatorChars, rest, quotesHideBrackets)) {
    const QString part = rest.left(p - 1);
    list.Add(trimParts ? Trim(part) : part);
    // restView trims only for a single-blank separator, which makes runs of blanks collapse.
    rest = restView(rest, p, oneBlank);
  }
  // A copy: rest shares the caller's characters, which may not outlive the list.
  list.Add(Trim(QString(rest.constData(), rest.size())));
  return list.Count();
}

int strToListOutsideBracketsAndQuotes(TStringList &list, const QString &text,
                                      const QString &separator) {
  return splitOutside(list, text, separator, posOutsideBracketsAndQuotesFrom);
}

int strToListOutsideBrackets(TStringList &list, const QString &text, const QString &separator) {
  return splitOutside(list, text, separator, posOutsideBracketsFrom);
}

int strToListOutsideDoubleQuotes(TStringList &list, const QString &text,
                                 const QString &separator) {
  return splitOutside(list, text, separator, posOutsideDoubleQuotesFrom);
}

// --- Reading and writing tokens -------------------------------------------

QString getToken(const QString &text, const QString &separator, int n, int count) {
  TStringList list;
  strToList(&list, text, separator, true, true);
  // An n outside 1..Count gives an empty text.
  if (n < 1 || n > list.Count())
    return {};
  QString result = list.Strings(n - 1);
  // count tokens starting at n are joined back with the separator: "a;b;c;d" with n 2 and count 2
  // gives "b;c". A count of 1 or less gives one token.
  for (int i = n; i < list.Count() && i < n - 1 + count; ++i)
    result += separator + list.Strings(i);
  return result;
}

QString getTokenSemi(const QString &text, int n, int count) {
  return getToken(text, QStringLiteral(";"), n, count);
}

QString getLastToken(const QString &text, const QString &separator) {
  if (text.isEmpty())
    return {};
  // The token count serves as the index of the last token: "a;b;c" gives "c".
  return getToken(text, separator, getTokenCount(text, separator));
}

QString removeLastToken(const QString &text, const QString &separator) {
  // A text with a single token gives an empty result.
  if (isEmpty(text) || getTokenCount(text, separator) <= 1)
    return {};
  // The trimmed last token and one separator are cut from the right: "a;b;c" loses 2 characters
  // and becomes "a;b".
  const int cut = len(separator) + len(getLastToken(text, separator));
  return text.left(qMax(0, len(text) - cut));
}

QString getTokensFrom(const QString &text, const QString &separator, int n) {
  // With no separator at all the result is empty, even for n 1: "abc" gives "".
  if (strPosFrom(separator, text, 1, true) == 0)
    return {};
  const bool blank = isEmpty(separator);
  QString rest = text;
  // n-1 separators are skipped, so "a;b;c" with n 2 gives "b;c"; running out of separators gives
  // an empty text.
  for (int i = 1; i < n; ++i) {
    const int p = strPosFrom(separator, rest, 1, true);
    if (p == 0)
      return {};
    rest = copyFrom(rest, p + len(separator));
    // With a blank separator the rest is trimmed after each skip.
    if (blank)
      rest = Trim(rest);
  }
  return rest;
}

QString getTokensFromSemi(const QString &text, int n) {
  return getTokensFrom(text, QStringLiteral(";"), n);
}

QString setToken(const QString &text, const QString &separator, int n, const QString &value) {
  // An n below 1 gives an empty text, not the original.
  if (n < 1)
    return {};
  TStringList list;
  strToList(&list, text, separator, true, true);
  // The list is padded with empty items up to n: setToken("a", ";", 3, "x") gives "a;;x". The
  // other items come back trimmed.
  setListCount(list, qMax(n, list.Count()));
  list.SetStrings(n - 1, value);
  return joinList(list, separator);
}

int tokenIndex(const QString &value, const QString &text, const QString &separator) {
  TStringList list;
  strToList(&list, text, separator, true, true);
  // The index is 1-based; an IndexOf of -1 gives 0.
  return list.IndexOf(value) + 1;
}

QString getBracketQuoteToken(const QString &text, const QString &separator, int n) {
  TStringList list;
  strToListOutsideBracketsAndQuotes(list, text, separator);
  return entryOrEmpty(list, n);
}

QString getBracketToken(const QString &text, const QString &separator, int n) {
  TStringList list;
  strToListOutsideBrackets(list, text, separator);
  return entryOrEmpty(list, n);
}

QString getDoubleQuoteToken(const QString &text, const QString &separator, int n) {
  TStringList list;
  strToListOutsideDoubleQuotes(list, text, separator);
  return entryOrEmpty(list, n);
}

void setListCount(TStringList &list, int n) {
  // qMax(n, 0) makes a negative n empty the list.
  while (list.Count() > qMax(n, 0))
    list.Delete(list.Count() - 1);
  while (list.Count() < n)
    list.Add(QString());
}

// --- Delimited lines -------------------------------------------------------

int getTokenEx(TStringList &list, const QString &line, const QString &fieldSep,
               const QString &qualifier, bool doubledQualifier) {
  if (fieldSep.size() != 1) {
    LogInternalWarning(QStringLiteral("Import : getTokenEx - einstelligen Feld-Trenner erwartet"));
    // The error answers are returned before the list is cleared, so the list keeps its old
    // content.
    return -1;
  }
  if (qualifier.size() != 1) {
    LogInternalWarning(QStringLiteral("Import : getTokenEx - einstelligen Text-Trenner erwartet"));
    return -2;
  }
  list.Clear();
  DelimitedLine{line, fieldSep.at(0), qualifier.at(0), doubledQualifier}.read(list);
  return list.Count();
}

// --- Line lists ------------------------------------------------------------

bool listExcept(TStringList &list, TStringList &other, bool trimFirst) {
  if (trimFirst) {
    trimListEntries(list);
    trimListEntries(other);
  }
  // The loop runs backwards so that deletions do not skip entries.
  for (int i = list.Count() - 1; i >= 0; --i)
    if (other.IndexOf(list.Strings(i)) >= 0)
      list.Delete(i);
  // The answer is true when any entry is left.
  return list.Count() > 0;
}

void trimListEntries(TStringList &list) {
  for (int i = 0; i < list.Count(); ++i)
    list.SetStrings(i, Trim(list.Strings(i)));
}

void upperListEntries(TStringList &list) {
  for (int i = 0; i < list.Count(); ++i)
    list.SetStrings(i, ansiUpperCase(list.Strings(i)));
}

int maxStringLength(const TStringList &list) {
  int longest = 0;
  for (int i = 0; i < list.Count(); ++i)
    longest = qMax(longest, len(list.Strings(i)));
  return longest;
}

bool deleteLinesContaining(QString &text, const QString &s, const QString &exceptS) {
  TStringList lines;
  lines.SetText(text);
  const bool checkExcept = !isEmpty(exceptS);
  bool deleted = false;
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const QString &line = lines.Strings(i);
    // A line is deleted when it contains s; when exceptS is non-blank, lines that also contain it
    // are kept.
    if (containsText(s, line) && !(checkExcept && containsText(exceptS, line))) {
      lines.Delete(i);
      deleted = true;
    }
  }
  // The text is always rebuilt without its trailing line break, even when nothing was deleted.
  text = linesToText(lines);
  return deleted;
}

bool replaceLineByKey(TStringList &list, const QString &key, const QString &newLine,
                      bool keepLines) {
  const QString lowerKey = ansiLowerCase(key);
  // A non-empty newLine replaces every line that starts with key. An empty one deletes those lines
  // and all empty lines, then cuts the remaining lines at key unless keepLines is set.
  if (!isEmpty(newLine))
    return replaceKeyLines(list, lowerKey, newLine);
  const bool deleted = deleteKeyLines(list, lowerKey);
  // With keepLines set, the && short-circuits and cutLinesAtKey is never called.
  const bool cut = !keepLines && cutLinesAtKey(list, key);
  return deleted || cut;
}

bool replaceTextLineByKey(QString &text, const QString &key, const QString &newLine,
                          bool keepLines) {
  TStringList lines;
  lines.SetText(text);
  const bool changed = replaceLineByKey(lines, key, newLine, keepLines);
  // As in deleteLinesContaining, the text is rebuilt without its trailing line break even when
  // nothing changed.
  text = linesToText(lines);
  return changed;
}
