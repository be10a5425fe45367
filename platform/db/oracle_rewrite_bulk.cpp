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
  // Moves to the next token at bracket depth 0 that is one of the words (or
  // to the end); answers the index where it started.
  size_t skipTo(std::initializer_list<const char *> lowers) {
    const size_t start = i_;
    while (!atEnd()) {
      for (const char *w : lowers)
        if (t_[i_].isName(w)) return start;
      i_ = t_[i_].kind == OracleToken::Open && t_[i_].partner > 0 ? size_t(t_[i_].partner) + 1 : i_ + 1;
    }
    return start;
  }
  // The text of tokens [from, to) as written.
  QString text(size_t from, size_t to) const {
    if (from >= to) return QString();
    return sql_.mid(t_[from].start, t_[to - 1].end - t_[from].start);
  }
  // As text(), with the qualifier "alias." of names replaced by
  // "replacement." (case ignored).
  QString requalified(size_t from, size_t to, const QString &alias, const QString &replacement) const {
    if (from >= to) return QString();
    const QString prefix = alias.toLower() + QLatin1Char('.');
    QString out;
    int at = t_[from].start;
    for (size_t k = from; k < to; ++k) {
      if (t_[k].kind != OracleToken::Name || !t_[k].text.startsWith(prefix)) continue;
      out += sql_.mid(at, t_[k].start - at) + replacement + QLatin1Char('.');
      at = t_[k].start + int(alias.size()) + 1;
    }
    return out + sql_.mid(at, t_[to - 1].end - at);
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

QString createTableAsSelect(Walk &w, const OracleSchema *schema) {
  QString table;
  if (!w.words({"create", "table"}) || !w.name(table)) return QString();
  const size_t clauseFrom = w.pos();
  w.skipTo({"as"});
  const size_t clauseTo = w.pos();
  if (!w.word("as") || w.atEnd() || !w.at(w.pos()).isName("select")) return QString();
  const QString typed = typedColumns(w, w.pos(), schema);
  if (!typed.isEmpty()) return QStringLiteral("CREATE TABLE ") + table + typed;
  if (clauseFrom == clauseTo) return QString();  // nothing to drop
  return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" AS ") + w.text(w.pos(), w.end());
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
  size_t whereFrom = 0, whereTo = 0;
  size_t colsFrom = 0, colsTo = 0, valsFrom = 0, valsTo = 0;
};

bool parseMergeHead(Walk &w, Merge &m) {
  if (!w.words({"merge", "into"}) || !w.name(m.target)) return false;
  if (!w.atEnd() && !w.at(w.pos()).isName("using") && !w.name(m.targetAlias)) return false;
  if (!w.word("using")) return false;
  size_t from = 0, to = 0;
  if (w.group(from, to)) m.source = QLatin1Char('(') + w.text(from, to) + QLatin1Char(')');
  else if (!w.name(m.source)) return false;
  if (!w.at(w.pos()).isName("on") && !w.name(m.sourceAlias)) return false;
  return w.word("on") && w.group(m.onFrom, m.onTo);
}

bool parseMergeBranches(Walk &w, Merge &m) {
  while (!w.atEnd()) {
    if (w.words({"when", "matched", "then", "update", "set"})) {
      m.matched = true;
      const size_t from = w.pos();
      w.skipTo({"where", "when"});
      m.assignments = w.items(from, w.pos());
      if (w.word("where")) {
        m.whereFrom = w.pos();
        w.skipTo({"when"});
        m.whereTo = w.pos();
      }
    } else if (w.words({"when", "not", "matched", "then", "insert"})) {
      m.notMatched = true;
      if (!w.group(m.colsFrom, m.colsTo) || !w.word("values") || !w.group(m.valsFrom, m.valsTo)) return false;
    } else {
      return false;
    }
  }
  return m.matched || m.notMatched;
}

// "a = x.a" with the target's qualifier dropped on the left.
QString assignment(const Walk &w, const std::pair<size_t, size_t> &item, const QString &sourceAlias,
                   const QString &replacement) {
  const auto [from, to] = item;
  if (to < from + 2 || w.at(from).kind != OracleToken::Name) return QString();
  return unqualified(w.text(from, from + 1)) + QLatin1Char(' ') +
         w.requalified(from + 1, to, sourceAlias, replacement);
}

// The key column of the ON condition on the target's side.
QString conflictKey(const Walk &w, const Merge &m) {
  if (m.onTo != m.onFrom + 3 || !w.at(m.onFrom + 1).isOperator("=")) return QString();
  const QString prefix = m.targetAlias.isEmpty() ? m.target : m.targetAlias;
  for (size_t k : {m.onFrom, m.onFrom + 2}) {
    const QString name = w.text(k, k + 1);
    if (name.startsWith(prefix + QLatin1Char('.'), Qt::CaseInsensitive)) return unqualified(name);
  }
  return QString();
}

QString as(const QString &alias) { return alias.isEmpty() ? QString() : QStringLiteral(" AS ") + alias; }

// The matched branch reads the source's columns from the row the insert
// would have written ("excluded"), so each must be one the insert writes.
bool sourceColumnsInserted(const Walk &w, const Merge &m) {
  QStringList inserted;
  for (size_t k = m.colsFrom; k < m.colsTo; ++k)
    if (w.at(k).kind == OracleToken::Name) inserted << unqualified(w.at(k).text);
  const QString prefix = m.sourceAlias.toLower() + QLatin1Char('.');
  const auto covered = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
      if (w.at(k).kind == OracleToken::Name && w.at(k).text.startsWith(prefix) &&
          !inserted.contains(unqualified(w.at(k).text)))
        return false;
    return true;
  };
  for (const auto &[from, to] : m.assignments)
    if (!covered(from, to)) return false;
  return covered(m.whereFrom, m.whereTo);
}

QString mergeAsUpsert(const Walk &w, const Merge &m) {
  const QString key = conflictKey(w, m);
  if (key.isEmpty() || m.sourceAlias.isEmpty() || !sourceColumnsInserted(w, m)) return QString();
  QString sql = QStringLiteral("INSERT INTO ") + m.target + as(m.targetAlias) + QStringLiteral(" (") +
                w.text(m.colsFrom, m.colsTo) + QStringLiteral(") SELECT ") + w.text(m.valsFrom, m.valsTo) +
                QStringLiteral(" FROM ") + m.source + as(m.sourceAlias) + QStringLiteral(" WHERE true ON CONFLICT(") +
                key + QLatin1Char(')');
  if (!m.matched) return sql + QStringLiteral(" DO NOTHING");
  const QString excluded = QStringLiteral("excluded");
  QStringList sets;
  for (const auto &item : m.assignments) {
    const QString set = assignment(w, item, m.sourceAlias, excluded);
    if (set.isEmpty()) return QString();
    sets << set;
  }
  sql += QStringLiteral(" DO UPDATE SET ") + sets.join(QStringLiteral(", "));
  if (m.whereTo > m.whereFrom)
    sql += QStringLiteral(" WHERE ") + w.requalified(m.whereFrom, m.whereTo, m.sourceAlias, excluded);
  return sql;
}

QString mergeAsUpdate(const Walk &w, const Merge &m) {
  QStringList sets;
  for (const auto &item : m.assignments) {
    const QString set = assignment(w, item, QString(), QString());
    if (set.isEmpty()) return QString();
    sets << set;
  }
  QString sql = QStringLiteral("UPDATE ") + m.target + as(m.targetAlias) + QStringLiteral(" SET ") +
                sets.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m.source + as(m.sourceAlias) +
                QStringLiteral(" WHERE ") + w.text(m.onFrom, m.onTo);
  if (m.whereTo > m.whereFrom) sql += QStringLiteral(" AND (") + w.text(m.whereFrom, m.whereTo) + QLatin1Char(')');
  return sql;
}

QString merge(Walk &w) {
  Merge m;
  if (!parseMergeHead(w, m) || !parseMergeBranches(w, m)) return QString();
  return m.notMatched ? mergeAsUpsert(w, m) : mergeAsUpdate(w, m);
}

}  // namespace

QString rewriteBulkStatement(const QString &sql, const QString &mask, const OracleSchema *schema) {
  const Tokens tokens = tokenizeOracle(sql, mask);
  if (tokens.empty() || tokens[0].kind != OracleToken::Name) return QString();
  Walk w(sql, tokens);
  if (tokens[0].isName("create")) return createTableAsSelect(w, schema);
  if (tokens[0].isName("alter")) return primaryKeyConstraint(w);
  if (tokens[0].isName("merge")) return merge(w);
  return QString();
}
