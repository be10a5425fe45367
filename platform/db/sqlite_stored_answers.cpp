// The one-time step that brings a database file an earlier version wrote up
// to the engine's answers.
#include "platform/db/sqlite_stored_answers.h"

#include "platform/db/oracle_errors.h"
#include "platform/db/sqlite_check_rows.h"
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_statement.h"
#include "platform/db/sqlite_stored_rebuild.h"
#include "platform/fault_point.h"

#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace {

// The table of the marks, as the manager's schema defines it.
const char *const kMarkDefinition =
    "create table kvd_d1726 (id varchar2(32) primary key, bez varchar2(2000), ins_date date)";
constexpr int kMarkTextLength = 2000;
// Rows named per CHECK constraint; the reading of them stops after this.
constexpr int kRowsNamed = 20;
constexpr std::chrono::seconds kRowsSearch{60};

struct Kind {
  QString id;     // its row of kvd_d1726
  QString label;  // the functions, as the texts name them
  QRegularExpression calls;
};

const std::vector<Kind> &kinds() {
  static const std::vector<Kind> all{
      {QStringLiteral("LIKE"), QStringLiteral("LIKE"), earlierLikeCalls()},
      {QStringLiteral("FUNKTIONEN"),
       QStringLiteral("upper, lower, substr, instr, replace, trim, ltrim, rtrim, round oder trunc"),
       earlierFunctionCalls()},
  };
  return all;
}

// Read from the file, not from the connection's copy of the schema: another
// program may have made the table since.
bool hasMarkTable(sqlite3 *db) {
  sqlite3_stmt *st = nullptr;
  const bool found = sqlite3_prepare_v2(db,
                                        "SELECT 1 FROM main.sqlite_master WHERE type = 'table' "
                                        "AND name = 'kvd_d1726' COLLATE NOCASE",
                                        -1, &st, nullptr) == SQLITE_OK &&
                     sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

// The kinds marked done.
QSet<QString> marked(sqlite3 *db) {
  QSet<QString> ids;
  if (!hasMarkTable(db)) return ids;
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT upper(id) FROM main.kvd_d1726", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) ids.insert(sqliteColumnText(st, 0));
  sqlite3_finalize(st);
  return ids;
}

// Whether an index or a table's definition calls the kind's functions:
// only they store what the functions answered, or hold rows a CHECK
// judged by them.
bool storedBy(sqlite3 *db, const Kind &kind) {
  bool found = false;
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT sql FROM main.sqlite_master WHERE type IN ('table', 'index') AND sql IS NOT NULL",
                         -1, &st, nullptr) == SQLITE_OK)
    while (!found && sqlite3_step(st) == SQLITE_ROW) found = definitionCalls(sqliteColumnText(st, 0), kind.calls);
  sqlite3_finalize(st);
  return found;
}

std::vector<const Kind *> pending(sqlite3 *db) {
  const QSet<QString> done = marked(db);
  std::vector<const Kind *> left;
  for (const Kind &kind : kinds())
    if (!done.contains(kind.id) && storedBy(db, kind)) left.push_back(&kind);
  return left;
}

// The rows the kind's CHECK constraints refuse now, each as "table key
// (constraint)".
QStringList failingRows(sqlite3 *db, const Kind &kind) {
  QStringList rows;
  const auto deadline = std::chrono::steady_clock::now() + kRowsSearch;
  for (const SqliteCheck &check : sqliteChecksCalling(db, kind.calls)) {
    std::vector<SqliteFailingRow> failing;
    sqliteFailingRows(db, check, kRowsNamed + 1, deadline, failing);
    for (size_t i = 0; i < failing.size() && i < size_t(kRowsNamed); ++i)
      rows << QStringLiteral("%1 %2 (%3)").arg(check.table, failing[i].key, check.shown());
    if (failing.size() > size_t(kRowsNamed))
      rows << QStringLiteral("weitere Zeilen von %1 (%2)").arg(check.table, check.shown());
  }
  return rows;
}

class StoredAnswersStep {
 public:
  // How a kind ended: a refusal lets the next kinds name theirs.
  enum class Outcome { Done, Refused, Failed };

  explicit StoredAnswersStep(SqliteConnection &connection) : c_(connection), db_(connection.handle()) {}

  DbStoredAnswers run() {
    if (pending(db_).empty()) return out_;
    if (!c_.beginTransaction()) return failed(kinds().front(), c_.lastError().text);
    // Another program may have done it since the look above.
    const std::vector<const Kind *> left = pending(db_);
    Outcome outcome = Outcome::Done;
    if (!left.empty() && !hasMarkTable(db_) && !c_.execute(QString::fromLatin1(kMarkDefinition))) {
      failed(*left.front(), c_.lastError().text);
      outcome = Outcome::Failed;
    }
    for (size_t i = 0; i < left.size() && outcome != Outcome::Failed; ++i)
      outcome = std::max(outcome, doKind(*left[i]));
    faultPoint("stored_answers");
    if (outcome == Outcome::Done && c_.commit()) return out_;
    if (outcome == Outcome::Done) failed(*left.front(), c_.lastError().text);
    c_.rollback();
    out_.rows.clear();
    return out_;
  }

 private:
  DbStoredAnswers failed(const Kind &kind, const QString &reason) {
    out_.missing << QStringLiteral("der Neuaufbau der Indizes mit ") + kind.label;
    if (out_.reason.isEmpty()) out_.reason = reason;
    return out_;
  }

  // The kind's rebuild, the rows its CHECKs refuse and its row.
  Outcome doKind(const Kind &kind) {
    SqliteStoredRebuild rebuilt;
    QString message;
    if (rebuildStoredAnswers(db_, kind.calls, rebuilt, &message) != SQLITE_OK) {
      if (rebuilt.refused.isEmpty()) return failed(kind, oracleError(message, QString(), -1).text), Outcome::Failed;
      QStringList reasons;
      if (!out_.reason.isEmpty()) reasons << out_.reason;
      for (const QString &index : rebuilt.refused)
        out_.missing << QStringLiteral("der Neuaufbau des eindeutigen Index %1 mit %2 (Zeilen mit gleichem Schlüssel)")
                            .arg(index, kind.label);
      for (const QString &refusal : rebuilt.refusals) reasons << oracleError(refusal, QString(), -1).text;
      out_.reason = reasons.join(QStringLiteral("; "));
      return Outcome::Refused;
    }
    c_.noteWrite();  // triggers were made again
    QString text = QStringLiteral("Indizes mit %1 neu aufgebaut: ").arg(kind.label) +
                   (rebuilt.indexes.isEmpty() ? QStringLiteral("keine") : rebuilt.indexes.join(QStringLiteral(", ")));
    if (!rebuilt.tables.isEmpty())
      text += QStringLiteral("; berechnete Spalten mit %1 neu berechnet: %2")
                  .arg(kind.label, rebuilt.tables.join(QStringLiteral(", ")));
    const QStringList failing = failingRows(db_, kind);
    const QString failingText = QStringLiteral("Zeilen, die eine Prüfung mit %1 nicht mehr bestehen: %2")
                                    .arg(kind.label, failing.join(QStringLiteral(", ")));
    if (!rebuilt.indexes.isEmpty() || !rebuilt.tables.isEmpty()) out_.rows << text;
    if (!failing.isEmpty()) out_.rows << failingText;
    return mark(kind, failing.isEmpty() ? text : text + QStringLiteral("; ") + failingText) ? Outcome::Done
                                                                                           : Outcome::Failed;
  }

  bool mark(const Kind &kind, const QString &text) {
    std::unique_ptr<DbStatement> st =
        c_.prepare(QStringLiteral("insert into kvd_d1726 (id, bez, ins_date) values (:id, :bez, sysdate)"));
    if (st && st->bindValue(QStringLiteral(":id"), DbValue(kind.id)) &&
        st->bindValue(QStringLiteral(":bez"), DbValue(text.left(kMarkTextLength))) && st->execute())
      return true;
    failed(kind, st ? st->lastError().text : c_.lastError().text);
    return false;
  }

  SqliteConnection &c_;
  sqlite3 *db_;
  DbStoredAnswers out_;
};

}  // namespace

DbStoredAnswers upgradeSqliteStoredAnswers(SqliteConnection &connection) {
  return StoredAnswersStep(connection).run();
}
