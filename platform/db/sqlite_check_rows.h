// The CHECK constraints of a table of the embedded engine, read from its
// definition, and the rows that fail one now: rows an earlier version let
// in where its functions answered otherwise than the engine's do (a LIKE
// that counted case), which the engine keeps but judges again at their
// next write.
#pragma once

#include <QHash>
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

// A row that fails a check: its key as shown ("id = 'V4'", "a = 1, b = 'x'",
// "rowid = 7", each value an SQL literal) and the condition that finds it.
struct SqliteFailingRow {
  QString key;
  QString condition;
  QStringList literals;  // the key's values as SQL literals
};

// The table's rows that fail the check (its expression answers false; NULL
// passes), at most max of them, among those the condition finds (empty:
// all): by the primary key, or the rowid. Stops at the deadline (with
// what it found by then). False when the expression could not be read as
// a query.
bool sqliteFailingRows(sqlite3 *db, const SqliteCheck &check, int max, std::chrono::steady_clock::time_point deadline,
                       std::vector<SqliteFailingRow> &rows, const QString &among = QString());

// The rows that fail a CHECK constraint now, named in the errors of one
// connection: after "CHECK constraint failed: <shown>", those of the
// checks of that name or text in any table that the refused write touched,
// as a text to add to the error (" - Zeilen der Tabelle T, die die Prüfung
// nicht bestehen: id = 'V4'"), five of each at most. A row counts as
// touched where the write names each value of its key (a write of one
// row binds its key); a write of other rows fails on its own values, and
// a stored row named beside it would send the operator to mend the wrong
// row. Only the checks that calls finds a call in are searched (no other
// holds rows an earlier version let in), each at its first error, two
// seconds at most; a later error only looks whether those rows still fail.
class SqliteCheckErrors {
 public:
  explicit SqliteCheckErrors(const QRegularExpression &calls) : calls_(calls) {}
  // Empty for any other message, and where no row fails.
  QString textFor(sqlite3 *db, const QString &message, const QString &write);

 private:
  struct Known {
    SqliteCheck check;
    std::vector<SqliteFailingRow> rows;
  };
  const std::vector<Known> &known(sqlite3 *db, const QString &shown);

  QRegularExpression calls_;
  QHash<QString, std::vector<Known>> known_;  // by the check as the engine names it
};
