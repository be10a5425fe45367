// The CHECK constraints of a table of the embedded engine, read from its
// definition, and the rows that fail one now: rows an earlier version let
// in where its functions answered otherwise than the engine's do (a LIKE
// that counted case), which the engine keeps but judges again at their
// next write.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

struct sqlite3;

struct SqliteCheck {
  QString table;       // as the schema names it
  QString name;        // the constraint's name, empty for none
  QString expression;  // as the definition writes it, without its brackets
  // How the engine names it in "CHECK constraint failed: ...": the name,
  // else the expression.
  QString shown() const { return name.isEmpty() ? expression : name; }
};

// The CHECK constraints of the table (main schema) in the order its
// definition writes them; none when it has none or is no table.
std::vector<SqliteCheck> sqliteTableChecks(sqlite3 *db, const QString &table);

// The CHECK constraints of every table (main schema) whose expression
// calls matches (a pattern of the function names it looks for).
std::vector<SqliteCheck> sqliteChecksCalling(sqlite3 *db, const QRegularExpression &calls);

// The keys of the table's rows that fail the check (its expression
// answers false; NULL passes), at most max of them: the primary key
// ("ID = 'V4'", "A = 1, B = 'x'") or the rowid ("rowid = 7"), each value
// as an SQL literal. Stops at the deadline (with what it found by then).
// False when the expression could not be read as a query.
bool sqliteFailingRows(sqlite3 *db, const SqliteCheck &check, int max,
                       std::chrono::steady_clock::time_point deadline, QStringList &keys);

// For the engine's message "CHECK constraint failed: <shown>" (any other
// message: empty): the rows that fail the checks of that name or text now
// in any table, as a text to add to the error (" - Zeilen der Tabelle T,
// die die Prüfung nicht bestehen: ID = 'V4'"), at most a few of each;
// empty when none do or they could not be read within two seconds. So a
// write refused by a CHECK that refuses rows an earlier version let in
// names them.
QString sqliteFailingRowsText(sqlite3 *db, const QString &message);
