// The manager's own tables and the guard that lets a transport file fill
// one only where the installation's replication definitions name it.
#include "replication/manager_tables.h"

#include <QFileInfo>

#include "data/data_request.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "replication/trans_replica.h"

namespace {

// The active lines of every replication definition: what an export runs.
const QString definitionLinesSql = QStringLiteral(
    "select s1710.inhalt \r\nfrom kvd_s1710 s1710, kvd_s1711 s1711 \r\n"
    "where s1711.typ = 3 \r\n  and s1710.s17_sid = s1711.s17_sid \r\n"
    "  and s1710.deleted > -1 \r\n  and s1710.inaktiv = 0 \r\n");

}  // namespace

// Quotes are removed before the split at the last dot, so a quoted owner still drops out. Example:
// "\"KAVOR\".\"KVD_S50\" " becomes KAVOR.KVD_S50, then "KVD_S50 ", then kvd_s50. A name without a
// dot is kept whole.
QString plainTableName(const QString &table) {
  QString name = table;
  name.remove(QLatin1Char('"'));
  return name.section(QLatin1Char('.'), -1).trimmed().toLower();
}

bool isManagerTable(const QString &table) {
  // The list is in lower case because every lookup goes through plainTableName, which lower-cases.
  static const QStringList tables{
      QStringLiteral("kvd_s1722"), QStringLiteral("kvd_s17"), QStringLiteral("kvd_s1710"),
      QStringLiteral("kvd_s1711"), QStringLiteral("kvd_s50"), QStringLiteral("kvd_s00"),
      QStringLiteral("kvd_s99"),   QStringLiteral("kvd_d1722"), QStringLiteral("kvd_s0010")};
  return tables.contains(plainTableName(table));
}

// The list is cleared before the query, so a failed read leaves it empty. Lines whose first FROM
// table is blank are skipped, and each name is added only once.
bool tablesNamedByDefinitions(TnmqCustomConnection *connection, QStringList &tables) {
  tables.clear();
  TempDatasource lines(connection);
  if (data_request(connection, lines.get(), definitionLinesSql, QStringLiteral("Replikationsdefinitionen")) != 0)
    return false;
  for (lines->first(); !lines->eof(); lines->next()) {
    const QString main = sqlGetFromTable(lines->asString(QStringLiteral("INHALT")), 1, false);
    if (main.trimmed().isEmpty()) continue;
    // The line's own rows travel under its table, whatever root its tree names.
    for (const QString &table : QStringList{main} + TransReplicaTables(main))
      if (!tables.contains(plainTableName(table))) tables << plainTableName(table);
  }
  return true;
}

QString TManagerTableGuard::Refusal(const QString &fileName, int block, const QString &table) {
  if (!isManagerTable(table)) return QString();
  // read_ is set before the read, so a failed read is never retried. named_ then stays empty, and
  // every later manager-table block of this guard is refused.
  if (!read_) {
    read_ = true;
    tablesNamedByDefinitions(connection_, named_);  // unread definitions name nothing
  }
  // The check only looks at names; it never re-reads the definitions between blocks.
  if (named_.contains(plainTableName(table))) return QString();
  return QStringLiteral("Die Tabelle ") + table.trimmed() +
         QStringLiteral(" gehört zur Verwaltung dieser Installation und wird von keiner ihrer "
                        "Replikationsdefinitionen genannt. Der Block wird nicht importiert.\r\nDatei: ") +
         QFileInfo(fileName).fileName() + QStringLiteral(", Block ") + QString::number(block);
}

// MayRead does not consult the definitions the way Refusal does. It also refuses an empty name,
// such as one made only of quotes or ending in a dot.
bool TManagerTableGuard::MayRead(const QString &table) const {
  const QString name = plainTableName(table);
  return !name.isEmpty() && !isManagerTable(name) && !name.startsWith(QLatin1String("sqlite_")) &&
         !name.startsWith(QLatin1String("pragma_"));
}
