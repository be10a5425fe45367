// Protocol message templates: specifiers filled from the arguments in
// order, tolerant of arguments of another type.
#include "foundation/protocol_template.h"

#include "platform/date_time_format.h"

#include <QLocale>

namespace {

struct Spec {
  int index = -1;      // explicit argument index, -1 for the next one
  bool left = false;   // "-": padded on the right
  int width = 0;
  // -1 when no "." follows; formatted then uses 2 decimals for f, n and m and 14 for e.
  int precision = -1;
  QChar type;
  // Where the copying of the template resumes, and the end of the text kept verbatim when no
  // argument is left.
  qsizetype end = 0;   // position after the specifier
};

// Reads decimal digits from p and advances p past them; no digits gives 0 with p unchanged. It
// stops once the value reaches 100000, leaving any further digits unread.
int digitsAt(const QString &text, qsizetype &p) {
  int value = 0;
  while (p < text.size() && text[p].isDigit() && value < 100000)
    value = value * 10 + text[p++].digitValue();
  return value;
}

// Parses the specifier whose "%" is at start; false when it is incomplete.
bool parseSpec(const QString &text, qsizetype start, Spec &spec) {
  qsizetype p = start + 1;
  const qsizetype digitsStart = p;
  int number = digitsAt(text, p);
  // Digits count as an index only when at least one was read and a ":" follows; otherwise parsing
  // restarts at the same digits as a width.
  if (p < text.size() && text[p] == QLatin1Char(':') && p > digitsStart) {
    spec.index = number;
    ++p;
  } else {
    p = digitsStart;
  }
  if (p < text.size() && text[p] == QLatin1Char('-')) {
    spec.left = true;
    ++p;
  }
  // A "*" is skipped without taking an argument; the width then comes from any digits after it,
  // otherwise 0.
  if (p < text.size() && text[p] == QLatin1Char('*')) ++p;
  spec.width = digitsAt(text, p);
  if (p < text.size() && text[p] == QLatin1Char('.')) {
    ++p;
    spec.precision = digitsAt(text, p);
  }
  if (p >= text.size()) return false;
  // The type letter is not case-sensitive: "%S" works like "%s".
  spec.type = text[p].toLower();
  // Any other letter, including one cut off at the end of the text, makes the specifier
  // incomplete.
  if (!QStringLiteral("dusxefgnmp").contains(spec.type)) return false;
  spec.end = p + 1;
  return true;
}

// Only these six kinds count as integers; Bool, Char and the rest are written as their text under
// d, u and x.
bool isIntegral(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Long:
      return true;
    default:
      return false;
  }
}

bool isFloating(const QVariant &v) {
  // Integers are accepted as floating values too, so "%f" of 3 gives "3,00".
  return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || isIntegral(v);
}

// German separators: (1234.5, 2, true) gives "1.234,50"; with groups false it gives "1234,50".
QString germanFixed(double value, int decimals, bool groups) {
  QLocale german(QLocale::German, QLocale::Germany);
  german.setNumberOptions(groups ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
  return german.toString(value, 'f', decimals);
}

QString plainText(const QVariant &v) {
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return FloatToStr(v.toDouble());
  return v.toString();
}

QString formatted(const Spec &spec, const QVariant &v) {
  const QChar t = spec.type;
  const int decimals = spec.precision < 0 ? 2 : spec.precision;
  if ((t == u'd' || t == u'u') && isIntegral(v)) {
    // For d and u the precision is the minimum count of digits, with zeros placed after the sign:
    // -42 under "%.5d" gives "-00042".
    const bool negative = v.toLongLong() < 0;
    QString digits = QString::number(qAbs(v.toLongLong()));
    if (spec.precision > digits.size()) digits = digits.rightJustified(spec.precision, u'0');
    return negative ? QLatin1Char('-') + digits : digits;
  }
  if (t == u'x' && isIntegral(v)) return QString::number(v.toULongLong(), 16).toUpper();
  if (t == u'f' && isFloating(v)) return germanFixed(v.toDouble(), decimals, false);
  if (t == u'n' && isFloating(v)) return germanFixed(v.toDouble(), decimals, true);
  if (t == u'm' && isFloating(v)) return germanFixed(v.toDouble(), decimals, true) + QStringLiteral(" €");
  // The precision counts significant digits, so one fewer follows the point, and the point becomes
  // a comma: "%.3e" of 1234.5 gives "1,23E+03".
  if (t == u'e' && isFloating(v))
    return QString::number(v.toDouble(), 'E', spec.precision < 0 ? 14 : qMax(0, spec.precision - 1))
        .replace(QLatin1Char('.'), QLatin1Char(','));
  // Every type mismatch, as well as the types s, g and p, ends here and writes the value as text.
  QString text = plainText(v);
  // Only "%s" uses its precision to cut the text: "%.3s" of "Protokoll" gives "Pro".
  if (t == u's' && spec.precision >= 0) text = text.left(spec.precision);
  return text;
}

QString padded(const Spec &spec, const QString &text) {
  // Padding uses spaces, and a text longer than the width is never cut.
  if (text.size() >= spec.width) return text;
  return spec.left ? text.leftJustified(spec.width) : text.rightJustified(spec.width);
}

}  // namespace

QString formatProtocolTemplate(const QString &text, const QVariantList &args) {
  QString result;
  qsizetype p = 0;
  qsizetype next = 0;
  while (p < text.size()) {
    const qsizetype percent = text.indexOf(QLatin1Char('%'), p);
    if (percent < 0) break;
    result += text.mid(p, percent - p);
    // "%%" gives one "%", and no argument is used for it.
    if (percent + 1 < text.size() && text[percent + 1] == QLatin1Char('%')) {
      result += QLatin1Char('%');
      p = percent + 2;
      continue;
    }
    Spec spec;
    // For an incomplete specifier only the "%" is copied and scanning resumes right after it, so
    // the rest stays as text.
    if (!parseSpec(text, percent, spec)) {
      result += QLatin1Char('%');
      p = percent + 1;
      continue;
    }
    // An explicit index moves the counter: "%1:s %s" uses argument 1 and then argument 2.
    if (spec.index >= 0) next = spec.index;
    // A specifier with no argument left is copied as written, including its flags and width.
    if (next < args.size())
      result += padded(spec, formatted(spec, args[next++]));
    else
      result += text.mid(percent, spec.end - percent);
    p = spec.end;
  }
  // The text after the last specifier, or the whole template when it contains no "%".
  return result + text.mid(p);
}
