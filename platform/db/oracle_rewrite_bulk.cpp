// Rewrites of the bulk import's DDL and MERGE statements for SQLite.
#include "platform/db/oracle_rewrite_bulk.h"

#include "platform/db/oracle_schema.h"
#include "platform/db/oracle_tokens.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

using Tokens = std::vector<OracleToken>;

// A cursor over the tokens of one statement, ignoring a trailing ";".
class Walk {
 public:
  Walk(const QString &sql, const Tokens &tokens) : sql_(sql), t_(tokens), end_(tokens.size()) {
    while (end_ > 0 && t_[end_ - 1].kind == OracleToken::Semicolon) --end_;
  }

  bool atEnd() const { return i_ >= end_; }
  size_t pos() const { return i_; }
  size_t end() const { return end_; }
  const OracleToken &at(size_t k) const { return t_[k]; }

  bool word(const char *lower) {
    if (atEnd() || !t_[i_].isName(lower)) return false;
    ++i_;
    return true;
  }
  bool words(std::initializer_list<const char *> lowers) {
    const size_t start = i_;
    for (const char *w : lowers)
      if (!word(w)) return (i_ = start, false);
    return true;
  }
  // A name token as written.
  bool name(QString &out) {
    if (atEnd() || t_[i_].kind != OracleToken::Name) return false;
    out = text(i_, i_ + 1);
    ++i_;
    return true;
  }
  // A bracketed group: the indexes of the tokens inside it.
  bool group(size_t &from, size_t &to) {
    if (atEnd() || t_[i_].kind != OracleToken::Open || t_[i_].partner < 0) return false;
    from = i_ + 1;
    to = size_t(t_[i_].partner);
    i_ = to + 1;
    return true;
  }
  // Moves to the next token at bracket depth 0, outside CASE ... END, that
  // is one of the words (or to the end); answers the index where it started.
  size_t skipTo(std::initializer_list<const char *> lowers) {
    const size_t start = i_;
    while (!atEnd()) {
      for (const char *w : lowers)
        if (t_[i_].isName(w)) return start;
      const bool group = (t_[i_].kind == OracleToken::Open || t_[i_].isName("case")) && t_[i_].partner > int(i_);
      i_ = group ? size_t(t_[i_].partner) + 1 : i_ + 1;
    }
    return start;
  }
  // The text of tokens [from, to) as written.
  QString text(size_t from, size_t to) const {
    if (from >= to) return QString();
    return sql_.mid(t_[from].start, t_[to - 1].end - t_[from].start);
  }
  // The comma-separated items of tokens [from, to) at depth 0, as token ranges.
  std::vector<std::pair<size_t, size_t>> items(size_t from, size_t to) const {
    std::vector<std::pair<size_t, size_t>> out;
    size_t start = from;
    for (size_t k = from; k < to; ++k) {
      if (t_[k].kind == OracleToken::Open && t_[k].partner > 0) k = size_t(t_[k].partner);
      else if (t_[k].kind == OracleToken::Comma) {
        out.push_back({start, k});
        start = k + 1;
      }
    }
    if (start < to) out.push_back({start, to});
    return out;
  }

 private:
  const QString &sql_;
  const Tokens &t_;
  size_t i_ = 0;
  size_t end_;
};

// The column name of "alias.col" or "col".
QString unqualified(const QString &name) { return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1); }

// ---- CREATE TABLE ... AS SELECT -------------------------------------------------

// "a, b FROM s WHERE 1 = 2" of plain columns of one table, with their
// declared types; empty when the query has another shape or a column is
// unknown.
QString typedColumns(Walk &w, size_t selectAt, const OracleSchema *schema) {
  if (!schema) return QString();
  Walk q = w;
  const size_t listFrom = selectAt + 1;
  q.skipTo({"from"});
  const size_t listTo = q.pos();
  QString table;
  if (!q.word("from") || !q.name(table) || !q.word("where")) return QString();
  if (q.text(q.pos(), q.end()).simplified().remove(QLatin1Char(' ')) != QLatin1String("1=2")) return QString();
  const std::vector<OracleSchemaColumn> *columns = schema->columns(unqualified(table));
  if (!columns) return QString();
  QStringList defs;
  for (const auto &[from, to] : q.items(listFrom, listTo)) {
    if (to != from + 1 || q.at(from).kind != OracleToken::Name) return QString();
    const QString column = q.text(from, to);
    const QString key = unqualified(column).toLower();
    auto it = std::find_if(columns->begin(), columns->end(), [&](const OracleSchemaColumn &c) { return c.name == key; });
    if (it == columns->end()) return QString();
    defs << (unqualified(column) + QLatin1Char(' ') + it->declaredType).trimmed();
  }
  return defs.isEmpty() ? QString() : QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A global temporary table whose rows outlast commits becomes a temporary
// table of the connection: its rows are the session's own, as Oracle's
// are, and its definition goes with the connection as well.
bool preserveRows(Walk &w) { return w.words({"on", "commit", "preserve", "rows"}); }

QString createTable(Walk &w, const OracleSchema *schema) {
  QString table;
  if (!w.word("create")) return QString();
  const bool temporary = w.words({"global", "temporary"});
  if (!w.word("table") || !w.name(table)) return QString();
  const QString head = (temporary ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE ")) + table;
  size_t from = 0, to = 0;
  if (temporary && w.group(from, to))
    return preserveRows(w) && w.atEnd() ? head + QStringLiteral(" (") + w.text(from, to) + QLatin1Char(')') : QString();
  const size_t clauseFrom = w.pos();
  if (temporary && !preserveRows(w)) return QString();
  w.skipTo({"as"});
  const size_t clauseTo = w.pos();
  if (!w.word("as") || w.atEnd() || !w.at(w.pos()).isName("select")) return QString();
  const QString typed = typedColumns(w, w.pos(), schema);
  if (!typed.isEmpty()) return head + typed;
  if (clauseFrom == clauseTo) return QString();  // nothing to drop
  return head + QStringLiteral(" AS ") + w.text(w.pos(), w.end());
}

// ---- ALTER TABLE ... ADD CONSTRAINT ... PRIMARY KEY ---------------------------

QString primaryKeyConstraint(Walk &w) {
  QString table, constraint;
  size_t from = 0, to = 0;
  if (!w.words({"alter", "table"}) || !w.name(table) || !w.words({"add", "constraint"}) || !w.name(constraint) ||
      !w.words({"primary", "key"}) || !w.group(from, to) || !w.atEnd())
    return QString();
  return QStringLiteral("CREATE UNIQUE INDEX ") + constraint + QStringLiteral(" ON ") + table + QStringLiteral(" (") +
         w.text(from, to) + QLatin1Char(')');
}

// ---- MERGE --------------------------------------------------------------------

struct Merge {
  QString target, targetAlias, source, sourceAlias;
  size_t onFrom = 0, onTo = 0;
  bool matched = false, notMatched = false;
  std::vector<std::pair<size_t, size_t>> assignments;
  size_t whereFrom = 0, whereTo = 0;              // WHEN MATCHED ... WHERE
  size_t deleteFrom = 0, deleteTo = 0;            // ... DELETE WHERE
  size_t colsFrom = 0, colsTo = 0, valsFrom = 0, valsTo = 0;
  size_t insertWhereFrom = 0, insertWhereTo = 0;  // WHEN NOT MATCHED ... WHERE
};

bool parseMergeHead(Walk &w, Merge &m) {
  if (!w.words({"merge", "into"}) || !w.name(m.target)) return false;
  if (!w.atEnd() && !w.at(w.pos()).isName("using") && !w.name(m.targetAlias)) return false;
  if (!w.word("using")) return false;
  size_t from = 0, to = 0;
  if (w.group(from, to)) m.source = QLatin1Char('(') + w.text(from, to) + QLatin1Char(')');
  else if (!w.name(m.source)) return false;
  if (!w.atEnd() && !w.at(w.pos()).isName("on") && !w.name(m.sourceAlias)) return false;
  return w.word("on") && w.group(m.onFrom, m.onTo);
}

// A condition up to the next of the words: its token range.
void condition(Walk &w, std::initializer_list<const char *> stops, size_t &from, size_t &to) {
  from = w.pos();
  w.skipTo(stops);
  to = w.pos();
}

bool parseMatched(Walk &w, Merge &m) {
  if (m.matched) return false;
  m.matched = true;
  const size_t from = w.pos();
  w.skipTo({"where", "delete", "when"});
  m.assignments = w.items(from, w.pos());
  if (m.assignments.empty()) return false;
  if (w.word("where")) condition(w, {"delete", "when"}, m.whereFrom, m.whereTo);
  if (w.words({"delete", "where"})) condition(w, {"when"}, m.deleteFrom, m.deleteTo);
  return true;
}

bool parseNotMatched(Walk &w, Merge &m) {
  if (m.notMatched) return false;
  m.notMatched = true;
  if (!w.atEnd() && !w.at(w.pos()).isName("values") && !w.group(m.colsFrom, m.colsTo)) return false;
  if (!w.word("values") || !w.group(m.valsFrom, m.valsTo)) return false;
  if (w.word("where")) condition(w, {"when"}, m.insertWhereFrom, m.insertWhereTo);
  return true;
}

bool parseMergeBranches(Walk &w, Merge &m) {
  while (!w.atEnd()) {
    if (w.words({"when", "matched", "then", "update", "set"})) {
      if (!parseMatched(w, m)) return false;
    } else if (w.words({"when", "not", "matched", "then", "insert"})) {
      if (!parseNotMatched(w, m)) return false;
    } else {
      return false;
    }
  }
  return m.matched || m.notMatched;
}

QString as(const QString &alias) { return alias.isEmpty() ? QString() : QStringLiteral(" AS ") + alias; }

// The name that stands for the target's row in the conditions.
QString targetName(const Merge &m) { return m.targetAlias.isEmpty() ? m.target : m.targetAlias; }

QString targetAs(const Merge &m) { return m.target + as(m.targetAlias); }
QString sourceAs(const Merge &m) { return m.source + as(m.sourceAlias); }

// "(on)" and, when there is one, " AND (condition)".
QString joined(const Walk &w, const Merge &m, size_t from, size_t to) {
  QString text = QLatin1Char('(') + w.text(m.onFrom, m.onTo) + QLatin1Char(')');
  if (to > from) text += QStringLiteral(" AND (") + w.text(from, to) + QLatin1Char(')');
  return text;
}

// The first assignment to a column that the ON condition reads on the
// target's side, or -1: Oracle refuses to update such a column.
int assignedOnColumn(const Walk &w, const Merge &m) {
  const QString prefix = targetName(m).toLower() + QLatin1Char('.');
  QStringList onColumns;
  for (size_t k = m.onFrom; k < m.onTo; ++k)
    if (w.at(k).kind == OracleToken::Name && w.at(k).text.startsWith(prefix)) onColumns << unqualified(w.at(k).text);
  for (const auto &item : m.assignments)
    if (onColumns.contains(unqualified(w.at(item.first).text))) return int(item.first);
  return -1;
}

// "UPDATE t AS d SET a = x.a, ... FROM s AS x WHERE (on) [AND (where)]":
// the target's qualifier goes from the left of each assignment.
QString mergeUpdate(const Walk &w, const Merge &m) {
  QStringList sets;
  for (const auto &[from, to] : m.assignments) {
    if (to < from + 2 || w.at(from).kind != OracleToken::Name) return QString();
    sets << unqualified(w.text(from, from + 1)) + QLatin1Char(' ') + w.text(from + 1, to);
  }
  return QStringLiteral("UPDATE ") + targetAs(m) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
         QStringLiteral(" FROM ") + sourceAs(m) + QStringLiteral(" WHERE ") + joined(w, m, m.whereFrom, m.whereTo);
}

// The source rows that no target row matches, inserted.
QString mergeInsert(const Walk &w, const Merge &m) {
  QString sql = QStringLiteral("INSERT INTO ") + m.target;
  if (m.colsTo > m.colsFrom) {
    QStringList columns;
    for (const auto &[from, to] : w.items(m.colsFrom, m.colsTo)) columns << unqualified(w.text(from, to));
    sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  sql += QStringLiteral(" SELECT ") + w.text(m.valsFrom, m.valsTo) + QStringLiteral(" FROM ") + sourceAs(m) +
         QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") + targetAs(m) + QStringLiteral(" WHERE (") +
         w.text(m.onFrom, m.onTo) + QStringLiteral("))");
  if (m.insertWhereTo > m.insertWhereFrom)
    sql += QStringLiteral(" AND (") + w.text(m.insertWhereFrom, m.insertWhereTo) + QLatin1Char(')');
  return sql;
}

// DELETE WHERE takes only rows the update changed, judged by their new
// values: the rows are noted before the update and deleted after it.
const QString kMergeRows = QStringLiteral("nmq_merge_rows");

QString noteUpdatedRows(const Walk &w, const Merge &m) {
  return QStringLiteral("CREATE TEMP TABLE ") + kMergeRows + QStringLiteral(" AS SELECT ") + targetName(m) +
         QStringLiteral(".rowid AS r FROM ") + targetAs(m) + QStringLiteral(", ") + sourceAs(m) +
         QStringLiteral(" WHERE ") + joined(w, m, m.whereFrom, m.whereTo);
}

QString deleteUpdatedRows(const Walk &w, const Merge &m) {
  return QStringLiteral("DELETE FROM ") + targetAs(m) + QStringLiteral(" WHERE ") + targetName(m) +
         QStringLiteral(".rowid IN (SELECT r FROM ") + kMergeRows + QStringLiteral(") AND EXISTS (SELECT 1 FROM ") +
         sourceAs(m) + QStringLiteral(" WHERE ") + joined(w, m, m.deleteFrom, m.deleteTo) + QLatin1Char(')');
}

// The statements in Oracle's order: the matched rows are updated before
// the unmatched ones are inserted, so no inserted row is updated too.
QString merge(Walk &w, BulkRewriteRefusal *refusal) {
  Merge m;
  if (!parseMergeHead(w, m) || !parseMergeBranches(w, m)) return QString();
  if (const int at = assignedOnColumn(w, m); at >= 0) {
    if (refusal)
      *refusal = {38104, QStringLiteral("Columns referenced in the ON Clause cannot be updated: \"%1\"")
                             .arg(w.text(size_t(at), size_t(at) + 1).toUpper().replace(QLatin1Char('.'), QStringLiteral("\".\""))),
                  w.at(size_t(at)).start};
    return QString();
  }
  QStringList parts;
  const bool deletes = m.deleteTo > m.deleteFrom;
  if (deletes) parts << noteUpdatedRows(w, m);
  if (m.matched) parts << mergeUpdate(w, m);
  if (m.notMatched) parts << mergeInsert(w, m);
  if (deletes) parts << deleteUpdatedRows(w, m) << QStringLiteral("DROP TABLE ") + kMergeRows;
  if (parts.contains(QString())) return QString();
  // One part runs as it is; several run as one block, all or nothing.
  if (parts.size() == 1) return parts.first();
  return QStringLiteral("BEGIN\n") + parts.join(QStringLiteral(";\n")) + QStringLiteral(";\nEND;");
}

}  // namespace

QString rewriteBulkStatement(const QString &sql, const QString &mask, const OracleSchema *schema,
                             BulkRewriteRefusal *refusal) {
  const Tokens tokens = tokenizeOracle(sql, mask);
  if (tokens.empty() || tokens[0].kind != OracleToken::Name) return QString();
  Walk w(sql, tokens);
  if (tokens[0].isName("create")) return createTable(w, schema);
  if (tokens[0].isName("alter")) return primaryKeyConstraint(w);
  if (tokens[0].isName("merge")) return merge(w, refusal);
  return QString();
}
