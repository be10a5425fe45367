// Rewrites of the statements the bulk transport import sends, which SQLite
// does not parse:
// - "CREATE TABLE t <storage clause> AS SELECT a, b FROM s WHERE 1 = 2"
//   becomes "CREATE TABLE t (a <type>, b <type>)" with the declared types of
//   s, so the new table keeps the sizes and date columns of its model; any
//   other "CREATE TABLE t <clause> AS SELECT" just loses its clause;
// - "CREATE GLOBAL TEMPORARY TABLE t ON COMMIT PRESERVE ROWS AS SELECT ..."
//   and "CREATE GLOBAL TEMPORARY TABLE t (...) ON COMMIT PRESERVE ROWS"
//   become a TEMP table of the connection in the same way: its rows never
//   reach the database file, and it vanishes with the connection;
// - "ALTER TABLE t ADD CONSTRAINT n PRIMARY KEY (c)" becomes
//   "CREATE UNIQUE INDEX n ON t (c)";
// - "MERGE INTO t [d] USING s|(query) [x] ON (cond) [WHEN MATCHED THEN
//   UPDATE SET d.a = ... [WHERE c1] [DELETE WHERE c2]] [WHEN NOT MATCHED
//   THEN INSERT [(...)] VALUES (...) [WHERE c3]]" works on any table, as
//   Oracle's does, whatever keys or indexes it has: it becomes
//   "UPDATE t AS d SET a = ... FROM s AS x WHERE (cond) AND (c1)", then
//   "INSERT INTO t (...) SELECT ... FROM s AS x WHERE NOT EXISTS (SELECT 1
//   FROM t AS d WHERE (cond)) AND (c3)", and for DELETE WHERE the rows the
//   update changed are noted first and deleted last where c2 holds on
//   their new values. Several statements run as one anonymous block, so
//   the MERGE stays all or nothing. An assignment to a column that the ON
//   condition reads is refused with ORA-38104, as Oracle refuses it.
//   Where the schema proves the result the same (the ON compares the
//   target's only unique key with a source that holds each key once, and
//   the update reads only source columns the insert copies unchanged), a
//   MERGE with both branches and neither DELETE WHERE nor an insert's
//   WHERE becomes one "INSERT INTO t AS d (...) SELECT ... FROM s AS x
//   WHERE true ON CONFLICT (key) DO UPDATE SET a = excluded.a ... WHERE
//   c1", which passes over the source once.
// The texts are moved, never evaluated: the result still goes through the
// engine's other rewrites.
#pragma once

#include <QString>

class OracleSchema;

// Oracle's error for a statement of these shapes that breaks its rules.
struct BulkRewriteRefusal {
  int code = 0;  // 0: none
  QString text;  // after "ORA-nnnnn: "
  int position = -1;
};

// The rewritten statement, or an empty text when the statement is none of
// the shapes above (or is refused: then refusal, when given, says why).
// mask is maskOracleStatement(sql); schema may be nullptr (then a CREATE
// TABLE keeps SQLite's own column types and a MERGE is never an upsert).
QString rewriteBulkStatement(const QString &sql, const QString &mask, const OracleSchema *schema,
                             BulkRewriteRefusal *refusal = nullptr);
