// The schema of an SQLite database for the statement rewrites.
#include "platform/db/sqlite_schema_cache.h"

#include "platform/db/sqlite_statement.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// Oracle's DATE and the other names a table of this engine gives dates.
bool isDateType(const QString &declared) {
  const QString t = declared.trimmed().toUpper();
  return t == QLatin1String("DATE") || t == QLatin1String("DATETIME") || t.startsWith(QLatin1String("TIMESTAMP"));
}

}  // namespace

SqliteSchemaCache::SqliteSchemaCache(sqlite3 *db) : db_(db) {
  sqlite3_prepare_v3(db_, "PRAGMA main.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &version_, nullptr);
  sqlite3_prepare_v3(db_, "PRAGMA temp.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &tempVersion_, nullptr);
}

SqliteSchemaCache::~SqliteSchemaCache() {
  sqlite3_finalize(version_);
  sqlite3_finalize(tempVersion_);
}

namespace {

int schemaVersion(sqlite3_stmt *pragma) {
  int version = -1;
  if (pragma && sqlite3_step(pragma) == SQLITE_ROW) version = sqlite3_column_int(pragma, 0);
  if (pragma) sqlite3_reset(pragma);
  return version;
}

// Changes whenever the schema's file changed, without a look into the file.
unsigned dataVersion(sqlite3 *db, const char *schema) {
  unsigned version = 0;
  return sqlite3_file_control(db, schema, SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK ? version : 0;
}

}  // namespace

// A session's temporary tables hide the file's of the same name, so their
// schema counts as well. Reading the versions takes a read transaction
// each, which would cost a look-up by an index as much again.
bool SqliteSchemaCache::refresh(bool always) {
  if (!always && knownVersion_ >= 0 && knownTempVersion_ >= 0 && !written_ &&
      dataVersion(db_, "main") == knownData_ && dataVersion(db_, "temp") == knownTempData_)
    return false;
  written_ = false;
  const int version = schemaVersion(version_);
  const int tempVersion = schemaVersion(tempVersion_);
  const bool changed = version != knownVersion_ || tempVersion != knownTempVersion_ || version < 0 || tempVersion < 0;
  if (changed) {
    tables_.clear();
    caseIndexes_.reset();
    rules_.clear();
  }
  knownVersion_ = version;
  knownTempVersion_ = tempVersion;
  knownData_ = dataVersion(db_, "main");
  knownTempData_ = dataVersion(db_, "temp");
  return changed;
}

namespace {

// Runs a query whose ?1 is the name, handing each row on; false when it
// failed, so that the rows handed on may be only some.
template <typename Row>
bool eachRow(sqlite3 *db, const char *sql, const QString &name, Row row) {
  sqlite3_stmt *st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    const QByteArray text = name.toUtf8();
    sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// The unique indexes of a table, in either schema, into r: those over
// plain columns as keys; a partial one, one on an expression (cid -2) and
// an INTEGER PRIMARY KEY, which lists no index, as other unique rules.
// False when the schema could not be read.
bool readUniqueKeys(sqlite3 *db, const QString &table, OracleSchemaRules &r) {
  QString index;
  bool plain = false;
  const auto close = [&] {
    if (!plain && !r.unique.empty()) r.unique.pop_back();
  };
  const bool read = eachRow(
      db,
      "SELECT il.name, ii.cid, ii.name, upper(ii.coll), il.partial FROM pragma_index_list(?1) il, "
      "pragma_index_xinfo(il.name) ii WHERE il.\"unique\" AND ii.key ORDER BY il.seq, ii.seqno",
      table, [&](sqlite3_stmt *st) {
        if (const QString name = sqliteColumnText(st, 0); name != index) {
          close();
          index = name;
          plain = true;
          r.unique.emplace_back();
        }
        if (sqlite3_column_int(st, 1) < 0 || sqlite3_column_int(st, 4)) {
          plain = false;
          r.otherUnique = true;
        }
        r.unique.back().columns << sqliteColumnText(st, 2).toLower();
        r.unique.back().collations << sqliteColumnText(st, 3);
      });
  close();
  const bool rowidKey = eachRow(
      db,
      "SELECT 1 FROM pragma_table_info(?1) WHERE pk > 0 AND NOT EXISTS "
      "(SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk')",
      table, [&](sqlite3_stmt *) { r.otherUnique = true; });
  return read && rowidKey;
}

}  // namespace

const std::vector<OracleSchemaColumn> *SqliteSchemaCache::columns(const QString &table) const {
  const QString key = table.toLower();
  auto it = tables_.constFind(key);
  if (it == tables_.constEnd()) {
    std::vector<OracleSchemaColumn> list;
    eachRow(db_, "SELECT name, type FROM pragma_table_info(?1)", key, [&](sqlite3_stmt *st) {
      list.push_back({sqliteColumnText(st, 0).toLower(), isDateType(sqliteColumnText(st, 1)), sqliteColumnText(st, 1)});
    });
    it = tables_.insert(key, std::move(list));
  }
  return it->empty() ? nullptr : &*it;
}

// CHECK and STRICT are looked for in the table's text as words: a column
// or text of that name counts as well, which only costs the rewrites that
// rely on there being none.
const OracleSchemaRules *SqliteSchemaCache::rules(const QString &table) const {
  const QString key = table.toLower();
  if (auto it = rules_.constFind(key); it != rules_.constEnd()) return &*it;
  const std::vector<OracleSchemaColumn> *list = columns(key);
  if (!list) return nullptr;
  OracleSchemaRules r;
  const bool keysRead = readUniqueKeys(db_, key, r);
  const QByteArray name = key.toUtf8();
  for (const OracleSchemaColumn &c : *list) {
    const char *collation = nullptr;
    int notNull = 0;
    if (sqlite3_table_column_metadata(db_, nullptr, name.constData(), c.name.toUtf8().constData(), nullptr,
                                      &collation, &notNull, nullptr, nullptr) != SQLITE_OK)
      return nullptr;  // a view
    r.collations.insert(c.name, QString::fromUtf8(collation).toUpper());
    if (notNull) r.notNull << c.name;
  }
  static const QRegularExpression check(QStringLiteral("\\b(check|strict)\\b"), QRegularExpression::CaseInsensitiveOption);
  const bool read = eachRow(db_,
          "SELECT type, sql FROM sqlite_temp_master WHERE tbl_name = ?1 COLLATE NOCASE AND type IN ('table', 'trigger') "
          "UNION ALL SELECT type, sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE AND type IN ('table', 'trigger')",
          key, [&](sqlite3_stmt *st) {
            r.rowChecks = r.rowChecks || sqliteColumnText(st, 0) == QLatin1String("trigger") || sqliteColumnText(st, 1).contains(check);
          });
  if (!read || !keysRead) return nullptr;  // unknown: the rewrites that rely on the rules stay away
  return &*rules_.insert(key, std::move(r));
}

// Read from the indexes' texts when first asked for: "upper(name)" with
// blanks or quotes of any kind around the name; one in a partial index's
// WHERE counts as well, which costs a statement the ranges it needs not.
bool SqliteSchemaCache::hasCaseIndex(const QString &function, const QString &column) const {
  if (!caseIndexes_) {
    caseIndexes_.emplace();
    QSet<QString> stale;
    static const QRegularExpression call(QStringLiteral(R"(\b(upper|lower)\s*\(\s*["`\[]?(\w+)["`\]]?\s*\))"),
                                         QRegularExpression::CaseInsensitiveOption);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                           "UNION ALL SELECT tbl_name, sql FROM sqlite_temp_master WHERE type = 'index' AND sql IS NOT NULL",
                           -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        const bool staleTable = staleTables_.contains(sqliteColumnText(st, 0).toLower());
        for (const auto &m : call.globalMatch(sqliteColumnText(st, 1)))
          (staleTable ? stale : *caseIndexes_).insert(m.captured(1).toLower() + QLatin1Char(':') + m.captured(2).toLower());
      }
    sqlite3_finalize(st);
    caseIndexes_->subtract(stale);
  }
  return caseIndexes_->contains(function + QLatin1Char(':') + column);
}
