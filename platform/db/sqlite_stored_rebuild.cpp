// Rebuilding what a database file stores as a function answered when it
// was written.
#include "platform/db/sqlite_stored_rebuild.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>
#include <vector>

namespace {

using Row = QStringList;

// The rows of sql with binds bound to ?1, ?2, ... as texts; SQLite's
// result code.
int query(sqlite3 *db, const char *sql, const QStringList &binds, std::vector<Row> &rows) {
  sqlite3_stmt *st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (int i = 0; rc == SQLITE_OK && i < binds.size(); ++i) {
    const QByteArray utf8 = binds[i].toUtf8();
    rc = sqlite3_bind_text(st, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  }
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    Row row;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    rows.push_back(row);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int run(sqlite3 *db, const QString &sql) { return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }

QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// A table with a call in its definition and generated columns: the column a
// rewrite of its rows sets to itself (none of a foreign key, where it has
// one, so no parent is looked up), and whether any generated column is
// stored.
struct GeneratedTable {
  QString name;
  QString column;
  bool stored = false;
};

int readGenerated(sqlite3 *db, const QString &table, GeneratedTable &out) {
  std::vector<Row> columns, keys;
  const QString quotedTable = quoted(table);
  int rc = query(db, ("PRAGMA main.table_xinfo(" + quotedTable + ")").toUtf8().constData(), {}, columns);
  if (rc == SQLITE_OK) rc = query(db, ("PRAGMA main.foreign_key_list(" + quotedTable + ")").toUtf8().constData(), {}, keys);
  QSet<QString> childColumns;
  for (const Row &key : keys) childColumns.insert(key.value(3).toLower());
  out.name = table;
  bool generated = false;
  // table_xinfo: cid, name, type, notnull, dflt_value, pk, hidden (2
  // virtual, 3 stored generated).
  for (const Row &column : columns) {
    const int hidden = column.value(6).toInt();
    generated = generated || hidden == 2 || hidden == 3;
    out.stored = out.stored || hidden == 3;
    if (hidden != 0) continue;
    if (out.column.isEmpty() || (childColumns.contains(out.column.toLower()) && !childColumns.contains(column.value(1).toLower())))
      out.column = column.value(1);
  }
  if (!generated) out.name.clear();
  return rc;
}

// The position after the quoted name or text, or the parenthesis, that
// starts at i in text (a doubled quote stays inside; parentheses nest).
int skipEnclosed(const QString &text, int i) {
  const QChar open = text[i];
  if (open == u'(') {
    for (++i; i < text.size() && text[i] != u')';)
      i = QStringView(u"('\"`[").contains(text[i]) ? skipEnclosed(text, i) : i + 1;
    return i + 1;
  }
  const QChar close = open == u'[' ? QChar(u']') : open;
  for (++i; i < text.size(); ++i) {
    if (text[i] != close) continue;
    if (close == u']' || i + 1 >= text.size() || text[i + 1] != close) return i + 1;
    ++i;
  }
  return i;
}

// Whether the word "AS" ends just before position end of text, blanks
// between.
bool asBefore(const QString &text, int end) {
  while (end > 0 && text[end - 1].isSpace()) --end;
  if (end < 2 || text.mid(end - 2, 2).compare(QLatin1String("as"), Qt::CaseInsensitive) != 0) return false;
  return end == 2 || !(text[end - 3].isLetterOrNumber() || text[end - 3] == u'_');
}

// The definition with each comment a blank, quoted names and texts kept
// whole: a comment may stand between "AS" and its parenthesis, hold one,
// or hold a quote.
QString withoutComments(const QString &definition) {
  QString text;
  text.reserve(definition.size());
  for (int i = 0; i < definition.size();) {
    const QStringView rest = QStringView(definition).mid(i);
    const bool line = rest.startsWith(u"--"), block = rest.startsWith(u"/*");
    qsizetype end = 1;
    if (line) end = rest.indexOf(u'\n');  // the line's end stays
    else if (block) end = rest.indexOf(u"*/", 2) + 2;
    else if (QStringView(u"'\"`[").contains(rest[0])) end = skipEnclosed(definition, i) - i;
    const bool comment = line || block;
    if (comment && end <= 1) end = rest.size();  // unclosed: to the end
    text += comment ? QStringView(u" ") : rest.left(end);
    i += int(end);
  }
  return text;
}

// Whether the expression of a generated column in the table's definition
// ("AS (...)") calls what calls matches: a CHECK or a default that calls
// it stores nothing.
bool generatedCalls(const QString &written, const QRegularExpression &calls) {
  const QString definition = withoutComments(written);
  for (int i = 0; i < definition.size();) {
    const QChar c = definition[i];
    if (c == u'(' && asBefore(definition, i)) {
      const int end = skipEnclosed(definition, i);
      if (definition.mid(i, end - i).contains(calls)) return true;
      i = end;
    } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      i = skipEnclosed(definition, i);
    } else {
      ++i;
    }
  }
  return false;
}

// Every row of table written again as it is, its triggers dropped
// meanwhile; message the engine's when it failed.
int recompute(sqlite3 *db, const GeneratedTable &table, QString &message) {
  std::vector<Row> triggers, checks;
  int rc = query(db,
                 "SELECT name, sql FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE "
                 "AND sql IS NOT NULL ORDER BY rowid",
                 {table.name}, triggers);
  for (size_t i = 0; rc == SQLITE_OK && i < triggers.size(); ++i)
    rc = run(db, QStringLiteral("DROP TRIGGER main.") + quoted(triggers[i][0]));
  // The rows passed their CHECK constraints when written; one with a call
  // may judge them otherwise now, and they stay as they are.
  if (rc == SQLITE_OK) rc = query(db, "PRAGMA ignore_check_constraints", {}, checks);
  const bool ignoring = !checks.empty() && checks[0].value(0) == QLatin1String("1");
  if (rc == SQLITE_OK && !ignoring) rc = run(db, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
  if (rc == SQLITE_OK) {
    rc = run(db, QStringLiteral("UPDATE main.%1 SET %2 = %2").arg(quoted(table.name), quoted(table.column)));
    if (rc != SQLITE_OK) message = QString::fromUtf8(sqlite3_errmsg(db));
    if (!ignoring) {
      const int restored = run(db, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
      if (rc == SQLITE_OK) rc = restored;
    }
  }
  for (size_t i = 0; rc == SQLITE_OK && i < triggers.size(); ++i) rc = run(db, triggers[i][1]);
  if (rc != SQLITE_OK && message.isEmpty()) message = QString::fromUtf8(sqlite3_errmsg(db));
  return rc;
}

// REINDEX of the index under a savepoint; a unique index that now finds
// equal keys is named in refused with the engine's message, and the
// others are rebuilt all the same. Any other failure leaves the engine's
// message in message: the engine may have undone the whole transaction
// (a full disk), and what the release then says is no reason.
int reindexOne(sqlite3 *db, const QString &index, SqliteStoredRebuild &rebuilt, QString &message) {
  int rc = run(db, QStringLiteral("SAVEPOINT stored_like"));
  if (rc != SQLITE_OK) return rc;
  rc = run(db, QStringLiteral("REINDEX main.") + quoted(index));
  if ((rc & 0xff) == SQLITE_CONSTRAINT) {
    rebuilt.refusals << QString::fromUtf8(sqlite3_errmsg(db));
    rebuilt.refused << index;
    rc = run(db, QStringLiteral("ROLLBACK TO stored_like"));
    if (rc == SQLITE_OK) rc = SQLITE_CONSTRAINT;
  }
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_CONSTRAINT && message.isEmpty())
    message = QString::fromUtf8(sqlite3_errmsg(db));
  const int released = run(db, QStringLiteral("RELEASE stored_like"));
  if (rc == SQLITE_OK && released != SQLITE_OK && message.isEmpty()) message = QString::fromUtf8(sqlite3_errmsg(db));
  return rc == SQLITE_OK ? released : rc;
}

// The table's indexes rebuilt, its stored generated columns computed again
// and its indexes rebuilt once more after that (the rewrite keeps up only
// the indexes of the column it sets), all under a savepoint: a unique
// index that refuses undoes the table's rebuild alone, and the table is
// named in refusedTables. Any other failure is the caller's.
int rebuildTable(sqlite3 *db, const StoredTable &table, SqliteStoredRebuild &rebuilt, QString &message) {
  int rc = run(db, QStringLiteral("SAVEPOINT stored_table"));
  if (rc != SQLITE_OK) return rc;
  // Every unique index that refuses is named, the others tried all the same.
  const auto reindexAll = [&] {
    for (qsizetype i = 0; (rc == SQLITE_OK || rc == SQLITE_CONSTRAINT) && i < table.indexes.size(); ++i) {
      const int one = reindexOne(db, table.indexes[i], rebuilt, message);
      if (one != SQLITE_OK && (rc == SQLITE_OK || one != SQLITE_CONSTRAINT)) rc = one;
    }
  };
  reindexAll();
  if (rc == SQLITE_OK && table.stored) {
    rc = recompute(db, GeneratedTable{table.name, table.column, true}, message);
    if (rc == SQLITE_OK) reindexAll();
  }
  if (rc == SQLITE_CONSTRAINT) {
    rebuilt.refusedTables << table.name;
    rc = run(db, QStringLiteral("ROLLBACK TO stored_table"));
  } else if (rc == SQLITE_OK) {
    rebuilt.indexes << table.named;
    if (table.stored) rebuilt.tables << table.name;
    rebuilt.done.push_back({table.name, table.named, table.stored});
  }
  const int released = run(db, QStringLiteral("RELEASE stored_table"));
  if (rc == SQLITE_OK && released != SQLITE_OK && message.isEmpty()) message = QString::fromUtf8(sqlite3_errmsg(db));
  return rc == SQLITE_OK ? released : rc;
}

}  // namespace

bool definitionCalls(const QString &definition, const QRegularExpression &calls) {
  return withoutComments(definition).contains(calls);
}

const QRegularExpression &earlierLikeCalls() {
  static const QRegularExpression calls(QStringLiteral("\\blike\\b"), QRegularExpression::CaseInsensitiveOption);
  return calls;
}

const QRegularExpression &earlierFunctionCalls() {
  static const QRegularExpression calls(
      QStringLiteral("\\b(upper|lower|substr|instr|replace|trim|ltrim|rtrim|round|trunc)\\s*\\("),
      QRegularExpression::CaseInsensitiveOption);
  return calls;
}

const QRegularExpression &earlierCalls() {
  static const QRegularExpression calls(earlierLikeCalls().pattern() + QLatin1Char('|') + earlierFunctionCalls().pattern(),
                                        QRegularExpression::CaseInsensitiveOption);
  return calls;
}

int rebuildStoredAnswers(sqlite3 *db, const QRegularExpression &calls, SqliteStoredRebuild &rebuilt, QString *error,
                         const QSet<QString> &skipped) {
  std::vector<StoredTable> tables;
  int rc = storedAnswerTables(db, calls, tables);
  QString message;  // the first failure's, as the engine gave it
  for (size_t i = 0; rc == SQLITE_OK && i < tables.size(); ++i)
    if (!skipped.contains(tables[i].name.toLower())) rc = rebuildTable(db, tables[i], rebuilt, message);
  if (rc == SQLITE_OK || !error) return rc;
  *error = message.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : message;
  return rc;
}

int storedAnswerTables(sqlite3 *db, const QRegularExpression &calls, std::vector<StoredTable> &tables) {
  std::vector<Row> objects;
  int rc = query(db,
                 "SELECT type, name, tbl_name, sql FROM main.sqlite_master WHERE type IN ('table', 'index') "
                 "ORDER BY rowid",
                 {}, objects);
  QHash<QString, size_t> at;  // lower-case name to its place in tables
  const auto tableOf = [&](const QString &name) -> StoredTable & {
    const QString key = name.toLower();
    if (!at.contains(key)) {
      at.insert(key, tables.size());
      tables.push_back(StoredTable{name, {}, {}, {}, false, false});
    }
    return tables[at.value(key)];
  };
  // A table's definition stands before its indexes.
  for (size_t i = 0; rc == SQLITE_OK && i < objects.size(); ++i) {
    const Row &o = objects[i];
    if (o[0] == QLatin1String("table")) {
      if (!generatedCalls(o[3], calls)) continue;
      GeneratedTable generated;
      rc = readGenerated(db, o[1], generated);
      if (generated.name.isEmpty()) continue;
      StoredTable &table = tableOf(o[1]);
      table.generated = true;
      table.stored = generated.stored;
      table.column = generated.column;
      continue;
    }
    const bool generated = at.contains(o[2].toLower()) && tables[at.value(o[2].toLower())].generated;
    if (!generated && !definitionCalls(o[3], calls)) continue;
    StoredTable &table = tableOf(o[2]);
    table.indexes << o[1];
    // The engine's own indexes of a table's keys are not the schema's to name.
    if (!o[3].isEmpty()) table.named << o[1];
  }
  return rc;
}
