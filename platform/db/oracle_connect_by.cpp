// START WITH / CONNECT BY as a recursive common table expression.
#include "platform/db/oracle_connect_by.h"

#include "platform/db/oracle_rewrite.h"

#include <QRegularExpression>
#include <functional>
#include <vector>

namespace {

// Rows deeper than this end the recursion, so cyclic data cannot run away.
constexpr int kMaxLevel = 1000;

struct Clause {
  QString name;   // "select", "from", "where", "start", "connect", "order", ...
  int start = 0;  // offset of the keyword
  int body = 0;   // offset after the keyword
};

// The clause keywords outside brackets, in order.
std::vector<Clause> topLevelClauses(const QString &mask) {
  static const QRegularExpression keyword(
      QStringLiteral(R"(\b(select|from|where|start\s+with|connect\s+by|order\s+by|group\s+by|union|having)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<int> depth(size_t(mask.size()) + 1, 0);
  int d = 0;
  for (int i = 0; i < mask.size(); ++i) {
    if (mask[i] == QLatin1Char('(')) ++d;
    if (mask[i] == QLatin1Char(')')) --d;
    depth[size_t(i) + 1] = d;
  }
  std::vector<Clause> clauses;
  for (auto it = keyword.globalMatch(mask); it.hasNext();) {
    const auto m = it.next();
    if (depth[size_t(m.capturedStart())] != 0) continue;
    const QString word = m.captured(1).toLower();
    clauses.push_back({word.left(word.indexOf(QRegularExpression(QStringLiteral("\\s|$")))),
                       int(m.capturedStart()), int(m.capturedEnd())});
  }
  return clauses;
}

QString clauseText(const QString &sql, const std::vector<Clause> &clauses, size_t i) {
  const int end = i + 1 < clauses.size() ? clauses[i + 1].start : int(sql.size());
  QString text = sql.mid(clauses[i].body, end - clauses[i].body).trimmed();
  if (text.endsWith(QLatin1Char(';'))) text.chop(1);
  return text.trimmed();
}

// Each clause is followed by a line break where it is put in again, so a
// closing "--" comment ends there.

// Replaces a pattern outside literals and comments: matches are looked for
// in the masked text, everything else is copied from the text itself.
QString replaceInCode(const QString &text, const QRegularExpression &pattern,
                      const std::function<QString(const QString &)> &replacement) {
  const QString mask = maskOracleStatement(text);
  QString out;
  int pos = 0;
  for (auto it = pattern.globalMatch(mask); it.hasNext();) {
    const auto m = it.next();
    out += text.mid(pos, m.capturedStart() - pos) + replacement(m.captured(1));
    pos = int(m.capturedEnd());
  }
  return out + text.mid(pos);
}

QString replaceLevel(const QString &text) {
  static const QRegularExpression level(QStringLiteral(R"((?<![\w$#.])(level)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
  return replaceInCode(text, level, [](const QString &) { return QStringLiteral("nmq_h.nmq_lvl"); });
}

// "prior col" reads col of the parent row, which the recursion holds by rowid.
QString replacePrior(const QString &text, const QString &table) {
  static const QRegularExpression prior(QStringLiteral(R"(\bprior\s+([A-Za-z_][\w$#.]*))"),
                                        QRegularExpression::CaseInsensitiveOption);
  return replaceInCode(text, prior, [&table](const QString &column) {
    return QStringLiteral("(SELECT nmq_p.%1 FROM %2 nmq_p WHERE nmq_p.rowid = nmq_h.nmq_rid)")
        .arg(column.section(QLatin1Char('.'), -1), table);
  });
}

}  // namespace

QString rewriteConnectBy(const QString &sql, const QString &mask) {
  if (!mask.contains(QLatin1String("connect"), Qt::CaseInsensitive)) return QString();
  const std::vector<Clause> clauses = topLevelClauses(mask);
  if (clauses.empty() || clauses[0].name != QLatin1String("select") ||
      !mask.left(clauses[0].start).trimmed().isEmpty())
    return QString();
  QString list, source, where, start, connect, order;
  for (size_t i = 0; i < clauses.size(); ++i) {
    const QString &name = clauses[i].name;
    const QString text = clauseText(sql, clauses, i);
    if (name == QLatin1String("select") && i == 0) list = text;
    else if (name == QLatin1String("from") && source.isEmpty()) source = text;
    else if (name == QLatin1String("where")) where = text;
    else if (name == QLatin1String("start")) start = text;
    else if (name == QLatin1String("connect")) connect = text;
    else if (name == QLatin1String("order")) order = text;
    else return QString();  // a second query block or grouping: not ours
  }
  static const QRegularExpression oneTable(QStringLiteral(R"(^([A-Za-z_][\w$#.]*)(?:\s+([A-Za-z_][\w$#]*))?$)"));
  const auto table = oneTable.match(maskOracleStatement(source));
  if (connect.isEmpty() || list.isEmpty() || !table.hasMatch()) return QString();
  const QString name = table.captured(1);
  const QString ref = table.captured(2).isEmpty() ? name : table.captured(2);
  // Texts are joined, never formatted: a clause may hold "%1" in a literal.
  const QString roots = start.isEmpty() ? QStringLiteral("1 = 1") : QLatin1Char('(') + start + QStringLiteral("\n)");
  QString out = QStringLiteral("WITH RECURSIVE nmq_h(nmq_rid, nmq_lvl) AS (SELECT ") + ref +
                QStringLiteral(".rowid, 1 FROM ") + source + QStringLiteral("\nWHERE ") + roots +
                QStringLiteral("\nUNION ALL SELECT ") + ref + QStringLiteral(".rowid, nmq_h.nmq_lvl + 1 FROM ") + source +
                QStringLiteral(", nmq_h WHERE nmq_h.nmq_lvl < ") + QString::number(kMaxLevel) + QStringLiteral(" AND (") +
                replacePrior(connect, name) + QStringLiteral("\n))\nSELECT ") + replaceLevel(list) +
                QStringLiteral("\nFROM ") + source + QStringLiteral(" JOIN nmq_h ON ") + ref +
                QStringLiteral(".rowid = nmq_h.nmq_rid");
  if (!where.isEmpty()) out += QStringLiteral("\nWHERE ") + replaceLevel(where);
  if (!order.isEmpty()) out += QStringLiteral("\nORDER BY ") + replaceLevel(order);
  return out + QLatin1Char('\n');
}
