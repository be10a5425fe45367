// Oracle's dictionary views of tables, constraints and indexes for the
// embedded engine.
//
// Every table of the database file belongs to the connected user. The
// constraints are read from SQLite's schema: a primary key is type 'P',
// a UNIQUE constraint 'U' and a foreign key 'R'. SQLite keeps no names for
// them, so they are named after their table: <TABLE>_PK, <TABLE>_UK<n> and
// <TABLE>_FK<n>. Names of tables, columns and constraints are upper case,
// as Oracle reports them (Oracle's upper, as the statements' own).
#include "platform/db/oracle_dictionary.h"

#include <sqlite3.h>

namespace {

// One row per column of a constraint: the base of all four views.
const char *const kConstraintColumns = R"(
CREATE TEMP VIEW nmq_constraint_columns AS
WITH tabs AS (
  SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!')
SELECT nmq_upper(t.name) || '_PK' AS constraint_name, 'P' AS constraint_type, nmq_upper(t.name) AS table_name,
       nmq_upper(c.name) AS column_name, c.pk AS position
  FROM tabs t, pragma_table_info(t.name) c
 WHERE c.pk > 0
UNION ALL
SELECT nmq_upper(t.name) || '_UK' ||
         (SELECT count(*) FROM pragma_index_list(t.name) j WHERE j.origin = 'u' AND j.name <= i.name), 'U',
       nmq_upper(t.name), nmq_upper(k.name), k.seqno + 1
  FROM tabs t, pragma_index_list(t.name) i, pragma_index_info(i.name) k
 WHERE i.origin = 'u'
UNION ALL
SELECT nmq_upper(t.name) || '_FK' || (f.id + 1), 'R', nmq_upper(t.name), nmq_upper(f."from"), f.seq + 1
  FROM tabs t, pragma_foreign_key_list(t.name) f
)";

const char *const kViews[] = {
    kConstraintColumns,
    "CREATE TEMP VIEW user_cons_columns AS SELECT nmq_session_user() AS owner, constraint_name, table_name, "
    "column_name, position FROM nmq_constraint_columns",
    "CREATE TEMP VIEW user_constraints AS SELECT DISTINCT nmq_session_user() AS owner, constraint_name, "
    "constraint_type, table_name FROM nmq_constraint_columns",
    "CREATE TEMP VIEW all_cons_columns AS SELECT * FROM user_cons_columns",
    "CREATE TEMP VIEW user_tables AS SELECT nmq_upper(name) AS table_name FROM main.sqlite_schema "
    "WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'",
    "CREATE TEMP VIEW all_constraints AS SELECT * FROM user_constraints",
    // The indexes made by CREATE INDEX; those the engine makes for keys
    // and UNIQUE constraints bear no name of the schema's (the constraint
    // views describe them).
    "CREATE TEMP VIEW user_indexes AS SELECT nmq_upper(i.name) AS index_name, nmq_upper(t.name) AS table_name, "
    "CASE i.\"unique\" WHEN 1 THEN 'UNIQUE' ELSE 'NONUNIQUE' END AS uniqueness "
    "FROM main.sqlite_schema t, pragma_index_list(t.name) i "
    "WHERE t.type = 'table' AND t.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND i.origin = 'c'",
};

}  // namespace

int createOracleDictionary(sqlite3 *db) {
  for (const char *sql : kViews) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}
