// NOT NULL for the primary-key columns of a new table.
#include "platform/db/oracle_primary_key_rewrite.h"

#include <QStringList>

namespace {

using Tokens = std::vector<OracleToken>;

// A column's name as the statement compares it: unquoted, lower case.
QString columnName(const QString &sql, const OracleToken &t) {
  if (t.kind == OracleToken::QuotedName) return sql.mid(t.start + 1, t.end - t.start - 2).toLower();
  return t.kind == OracleToken::Name ? t.text : QString();
}

bool hasWords(const Tokens &t, size_t from, size_t to, const char *first, const char *second) {
  for (size_t k = from; k + 1 < to; ++k)
    if (t[k].isName(first) && t[k + 1].isName(second)) return true;
  return false;
}

// The index of the bracket that opens the column list, 0 when the
// statement is no CREATE TABLE with one.
size_t columnListStart(const Tokens &t) {
  size_t k = 0;
  if (t.size() < 4 || !t[k++].isName("create")) return 0;
  if (t[k].isName("global") && t[k + 1].isName("temporary")) k += 2;
  if (k + 2 >= t.size() || !t[k++].isName("table")) return 0;
  if (t[k].kind != OracleToken::Name && t[k].kind != OracleToken::QuotedName) return 0;
  ++k;
  return t[k].kind == OracleToken::Open && t[k].partner > int(k) ? k : 0;
}

// The items of the bracket's inside at its own depth, as token ranges.
std::vector<std::pair<size_t, size_t>> items(const Tokens &t, size_t open) {
  std::vector<std::pair<size_t, size_t>> out;
  const size_t close = size_t(t[open].partner);
  size_t start = open + 1;
  for (size_t k = start; k < close; ++k) {
    if (t[k].kind == OracleToken::Open && t[k].partner > int(k)) k = size_t(t[k].partner);
    else if (t[k].kind == OracleToken::Comma) {
      out.push_back({start, k});
      start = k + 1;
    }
  }
  if (start < close) out.push_back({start, close});
  return out;
}

// The columns a table constraint "[constraint n] primary key (a, b)" names.
void tableKeyColumns(const QString &sql, const Tokens &t, size_t from, size_t to, QStringList &keys) {
  for (size_t k = from; k + 2 < to; ++k) {
    if (!t[k].isName("primary") || !t[k + 1].isName("key") || t[k + 2].kind != OracleToken::Open) continue;
    for (size_t c = k + 3; c < size_t(t[k + 2].partner); ++c)
      if (const QString name = columnName(sql, t[c]); !name.isEmpty()) keys << name;
    return;
  }
}

bool isTableConstraint(const OracleToken &first) {
  return first.isName("constraint") || first.isName("primary") || first.isName("unique") ||
         first.isName("foreign") || first.isName("check");
}

}  // namespace

void rewritePrimaryKeyNotNull(const QString &sql, const Tokens &tokens, std::vector<OracleEdit> &edits) {
  const size_t open = columnListStart(tokens);
  if (open == 0) return;
  const auto list = items(tokens, open);
  QStringList keys;
  for (const auto &[from, to] : list)
    if (isTableConstraint(tokens[from])) tableKeyColumns(sql, tokens, from, to, keys);
  for (const auto &[from, to] : list) {
    if (isTableConstraint(tokens[from])) continue;
    const bool key = hasWords(tokens, from, to, "primary", "key") || keys.contains(columnName(sql, tokens[from]));
    if (key && !hasWords(tokens, from, to, "not", "null"))
      edits.push_back({tokens[to - 1].end, 0, QStringLiteral(" NOT NULL")});
  }
}
