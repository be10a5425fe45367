// String routines: conversions of numbers and flags, word capitals,
// separator names, search masks and text offsets. Declared in
// string_routines.h.
#include <QRegularExpression>

#include "foundation/internal_warning.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "platform/ansi_codec.h"
#include "platform/exceptions.h"
#include "platform/trim_routines.h"

namespace {

// Decimal reading goes through this too and stops at digits not below the base, so "12a" reads 12.
int hexDigit(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Length of the hexadecimal prefix at position i ("$", "x", "X", "0x"),
// 0 when there is none.
int hexPrefixLength(const QString &text, qsizetype i) {
  if (i >= text.size()) return 0;
  const QChar c = text[i];
  if (c == QLatin1Char('$') || c == QLatin1Char('x') || c == QLatin1Char('X')) return 1;
  if (c == QLatin1Char('0') && i + 1 < text.size() && text[i + 1] == QLatin1Char('x')) return 2;
  return 0;
}

// Reads digits of the base from position i while the value stays within
// limit; the digit that would pass it ends the reading.
qint64 readDigits(const QString &text, qsizetype i, int base, qint64 limit) {
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    const int d = hexDigit(text[i]);
    // The digit that would pass the limit ends the reading: with limit 0x7FFFFFFF, "99999999999"
    // stops after nine digits at 999999999.
    if (d < 0 || d >= base || value * base + d > limit) break;
    value = value * base + d;
  }
  return value;
}

}  // namespace

int strToIntSafe(const QString &text) {
  // A text with no digits after the optional blanks and sign also gives 0, because readDigits then
  // reads nothing.
  if (isEmpty(text)) return 0;
  qsizetype i = 0;
  while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    negative = text[i++] == QLatin1Char('-');
  // The prefix must follow the sign directly, so "-$10" gives -16.
  const int prefix = hexPrefixLength(text, i);
  // Hexadecimal may use all 32 bits (so "$FFFFFFFF" is -1), as the class
  // library reads it.
  const qint64 limit = prefix ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
  const qint64 magnitude = readDigits(text, i + prefix, prefix ? 16 : 10, limit);
  // Negating in 64 bits and then truncating to 32 bits lets "-2147483648" reach INT_MIN, whose
  // magnitude 0x80000000 is one past the positive limit.
  return static_cast<int>(static_cast<quint32>(negative ? -magnitude : magnitude));
}

double strToFloatSafe(const QString &text) {
  if (isEmpty(text)) return 0;
  // The number may have an optional sign, digits with an optional decimal comma or a comma
  // followed by digits, and an optional exponent, so "1,5e3" gives 1500 while "1.5" or "1 000"
  // raises.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"));
  const QString trimmed = Trim(text);
  // A number too large for a double is as invalid as a malformed one.
  bool ok = number.match(trimmed).hasMatch();
  const double value =
      ok ? QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok) : 0.0;
  if (!ok) throw EConvertError("'" + text + "' ist kein gültiger Gleitkommawert");
  return value;
}

QString boolToYesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

namespace {

// A character continues a word when it is an ASCII digit, a lower-case ASCII letter or one of four
// Latin-1 code points; the text is lower-cased first, so only these forms occur.
bool isCapitalWordChar(QChar c) {
  const ushort u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || u == 0xDF || u == 0xE4 ||
         u == 0xF6 || u == 0xFC;
}

}  // namespace

QString capitalizeWords(const QString &text) {
  QString result = ansiLowerCase(text);
  bool inWord = false;
  for (QChar &c : result) {
    const bool wordChar = isCapitalWordChar(c);
    // Only the first character of each run of word characters is raised: "o'neil-smith" becomes
    // "O'Neil-Smith", and "2nd" stays "2nd" because the digit opens the word.
    if (wordChar && !inWord) c = asciiUpperChar(c);
    inWord = wordChar;
  }
  return result;
}

QString SeparatorByName(const QString &name) {
  const QString lower = ansiLowerCase(name);
  // Any name starting with "leer", in any case and with any ending, means a blank.
  if (lower.left(4) == QLatin1String("leer")) return QStringLiteral(" ");
  static const struct {
    const char *name;
    const char *separator;
  } kNames[] = {{"tab", "\t"},     {"semikolon", ";"},   {"komma", ","},
                {"punkt", "."},    {"doppelpunkt", ":"}, {"#13#10", "\r\n"},
                {"crlf", "\r\n"},  {"#13", "\r"},        {"cr", "\r"},
                {"#10", "\n"},     {"lf", "\n"}};
  // Names are matched through the lower-cased copy, but an unknown name comes back in its original
  // case.
  for (const auto &entry : kNames)
    if (lower == QLatin1String(entry.name)) return QString::fromLatin1(entry.separator);
  return name;
}

QString maskToLikePattern(const QString &mask, bool trimResult) {
  static const QString wildcards = QStringLiteral("#%*");
  QString result;
  bool inRun = false;
  // Each run of "#", "%" and "*" becomes one "%" and "?" becomes "_", so "a*#b?" gives "a%b_".
  for (const QChar c : mask) {
    const bool wildcard = wildcards.contains(c);
    if (wildcard && !inRun) result += QLatin1Char('%');
    if (!wildcard) result += c == QLatin1Char('?') ? QChar(QLatin1Char('_')) : c;
    inRun = wildcard;
  }
  return trimResult ? Trim(result) : result;
}

void strOffsetToRowCol(const QString &text, int offset, int &row, int &col) {
  row = 0;
  col = 0;
  if (offset < 1 || offset > text.size()) {
    LogInternalWarning(QStringLiteral("strOffsetToRowCol: Offset groesser als Stringlaenge: ") +
                       QString::number(offset) + QStringLiteral("\r\n") + text);
    return;
  }
  row = 1;
  // CR starts a new row and LF only resets the column, so in "ab\r\ncd" offset 6 (the "d") gives
  // row 2, column 2.
  for (int i = 0; i < offset; ++i) {
    ++col;
    if (text[i] == QLatin1Char('\r')) {
      ++row;
      col = 0;
    } else if (text[i] == QLatin1Char('\n')) {
      col = 0;
    }
  }
}
