// Small text, flag, number and list routines.
#include "foundation/small_text_routines.h"

#include <QObject>
#include <QUuid>
#include <cmath>

#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/ansi_codec.h"
#include "platform/exceptions.h"
#include "platform/oem_codec.h"
#include "platform/string_list.h"
#include "platform/trim_routines.h"

namespace {

// Only the ASCII digits 0 to 9 count, so other Unicode decimal digits that QChar::isDigit would
// accept are rejected.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

// Removes only the space character; tabs and other whitespace stay.
QString withoutBlanks(const QString &text) { return QString(text).remove(QLatin1Char(' ')); }

// fill repeated and cut to count characters; empty for an empty fill.
QString fillOf(const QString &fill, qsizetype count) {
  // Repeating count / size + 1 times gives at least count characters before the cut, e.g. fill
  // "ab", count 5 gives "ababab", cut to "ababa"; a zero or negative count gives an empty fill.
  if (fill.isEmpty() || count <= 0) return {};
  return fill.repeated(count / fill.size() + 1).left(count);
}

}  // namespace

// --- Blank tests and defaults ------------------------------------------------

bool isEmpty(const QString &text) { return Trim(text).isEmpty(); }

bool isEmptyText(const QString &text) {
  return isEmpty(QString(text).remove(QStringLiteral("\r\n")));
}

bool isNoValue(const QString &text) {
  const QString s = withoutBlanks(text);
  // Any text that starts with a minus sign once its blanks are gone counts as no value, e.g. "- 5"
  // becomes "-5".
  return s.isEmpty() || s == QLatin1String("-1") || s.startsWith(QLatin1Char('-'));
}

QString iifStr(bool condition, const QString &a, const QString &b) { return condition ? a : b; }

QString strDefault(const QString &text, const QString &other) {
  return isEmpty(text) ? other : text;
}

QString strIfEmpty(const QString &text, const QString &other) { return strDefault(text, other); }

void strDefaultVar(QString &text, const QString &defaultText, QString &result) {
  if (isEmpty(text)) text = defaultText;
  result = text;
}

TObject *objDefault(TObject *object, TObject *alternative) {
  return object ? object : alternative;
}

// --- Small text routines ------------------------------------------------------

QString subStr(const QString &text, int from, int count) { return copyStr(text, from, count); }

int strPos(const QString &text, const QString &sub) {
  // An empty sub answers 0; otherwise the 0-based index is shifted to 1-based, so an absent sub
  // (-1) also gives 0 and a match at index 2 gives 3.
  if (sub.isEmpty()) return 0;
  return static_cast<int>(text.indexOf(sub)) + 1;
}

QString firstLine(const QString &text) { return getToken(text, QStringLiteral("\r\n"), 1, 1); }

QString escapeChars(const QString &text, bool on) {
  if (!on) return text;
  QString result;
  result.reserve(text.size() * 2);
  // "ab" becomes "\a\b"; an empty text stays empty.
  for (const QChar c : text) result += QLatin1Char('\\') + QString(c);
  return result;
}

QString padLeftTo(const QString &text, int width, const QString &fill) {
  // When the text is already width long or longer, fillOf gets zero or less and adds nothing, e.g.
  // "7", width 3, fill "0" gives "007".
  return fillOf(fill, width - text.size()) + text;
}

QString padRightTo(const QString &text, int width, const QString &fill) {
  return text + fillOf(fill, width - text.size());
}

QByteArray ansiToOem(const QString &text) { return toOem(text); }

QString suffixedName(const QString &name, const QString &number) {
  QString result = getTokensFrom(withoutBlanks(name), QStringLiteral("_"), 2);
  const QString suffix = withoutBlanks(number);
  // A one-character number is padded to two, e.g. "5" gives the suffix "_05", while "12" stays
  // "_12".
  if (!isEmpty(suffix)) result += "_" + (suffix.size() == 1 ? "0" + suffix : suffix);
  return result;
}

// --- Flags --------------------------------------------------------------------

bool strToBool(const QString &text) { return text.startsWith(QLatin1Char('1')); }

QString boolToStr(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

QString boolTo01(bool b) { return boolToStr(b); }

bool isOn(const QString &text) { return ansiLowerCase(text) == QLatin1String("on"); }

QString boolToOnOff(bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); }

bool flagAt(const QString &text, int position) {
  // Positions are 1-based; 0, negatives and positions past the end answer false instead of
  // indexing outside the text.
  return position >= 1 && position <= text.size() && text[position - 1] == QLatin1Char('1');
}

bool setFlagAt(QString &text, int position, bool flag) {
  if (position < 1 || position > text.size()) return false;
  // Changes the character in place, so the length of the text never changes.
  text[position - 1] = flag ? QLatin1Char('1') : QLatin1Char('0');
  return true;
}

// --- Numbers --------------------------------------------------------------------

bool isNumeric(const QString &text, int length, bool allowSign) {
  if (text.isEmpty() || (length >= 1 && text.size() != length)) return false;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (!isDigit(text[i]) && !(i == 0 && allowSign && isSign(text[i]))) return false;
  return true;
}

bool isInteger(const QString &text, bool convertible) {
  const QString t = Trim(text);
  // A lone sign passes this first check; only the convertible test rejects it, because toInt fails
  // on it.
  if (t.isEmpty() || !(isSign(t[0]) || isDigit(t[0]))) return false;
  for (qsizetype i = 1; i < t.size(); ++i)
    if (!isDigit(t[i])) return false;
  // Without convertible any digit count passes, e.g. "2147483648"; with it, toInt refuses that
  // value because it exceeds the 32-bit range.
  if (!convertible) return true;
  bool ok = false;
  t.toInt(&ok);
  return ok;
}

QString digitsOnly(const QString &text) {
  QString result;
  for (const QChar c : text)
    if (isDigit(c)) result += c;
  return result;
}

int digitsToInt(const QString &text) { return strToIntSafe(digitsOnly(text)); }

int truncFloatToInt(double value) {
  // The whole part is written without decimals and read back, e.g. -3.7 gives "-3" and -3; 3e10
  // gives "30000000000", which toInt refuses, so the conversion error is raised; a NaN is refused
  // too.
  const QString digits = QString::number(std::trunc(value), 'f', 0);
  bool ok = false;
  const int result = digits.toInt(&ok);
  if (!ok) throw EConvertError("'" + digits + "' ist kein gültiger Integerwert");
  return result;
}

bool isHexText(const QString &text) {
  // Only upper-case digits pass, unlike hexToInt, which upper-cases its input first.
  static const QString hexDigits = QStringLiteral("0123456789ABCDEF");
  const QString t = Trim(text);
  if (t.isEmpty() || t.size() % 2 != 0) return false;
  for (const QChar c : t)
    if (!hexDigits.contains(c)) return false;
  return true;
}

int hexToInt(const QString &text) {
  static const QString hexDigits = QStringLiteral("0123456789ABCDEF");
  quint32 result = 0;
  for (const QChar c : asciiUpperCase(text)) {
    const qsizetype digit = hexDigits.indexOf(c);
    // A character outside the hex digits adds 0 but still shifts, e.g. "1G" gives 1 * 16 + 0 = 16;
    // the unsigned sum wraps modulo 2^32 before the cast to int.
    result = result * 16 + static_cast<quint32>(digit < 0 ? 0 : digit);
  }
  return static_cast<int>(result);
}

QString byteToHex(int value) {
  // A negative value is taken as unsigned, e.g. -1 gives "FFFFFFFF"; 10 gives "0A", 255 gives
  // "FF".
  return QString::number(static_cast<quint32>(value), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Id128 gives the hex digits without braces or hyphens, in lower case, hence the toUpper.
QString newGuidStr() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

// --- Lists ------------------------------------------------------------------------

bool addToList(TStringList *list, const QString &text, bool allowBlank, bool allowDuplicate) {
  if (!list) return false;
  if (!allowBlank && isEmpty(text)) return false;
  // A duplicate is whatever IndexOf of the list finds.
  if (!allowDuplicate && list->IndexOf(text) >= 0) return false;
  list->Add(text);
  return true;
}

bool listContains(const TStringList *list, const QString &text) {
  return list && list->IndexOf(text) >= 0;
}

QString listToText(const TStringList &list, const QString &separator) {
  return list.toQStringList().join(separator);
}

QString listToSemiText(const TStringList &list) { return listToText(list, QStringLiteral(";")); }

// --- Objects -------------------------------------------------------------------

void freeComponent(QObject *component) { delete component; }
