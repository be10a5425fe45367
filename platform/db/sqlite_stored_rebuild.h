// What a database file of the embedded engine stores as a function answered
// when it was written: index entries and stored generated columns. An
// earlier version of the data layer answered LIKE with case counting, and
// upper, lower, substr, instr, replace, the trims, round and trunc as
// Oracle does, where the engine's own answer otherwise; what that version
// stored is computed again.
#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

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

// A table whose stored answers a rebuild computes again: the indexes it
// rebuilds (those whose definition calls the functions, every one of a
// table with such a call in a generated column), and how its generated
// columns are computed again.
struct StoredTable {
  QString name;         // as the schema writes it
  QStringList indexes;  // to rebuild, the engine's own of the keys too
  QStringList named;    // of them, those the schema defines
  QString column;       // the column a rewrite of its rows sets to itself
  bool generated = false;
  bool stored = false;  // a stored generated column calls the functions
};

// The tables whose stored answers depend on what calls finds, in the order
// the schema made them; SQLite's result code.
int storedAnswerTables(sqlite3 *db, const QRegularExpression &calls, std::vector<StoredTable> &tables);

// What rebuildStoredAnswers rebuilt, by name as the schema writes it.
struct SqliteStoredRebuild {
  QStringList indexes;  // indexes rebuilt
  QStringList tables;   // tables whose stored generated columns were computed again
  // Unique indexes whose rebuild found equal keys among the rows: they
  // cannot be rebuilt without changing data.
  QStringList refused;
  QStringList refusals;       // the engine's message for each of refused
  QStringList refusedTables;  // the tables of refused, none of their rebuild kept
  struct Table {
    QString name;
    QStringList indexes;
    bool recomputed = false;
  };
  std::vector<Table> done;  // each table rebuilt, with what was rebuilt of it
};

// Inside the caller's open transaction, table by table (storedAnswerTables)
// but for those in skipped (lower-case names): rebuilds the table's
// indexes, then computes the stored generated columns of a table with a
// call in one again, each row rewritten as it is, with its triggers
// dropped meanwhile and made again after it (so none fires) and its CHECK
// constraints not judged again (its rows passed them when written), and
// rebuilds its indexes after it. Each table under a savepoint: one whose
// unique index refuses (equal keys now) is named in refusedTables with the
// index in refused, none of its rebuild kept, and the other tables are
// rebuilt all the same. A function counts as called where calls finds it
// in the definition (also in a literal: one rebuild too many costs time
// only). SQLite's result code, SQLITE_OK also where tables were refused;
// *error the engine's message when it failed.
int rebuildStoredAnswers(sqlite3 *db, const QRegularExpression &calls, SqliteStoredRebuild &rebuilt, QString *error,
                         const QSet<QString> &skipped = {});
