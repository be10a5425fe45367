// Locking statements and the update alias without AS, for SQLite.
#include "platform/db/oracle_lock_rewrite.h"

namespace {

using Tokens = std::vector<OracleToken>;

// "update t x set" and "delete from t x where": AS goes before the alias.
void aliasWithoutAs(const Tokens &t, std::vector<OracleEdit> &edits) {
  const bool update = t.size() >= 4 && t[0].isName("update");
  const bool remove = t.size() >= 4 && t[0].isName("delete") && t[1].isName("from");
  const size_t table = remove ? 2 : 1;
  if ((!update && !remove) || t[table].kind != OracleToken::Name) return;
  const OracleToken &alias = t[table + 1];
  if (alias.kind != OracleToken::Name || alias.isName("set") || alias.isName("where") || alias.isName("as")) return;
  const bool ends = table + 2 == t.size() || t[table + 2].kind == OracleToken::Semicolon;
  if ((update && t[table + 2].isName("set")) || (remove && (ends || t[table + 2].isName("where"))))
    edits.push_back({alias.start, 0, QStringLiteral("AS ")});
}

// The end of the statement's code: before a trailing ";".
int codeEnd(const Tokens &t) {
  size_t n = t.size();
  while (n > 0 && t[n - 1].kind == OracleToken::Semicolon) --n;
  return n > 0 ? t[n - 1].end : 0;
}

// A "for update" clause outside brackets ends the query; it is cut off.
void forUpdate(const Tokens &t, std::vector<OracleEdit> &edits) {
  if (t.empty() || !t[0].isName("select")) return;
  int depth = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].kind == OracleToken::Open) ++depth;
    if (t[i].kind == OracleToken::Close) --depth;
    if (depth == 0 && t[i].isName("for") && t[i + 1].isName("update")) {
      edits.push_back({t[i].start, codeEnd(t) - t[i].start, QString()});
      return;
    }
  }
}

// "lock table a, b in exclusive mode" -> "SELECT 1 FROM a, b WHERE 0".
void lockTable(const Tokens &t, std::vector<OracleEdit> &edits) {
  if (t.size() < 3 || !t[0].isName("lock") || !t[1].isName("table")) return;
  edits.push_back({t[0].start, t[1].end - t[0].start, QStringLiteral("SELECT 1 FROM")});
  for (size_t i = 2; i < t.size(); ++i)
    if (t[i].isName("in")) {
      edits.push_back({t[i].start, codeEnd(t) - t[i].start, QStringLiteral("WHERE 0")});
      return;
    }
  edits.push_back({codeEnd(t), 0, QStringLiteral(" WHERE 0")});
}

}  // namespace

void rewriteLocksAndAliases(const Tokens &tokens, std::vector<OracleEdit> &edits) {
  aliasWithoutAs(tokens, edits);
  forUpdate(tokens, edits);
  lockTable(tokens, edits);
}
