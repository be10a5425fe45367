// The SELECT of an object table: its kind and, for the client tables, the
// current client.
#include "data/object_table_sql.h"

#include <QStringList>

#include "data/datasource.h"
#include "data/sql_surgery.h"
#include "foundation/context_values.h"

// A null row or a blank tabellenname leaves sql unchanged. An empty or negative skz adds no
// filter. For example, table KVD_X with skz 2 gives "SELECT * FROM KVD_X" plus "skz = 2".
void BuildObjectTableSql(TnmqDatasource *row, QString &sql) {
  if (!row) return;
  const QString table = row->asString(QStringLiteral("tabellenname")).trimmed();
  if (table.isEmpty()) return;
  sql = QStringLiteral("SELECT * FROM ") + table;
  if (!row->isEmptyField(QStringLiteral("skz"))) {
    const int skz = row->AsInteger(QStringLiteral("skz"));
    if (skz >= 0) sql = sqlAddWhere(sql, QStringLiteral("skz = ") + QString::number(skz), true);
  }
  static const QStringList clientTables = {QStringLiteral("KVD_A0001"), QStringLiteral("KVD_A0150"),
                                           QStringLiteral("KVD_A030502"), QStringLiteral("KVD_A030506")};
  // The match is exact and case-sensitive; the name is trimmed but not uppercased.
  if (clientTables.contains(table)) {
    // Single quotes in the client SID are doubled so the value stays one SQL string literal.
    const QString client = gloParamStr(QStringLiteral("GloMandantSID")).replace(QLatin1Char('\''), QStringLiteral("''"));
    sql = sqlAddWhere(sql, QStringLiteral("mandant = '") + client + QLatin1Char('\''), true);
  }
}
