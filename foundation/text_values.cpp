// Key=value texts: reading and writing name=value lines in a string list or
// in one text.
#include "foundation/text_values.h"

#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/ansi_codec.h"
#include "platform/string_list.h"
#include "platform/trim_routines.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The name of a line: the text before its first "=", or the whole line.
QString lineName(const QString &line) {
  // For example, "a=b=c" has the name "a" and the value "b=c", because only the first "=" splits
  // the line.
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? line : line.left(eq);
}

// The value of a name=value pair: everything after the first "=".
QString lineValue(const QString &line) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.mid(eq + 1);
}

// The line cut before its first "--" (a comment).
QString withoutComment(const QString &line) {
  // A "--" inside a value also cuts the line: "x=a--b" becomes "x=a".
  const qsizetype dashes = line.indexOf(QStringLiteral("--"));
  return dashes < 0 ? line : line.left(dashes);
}

QString paddedKey(const QString &key, int width) {
  // Padding happens only for a positive width; it pads with blanks.
  return width > 0 ? padRightTo(key, width, QStringLiteral(" ")) : key;
}

}  // namespace

QString getListValue(const TStringList &list, const QString &key, const QString &defaultValue,
                     const QString &separator, QString &value) {
  // Blanks are removed from the key and the separator is appended, so key "My Key" with "=" looks
  // for "MYKEY=". Because the separator is part of the key, "A" matches "A=1" but not "AB=1".
  const QString wanted = ansiUpperCase(QString(key).remove(QLatin1Char(' '))) + separator;
  value = defaultValue;
  for (int i = 0; i < list.Count(); ++i) {
    // Each line goes through removeBlanks with the separator before the case-folded prefix
    // comparison.
    const QString line = removeBlanks(list[i], separator);
    if (ansiUpperCase(line.left(wanted.size())) == ansiUpperCase(wanted)) {
      value = line.mid(wanted.size());
      // The first matching line wins; later lines with the same name are ignored.
      break;
    }
  }
  // The default is trimmed too, whether or not a line matched.
  value = Trim(value);
  return value;
}

bool getListBool(const TStringList &list, const QString &key, bool defaultValue) {
  QString value;
  getListValue(list, key, boolToStr(defaultValue), QStringLiteral("="), value);
  // A line that is present but has a blank value also gives the default.
  return isEmpty(value) ? defaultValue : strToBool(value);
}

int getListInt(const TStringList &list, const QString &key, int defaultValue) {
  QString value;
  getListValue(list, key, QString::number(defaultValue), QStringLiteral("="), value);
  // A blank value gives the default; any other text goes through strToIntSafe.
  return isEmpty(value) ? defaultValue : strToIntSafe(value);
}

int setListValue(TStringList &list, const QString &key, const QString &value, int width) {
  // The name is trimmed and upper-cased only for matching; the line that is written keeps the key
  // as given, padded to width.
  const QString wanted = ansiUpperCase(Trim(key));
  const QString line = paddedKey(key, width) + "=" + value;
  int last = -1;
  for (int i = 0; i < list.Count(); ++i) {
    // Every matching line is overwritten, not just the first, and the answer is the index of the
    // last one.
    if (ansiUpperCase(Trim(lineName(list[i]))) != wanted) continue;
    list.SetStrings(i, line);
    last = i;
  }
  if (last >= 0) return last;
  // A new key beginning with ";" is added without "=" and value.
  if (key.startsWith(QLatin1Char(';'))) return list.Add(paddedKey(key, width));
  return list.Add(line);
}

int setListBool(TStringList &list, const QString &key, bool flag) {
  return setListValue(list, key, boolToStr(flag), 0);
}

QString getTextValue(const QString &text, const QString &key, const QString &defaultValue,
                     const QString &separator, QString &value) {
  TStringList list;
  strToList(&list, text, separator, true, true);
  // The text is split at separator, but the items are searched with "=" between name and value.
  return getListValue(list, key, defaultValue, QStringLiteral("="), value);
}

QString getTextValueSep(const QString &text, const QString &separator, const QString &key,
                        const QString &defaultValue, QString &value) {
  return getTextValue(text, key, defaultValue, separator, value);
}

bool getTextBool(const QString &text, const QString &key, bool defaultValue) {
  QString value;
  // When the name is absent, boolToStr of the default comes back and strToBool reads it back.
  return strToBool(getTextValue(text, key, boolToStr(defaultValue), kCrLf, value));
}

int setTextValue(QString &text, const QString &key, const QString &value,
                 const QString &separator) {
  TStringList list;
  // CR LF texts go through SetText and Text, so every line ends with CR LF. Other separators go
  // through strToList and listToText, which trims the items.
  if (separator == kCrLf) {
    list.SetText(text);
    const int index = setListValue(list, key, value, 0);
    text = list.Text();
    return index;
  }
  strToList(&list, text, separator, true, true);
  const int index = setListValue(list, key, value, 0);
  text = listToText(list, separator);
  return index;
}

int setTextBool(QString &text, const QString &key, bool flag) {
  return setTextValue(text, key, boolToStr(flag), kCrLf);
}

int setTextInt(QString &text, const QString &key, int number) {
  return setTextValue(text, key, QString::number(number), kCrLf);
}

int setTextValues(QString &text, const QString &pairs, const QString &separator) {
  if (isEmpty(pairs)) return 0;
  TStringList list;
  strToList(&list, pairs, separator, true, true);
  for (int i = 0; i < list.Count(); ++i) {
    const QString name = Trim(lineName(list[i]));
    // Pairs whose trimmed name is empty are skipped.
    if (!isEmpty(name)) setTextValue(text, name, lineValue(list[i]), QStringLiteral(";"));
  }
  return 0;
}

namespace {

// Sets every non-blank value of source's lines into text.
int applyAllValues(QString &text, const QString &source) {
  TStringList lines;
  lines.SetText(source);
  int last = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    // The comment is cut before the split, so "x=1 -- note" gives the name "x" and the value "1".
    const QString line = withoutComment(lines[i]);
    const QString name = Trim(lineName(line));
    const QString value = Trim(lineValue(line));
    // Lines with a blank name or a blank value are skipped; last keeps the index of the most
    // recent write.
    if (!isEmpty(name) && !isEmpty(value)) last = setTextValue(text, name, value, kCrLf);
  }
  return last;
}

// Sets into text the non-blank values that source holds for text's names.
int applyKnownValues(QString &text, const QString &source) {
  TStringList lines;
  // The loop works on a copy of text's lines taken before any write. The writes themselves find
  // their lines by name, not by this index.
  lines.SetText(text);
  int last = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const QString name = Trim(lineName(withoutComment(lines[i])));
    if (isEmpty(name)) continue;
    QString value;
    // An empty default means a name that source lacks yields a blank value, and that line of text
    // stays untouched.
    getTextValue(source, name, QString(), kCrLf, value);
    if (!isEmpty(value)) last = setTextValue(text, name, value, kCrLf);
  }
  return last;
}

}  // namespace

int applyTextValues(QString &text, const QString &source, bool all) {
  return all ? applyAllValues(text, source) : applyKnownValues(text, source);
}
