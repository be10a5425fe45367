// Tests of the SQL text surgery routines.
#include "data/sql_surgery.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Converts to std::string so that EXPECT_EQ prints both sides as readable text when a check fails.
std::string s(const QString &text) { return text.toStdString(); }
}  // namespace

// sqlFindClause returns the text that follows the keyword and fills start and length. Here start 7
// is the index of "a", just past "select " (indices 0 to 6).
TEST(SqlSurgeryTest, FindClause) {
  int start = -1;
  int length = -1;
  // The value of length is pinned as the routine reports it, not as the size of the returned text.
  EXPECT_EQ(s(sqlFindClause("select a, b from t where x = 1 order by a", "select", start, length)),
            "a, b");
  EXPECT_EQ(start, 7);
  EXPECT_EQ(length, 6);
  // The keyword matches regardless of case and of a trailing blank, CR LF counts as a separator,
  // and a clause at the very end of the text is still found.
  EXPECT_EQ(s(sqlFindClause("SELECT a FROM t\r\nWHERE x = 1\r\nORDER BY a, b", "Order By ", start, length)),
            "a, b");
  // The WHERE inside the bracketed sub-select neither ends the outer clause nor is taken as the
  // match, so the whole bracket stays in the result.
  EXPECT_EQ(s(sqlFindClause("select a from t where x in (select y from z where w = 1) group by a",
                            "where", start, length)),
            "x in (select y from z where w = 1)");
  // When the only WHERE lies inside brackets, the result is empty and start is set to 0.
  EXPECT_EQ(s(sqlFindClause("select a from (select b from c where d = 1) x", "where", start, length)), "");
  EXPECT_EQ(start, 0);
  // For "into" the table name comes back as the clause, yet start and length are both 0; both
  // values are checked as they are.
  EXPECT_EQ(s(sqlFindClause("INSERT INTO Kunden (a) values (1)", "into", start, length)), "Kunden");
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 0);
  // A line break directly after the keyword still separates it from the clause.
  EXPECT_EQ(s(sqlFindClause("update\r\nT1 set a = 1", "update", start, length)), "T1");
}

// Clauses are kept by statement and keyword: asked again, in another order
// and after more statements than are kept, each answers as the first time.
TEST(SqlSurgeryTest, FindClauseAnswersAlikeWhenAskedAgain) {
  // Holds one question and its expected answer, with start and length as reported on the first
  // asking.
  struct Case {
    QString sql, keyword, clause;
    int start, length;
  };
  // Start 22 for "where" is the index of "x": the 16 characters of "select a from t " plus the 6
  // of "where ". The keyword's case and the statement's case do not change the answer, and a
  // missing clause gives empty text with 0 and 0.
  const std::vector<Case> cases = {
      {"select a from t where x = 1", "where", "x = 1", 22, 6},
      {"select a from t where x = 1", "from", "t", 14, 3},
      {"select a from t where x = 1", "WHERE", "x = 1", 22, 6},
      {"SELECT a FROM t WHERE x = 1", "where", "x = 1", 22, 6},
      {"select a from t", "where", "", 0, 0},
  };
  // Three rounds, so that every case is asked again after earlier answers, and the flood below,
  // may have been kept.
  for (int round = 0; round < 3; ++round) {
    for (const Case &c : cases) {
      // Starts at -1 each time, so a value left over from an earlier case cannot satisfy the check
      // by accident.
      int start = -1, length = -1;
      EXPECT_EQ(s(sqlFindClause(c.sql, c.keyword, start, length)), s(c.clause)) << s(c.sql) << " " << s(c.keyword);
      EXPECT_EQ(start, c.start) << s(c.sql) << " " << s(c.keyword);
      EXPECT_EQ(length, c.length) << s(c.sql) << " " << s(c.keyword);
    }
    // 100 statements, each different. For i = 7 the text is "select a from t7 where x = 7", and
    // the expected answer is "t7", so an answer kept for another statement would show.
    for (int i = 0; i < 100; ++i) {
      int start = 0, length = 0;
      const QString sql = QStringLiteral("select a from t%1 where x = %1").arg(i);
      EXPECT_EQ(sqlFindClause(sql, QStringLiteral("from"), start, length), QStringLiteral("t%1").arg(i));
    }
  }
}

// sqlGetClause returns the same clause text as sqlFindClause but without positions.
TEST(SqlSurgeryTest, GetClauseAndReplaceInClause) {
  EXPECT_EQ(s(sqlGetClause("select a from t order by a desc", "order by")), "a desc");
  // "A." is matched regardless of case, and only inside the select list; the table name "a" after
  // FROM is left alone.
  EXPECT_EQ(s(sqlReplaceInClause("select A.x, a.y from a", "a.", "b.", "select")),
            "select b.x, b.y from a");
  // Asking for a clause the statement lacks returns the statement unchanged.
  EXPECT_EQ(s(sqlReplaceInClause("select x from t", "x", "y", "where")), "select x from t");
  // Replacing in the UPDATE clause surrounds the new text with blanks, as pinned here.
  EXPECT_EQ(s(sqlReplaceInClause("update tab set x = 1", "tab", "tab2", "update")),
            "update  tab2  set x = 1");
}

// sqlGetFromTable counts FROM entries from 1. The flag keeps the owner prefix. An index past the
// last entry (3 of 2) gives empty text.
TEST(SqlSurgeryTest, FromTableAndAlias) {
  const QString sql = QStringLiteral("select * from owner.tab t, b");
  EXPECT_EQ(s(sqlGetFromTable(sql, 1, false)), "tab");
  EXPECT_EQ(s(sqlGetFromTable(sql, 1, true)), "owner.tab");
  EXPECT_EQ(s(sqlGetFromTable(sql, 2, false)), "b");
  EXPECT_EQ(s(sqlGetFromTable(sql, 3, false)), "");
  // CR LF on both sides of FROM is handled like blanks.
  EXPECT_EQ(s(sqlGetFromTable("select *\r\nfrom\r\nKunden k\r\nwhere k.a = 1", 1, false)), "Kunden");
  // With the flag false, an entry without an alias gives empty text; with it true, the table name
  // stands in.
  EXPECT_EQ(s(sqlGetFromAlias("select * from tab t", 1, false)), "t");
  EXPECT_EQ(s(sqlGetFromAlias("select * from tab", 1, false)), "");
  EXPECT_EQ(s(sqlGetFromAlias("select * from tab", 1, true)), "tab");
  // A bracketed sub-select counts as one entry, and the double blank before "y" is skipped.
  EXPECT_EQ(s(sqlGetFromAlias("select * from (select a, b from c) x, d  y", 1, false)), "x");
  EXPECT_EQ(s(sqlGetFromAlias("select * from (select a, b from c) x, d  y", 2, false)), "y");
  // The table is found regardless of case. The flag falls back to the table name only when the
  // table is present without an alias; an unknown table gives empty text either way.
  EXPECT_EQ(s(sqlGetTableAlias("select * from Tab1 t1, tab2", "TAB1", false)), "t1");
  EXPECT_EQ(s(sqlGetTableAlias("select * from Tab1 t1, tab2", "Tab2", true)), "tab2");
  EXPECT_EQ(s(sqlGetTableAlias("select * from Tab1 t1, tab2", "tab2", false)), "");
  EXPECT_EQ(s(sqlGetTableAlias("select * from Tab1 t1", "tab3", true)), "");
}

// sqlAddWhere merges a condition into the statement's own WHERE, or inserts one before GROUP BY or
// ORDER BY.
TEST(SqlSurgeryTest, AddWhere) {
  EXPECT_EQ(s(sqlAddWhere("select a from t order by a", "x = 1", false)),
            "select a from t  where \r\n  x = 1 order by a");
  EXPECT_EQ(s(sqlAddWhere("select a from t group by a order by a", "(x = 1)", false)),
            "select a from t  where \r\n (x = 1) group by a order by a");
  // When either condition holds "or", both are wrapped in brackets before "and" joins them, so the
  // OR cannot bind across the join.
  EXPECT_EQ(s(sqlAddWhere("select a from t where b = 1 or c = 2", "x = 1 or y = 2", false)),
            "select a from t where (b = 1 or c = 2)\r\n and  (x = 1 or y = 2) ");
  // Simple conditions are joined without brackets.
  EXPECT_EQ(s(sqlAddWhere("select a from t where b = 1 order by a", "x = 1", false)),
            "select a from t where b = 1\r\n and   x = 1 order by a ");
  // A bare trailing WHERE receives the condition directly, with no "and".
  EXPECT_EQ(s(sqlAddWhere("select a from t where", "x = 1", false)), "select a from t where   x = 1");
  // A blank condition leaves the statement untouched.
  EXPECT_EQ(s(sqlAddWhere("select a from t", "  ", false)), "select a from t");
  // An empty or blank statement gets the condition without any WHERE keyword.
  EXPECT_EQ(s(sqlAddWhere("", "x = 1", false)), " \r\n  x = 1 ");
  EXPECT_EQ(s(sqlAddWhere("  ", "x = 1", false)), "   \r\n  x = 1 ");
  // Text with no SELECT is treated as a condition itself and joined with "and".
  EXPECT_EQ(s(sqlAddWhere("a = 1", "x = 1", false)), "a = 1 and \r\n  x = 1 ");
  // Comment removal leaves every line ended by CR LF.
  EXPECT_EQ(s(sqlAddWhere("select a from t -- alt\r\norder by a", "x = 1", true)),
            "select a from t \r\n where \r\n  x = 1 order by a\r\n");
  // Comment removal also applies when the condition is blank.
  EXPECT_EQ(s(sqlAddWhere("select a /* b */ from t", "  ", true)), "select a  from t\r\n");
  // A WHERE inside a sub-select in brackets is not the statement's.
  EXPECT_EQ(s(sqlAddWhere("select a from (select b from c where d = 1) x", "a = 2", false)),
            "select a from (select b from c where d = 1) x where \r\n  a = 2 ");
}

// sqlReplaceWhere swaps only the condition and keeps the clauses that follow it.
TEST(SqlSurgeryTest, ReplaceWhereAndSelectList) {
  EXPECT_EQ(s(sqlReplaceWhere("select a from t where b = 1 order by a", "c = 2")),
            "select a from t where c = 2 order by a");
  // With no WHERE present, one is appended, preceded by CR LF.
  EXPECT_EQ(s(sqlReplaceWhere("select a from t", "c = 2")), "select a from t\r\n where \r\n  c = 2 ");
  // A field is found after a table prefix, but not inside a longer name like "idx" or in the WHERE
  // clause.
  EXPECT_TRUE(sqlSelectHasField("select t.id, name from t", "id"));
  EXPECT_FALSE(sqlSelectHasField("select t.idx, name from t where id = 1", "id"));
  // The new list replaces the old one between SELECT and FROM.
  EXPECT_EQ(s(sqlSetSelectList("select a, b from t", "count(*)")), "select  count(*)  from t\r\n");
  // An empty list changes nothing.
  EXPECT_EQ(s(sqlSetSelectList("select a from t", "")), "select a from t");
  // A statement that starts at FROM gets "select" added in front, and the outer blanks are
  // dropped; the literal keeps its case.
  EXPECT_EQ(s(sqlSetSelectList(" from T where x = 'Ab' ", "a")), "select \r\na from T where x = 'Ab'");
  // The count statement drops ORDER BY.
  EXPECT_EQ(s(sqlCountStatement("select a, b from t order by a")), "select count(*) from t ");
  EXPECT_EQ(s(sqlCountStatement("select a from t")), "select count(*) from t");
}

// Fields are separated by ";", each gets the prefix and UPPER, and the conditions are ORed. "?"
// becomes "_", "*" becomes "%", and the value is upper-cased, including "ü".
TEST(SqlSurgeryTest, SearchCondition) {
  EXPECT_EQ(s(sqlSearchCondition("name;ort", "Mü?er*", "t")),
            "(( UPPER (t.name) LIKE 'MÜ_ER%') \r\n OR ( UPPER (t.ort) LIKE 'MÜ_ER%') )");
  // A trailing single "." gives an exact "=" with the dot removed, and a field that already has a
  // qualifier keeps it instead of getting the prefix.
  EXPECT_EQ(s(sqlSearchCondition("x.name", "abc.", "t")), "(( UPPER (x.name) = 'ABC') )");
  // The quote is doubled, and "%" is added to the end of the value.
  EXPECT_EQ(s(sqlSearchCondition("name", "O'Neil", "")), "(( UPPER (name) LIKE 'O''NEIL%') )");
  // With more dots, the value stays a LIKE pattern and keeps its dots.
  EXPECT_EQ(s(sqlSearchCondition("name", "a.b.", "")), "(( UPPER (name) LIKE 'A.B.%') )");
  // Empty and blank field entries are skipped, and a blank prefix adds none.
  EXPECT_EQ(s(sqlSearchCondition(";name; ;ort;", "x", " ")),
            "(( UPPER (name) LIKE 'X%') \r\n OR ( UPPER (ort) LIKE 'X%') )");
  // No usable field gives empty text.
  EXPECT_EQ(s(sqlSearchCondition(";", "x", "t")), "");
  // Blank values and values made only of wildcards give empty text, so no condition is added.
  for (const char *blank : {"", "  ", "%", " * ", "?", "#"})
    EXPECT_EQ(s(sqlSearchCondition("name", blank, "t")), "") << blank;
}

TEST(SqlSurgeryTest, BracketText) {
  QString whole;
  QString inner;
  // The result, 26, is the index just past ")": "clob2str" starts at 7 and the whole text is 19
  // characters long. The inner text loses its leading blank but keeps the trailing one.
  EXPECT_EQ(sqlGetBracketText("select clob2str( f(a), 1 ) x from t", "clob2str", whole, inner), 26);
  EXPECT_EQ(s(whole), "clob2str( f(a), 1 )");
  EXPECT_EQ(s(inner), "f(a), 1 ");
  // An unclosed bracket gives 0.
  EXPECT_EQ(sqlGetBracketText("select clob2str( f(a) from t", "clob2str", whole, inner), 0);
  // A missing function gives 0 and clears the whole text.
  EXPECT_EQ(sqlGetBracketText("select x from t", "clob2str", whole, inner), 0);
  EXPECT_EQ(s(whole), "");
}

// The statement's own WHERE clause is the one changed, even when a sub-select
// before it holds the same condition text.
TEST(SqlSurgeryTest, WhereClauseTextAlsoInSubSelect) {
  // The outer WHERE has the same condition text as the sub-select, so a plain text search would
  // find the inner one first.
  const QString sql = QStringLiteral("select a from (select a from u where x = 1) v where x = 1");
  EXPECT_EQ(s(sqlAddWhere(sql, "y = 2", false)),
            "select a from (select a from u where x = 1) v where x = 1\r\n and   y = 2 ");
  EXPECT_EQ(s(sqlReplaceWhere(sql, "y = 2")), "select a from (select a from u where x = 1) v where y = 2");
}
