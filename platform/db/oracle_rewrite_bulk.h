// Rewrites of the statements the bulk transport import sends, which SQLite
// does not parse:
// - "CREATE TABLE t <storage clause> AS SELECT a, b FROM s WHERE 1 = 2"
//   becomes "CREATE TABLE t (a <type>, b <type>)" with the declared types of
//   s, so the new table keeps the sizes and date columns of its model; any
//   other "CREATE TABLE t <clause> AS SELECT" just loses its clause;
// - "ALTER TABLE t ADD CONSTRAINT n PRIMARY KEY (c)" becomes
//   "CREATE UNIQUE INDEX n ON t (c)";
// - "MERGE INTO t d USING s x ON (d.k = x.k) [WHEN MATCHED THEN UPDATE SET
//   d.a = x.a ... [WHERE ...]] [WHEN NOT MATCHED THEN INSERT (...) VALUES
//   (...)]" (s a table or a bracketed query) becomes "INSERT INTO t AS d
//   (...) SELECT ... FROM s AS x WHERE true ON CONFLICT(k) DO UPDATE SET
//   a = excluded.a ... [WHERE ...]" (or DO NOTHING without a matched
//   branch); the source columns the matched branch reads must be among
//   the inserted ones, or the statement is left alone; and a MERGE with the matched branch only becomes
//   "UPDATE t AS d SET a = x.a ... FROM s AS x WHERE d.k = x.k [AND (...)]".
// The texts are moved, never evaluated: the result still goes through the
// engine's other rewrites.
#pragma once

#include <QString>

class OracleSchema;

// The rewritten statement, or an empty text when the statement is none of
// the shapes above. mask is maskOracleStatement(sql); schema may be nullptr
// (then a CREATE TABLE keeps SQLite's own column types).
QString rewriteBulkStatement(const QString &sql, const QString &mask, const OracleSchema *schema);
