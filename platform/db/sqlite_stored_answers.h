// The one-time step that brings a database file an earlier version wrote up
// to the engine's answers (DbStoredAnswers): run by the data layer's first
// open of the file in any program, before that program writes.
//
// Two kinds, each marked once done by its row of kvd_d1726 (id "LIKE",
// then id "FUNKTIONEN"), which the step makes where the database lacks
// the table (with the definition of the manager's schema): what LIKE
// stored, and what upper, lower, substr, instr, replace, the trims, round
// and trunc stored. A kind not yet marked whose functions the schema's
// indexes, tables or CHECK constraints call is done in one transaction
// (BEGIN IMMEDIATE, the marks read again inside, so two programs that
// open the file together do it once): the indexes and stored generated
// columns rebuilt (sqlite_stored_rebuild.h), the rows its CHECKs now
// refuse named, its row written. A unique index with equal keys now
// undoes its own table's part alone: each table done gets a row (id the
// kind's, a blank and the table's name), the kind's row waits for the
// last table, and the next open tries the tables left again. Until then
// the connection writes no row of those tables (sqliteTablesAwaitingStep,
// its authorizer) and reads none of their indexes on upper or lower by
// the engine's keys; the same where the step could not run (the write
// lock held past the wait). A kind whose
// functions nothing calls is left unmarked: there is nothing an earlier
// version stored by them (and a database without the manager's tables
// gets none), and a later open that finds such a call rebuilds it once,
// which costs time only.
#pragma once

#include "platform/db/db_driver.h"

#include <QSet>
#include <QStringList>

struct sqlite3;

class SqliteConnection;

// Runs the step on the open connection (a file, no transaction open).
DbStoredAnswers upgradeSqliteStoredAnswers(SqliteConnection &connection);

// The tables (lower case) whose part of the step kvd_d1726 does not record
// as done: their indexes and stored columns may hold what an earlier
// version answered, so no write of the engine's answers may meet them.
QSet<QString> sqliteTablesAwaitingStep(sqlite3 *db);

// The error of a write refused to such a table, naming it and the recipe.
DbError sqliteAwaitingStepError(const QString &table);

// The texts of the rows of kvd_d1726 no start has named yet, whichever
// program's open wrote them, one a line of their text, and the rows' ids.
// False when the database refused.
bool takeUnreportedStoredAnswers(SqliteConnection &connection, QStringList &texts, QStringList &ids);

// Marks the rows of ids named (id "GEMELDET " and its id), in one
// transaction (the caller's, where one is open); a row marked already
// stays as it is. False, nothing marked, when the database refused.
bool markStoredAnswersNamedIn(SqliteConnection &connection, const QStringList &ids);
