// Oracle's dictionary views of tables and constraints for the embedded
// engine, computed from the SQLite schema: USER_TABLES (TABLE_NAME only),
// USER_CONSTRAINTS, USER_CONS_COLUMNS, ALL_CONSTRAINTS and ALL_CONS_COLUMNS.
#pragma once

struct sqlite3;

// Creates the views as temporary views of the session (the file stays as it
// is). Needs the functions of registerOracleFunctions. Returns an SQLite
// result code.
int createOracleDictionary(sqlite3 *db);
