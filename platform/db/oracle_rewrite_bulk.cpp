// Rewrites of the bulk import's DDL and MERGE statements for SQLite.
#include "platform/db/oracle_rewrite_bulk.h"

#include "platform/db/oracle_schema.h"
#include "platform/db/oracle_tokens.h"

#include <QHash>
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
  // The statement's text between two offsets.
  QString span(int from, int to) const { return sql_.mid(from, to - from); }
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
  size_t sourceFrom = 0, sourceTo = 0;            // a bracketed source's tokens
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
  if (w.group(m.sourceFrom, m.sourceTo)) m.source = QLatin1Char('(') + w.text(m.sourceFrom, m.sourceTo) + QLatin1Char(')');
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

// "INSERT INTO into (cols) SELECT vals FROM s AS x WHERE ".
QString insertSelect(const Walk &w, const Merge &m, const QString &into) {
  QString sql = QStringLiteral("INSERT INTO ") + into;
  if (m.colsTo > m.colsFrom) {
    QStringList columns;
    for (const auto &[from, to] : w.items(m.colsFrom, m.colsTo)) columns << unqualified(w.text(from, to));
    sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  return sql + QStringLiteral(" SELECT ") + w.text(m.valsFrom, m.valsTo) + QStringLiteral(" FROM ") + sourceAs(m) +
         QStringLiteral(" WHERE ");
}

// The source rows that no target row matches, inserted.
QString mergeInsert(const Walk &w, const Merge &m) {
  QString sql = insertSelect(w, m, m.target) + QStringLiteral("NOT EXISTS (SELECT 1 FROM ") + targetAs(m) +
                QStringLiteral(" WHERE (") + w.text(m.onFrom, m.onTo) + QStringLiteral("))");
  if (m.insertWhereTo > m.insertWhereFrom)
    sql += QStringLiteral(" AND (") + w.text(m.insertWhereFrom, m.insertWhereTo) + QLatin1Char(')');
  return sql;
}

// ---- MERGE as one upsert -------------------------------------------------------
//
// "INSERT INTO t AS d (cols) SELECT vals FROM s AS x WHERE true ON CONFLICT
// (key) DO UPDATE SET a = <expr> WHERE <cond>" passes over the source once.
// It gives the update-then-insert result only where it is proven: the ON
// condition compares a key of the target, its only unique one, with the
// same source columns, which the insert writes into it unchanged; the
// source holds each key once (a unique index); the target has no NOT NULL
// column outside the key, no CHECK, no STRICT types and no trigger, which
// the trial insert of a matched row would meet; and every source column
// the update reads is inserted unchanged into a column of the same type
// and collation, so excluded.<column> is the same value. "WHERE true"
// keeps SQLite from reading the ON of ON CONFLICT as a join's.

struct Upsert {
  QString targetPrefix, sourcePrefix;   // "d.", "x."
  QHash<QString, QString> insertedAs;   // source column: the insert column it fills unchanged, as written
  QStringList keyTarget, keySource;     // the ON's columns, lower case
  QStringList conflict;                 // the ON's target columns as written
};

// "d.a = x.a AND d.b = x.b" in either order of each pair.
bool onKey(const Walk &w, const Merge &m, Upsert &u) {
  for (size_t k = m.onFrom; k < m.onTo; k += 4) {
    if (k + 3 > m.onTo || w.at(k).kind != OracleToken::Name || !w.at(k + 1).isOperator("=") ||
        w.at(k + 2).kind != OracleToken::Name || (k + 3 < m.onTo && !w.at(k + 3).isName("and")))
      return false;
    const bool targetFirst = w.at(k).text.startsWith(u.targetPrefix);
    const size_t t = targetFirst ? k : k + 2, x = targetFirst ? k + 2 : k;
    const QString target = w.at(t).text.mid(u.targetPrefix.size()), source = w.at(x).text.mid(u.sourcePrefix.size());
    if (!w.at(t).text.startsWith(u.targetPrefix) || !w.at(x).text.startsWith(u.sourcePrefix) ||
        target.contains(QLatin1Char('.')) || source.contains(QLatin1Char('.')) || u.keyTarget.contains(target))
      return false;
    u.keyTarget << target;
    u.keySource << source;
    u.conflict << unqualified(w.text(t, t + 1));
  }
  return !u.keyTarget.isEmpty();
}

// The declared type and collation of a column, to compare two columns by.
QString columnKind(const std::vector<OracleSchemaColumn> &columns, const OracleSchemaRules &rules, const QString &name) {
  for (const OracleSchemaColumn &c : columns)
    if (c.name == name) return c.declaredType.simplified().toUpper() + QLatin1Char('/') + rules.collations.value(name);
  return QString();
}

// The source columns the insert writes unchanged into a column of the
// same type and collation.
bool insertCopies(const Walk &w, const Merge &m, const OracleSchema &schema, Upsert &u) {
  const auto columns = w.items(m.colsFrom, m.colsTo), values = w.items(m.valsFrom, m.valsTo);
  const auto *targetColumns = schema.columns(m.target), *sourceColumns = schema.columns(m.source);
  const OracleSchemaRules *targetRules = schema.rules(m.target), *sourceRules = schema.rules(m.source);
  if (columns.empty() || columns.size() != values.size() || !targetColumns || !sourceColumns || !targetRules ||
      !sourceRules)
    return false;
  for (size_t i = 0; i < columns.size(); ++i) {
    const auto [cf, ct] = columns[i];
    const auto [vf, vt] = values[i];
    if (ct != cf + 1 || w.at(cf).kind != OracleToken::Name) return false;
    if (vt != vf + 1 || !w.at(vf).text.startsWith(u.sourcePrefix) || w.at(vf).kind != OracleToken::Name) continue;
    const QString source = w.at(vf).text.mid(u.sourcePrefix.size());
    const QString kind = columnKind(*sourceColumns, *sourceRules, source);
    if (!kind.isEmpty() && kind == columnKind(*targetColumns, *targetRules, unqualified(w.at(cf).text)) &&
        !u.insertedAs.contains(source))
      u.insertedAs.insert(source, unqualified(w.text(cf, cf + 1)));
  }
  return true;
}

// The key columns with their collations, sorted, to compare as sets.
QStringList keyOf(const QStringList &columns, const QStringList &collations) {
  QStringList key;
  for (qsizetype i = 0; i < columns.size(); ++i) key << columns[i] + QLatin1Char('/') + collations.value(i);
  key.sort();
  return key;
}

// The target's only unique key is the ON's, compared as the ON compares;
// a unique key of the source within the ON's columns holds each key once.
bool keysHold(const Merge &m, const OracleSchema &schema, const Upsert &u) {
  const OracleSchemaRules &target = *schema.rules(m.target), &source = *schema.rules(m.source);
  QStringList collations;
  for (qsizetype i = 0; i < u.keyTarget.size(); ++i) {
    if (u.insertedAs.value(u.keySource[i]).toLower() != u.keyTarget[i]) return false;
    collations << target.collations.value(u.keyTarget[i]);
  }
  if (target.unique.size() != 1 || target.otherUnique || keyOf(target.unique[0].columns, target.unique[0].collations) !=
                                       keyOf(u.keyTarget, collations))
    return false;
  if (target.rowChecks) return false;
  for (const QString &column : target.notNull)
    if (!u.keyTarget.contains(column)) return false;
  return std::any_of(source.unique.begin(), source.unique.end(), [&](const OracleSchemaKey &key) {
    for (qsizetype i = 0; i < key.columns.size(); ++i) {
      const qsizetype at = u.keySource.indexOf(key.columns[i]);
      if (at < 0 || key.collations[i] != collations[at]) return false;
    }
    return true;
  });
}

// An expression of the update with each source column read as excluded.<the
// insert column>; empty when it reads a source column otherwise (not
// inserted unchanged, unqualified, in a subquery) or names another table.
// A function's name (dbms_lob.compare) reads no column.
QString excludedExpression(const Walk &w, size_t from, size_t to, const Upsert &u,
                           const std::vector<OracleSchemaColumn> &sourceColumns) {
  QString out;
  int offset = w.at(from).start;
  for (size_t k = from; k < to; ++k) {
    const OracleToken &t = w.at(k);
    out += w.span(offset, t.start);
    offset = t.end;
    QString text = w.text(k, k + 1);
    if (t.kind == OracleToken::QuotedName || t.isName("select")) return QString();
    const bool call = k + 1 < to && w.at(k + 1).kind == OracleToken::Open;
    if (t.kind == OracleToken::Name && call) {
      // the name stays as written
    } else if (t.kind == OracleToken::Name && t.text.startsWith(u.sourcePrefix)) {
      text = u.insertedAs.value(t.text.mid(u.sourcePrefix.size()));
      if (text.isEmpty()) return QString();
      text = QStringLiteral("excluded.") + text;
    } else if (t.kind == OracleToken::Name && t.text.contains(QLatin1Char('.'))) {
      if (!t.text.startsWith(u.targetPrefix)) return QString();
    } else if (t.kind == OracleToken::Name && std::any_of(sourceColumns.begin(), sourceColumns.end(), [&](const auto &c) {
                 return c.name == t.text;
               })) {
      return QString();
    }
    out += text;
  }
  return out;
}

// The words after which a query is more than the rows of one table
// filtered by a condition.
bool isClauseWord(const QString &lower) {
  static const QStringList words{QStringLiteral("select"), QStringLiteral("from"),    QStringLiteral("union"),
                                 QStringLiteral("intersect"), QStringLiteral("except"), QStringLiteral("minus"),
                                 QStringLiteral("order"),  QStringLiteral("group"),   QStringLiteral("having"),
                                 QStringLiteral("connect"), QStringLiteral("start"),  QStringLiteral("limit"),
                                 QStringLiteral("offset"), QStringLiteral("fetch"),   QStringLiteral("window"),
                                 QStringLiteral("join")};
  return words.contains(lower);
}

// A source "(SELECT * FROM s WHERE c)" whose condition reads only s's own
// columns, unqualified, and holds no query: its rows are some of s's, each
// key at most once where s holds it once, and reading s with the condition
// gives them. False for any other shape.
bool filteredTable(const Walk &w, const Merge &m, QString &table, QString &condition) {
  const size_t k = m.sourceFrom, to = m.sourceTo;
  if (to < k + 6 || !w.at(k).isName("select") || !w.at(k + 1).isOperator("*") || !w.at(k + 2).isName("from") ||
      w.at(k + 3).kind != OracleToken::Name || w.at(k + 3).text.contains(QLatin1Char('.')) ||
      !w.at(k + 4).isName("where"))
    return false;
  for (size_t i = k + 5; i < to; ++i) {
    const OracleToken &t = w.at(i);
    if (t.kind == OracleToken::QuotedName || t.kind == OracleToken::Semicolon ||
        (t.kind == OracleToken::Name && (t.text.contains(QLatin1Char('.')) || isClauseWord(t.text))))
      return false;
  }
  table = w.text(k + 3, k + 4);
  condition = w.text(k + 5, to);
  return true;
}

// The MERGE as one upsert, or an empty text when it is not proven the same.
// A source of some of a table's rows (filteredTable) reads that table with
// its condition.
QString mergeUpsert(const Walk &w, const Merge &merge, const OracleSchema *schema) {
  Merge m = merge;
  QString condition;
  if (m.source.startsWith(QLatin1Char('(')) && (m.sourceAlias.isEmpty() || !filteredTable(w, merge, m.source, condition)))
    return QString();
  if (!schema || !m.matched || !m.notMatched || m.deleteTo > m.deleteFrom || m.insertWhereTo > m.insertWhereFrom)
    return QString();
  Upsert u;
  u.targetPrefix = targetName(m).toLower() + QLatin1Char('.');
  u.sourcePrefix = (m.sourceAlias.isEmpty() ? m.source : m.sourceAlias).toLower() + QLatin1Char('.');
  const QString excluded = QStringLiteral("excluded.");
  if (u.targetPrefix == u.sourcePrefix || u.targetPrefix == excluded || u.sourcePrefix == excluded ||
      !onKey(w, m, u) || !insertCopies(w, m, *schema, u) || !keysHold(m, *schema, u))
    return QString();
  const std::vector<OracleSchemaColumn> &sourceColumns = *schema->columns(m.source);
  QStringList sets;
  for (const auto &[from, to] : m.assignments) {
    const OracleToken &column = w.at(from);
    if (to < from + 3 || column.kind != OracleToken::Name || !w.at(from + 1).isOperator("=") ||
        (column.text.contains(QLatin1Char('.')) && !column.text.startsWith(u.targetPrefix)))
      return QString();
    const QString value = excludedExpression(w, from + 2, to, u, sourceColumns);
    if (value.isEmpty()) return QString();
    sets << unqualified(w.text(from, from + 1)) + QStringLiteral(" = ") + value;
  }
  QString sql = insertSelect(w, m, targetAs(m)) +
                (condition.isEmpty() ? QStringLiteral("true") : QLatin1Char('(') + condition + QLatin1Char(')')) +
                QStringLiteral(" ON CONFLICT (") +
                u.conflict.join(QStringLiteral(", ")) + QStringLiteral(") DO UPDATE SET ") + sets.join(QStringLiteral(", "));
  if (m.whereTo > m.whereFrom) {
    const QString condition = excludedExpression(w, m.whereFrom, m.whereTo, u, sourceColumns);
    if (condition.isEmpty()) return QString();
    sql += QStringLiteral(" WHERE ") + condition;
  }
  return sql;
}

// ---- A MERGE that only updates, through the source's key -------------------------
//
// "UPDATE t AS d SET (a, b) = (SELECT <a>, <b> FROM s AS x WHERE (on) [AND
// (where)]) WHERE d.rowid IN (SELECT d.rowid FROM t AS d, s AS x WHERE (on)
// [AND (where)])": the join keeps only the rows to update, and each of them
// reads its source row through the source's index, where UPDATE ... FROM
// first copies the rows of the join, a long value of them twice over. Only
// where the ON compares the columns of a unique key of the source with
// target columns of the same collation: then a target row has one source
// row at most, found through that key's index.

bool sourceKeyHolds(const Merge &m, const OracleSchema &schema, const Upsert &u) {
  const OracleSchemaRules *source = schema.rules(m.source), *target = schema.rules(m.target);
  if (!source || !target) return false;
  return std::any_of(source->unique.begin(), source->unique.end(), [&](const OracleSchemaKey &key) {
    for (qsizetype i = 0; i < key.columns.size(); ++i) {
      const qsizetype at = u.keySource.indexOf(key.columns[i]);
      if (at < 0 || key.collations[i] != target->collations.value(u.keyTarget[at]) ||
          key.collations[i] != source->collations.value(key.columns[i]))
        return false;
    }
    return true;
  });
}

QString mergeUpdateByKey(const Walk &w, const Merge &m, const OracleSchema *schema) {
  if (!schema || m.source.startsWith(QLatin1Char('('))) return QString();
  Upsert u;
  u.targetPrefix = targetName(m).toLower() + QLatin1Char('.');
  u.sourcePrefix = (m.sourceAlias.isEmpty() ? m.source : m.sourceAlias).toLower() + QLatin1Char('.');
  if (u.targetPrefix == u.sourcePrefix || !onKey(w, m, u) || !sourceKeyHolds(m, *schema, u)) return QString();
  QStringList columns, values;
  for (const auto &[from, to] : m.assignments) {
    if (to < from + 3 || w.at(from).kind != OracleToken::Name || !w.at(from + 1).isOperator("=")) return QString();
    columns << unqualified(w.text(from, from + 1));
    values << w.text(from + 2, to);
  }
  const QString condition = QStringLiteral(" WHERE ") + joined(w, m, m.whereFrom, m.whereTo);
  const QString row = targetName(m) + QStringLiteral(".rowid");
  return QStringLiteral("UPDATE ") + targetAs(m) + QStringLiteral(" SET (") + columns.join(QStringLiteral(", ")) +
         QStringLiteral(") = (SELECT ") + values.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + sourceAs(m) +
         condition + QStringLiteral(") WHERE ") + row + QStringLiteral(" IN (SELECT ") + row + QStringLiteral(" FROM ") +
         targetAs(m) + QStringLiteral(", ") + sourceAs(m) + condition + QLatin1Char(')');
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
QString merge(Walk &w, const OracleSchema *schema, BulkRewriteRefusal *refusal) {
  Merge m;
  if (!parseMergeHead(w, m) || !parseMergeBranches(w, m)) return QString();
  if (const int at = assignedOnColumn(w, m); at >= 0) {
    if (refusal)
      *refusal = {38104, QStringLiteral("Columns referenced in the ON Clause cannot be updated: \"%1\"")
                             .arg(w.text(size_t(at), size_t(at) + 1).toUpper().replace(QLatin1Char('.'), QStringLiteral("\".\""))),
                  w.at(size_t(at)).start};
    return QString();
  }
  if (const QString upsert = mergeUpsert(w, m, schema); !upsert.isEmpty()) return upsert;
  QStringList parts;
  const bool deletes = m.deleteTo > m.deleteFrom;
  if (deletes) parts << noteUpdatedRows(w, m);
  if (m.matched) {
    const QString byKey = deletes || m.notMatched ? QString() : mergeUpdateByKey(w, m, schema);
    parts << (byKey.isEmpty() ? mergeUpdate(w, m) : byKey);
  }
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
  if (tokens[0].isName("merge")) return merge(w, schema, refusal);
  return QString();
}
