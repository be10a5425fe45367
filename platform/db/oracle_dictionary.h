// Oracle's dictionary views of tables, constraints and indexes for the
// embedded engine, computed from the SQLite schema: USER_TABLES (TABLE_NAME
// only), USER_CONSTRAINTS, USER_CONS_COLUMNS, ALL_CONSTRAINTS,
// ALL_CONS_COLUMNS and USER_INDEXES (INDEX_NAME, TABLE_NAME, UNIQUENESS; the
// indexes made by CREATE INDEX).
#pragma once

struct sqlite3;

// Creates the views as temporary views of the session (the file stays as it
// is). Needs the functions of registerOracleFunctions. Returns an SQLite
// result code.
int createOracleDictionary(sqlite3 *db);
