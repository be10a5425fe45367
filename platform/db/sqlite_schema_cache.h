// The schema of an SQLite database as the statement rewrites ask for it,
// read once and read again only when the schema has changed.
#pragma once

#include "platform/db/oracle_schema.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

class SqliteSchemaCache : public OracleSchema {
 public:
  explicit SqliteSchemaCache(sqlite3 *db);
  ~SqliteSchemaCache() override;
  SqliteSchemaCache(const SqliteSchemaCache &) = delete;
  SqliteSchemaCache &operator=(const SqliteSchemaCache &) = delete;

  // Forgets what was read when the schema changed since; call before a
  // statement is rewritten.
  void refresh();
  const std::vector<OracleSchemaColumn> *columns(const QString &table) const override;

 private:
  sqlite3 *db_;
  // PRAGMA schema_version of the database and of the temporary schema, kept prepared
  sqlite3_stmt *version_ = nullptr, *tempVersion_ = nullptr;
  int knownVersion_ = -1, knownTempVersion_ = -1;
  // Lower-case table name to its columns; an empty list marks a name that
  // is no table.
  mutable QHash<QString, std::vector<OracleSchemaColumn>> tables_;
};
