// Clause search on a transport block's SQL: the table of the first FROM
// entry and the ORDER BY text. Keywords are whole SQL words outside brackets
// and literals; a clause ends where the next of FROM, WHERE, ORDER BY or
// GROUP BY begins.
#include "replication/transport_sql_text.h"

#include <QStringList>

#include "foundation/sql_search.h"

namespace {

// The trimmed clause that follows the keyword, empty without the keyword.
QString clauseOf(const QString &sql, const QString &keyword) {
  QString text = sql;
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const int at = posSqlKeyword(keyword, text.toLower());
  if (at == 0) return {};
  const int start = at + static_cast<int>(keyword.size());
  int end = static_cast<int>(text.size()) + 1;
  for (const char *next : {"from", "where", "order by", "group by"}) {
    const int p = posSqlKeyword(QLatin1String(next), text.toLower());
    if (p > start && p < end) end = p;
  }
  return text.mid(start - 1, end - start).trimmed();
}

}  // namespace

QString transportSqlTable(const QString &sql) {
  const QString entry = clauseOf(sql, QStringLiteral("from")).section(QLatin1Char(','), 0, 0);
  QString table = entry.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  if (table.contains(QLatin1Char('.'))) table = table.section(QLatin1Char('.'), 1, 1);
  return table;
}

QString transportSqlOrderBy(const QString &sql) {
  return clauseOf(sql, QStringLiteral("order by"));
}
