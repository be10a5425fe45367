// TnmqSmartQuery: the key rule of the application's tables.
#include "data/smart_query.h"

#include "foundation/file_names.h"

bool isNamedKeyTable(const QString &table) {
  // A dot marks a schema-qualified name, which always goes to the dictionary even with a matching
  // prefix: "NMQ.KVD_X" is not a named key table.
  if (table.contains(QLatin1Char('.'))) return false;
  return table.startsWith(QLatin1String("KVD_")) || table.startsWith(QLatin1String("GLO_")) ||
         table.startsWith(QLatin1String("WKD_")) || table.startsWith(QLatin1String("TSIS_"));
}

TnmqSmartQuery::TnmqSmartQuery(QObject *owner) : TDriverQuery(owner) {}

QStringList TnmqSmartQuery::KeyFieldNames(const QString &table) {
  // The prefix test is case-sensitive, so "kvd_x" is looked up in the dictionary.
  if (isNamedKeyTable(table)) return {tableKeyColumn(table).toUpper()};
  return TDriverQuery::KeyFieldNames(table);
}
