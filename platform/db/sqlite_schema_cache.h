// The schema of an SQLite database as the statement rewrites ask for it,
// read once and read again only when the schema has changed.
#pragma once

#include "platform/db/oracle_schema.h"

#include <QHash>
#include <QSet>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

class SqliteSchemaCache : public OracleSchema {
 public:
  explicit SqliteSchemaCache(sqlite3 *db);
  ~SqliteSchemaCache() override;
  SqliteSchemaCache(const SqliteSchemaCache &) = delete;
  SqliteSchemaCache &operator=(const SqliteSchemaCache &) = delete;

  // Forgets what was read when the schema changed since; call before a
  // statement is rewritten. True when it forgot. The schema versions are
  // read when asked to (always), and otherwise only when the data of the
  // file (or of the session's temporary schema) changed since the last
  // look, by a commit of this connection or, as far as its last read saw,
  // of another one, or when this connection has written or undone writes
  // since (noteWrite), which may be DDL in an open transaction. So a
  // statement that only reads, first after another process changed the
  // schema, is rewritten by the schema as this connection last read it, as
  // a statement kept prepared across such a change is.
  bool refresh(bool always = false);
  // A statement of this connection that may write has run, or writes were
  // undone (a rollback, also to a savepoint, takes back DDL too).
  void noteWrite() { written_ = true; }
  const std::vector<OracleSchemaColumn> *columns(const QString &table) const override;
  const OracleSchemaRules *rules(const QString &table) const override;
  bool hasCaseIndex(const QString &function, const QString &column) const override;
  // The tables (lower case) whose indexes may still hold an earlier
  // version's upper and lower: a column with a case index on one of them
  // has none to the rewrites, so no look-up reads such an index by the
  // engine's keys.
  void setStaleTables(const QSet<QString> &tables) {
    staleTables_ = tables;
    caseIndexes_.reset();
  }

 private:
  sqlite3 *db_;
  sqlite3_stmt *version_ = nullptr;      // PRAGMA main.schema_version, kept prepared
  sqlite3_stmt *tempVersion_ = nullptr;  // and the session's temporary schema's
  int knownVersion_ = -1;
  int knownTempVersion_ = -1;
  unsigned knownData_ = 0;      // the data versions when the versions were read
  unsigned knownTempData_ = 0;
  bool written_ = false;
  // Lower-case table name to its columns; an empty list marks a name that
  // is no table.
  mutable QHash<QString, std::vector<OracleSchemaColumn>> tables_;
  // Lower-case table name to its rules, read when first asked for.
  mutable QHash<QString, OracleSchemaRules> rules_;
  // "upper:name" for each index on upper(name) or lower(name), read when
  // first asked for.
  mutable std::optional<QSet<QString>> caseIndexes_;
  QSet<QString> staleTables_;
};
