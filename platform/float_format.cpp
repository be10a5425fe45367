// FormatFloat: the sections of a format, its digit places and the number
// written into them.
#include "platform/float_format.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/date_time_format.h"

namespace {

// One section read: the text around the digits and the digit places.
struct Section {
  QString prefix, suffix;
  int integerZeros = 0;     // "0" before the decimal point
  int decimals = 0;         // places after it
  int requiredDecimals = 0; // up to its last "0"
  bool grouped = false;
  bool hasDigits = false;
};

bool isPlace(QChar c) { return c == u'0' || c == u'#'; }

// The sections of format, split at ";" outside quotes.
QStringList sectionsOf(const QString &format) {
  // There is one empty section to start, so a leading ";" leaves the positive section empty;
  // quotes stay in the text for readSection.
  QStringList sections(QString{});
  QChar quote;
  for (const QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      sections.append(QString());
      continue;
    }
    sections.last() += c;
  }
  return sections;
}

Section readSection(const QString &text) {
  Section s;
  bool afterPoint = false;
  QString literal;  // text since the last digit place
  QChar quote;
  for (const QChar c : text) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else literal += c;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (isPlace(c)) {
      // The text before the first place becomes the prefix, and text between places is cleared and
      // dropped: "0 x 0" shows no " x ".
      if (!s.hasDigits) s.prefix = literal;
      s.hasDigits = true;
      literal.clear();
      if (afterPoint) {
        ++s.decimals;
        // With "#.0#", decimals ends at 2 and requiredDecimals at 1.
        if (c == u'0') s.requiredDecimals = s.decimals;
      } else if (c == u'0') {
        ++s.integerZeros;
      }
    } else if (c == u'.' && !afterPoint && s.hasDigits) {
      // Only the first "." after a place counts; later ones, and a "," after the point, are copied
      // as text.
      afterPoint = true;
    } else if (c == u',' && !afterPoint) {
      s.grouped = true;
    } else {
      literal += c;
    }
  }
  if (s.hasDigits) s.suffix = literal;
  else s.prefix = literal;
  return s;
}

QString groupThousands(QString digits) {
  // Dots go in every three digits from the right: "1234567" gets one at 4, then at 1, giving
  // "1.234.567".
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u'.');
  return digits;
}

// The digits of |value| in the section's places.
QString number(const Section &s, double value) {
  const QString fixed = QString::number(std::abs(value), 'f', s.decimals);
  QString whole = fixed.section(u'.', 0, 0), fraction = fixed.section(u'.', 1, 1);
  while (fraction.size() > s.requiredDecimals && fraction.endsWith(u'0')) fraction.chop(1);
  // Without a "0" before the point, a zero whole part vanishes: "#.00" writes 0.5 as ",50".
  if (whole == QLatin1String("0") && s.integerZeros == 0) whole.clear();
  whole = whole.rightJustified(s.integerZeros, u'0');
  if (s.grouped) whole = groupThousands(whole);
  return fraction.isEmpty() ? whole : whole + DecimalSeparator + fraction;
}

}  // namespace

QString FormatFloat(const QString &format, double value) {
  if (format.isEmpty()) return FloatToStr(value);
  const QStringList sections = sectionsOf(format);
  const bool negative = value < 0;
  int chosen = 0;
  // Sections 1 and 2 serve only when present and non-empty; -0.0 is not below zero, so it may take
  // the zero section.
  if (negative && sections.size() > 1 && !sections[1].isEmpty()) chosen = 1;
  else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) chosen = 2;
  const Section s = readSection(sections[chosen]);
  // A section without digit places shows only its text.
  if (!s.hasDigits) return s.prefix;
  const QString digits = number(s, value);
  const bool shownNonZero = std::any_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
  // There is no minus when the rounded digits are all zeros: -0.004 under "0.00" gives "0,00".
  const QString sign = negative && chosen == 0 && shownNonZero ? QStringLiteral("-") : QString();
  return sign + s.prefix + digits + s.suffix;
}
