// Marks for typed values in filter conditions, resolved into quoted
// literals once the condition is finished.
#include "forms/filter_sql_literals.h"

#include <QRegularExpression>

namespace {

// Private-use characters: no SQL text, macro or parameter holds them, and
// no case mapping or wildcard rule changes them or the digits between.
const QChar kOpen(0xE000);
const QChar kClose(0xE001);

// The value as the inside of a quoted literal: quotes doubled, and every
// "::" and "<:" cut by closing the literal and concatenating the rest, so
// the macro language that runs over finished statements finds no
// parameter in it ("||" is also the converter's concatenation).
QString doubled(const QString &text) {
  QString result;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    result += c == QLatin1Char('\'') ? QStringLiteral("''") : QString(c);
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    if (next == QLatin1Char(':') && (c == QLatin1Char(':') || c == QLatin1Char('<'))) result += QStringLiteral("' || '");
  }
  return result;
}

bool isSqlNumber(const QString &text) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  return number.match(text).hasMatch();
}

}  // namespace

QString TSqlLiterals::Mark(const QString &value) {
  // An empty value stays empty, so "::#NAME::" forms still see it as empty.
  if (value.isEmpty()) return value;
  values_.append(value);
  raw_.append(false);
  return kOpen + QString::number(values_.size() - 1) + kClose;
}

QString TSqlLiterals::MarkSql(const QString &sql) {
  if (sql.isEmpty()) return sql;
  values_.append(sql);
  raw_.append(true);
  return kOpen + QString::number(values_.size() - 1) + kClose;
}

QString TSqlLiterals::Resolve(const QString &text) const {
  if (!text.contains(kOpen)) return text;
  QString result;
  bool inLiteral = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const int close = c == kOpen ? text.indexOf(kClose, i + 1) : -1;
    bool ok = false;
    const int index = close > i ? text.mid(i + 1, close - i - 1).toInt(&ok) : -1;
    if (!ok || index < 0 || index >= values_.size()) {
      if (c == QLatin1Char('\'')) inLiteral = !inLiteral;
      result += c;
      continue;
    }
    const QString &value = values_[index];
    if (raw_[index])
      result += value;
    else if (inLiteral)
      result += doubled(value);
    else
      result += isSqlNumber(value) ? value : QLatin1Char('\'') + doubled(value) + QLatin1Char('\'');
    i = close;
  }
  return result;
}

QString sqlNumberText(const QString &text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok) return QString();
  return QString::number(value, 'g', 15);
}
