// What a database file of the embedded engine stores as a function answered
// when it was written: index entries and stored generated columns. An
// earlier version of the data layer answered LIKE with case counting, and
// upper, lower, substr, instr, replace, the trims, round and trunc as
// Oracle does, where the engine's own answer otherwise; what that version
// stored is computed again.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct sqlite3;

// Where a definition calls what an earlier version answered with its own
// functions: LIKE, and the functions the engine has built in with other
// answers (upper, lower, substr, instr, replace, the trims, round, trunc),
// and both.
const QRegularExpression &earlierLikeCalls();
const QRegularExpression &earlierFunctionCalls();
const QRegularExpression &earlierCalls();

// Whether calls finds a call in the definition, its comments read as
// blanks (a comment may stand between a function's name and its
// parenthesis).
bool definitionCalls(const QString &definition, const QRegularExpression &calls);

// What rebuildStoredAnswers rebuilt, by name as the schema writes it.
struct SqliteStoredRebuild {
  QStringList indexes;  // indexes rebuilt
  QStringList tables;   // tables whose stored generated columns were computed again
  // Unique indexes whose rebuild found equal keys among the rows: they
  // cannot be rebuilt without changing data.
  QStringList refused;
  QStringList refusals;  // the engine's message for each of refused
};

// Inside the caller's open transaction: rebuilds every index whose
// definition calls one of the functions (calls finds their names in it),
// and every index (its constraints' too) of a table with a generated
// column and such a call in its definition; then computes the
// stored generated columns of such a table again, each row rewritten as it
// is, with its triggers dropped meanwhile and made again after it (so none
// fires) and its CHECK constraints not judged again (its rows passed them
// when written), and its indexes rebuilt after it. Each index is rebuilt
// under a savepoint: one that refuses (a unique index with equal keys now)
// is named in refused, the others are rebuilt all the same, and nothing is
// computed again. A function counts as called where calls finds it in the
// definition (also in a literal: one rebuild too many costs time only).
// SQLite's result code; *error the engine's message when it failed (the
// first refused index's).
int rebuildStoredAnswers(sqlite3 *db, const QRegularExpression &calls, SqliteStoredRebuild &rebuilt, QString *error);
