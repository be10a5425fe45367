// The schema of an SQLite database for the statement rewrites.
#include "platform/db/sqlite_schema_cache.h"

#include <sqlite3.h>

namespace {

// Oracle's DATE and the other names a table of this engine gives dates.
bool isDateType(const QString &declared) {
  const QString t = declared.trimmed().toUpper();
  return t == QLatin1String("DATE") || t == QLatin1String("DATETIME") || t.startsWith(QLatin1String("TIMESTAMP"));
}

// The version a schema version statement reads, -1 when none.
int readVersion(sqlite3_stmt *statement) {
  int version = -1;
  if (statement && sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
  if (statement) sqlite3_reset(statement);
  return version;
}

}  // namespace

// The connection's temporary tables count too: the rewrites ask for them by
// the same names.
SqliteSchemaCache::SqliteSchemaCache(sqlite3 *db) : db_(db) {
  sqlite3_prepare_v3(db_, "PRAGMA main.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &version_, nullptr);
  sqlite3_prepare_v3(db_, "PRAGMA temp.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &tempVersion_, nullptr);
}

SqliteSchemaCache::~SqliteSchemaCache() {
  sqlite3_finalize(version_);
  sqlite3_finalize(tempVersion_);
}

void SqliteSchemaCache::refresh() {
  const int version = readVersion(version_), tempVersion = readVersion(tempVersion_);
  if (version != knownVersion_ || tempVersion != knownTempVersion_ || version < 0 || tempVersion < 0) tables_.clear();
  knownVersion_ = version;
  knownTempVersion_ = tempVersion;
}

const std::vector<OracleSchemaColumn> *SqliteSchemaCache::columns(const QString &table) const {
  const QString key = table.toLower();
  auto it = tables_.constFind(key);
  if (it == tables_.constEnd()) {
    std::vector<OracleSchemaColumn> list;
    sqlite3_stmt *info = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?1)", -1, &info, nullptr) == SQLITE_OK) {
      const QByteArray name = key.toUtf8();
      sqlite3_bind_text(info, 1, name.constData(), int(name.size()), SQLITE_STATIC);
      while (sqlite3_step(info) == SQLITE_ROW) {
        const auto text = [&](int c) {
          return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, c)),
                                   sqlite3_column_bytes(info, c));
        };
        list.push_back({text(0).toLower(), isDateType(text(1)), text(1)});
      }
    }
    sqlite3_finalize(info);
    it = tables_.insert(key, std::move(list));
  }
  return it->empty() ? nullptr : &*it;
}
