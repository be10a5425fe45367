// Locking statements and the update alias without AS, for SQLite.
#include "platform/db/oracle_lock_rewrite.h"

namespace {

using Tokens = std::vector<OracleToken>;

// "update t x set": AS goes before the alias.
void aliasWithoutAs(const Tokens &t, std::vector<OracleEdit> &edits) {
  if (t.size() < 4 || !t[0].isName("update") || t[1].kind != OracleToken::Name) return;
  if (t[2].kind != OracleToken::Name || t[2].isName("set") || t[2].isName("as")) return;
  if (t[3].isName("set")) edits.push_back({t[2].start, 0, QStringLiteral("AS ")});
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
