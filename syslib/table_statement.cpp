// The create-table statement for the fields of a dataset, and the table
// name check.
#include "syslib/table_statement.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "data/field_rules.h"
#include "syslib/column_types.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The column of a field name: the field of exactly that name, else the
// first whose name differs only in letter case. Key entries come trimmed,
// so a field whose name has blanks around it is found without them, after
// the fields spelt so.
class TColumnsByName {
 public:
  TColumnsByName(const QStringList &names, const QStringList &columns) {
    for (const bool trimmed : {false, true})
      for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = trimmed ? names.at(i).trimmed() : names.at(i);
        if (!exact_.contains(name)) exact_.insert(name, columns.at(i));
        const QString folded = name.toCaseFolded();
        if (!folded_.contains(folded)) folded_.insert(folded, columns.at(i));
      }
  }

  // The column of the field named key, or key normalised on its own when
  // no field has that name.
  QString columnOf(const QString &key) const {
    if (const auto exact = exact_.constFind(key); exact != exact_.cend()) return *exact;
    if (const auto other = folded_.constFind(key.toCaseFolded()); other != folded_.cend()) return *other;
    QStringList single{key};
    normalizeFieldNames(single);
    return single.first();
  }

 private:
  QHash<QString, QString> exact_, folded_;  // the first field of each name
};

// The entries of a ";"-separated key list, each trimmed; separators at its
// end close the list. False when an entry is blank.
bool keyEntries(const QString &keyFields, QStringList &entries) {
  QString list = keyFields.trimmed();
  while (list.endsWith(QLatin1Char(';'))) list.chop(1);
  entries = list.split(QLatin1Char(';'));
  for (QString &entry : entries) {
    entry = entry.trimmed();
    if (entry.isEmpty()) return false;
  }
  return true;
}

// The primary key's column list, empty without one; false with a message
// when the key list has a blank entry.
bool primaryKey(QString &keyFields, const QStringList &names, const QStringList &columns, bool firstFieldAsKey,
                QString &key, QString &message) {
  if (keyFields.trimmed().isEmpty()) {
    if (!firstFieldAsKey || names.isEmpty()) return true;
    keyFields = names.first();
    key = columns.first();
    return true;
  }
  QStringList entries;
  if (!keyEntries(keyFields, entries)) {
    message = QStringLiteral("Leerer Eintrag in den Schlüsselfeldern \"") + keyFields + QStringLiteral("\"");
    return false;
  }
  const TColumnsByName lookup(names, columns);
  QStringList keys;
  for (const QString &entry : entries) keys << lookup.columnOf(entry);
  key = keys.join(QStringLiteral(", "));
  return true;
}

// The name and column type of every field; false with a message when
// there is no field or at the first field without a name or a type.
bool collectColumns(const QString &table, const std::vector<TTableColumnSource> &fields, int dialect,
                    QStringList &names, QStringList &types, QString &message) {
  if (fields.empty()) {
    message = QStringLiteral("Keine Felder für die Tabelle ") + table;
    return false;
  }
  for (const TTableColumnSource &field : fields) {
    if (field.name.trimmed().isEmpty()) {
      message = QStringLiteral("Feld ohne Namen an Position ") + QString::number(names.size() + 1);
      return false;
    }
    const QString type = sqlColumnType(field.kind, field.size, dialect);
    if (type.isEmpty()) {
      message = QStringLiteral("falscher Datentyp ") + field.name;
      return false;
    }
    names << field.name;
    types << type;
  }
  return true;
}

}  // namespace

bool isPlainTableName(const QString &name) {
  static const QRegularExpression plain(QRegularExpression::anchoredPattern(
      QStringLiteral("[\\p{L}_][\\p{L}0-9_$#]*(\\.[\\p{L}_][\\p{L}0-9_$#]*)?")));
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
  QStringList names, types, columns;
  if (!collectColumns(table, fields, dialect, names, types, message)) return QString();
  columns = names;
  normalizeFieldNames(columns);
  for (qsizetype i = 0; i < columns.size(); ++i) {
    // A column must be an identifier: no database takes one that begins
    // with a digit (or another sign the name's normalising kept).
    const QChar first = columns.at(i).at(0);
    if (!first.isLetter() && first != QLatin1Char('_')) {
      message = QStringLiteral("Der Feldname \"") + names.at(i) + QStringLiteral("\" an Position ") +
                QString::number(i + 1) + QStringLiteral(" ergibt keinen gültigen Spaltennamen: am Anfang steht ein "
                                                        "Buchstabe oder \"_\".");
      return QString();
    }
  }
  QString key;
  if (!primaryKey(keyFields, names, columns, firstFieldAsKey, key, message)) return QString();
  QString statement = QStringLiteral("create table ") + table + QStringLiteral(" ( ");
  for (qsizetype i = 0; i < columns.size(); ++i)
    statement += kCrLf + QStringLiteral("  ") + columns.at(i) + QLatin1Char(' ') + types.at(i) + QLatin1Char(',');
  const QString base = table.section(QLatin1Char('.'), 1);
  if (!key.isEmpty())
    statement += kCrLf + QStringLiteral("  constraint ") + (base.isEmpty() ? table : base) +
                 QStringLiteral("_pk primary key (") + key + QLatin1Char(')');
  else if (statement.endsWith(QLatin1Char(',')))
    statement.chop(1);
  return statement + QStringLiteral(" )");
}
