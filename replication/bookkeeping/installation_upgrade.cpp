// The schema's tables and indexes read from the built-in schema text, the
// look at what a database holds, and the making of what it lacks.
#include "replication/bookkeeping/installation_upgrade.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

#include "data/custom_connection.h"
#include "data/db_utils.h"
#include "data/statements.h"
#include "foundation/context_values.h"
#include "foundation/failure_text.h"
#include "platform/db/db_driver.h"
#include "platform/exceptions.h"
#include "replication/bookkeeping/installation_schema_text.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The statements of the schema text: its lines without the comment lines,
// each statement ended by ";" at the end of a line.
QStringList schemaStatements(const QString &text) {
  QStringList statements;
  QString current;
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("--"))) continue;
    current += line + kCrLf;
    if (!trimmed.endsWith(QLatin1Char(';'))) continue;
    statements << current.trimmed().chopped(1).trimmed();
    current.clear();
  }
  return statements;
}

// The parts of a column list between its commas outside brackets.
QStringList topLevelParts(const QString &list) {
  QStringList parts;
  int depth = 0, start = 0;
  for (int i = 0; i < list.size(); ++i) {
    if (list[i] == QLatin1Char('(')) ++depth;
    else if (list[i] == QLatin1Char(')')) --depth;
    else if (list[i] == QLatin1Char(',') && depth == 0) {
      parts << list.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  parts << list.mid(start).trimmed();
  return parts;
}

// The columns a table's definition declares: the first word of each part
// that is no constraint.
QStringList declaredColumns(const QString &definition) {
  static const QSet<QString> constraints{QStringLiteral("PRIMARY"), QStringLiteral("CONSTRAINT"),
                                         QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                         QStringLiteral("CHECK")};
  QStringList columns;
  for (const QString &part : topLevelParts(definition)) {
    const QString word = part.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toUpper();
    if (!word.isEmpty() && !constraints.contains(word)) columns << word;
  }
  return columns;
}

QStringList upperNames(const QString &list) {
  QStringList names;
  for (const QString &part : topLevelParts(list)) names << part.toUpper();
  return names;
}

std::vector<TSchemaObject> parseSchema() {
  static const QRegularExpression table(QStringLiteral("^create\\s+table\\s+(\\w+)\\s*\\((.*)\\)$"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression index(
      QStringLiteral("^create\\s+(?:unique\\s+)?index\\s+(\\w+)\\s+on\\s+(\\w+)\\s*\\(([^)]*)\\)$"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression insert(QStringLiteral("^insert\\s+into\\s+(\\w+)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  std::vector<TSchemaObject> objects;
  for (const QString &statement : schemaStatements(QString::fromUtf8(kInstallationSchemaText))) {
    if (const auto m = table.match(statement); m.hasMatch())
      objects.push_back({false, m.captured(1), m.captured(1), declaredColumns(m.captured(2)), statement, {}});
    else if (const auto i = index.match(statement); i.hasMatch())
      objects.push_back({true, i.captured(1), i.captured(2), upperNames(i.captured(3)), statement, {}});
    else if (const auto r = insert.match(statement); r.hasMatch())
      for (TSchemaObject &object : objects)
        if (!object.isIndex && object.name.compare(r.captured(1), Qt::CaseInsensitive) == 0) object.rows << statement;
  }
  return objects;
}

// What the database holds: its tables' columns (upper case; a table the
// probe could not read is missing) and its indexes' names (upper case).
struct TDatabaseHolds {
  QHash<QString, QStringList> tables;  // upper-case name to columns
  QSet<QString> indexes;
  QString reason;  // why the index list could not be read
};

// The columns of the table, read from a query that selects no row; false
// with the database's reason when it could not be read.
bool readColumns(DbConnection &db, const QString &table, QStringList &columns, QString &reason) {
  std::unique_ptr<DbStatement> st = db.prepare(QStringLiteral("select * from ") + table + QStringLiteral(" where 1 = 2"));
  if (!st || !st->execute()) {
    reason = st ? st->lastError().text : db.lastError().text;
    return false;
  }
  for (int i = 0; i < st->columnCount(); ++i) columns << st->column(i).name.toUpper();
  return true;
}

// The names of the database's indexes in its dialect's dictionary. The
// embedded engine answers as Oracle (its user_indexes view); Sqlite is a
// database reached through ODBC, which has no such view.
QString indexListSql(DbDialect dialect) {
  switch (dialect) {
    case DbDialect::MsSql:
      return QStringLiteral("select name from sys.indexes where name is not null");
    case DbDialect::Sqlite:
      return QStringLiteral("select name from sqlite_master where type = 'index'");
    case DbDialect::Oracle:
      break;
  }
  return QStringLiteral("select index_name from user_indexes");
}

TDatabaseHolds readHolds(DbConnection &db) {
  TDatabaseHolds holds;
  for (const TSchemaObject &object : installationSchema()) {
    if (object.isIndex) continue;
    QStringList columns;
    QString missing;  // a table that cannot be read counts as missing
    if (readColumns(db, object.name, columns, missing)) holds.tables.insert(object.name.toUpper(), columns);
  }
  std::unique_ptr<DbStatement> st = db.prepare(indexListSql(db.dialect()));
  if (st && st->execute()) {
    while (st->next()) holds.indexes.insert(st->value(0).toText().trimmed().toUpper());
  } else {
    holds.reason = (st ? st->lastError().text : db.lastError().text) + kCrLf;
  }
  return holds;
}

bool holdsObject(const TDatabaseHolds &holds, const TSchemaObject &object) {
  return object.isIndex ? holds.indexes.contains(object.name.toUpper()) : holds.tables.contains(object.name.toUpper());
}

// The schema's columns the table lacks; empty when it has them all or is missing.
QStringList lackingColumns(const TDatabaseHolds &holds, const TSchemaObject &table) {
  QStringList lacking;
  const auto found = holds.tables.constFind(table.name.toUpper());
  if (found == holds.tables.constEnd()) return lacking;
  for (const QString &column : table.columns)
    if (!found->contains(column)) lacking << column;
  return lacking;
}

// Runs the statements, each table's rows after it, in one transaction,
// the caller's when one is open; false with the reason of the first that
// failed (a refused commit too), after undoing what a transaction of its
// own held.
bool makeAll(TnmqCustomConnection *connection, DbConnection &db, const std::vector<const TSchemaObject *> &objects,
             QString &reason) {
  bool own = false;
  try {
    own = !db.inTransaction() && connection->startTransaction() == 0;
    const auto done = [connection](const QString &statement) { return execSql(connection, statement); };
    const bool made = std::all_of(objects.begin(), objects.end(), [&done](const TSchemaObject *object) {
      return done(object->statement) && std::all_of(object->rows.begin(), object->rows.end(), done);
    });
    if (!made) {
      // The statement, the program's own, stands with the failure in the SQL log.
      reason = gloFailure(QStringLiteral("GloReconcileText")).said;
    } else if (own && connection->commit() != 0) {
      reason = connection->LastErrorText();
      if (reason.isEmpty()) reason = db.lastError().text;
    } else {
      return true;
    }
  } catch (const Exception &e) {
    reason += e.Message();
  }
  if (own) {
    try {
      connection->rollback();
    } catch (const Exception &) {
      // What the transaction held is gone all the same.
    }
  }
  return false;
}

// Whether the table is one the program keeps its runs, stamps and import
// log in, whose columns it writes: the application's tables the schema
// declares beside them (users, definitions, ...) may hold other columns.
bool isOwnTable(const QString &name) {
  static const QStringList own{QStringLiteral("KVD_S1722"), QStringLiteral("KVD_S172201"),
                               QStringLiteral("KVD_D1722"), QStringLiteral("KVD_D1723"),
                               QStringLiteral("KVD_D1724"), QStringLiteral("KVD_D1725"), QStringLiteral("KVD_D1726"),
                               QStringLiteral("KVD_D1727"), QStringLiteral("KVD_D1728"),
                               QStringLiteral("KVD_D91")};
  return own.contains(name.toUpper());
}

// The schema's objects the database lacks, and the columns of the program's
// own tables it has that lack some; the reason when the indexes could not
// be listed.
void findLacking(DbConnection &db, std::vector<const TSchemaObject *> &lacking, TInstallationUpgrade &result) {
  const TDatabaseHolds holds = readHolds(db);
  result.reason += holds.reason;
  for (const TSchemaObject &object : installationSchema()) {
    if (!holdsObject(holds, object)) {
      lacking.push_back(&object);
    } else if (!object.isIndex && isOwnTable(object.name)) {
      const QStringList columns = lackingColumns(holds, object);
      if (!columns.isEmpty())
        result.missing << QStringLiteral("Spalten ") + columns.join(QStringLiteral(", ")) +
                              QStringLiteral(" der Tabelle ") + object.name;
    }
  }
}

QStringList shownAll(const std::vector<const TSchemaObject *> &objects) {
  QStringList shown;
  for (const TSchemaObject *object : objects) shown << object->shown();
  return shown;
}

}  // namespace

QString TSchemaObject::shown() const { return (isIndex ? QStringLiteral("Index ") : QStringLiteral("Tabelle ")) + name; }

const std::vector<TSchemaObject> &installationSchema() {
  static const std::vector<TSchemaObject> objects = parseSchema();
  return objects;
}

TInstallationUpgrade upgradeInstallation(TnmqCustomConnection *connection) {
  TInstallationUpgrade result;
  DbConnection *db = connectionDriver(connection);
  if (!db) {
    result.missing << QStringLiteral("die Verbindung zur Datenbank");
    return result;
  }
  std::vector<const TSchemaObject *> lacking;
  findLacking(*db, lacking, result);
  if (!result.missing.isEmpty()) {
    result.missing << shownAll(lacking);
    return result;
  }
  // What the data layer's first open rebuilt of what an earlier version
  // stored by functions of its own. A unique index whose rows now hold
  // equal keys holds back its own table alone: the program's tables are
  // made all the same, as no write of theirs meets that index.
  const DbStoredAnswers answers = db->takeStoredAnswers();
  result.rebuilt = answers.rows;
  result.waiting = answers.missing;
  const QString waitingReason = answers.done() ? QString() : answers.reason;
  result.reason = waitingReason;
  if (lacking.empty()) return result;
  QString reason;
  if (makeAll(connection, *db, lacking, reason)) {
    result.made = shownAll(lacking);
    return result;
  }
  // What another process made meanwhile is there all the same.
  std::vector<const TSchemaObject *> still;
  findLacking(*db, still, result);
  result.missing << shownAll(still);
  if (!result.upToDate()) result.reason += (result.reason.isEmpty() ? QString() : kCrLf) + reason;
  return result;
}

bool ensureInstallationTable(TnmqCustomConnection *connection, const QString &table, QString &error) {
  DbConnection *db = connectionDriver(connection);
  if (!db) {
    error = QStringLiteral("Keine Datenbankverbindung");
    return false;
  }
  QStringList columns;
  QString missing;
  if (readColumns(*db, table, columns, missing)) return true;
  std::vector<const TSchemaObject *> objects;
  for (const TSchemaObject &object : installationSchema())
    if (object.table.compare(table, Qt::CaseInsensitive) == 0) objects.push_back(&object);
  QString reason;
  if (!objects.empty() && makeAll(connection, *db, objects, reason)) return true;
  if (readColumns(*db, table, columns, reason)) return true;
  error = missing + kCrLf + reason;
  return false;
}
