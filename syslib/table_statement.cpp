// The create-table statement for the fields of a dataset, and the table
// name check.
#include "syslib/table_statement.h"

#include <QRegularExpression>
#include <QStringList>

#include "data/field_rules.h"
#include "syslib/column_types.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The column name of a key field: the normalised name of the field of that
// name, or the key name normalised on its own when no field has it.
QString keyColumnName(const QString &key, const QStringList &names, const QStringList &columns) {
  for (qsizetype i = 0; i < names.size(); ++i)
    if (names.at(i).compare(key, Qt::CaseInsensitive) == 0) return columns.at(i);
  QStringList single{key};
  normalizeFieldNames(single);
  return single.first();
}

QString primaryKey(QString &keyFields, const QStringList &names, const QStringList &columns,
                   bool firstFieldAsKey) {
  if (!keyFields.trimmed().isEmpty()) {
    QStringList keys;
    for (const QString &key : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      keys << keyColumnName(key.trimmed(), names, columns);
    return keys.join(QStringLiteral(", "));
  }
  if (!firstFieldAsKey || names.isEmpty()) return QString();
  keyFields = names.first();
  return columns.first();
}

}  // namespace

bool isPlainTableName(const QString &name) {
  static const QRegularExpression plain(
      QStringLiteral("^[\\p{L}_][\\p{L}0-9_$#]*(\\.[\\p{L}_][\\p{L}0-9_$#]*)?$"));
  return plain.match(name).hasMatch();
}

QString tableNameRefusal(const QString &name) {
  return QStringLiteral("Ungültiger Tabellenname \"") + name +
         QStringLiteral("\": erlaubt sind Buchstaben, Ziffern, \"_\", \"$\" und \"#\", "
                        "am Anfang ein Buchstabe oder \"_\", davor optional ein Besitzer mit \".\".");
}

QString buildCreateTableStatement(const QString &table, QString &keyFields,
                                  const std::vector<TTableColumnSource> &fields,
                                  bool firstFieldAsKey, int dialect, QString &message) {
  message.clear();
  if (!isPlainTableName(table)) {
    message = tableNameRefusal(table);
    return QString();
  }
  QStringList names, types;
  for (const TTableColumnSource &field : fields) {
    const QString type = sqlColumnType(field.kind, field.size, dialect);
    if (type.isEmpty()) {
      message = QStringLiteral("falscher Datentyp ") + field.name;
      return QString();
    }
    names << field.name;
    types << type;
  }
  QStringList columns = names;
  normalizeFieldNames(columns);
  QString statement = QStringLiteral("create table ") + table + QStringLiteral(" ( ");
  for (qsizetype i = 0; i < columns.size(); ++i)
    statement += kCrLf + QStringLiteral("  ") + columns.at(i) + QLatin1Char(' ') + types.at(i) + QLatin1Char(',');
  const QString key = primaryKey(keyFields, names, columns, firstFieldAsKey);
  const QString base = table.section(QLatin1Char('.'), 1);
  if (!key.isEmpty())
    statement += kCrLf + QStringLiteral("  constraint ") + (base.isEmpty() ? table : base) +
                 QStringLiteral("_pk primary key (") + key + QLatin1Char(')');
  else if (statement.endsWith(QLatin1Char(',')))
    statement.chop(1);
  return statement + QStringLiteral(" )");
}
