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
// undoes the whole step, which the next open tries again. A kind whose
// functions nothing calls is left unmarked: there is nothing an earlier
// version stored by them (and a database without the manager's tables
// gets none), and a later open that finds such a call rebuilds it once,
// which costs time only.
#pragma once

#include "platform/db/db_driver.h"

class SqliteConnection;

// Runs the step on the open connection (a file, no transaction open).
DbStoredAnswers upgradeSqliteStoredAnswers(SqliteConnection &connection);
