// The CHECK constraints of a table and the rows that fail them now.
#include "platform/db/sqlite_check_rows.h"

#include "platform/db/oracle_rewrite.h"
#include "platform/db/sqlite_statement.h"

#include <sqlite3.h>

namespace {

// The progress handler looks at the deadline once every this many engine steps, so an expensive
// search stops soon after the time is spent.
constexpr int kStepsPerLook = 1000;
// Searches ask for one row more than this, so that textFor can tell that more rows fail than it
// names.
constexpr int kRowsNamed = 5;  // in an error's text
// One deadline per call of known(), shared by every check that call searches.
constexpr std::chrono::seconds kRowsSearch{2};

// Inner quotes are doubled: a"b becomes "a""b".
QString quotedName(const QString &name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A name as the engine reads it: without its quotes.
QString unquoted(const QString &name) {
  if (name.size() < 2) return name;
  const QChar first = name.front(), last = name.back();
  // Doubled quotes inside collapse: "my""ck" gives my"ck; square brackets have no escape and are
  // only stripped.
  if ((first == u'"' && last == u'"') || (first == u'`' && last == u'`'))
    return name.mid(1, name.size() - 2).replace(QString(2, first), QString(first));
  if (first == u'[' && last == u']') return name.mid(1, name.size() - 2);
  if (first == u'\'' && last == u'\'')
    return name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  return name;
}

// The bracket that closes the one at open, in the masked text; -1 none.
int closingBracket(const QString &mask, int open) {
  // open is the '(' itself, so depth is 1 after the first character, and the ')' that brings it
  // back to 0 closes it.
  int depth = 0;
  for (int i = open; i < mask.size(); ++i) {
    if (mask[i] == u'(') ++depth;
    if (mask[i] == u')' && --depth == 0) return i;
  }
  return -1;
}

std::vector<SqliteCheck> checksOfDefinition(const QString &table, const QString &sql) {
  static const QRegularExpression check(QStringLiteral("\\bcheck\\s*\\("), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression named(QStringLiteral("\\bconstraint\\s+(\\S+)\\s+$"),
                                        QRegularExpression::CaseInsensitiveOption);
  const QString mask = maskOracleStatement(sql);
  std::vector<SqliteCheck> checks;
  for (const auto &m : check.globalMatch(mask)) {
    // The pattern ends with the '(', so capturedEnd() - 1 is its position.
    const int open = int(m.capturedEnd()) - 1, close = closingBracket(mask, open);
    // An unclosed bracket ends the scan; checks written after it are not read.
    if (close < 0) break;
    SqliteCheck c;
    c.table = table;
    c.expression = sql.mid(open + 1, close - open - 1).trimmed();
    // A name counts only where the text before CHECK ends in "CONSTRAINT <name>": "CONSTRAINT ck_a
    // CHECK (a > 0)" gives ck_a.
    if (const auto n = named.match(mask.left(m.capturedStart())); n.hasMatch())
      c.name = unquoted(sql.mid(n.capturedStart(1), n.capturedLength(1)));
    checks.push_back(c);
  }
  return checks;
}

// The tables of the main schema with "check" in their definition.
std::vector<std::pair<QString, QString>> tablesWithChecks(sqlite3 *db) {
  std::vector<std::pair<QString, QString>> tables;
  sqlite3_stmt *st = nullptr;
  // The instr filter is coarse: a definition that holds "check" only in a column name passes, and
  // checksOfDefinition then finds no checks. ORDER BY rowid keeps the schema's order.
  if (sqlite3_prepare_v2(db,
                         "SELECT name, sql FROM main.sqlite_master WHERE type = 'table' AND sql IS NOT NULL "
                         "AND instr(lower(sql), 'check') > 0 ORDER BY rowid",
                         -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(sqliteColumnText(st, 0), sqliteColumnText(st, 1));
  // When prepare fails, st is null, finalizing it does nothing, and the list stays empty.
  sqlite3_finalize(st);
  return tables;
}

// The columns of the table's primary key in their order; empty for none.
QStringList primaryKey(sqlite3 *db, const QString &table) {
  QStringList columns;
  sqlite3_stmt *st = nullptr;
  // The table name goes into a string literal with its quotes doubled; ORDER BY pk gives the
  // columns of a composite key in key order.
  const QByteArray text =
      ("SELECT name FROM pragma_table_info('" + QString(table).replace(QLatin1Char('\''), QStringLiteral("''")) +
       "', 'main') WHERE pk > 0 ORDER BY pk")
          .toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) columns << sqliteColumnText(st, 0);
  sqlite3_finalize(st);
  return columns;
}

// Whether the statement holds the literal as a whole, not as a part of a
// longer literal, name or number.
bool holdsLiteral(const QString &sql, const QString &literal) {
  // '.' counts as part of a word, so 1 is not found whole in 1.5, nor in x1 or 17.
  const auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; };
  for (qsizetype at = sql.indexOf(literal); at >= 0; at = sql.indexOf(literal, at + 1)) {
    const qsizetype end = at + literal.size();
    // A quoted literal must not touch another quote: 'V4' inside 'V4''s' ends at a quote and is
    // rejected.
    const bool quotedLiteral = literal.startsWith(u'\'');
    if (quotedLiteral ? (at == 0 || sql[at - 1] != u'\'') && (end == sql.size() || sql[end] != u'\'')
                      : (at == 0 || !word(sql[at - 1])) && (end == sql.size() || !word(sql[end])))
      return true;
  }
  return false;
}

// Whether the write names each value of the row's key.
bool touches(const QString &write, const SqliteFailingRow &row) {
  // A row without key values never counts as touched.
  if (row.literals.isEmpty()) return false;
  for (const QString &literal : row.literals)
    if (!holdsLiteral(write, literal)) return false;
  return true;
}

// A nonzero answer interrupts the statement, so sqlite3_step stops returning rows and the search
// keeps what it found.
int pastDeadline(void *deadline) {
  return std::chrono::steady_clock::now() > *static_cast<std::chrono::steady_clock::time_point *>(deadline) ? 1 : 0;
}

}  // namespace

std::vector<SqliteCheck> sqliteTableChecks(sqlite3 *db, const QString &table) {
  // The first table whose name matches regardless of letter case is read.
  for (const auto &[name, sql] : tablesWithChecks(db))
    if (name.compare(table, Qt::CaseInsensitive) == 0) return checksOfDefinition(name, sql);
  return {};
}

std::vector<SqliteCheck> sqliteChecksCalling(sqlite3 *db, const QRegularExpression &calls) {
  std::vector<SqliteCheck> found;
  for (const auto &[name, sql] : tablesWithChecks(db))
    for (const SqliteCheck &check : checksOfDefinition(name, sql))
      if (maskOracleStatement(check.expression).contains(calls)) found.push_back(check);
  return found;
}

bool sqliteFailingRows(sqlite3 *db, const SqliteCheck &check, int max, std::chrono::steady_clock::time_point deadline,
                       std::vector<SqliteFailingRow> &rows, const QString &among) {
  QStringList key = primaryKey(db, check.table);
  // A table without a declared primary key is keyed by rowid.
  if (key.isEmpty()) key << QStringLiteral("rowid");
  QStringList values;
  for (const QString &column : key) values << QStringLiteral("quote(%1)").arg(quotedName(column));
  // For key id, table T, check a > 0 and max 6: SELECT quote("id") FROM main."T" WHERE (1) AND NOT
  // (a > 0) LIMIT 6. NOT of NULL is NULL, so rows where the check answers NULL are not returned.
  const QByteArray sql = QStringLiteral("SELECT %1 FROM main.%2 WHERE (%3) AND NOT (%4) LIMIT %5")
                             .arg(values.join(QStringLiteral(", ")), quotedName(check.table),
                                  among.isEmpty() ? QStringLiteral("1") : among, check.expression)
                             .arg(max)
                             .toUtf8();
  sqlite3_stmt *st = nullptr;
  // Only a statement that reads is run; an expression that makes it anything else gives false.
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK || !sqlite3_stmt_readonly(st)) {
    sqlite3_finalize(st);
    return false;
  }
  // The handler gets the address of the local deadline and is removed below, before that copy goes
  // out of scope.
  sqlite3_progress_handler(db, kStepsPerLook, pastDeadline, &deadline);
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList shown, condition, literals;
    for (int i = 0; i < key.size(); ++i) {
      literals << sqliteColumnText(st, i);
      shown << key[i] + QStringLiteral(" = ") + literals.back();
      condition << quotedName(key[i]) + QStringLiteral(" = ") + literals.back();
    }
    // Key (a, b) gives the key "a = 1, b = 'x'" and the condition "a" = 1 AND "b" = 'x' with the
    // column names quoted.
    rows.push_back({shown.join(QStringLiteral(", ")), condition.join(QStringLiteral(" AND ")), literals});
  }
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  sqlite3_finalize(st);
  return true;
}

const std::vector<SqliteCheckErrors::Known> &SqliteCheckErrors::known(sqlite3 *db, const QString &shown) {
  const auto deadline = std::chrono::steady_clock::now() + kRowsSearch;
  if (const auto it = known_.constFind(shown); it != known_.constEnd()) {
    // Only whether the rows found before still fail: the operator may have
    // mended them since.
    std::vector<Known> again;
    // Each known check is searched again only among its earlier rows, joined as (cond1) OR
    // (cond2).
    for (const Known &k : *it) {
      QStringList among;
      for (const SqliteFailingRow &row : k.rows) among << QLatin1Char('(') + row.condition + QLatin1Char(')');
      Known now{k.check, {}};
      // A check with no earlier rows is not searched again and keeps none.
      if (!among.isEmpty())
        sqliteFailingRows(db, k.check, kRowsNamed + 1, deadline, now.rows, among.join(QStringLiteral(" OR ")));
      again.push_back(now);
    }
    // The entry is replaced, so a mended row drops out for every later error.
    return *known_.insert(shown, again);
  }
  std::vector<Known> found;
  for (const auto &[table, sql] : tablesWithChecks(db)) {
    for (const SqliteCheck &check : checksOfDefinition(table, sql)) {
      // shown() must equal the error's text exactly, and the check must call one of the matched
      // functions.
      if (check.shown() != shown || !maskOracleStatement(check.expression).contains(calls_)) continue;
      Known k{check, {}};
      sqliteFailingRows(db, check, kRowsNamed + 1, deadline, k.rows);
      found.push_back(k);
    }
  }
  // Stored even when empty, so each check is searched in full only at its first error.
  return *known_.insert(shown, found);
}

QString SqliteCheckErrors::textFor(sqlite3 *db, const QString &message, const QString &write) {
  static const QString prefix = QStringLiteral("CHECK constraint failed: ");
  if (!message.startsWith(prefix)) return QString();
  QString text;
  for (const Known &k : known(db, message.mid(prefix.size()))) {
    QStringList keys;
    for (const SqliteFailingRow &row : k.rows)
      if (touches(write, row)) keys << row.key;
    if (keys.isEmpty()) continue;
    // Six keys mean more than five rows fail: the sixth is shown as "...".
    if (keys.size() > kRowsNamed) keys.back() = QStringLiteral("...");
    // One clause per check whose failing rows the write touched, appended one after another.
    text += QStringLiteral(" - Zeilen der Tabelle %1, die die Prüfung nicht bestehen: %2")
                .arg(k.check.table, keys.join(QStringLiteral("; ")));
  }
  return text;
}
