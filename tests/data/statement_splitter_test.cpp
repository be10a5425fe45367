// The one statement splitter under the script runner's and the MS SQL
// connection's rules: separators inside literals, quoted names, brackets
// and comments never split. (The Oracle script's rules are tested with
// TOraScript.)
#include <gtest/gtest.h>

#include "data/statement_splitter.h"

namespace {

struct SplitCase {
  const char *script;
  QStringList pieces;  // statements; for raw pieces "text|terminated"
};

QStringList split(const char *script, const TSqlSplitRules &rules) {
  QStringList out;
  for (const TSqlScriptStatement &s : splitSqlStatements(QString::fromUtf8(script), rules))
    out << (rules.rawPieces ? s.sql + (s.terminated ? "|1" : "|0") : s.sql);
  return out;
}

TEST(StatementSplitter, RunnerSplitsAtSemicolonAndBackslashOutsideBracketsLiteralsAndNames) {
  TSqlSplitRules rules;
  rules.separators = QStringLiteral(";\\");
  rules.outsideBrackets = true;
  const SplitCase cases[] = {
      {"create table a (x int);insert into a values (1);", {"create table a (x int)", "insert into a values (1)"}},
      {"select 1 from dual \\ drop table v", {"select 1 from dual", "drop table v"}},
      {"insert into a values ('x;y\\z'); commit", {"insert into a values ('x;y\\z')", "commit"}},
      {"create table \"A;B\\C\" (x int)", {"create table \"A;B\\C\" (x int)"}},
      {"select f(1; 2) from dual", {"select f(1; 2) from dual"}},
      {"select 1 from dual -- ; nicht\r\n; select 2 from dual", {"select 1 from dual -- ; nicht", "select 2 from dual"}},
      {";;  ;", {}},
  };
  for (const SplitCase &c : cases) EXPECT_EQ(split(c.script, rules), c.pieces) << c.script;

  rules.separators = QStringLiteral("\\");  // a script with a PL/SQL block
  EXPECT_EQ(split("begin a; b; end;\r\n\\\r\nselect 1 from dual", rules),
            QStringList({"begin a; b; end;", "select 1 from dual"}));
}

TEST(StatementSplitter, MsSqlBlocksEndAtGoLinesOutsideLiteralsAndComments) {
  TSqlSplitRules rules;
  rules.goLines = true;
  rules.rawPieces = true;
  const SplitCase cases[] = {
      {"A\r\ngo\r\nB\r\n  GO  \r\nC", {"A\r\n|1", "B\r\n|1", "C|0"}},
      {"A\r\ngo\r\ngo\r\n", {"A\r\n|1", "|1", "|0"}},
      {"select 'x\r\ngo\r\n' from t\r\ngo\r\n", {"select 'x\r\ngo\r\n' from t\r\n|1", "|0"}},
      {"/*\r\ngo\r\n*/ A\r\ngo", {"/*\r\ngo\r\n*/ A\r\n|1", "|0"}},
      {"select go from t", {"select go from t|0"}},
  };
  for (const SplitCase &c : cases) EXPECT_EQ(split(c.script, rules), c.pieces) << c.script;
}

}  // namespace
