// The one-time step that brings a database file an earlier version wrote up
// to the engine's answers.
#include "platform/db/sqlite_stored_answers.h"

#include "platform/db/oracle_errors.h"
#include "platform/db/oracle_rewrite.h"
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

// A table's row of kvd_d1726: its part of the kind done while another
// table's was refused.
QString tableMark(const Kind &kind, const QString &table) { return kind.id + QLatin1Char(' ') + table.toUpper(); }

// The tables (lower case) whose part of the kind is marked done.
QSet<QString> tablesMarked(const QSet<QString> &marks, const Kind &kind) {
  QSet<QString> tables;
  const QString prefix = kind.id + QLatin1Char(' ');
  for (const QString &mark : marks)
    if (mark.startsWith(prefix)) tables.insert(mark.mid(prefix.size()).toLower());
  return tables;
}

// The id of a further row of the texts of the row id: its piece, with "+"
// where it goes on with the line of the row before.
QString continuedId(const QString &id, int piece, bool goesOn) {
  return id + QLatin1Char(':') + QString::number(piece) + (goesOn ? QStringLiteral("+") : QString());
}

// The row of kvd_d1726 that says the row of id was named at a start.
QString reportedMark(const QString &id) { return QStringLiteral("GEMELDET ") + id; }

std::vector<const Kind *> pending(sqlite3 *db) {
  const QSet<QString> done = marked(db);
  std::vector<const Kind *> left;
  for (const Kind &kind : kinds())
    if (!done.contains(kind.id) && storedBy(db, kind)) left.push_back(&kind);
  return left;
}

// The expression with the shadowed functions' calls made Oracle's
// ("upper(" to "nmq_upper("): what the earlier version answered by them.
QString withOracleFunctions(const QString &expression) {
  const QString mask = maskOracleStatement(expression);
  QString text = expression;
  QList<qsizetype> starts;
  for (const auto &m : earlierFunctionCalls().globalMatch(mask)) starts << m.capturedStart();
  for (qsizetype i = starts.size() - 1; i >= 0; --i) text.insert(starts[i], QStringLiteral("nmq_"));
  return text;
}

// The rows the kind's CHECK constraints refuse now, each as "table key
// (constraint)". A CHECK that calls LIKE and the functions names a row
// under the functions where their earlier answers let it pass, else under
// LIKE: each row once, under the function that makes it fail.
QStringList failingRows(sqlite3 *db, const Kind &kind) {
  QStringList rows;
  const auto deadline = std::chrono::steady_clock::now() + kRowsSearch;
  const bool functions = kind.id == kinds().back().id;
  const QRegularExpression &other = functions ? earlierLikeCalls() : earlierFunctionCalls();
  for (const SqliteCheck &check : sqliteChecksCalling(db, kind.calls)) {
    QString among;
    if (maskOracleStatement(check.expression).contains(other))
      among = QStringLiteral("(%1) IS %2 FALSE")
                  .arg(withOracleFunctions(check.expression), functions ? QStringLiteral("NOT") : QString());
    std::vector<SqliteFailingRow> failing;
    sqliteFailingRows(db, check, kRowsNamed + 1, deadline, failing, among);
    for (size_t i = 0; i < failing.size() && i < size_t(kRowsNamed); ++i)
      rows << QStringLiteral("%1 %2 (%3)").arg(check.table, failing[i].key, check.shown());
    if (failing.size() > size_t(kRowsNamed))
      rows << QStringLiteral("weitere Zeilen von %1 (%2)").arg(check.table, check.shown());
  }
  return rows;
}

class StoredAnswersStep {
 public:
  // How a kind ended: a refusal lets the next kinds do theirs.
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
    const QSet<QString> marks = marked(db_);
    for (size_t i = 0; i < left.size() && outcome != Outcome::Failed; ++i)
      outcome = std::max(outcome, doKind(*left[i], tablesMarked(marks, *left[i])));
    faultPoint("stored_answers");
    if (outcome != Outcome::Failed && c_.commit()) return out_;
    if (outcome != Outcome::Failed) failed(*left.front(), c_.lastError().text);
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

  static QString rebuiltText(const Kind &kind, const QStringList &indexes, const QStringList &tables) {
    QString text = QStringLiteral("Indizes mit %1 neu aufgebaut: ").arg(kind.label) +
                   (indexes.isEmpty() ? QStringLiteral("keine") : indexes.join(QStringLiteral(", ")));
    if (!tables.isEmpty())
      text += QStringLiteral("; berechnete Spalten mit %1 neu berechnet: %2").arg(kind.label, tables.join(QStringLiteral(", ")));
    return text;
  }

  // The kind's rebuild of the tables not yet done, and its row; where a
  // table's unique index refused, a row for each table done instead, and
  // the kind stays open for the refused ones.
  Outcome doKind(const Kind &kind, const QSet<QString> &doneBefore) {
    SqliteStoredRebuild rebuilt;
    QString message;
    // A table an earlier kind's unique index held back waits for that one,
    // named once, under it.
    if (rebuildStoredAnswers(db_, kind.calls, rebuilt, &message, doneBefore + heldBack_) != SQLITE_OK)
      return failed(kind, oracleError(message, QString(), -1).text), Outcome::Failed;
    c_.noteWrite();  // triggers were made again
    for (const QString &table : rebuilt.refusedTables) heldBack_.insert(table.toLower());
    if (!rebuilt.refusedTables.isEmpty() || waitsForHeldBack(kind, doneBefore)) {
      QStringList reasons;
      if (!out_.reason.isEmpty()) reasons << out_.reason;
      for (const QString &index : rebuilt.refused)
        out_.missing << QStringLiteral("der Neuaufbau des eindeutigen Index %1 mit %2 (Zeilen mit gleichem Schlüssel)")
                            .arg(index, kind.label);
      for (const QString &refusal : rebuilt.refusals) reasons << oracleError(refusal, QString(), -1).text;
      out_.reason = reasons.join(QStringLiteral("; "));
      for (const SqliteStoredRebuild::Table &table : rebuilt.done) {
        const QString text =
            rebuiltText(kind, table.indexes, table.recomputed ? QStringList{table.name} : QStringList());
        out_.rows << text;
        if (!mark(tableMark(kind, table.name), kind, {text})) return Outcome::Failed;
      }
      return Outcome::Refused;
    }
    const QString text = rebuiltText(kind, rebuilt.indexes, rebuilt.tables);
    const QStringList failing = failingRows(db_, kind);
    const QString failingText = QStringLiteral("Zeilen, die eine Prüfung mit %1 nicht mehr bestehen: %2")
                                    .arg(kind.label, failing.join(QStringLiteral(", ")));
    QStringList named;
    if (!rebuilt.indexes.isEmpty() || !rebuilt.tables.isEmpty()) named << text;
    if (!failing.isEmpty()) named << failingText;
    out_.rows << named;
    // A row with nothing to name is named already.
    if (!mark(kind.id, kind, named.isEmpty() ? QStringList{text} : named)) return Outcome::Failed;
    return named.isEmpty() && !mark(reportedMark(kind.id), kind, {text}) ? Outcome::Failed : Outcome::Done;
  }

  // The row id holds the first piece of the texts; each further piece a
  // row of its own (continuedId), so that every text is kept whole
  // however long, and a start names each text as one line.
  bool waitsForHeldBack(const Kind &kind, const QSet<QString> &doneBefore) const {
    if (heldBack_.isEmpty()) return false;
    std::vector<StoredTable> tables;
    storedAnswerTables(db_, kind.calls, tables);
    for (const StoredTable &table : tables)
      if (heldBack_.contains(table.name.toLower()) && !doneBefore.contains(table.name.toLower())) return true;
    return false;
  }

  bool mark(const QString &id, const Kind &kind, const QStringList &texts) {
    int piece = 0;
    for (const QString &text : texts)
      for (qsizetype at = 0; at == 0 || at < text.size(); at += kMarkTextLength, ++piece)
        if (!markRow(piece == 0 ? id : continuedId(id, piece, at > 0), kind, text.mid(at, kMarkTextLength)))
          return false;
    return true;
  }

  bool markRow(const QString &id, const Kind &kind, const QString &text) {
    std::unique_ptr<DbStatement> st =
        c_.prepare(QStringLiteral("insert into kvd_d1726 (id, bez, ins_date) values (:id, :bez, sysdate)"));
    if (st && st->bindValue(QStringLiteral(":id"), DbValue(id)) && st->bindValue(QStringLiteral(":bez"), DbValue(text)) &&
        st->execute())
      return true;
    failed(kind, st ? st->lastError().text : c_.lastError().text);
    return false;
  }

  SqliteConnection &c_;
  sqlite3 *db_;
  DbStoredAnswers out_;
  QSet<QString> heldBack_;  // tables (lower case) a unique index refused in this run
};

}  // namespace

DbStoredAnswers upgradeSqliteStoredAnswers(SqliteConnection &connection) {
  return StoredAnswersStep(connection).run();
}

namespace {

const QString kAwaitingStepText = QStringLiteral(
    " wird nicht geschrieben, bis ihre Indizes neu aufgebaut sind, die eine frühere Version schrieb (siehe "
    "docs/installation-over-the-years.md, \"A table whose rebuild waits\")");

}  // namespace

DbError sqliteAwaitingStepError(const QString &table) {
  return oracleError(1031, QStringLiteral("Die Tabelle %1").arg(table) + kAwaitingStepText);
}

bool isAwaitingRebuildRefusal(const QString &text) {
  return text.contains(QStringLiteral("ORA-01031: Die Tabelle ")) && text.contains(kAwaitingStepText);
}

QSet<QString> sqliteTablesAwaitingStep(sqlite3 *db) {
  QSet<QString> awaiting;
  const QSet<QString> marks = marked(db);
  for (const Kind &kind : kinds()) {
    if (marks.contains(kind.id) || !storedBy(db, kind)) continue;
    const QSet<QString> done = tablesMarked(marks, kind);
    std::vector<StoredTable> tables;
    storedAnswerTables(db, kind.calls, tables);
    for (const StoredTable &table : tables)
      if (!done.contains(table.name.toLower())) awaiting.insert(table.name.toLower());
  }
  return awaiting;
}

bool takeUnreportedStoredAnswers(SqliteConnection &connection, QStringList &texts, QStringList &ids) {
  sqlite3 *db = connection.handle();
  if (!hasMarkTable(db)) return true;
  std::vector<std::pair<QString, QString>> rows;  // id, bez
  sqlite3_stmt *st = nullptr;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT id, bez FROM main.kvd_d1726 m WHERE upper(id) NOT LIKE 'GEMELDET %' "
                              "AND NOT EXISTS (SELECT 1 FROM main.kvd_d1726 r WHERE upper(r.id) = 'GEMELDET ' || upper(m.id)) "
                              "ORDER BY ins_date, rowid",
                              -1, &st, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    rows.emplace_back(sqliteColumnText(st, 0), sqliteColumnText(st, 1));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return false;
  // A row of an earlier version says "keine" where it rebuilt nothing.
  QStringList nothing;
  for (const Kind &kind : kinds()) nothing << QStringLiteral("Indizes mit %1 neu aufgebaut: keine").arg(kind.label);
  QStringList lines;
  for (const auto &row : rows) {
    ids << row.first;
    if (row.first.endsWith(QLatin1Char('+')) && !lines.isEmpty())
      lines.last() += row.second;
    else
      lines << row.second.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  for (const QString &line : lines)
    if (!nothing.contains(line)) texts << line;
  return true;
}

bool markStoredAnswersNamedIn(SqliteConnection &connection, const QStringList &ids) {
  if (ids.isEmpty()) return true;
  const bool own = !connection.inTransaction();
  if (own && !connection.beginTransaction()) return false;
  bool ok = true;
  // Two starts at once may both have named a row: it is marked once.
  for (qsizetype i = 0; ok && i < ids.size(); ++i) {
    std::unique_ptr<DbStatement> insert = connection.prepare(
        QStringLiteral("insert into kvd_d1726 (id, bez, ins_date) select :id, :bez, sysdate "
                       "where not exists (select 1 from kvd_d1726 where upper(id) = upper(:same))"));
    const DbValue id(reportedMark(ids[i]));
    ok = insert && insert->bindValue(QStringLiteral(":id"), id) &&
         insert->bindValue(QStringLiteral(":bez"), DbValue(QStringLiteral("beim Start gemeldet"))) &&
         insert->bindValue(QStringLiteral(":same"), id) && insert->execute();
  }
  if (own && ok) ok = connection.commit();
  if (own && !ok) connection.rollback();
  return ok;
}
