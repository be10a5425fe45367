// The check of header statements: what exporters write passes, and each
// way of making a statement do more than read is named.
#include <gtest/gtest.h>

#include <functional>

#include "replication/checks/header_statement_check.h"

namespace {

// Turns a QString into std::string so that gtest compares the reasons and prints them readably
// when an expectation fails.
std::string s(const QString &text) { return text.toStdString(); }

struct Case {
  const char *sql;
  const char *fault;  // the start of the reason; empty: passes
};

// Works like the loop of the definition check's test, but takes the check as a function so the
// same loop can drive any check that returns a reason; both tests here pass headerFault.
void expectFaults(const Case *begin, const Case *end, const std::function<QString(const QString &)> &check) {
  for (const Case *c = begin; c != end; ++c) {
    const QString fault = check(QString::fromUtf8(c->sql));
    if (*c->fault == 0)
      EXPECT_EQ(s(fault), "") << c->sql;
    else
      EXPECT_TRUE(fault.startsWith(QString::fromUtf8(c->fault))) << c->sql << " -> " << s(fault);
  }
}

// parseHeaderStatement also fills in the parts of the statement; this wrapper hands it a fresh
// THeaderStatement on each call, so no parts carry over from one case to the next, and it returns
// only the reason.
QString headerFault(const QString &sql) {
  THeaderStatement statement;
  return parseHeaderStatement(sql, statement);
}

// Headers as exporters write them: a label comment before SELECT, CRLF line breaks, doubled quotes
// inside literals, binds written :sid, @sid and :PARENT_VALUE, and the date conditions of both
// dialects with to_date or convert(datetime, ..., 104) all pass. Comments anywhere else are
// refused, as the next test shows.
TEST(HeaderStatementCheck, ExportedHeadersPass) {
  const Case cases[] = {
      {"select * from KVD_T01 where 1 = 1", ""},
      {"select * from kvd_t01", ""},
      {"/* TransRepli Kunden (1) */\r\nselect * from kvd_t01 t  where \r\n  t.id = 'O''B' order by t.id", ""},
      {"select t.*, upper(name) n from kvd_t01 t where (t.upd_date >= to_date('01.01.2024 00:00:00', "
       "'dd.mm.yyyy hh24:mi:ss')) or (t.del_date <= sysdate - 1) and t.mandant in (-1, 5)",
       ""},
      {"SELECT * FROM KVD_S04\r\nWHERE EXISTS ( SELECT NULL from kvd_s0440, kvd_s1711\r\n  where kvd_s1711.id = "
       "kvd_s0440.obj_id\r\n  and kvd_s1711.sid = :sid\r\n  and kvd_s0440.s04_id = kvd_s04.id )",
       ""},
      {"select * from kvd_t01 where sid = @sid and x is not null", ""},
      {"select * from kvd_t01 where case when a = 1 then 'x' else 'y' end = 'x' and n like 'a%' escape '!'", ""},
      {"select * from kvd_t01 where a = 'x' order by name desc nulls last, 2", ""},
      // The exporters' date and client conditions in both dialects, a
      // record tree's detail and a single record.
      {"/* TransRepli Kunden (1) */\r\nselect * from kvd_d20 d20 where \r\n  ( (d20.upd_date >= '01.03.2024') and "
       "(d20.upd_date <= to_date( '05.03.2024 13:14:15', 'dd.mm.yyyy hh24:mi:ss')) ) or ( (d20.del_date >= "
       "'01.03.2024') and (d20.del_date <= to_date( '05.03.2024 13:14:15', 'dd.mm.yyyy hh24:mi:ss')) ) \r\n and "
       "(d20.mandant = -1 or d20.mandant = 7) ",
       ""},
      {"select * from kvd_d20 d20 where (d20.upd_date <= convert( datetime, '05.03.2024 13:14:15', 104))", ""},
      {"select * from KVD_T11 where t10_id = :PARENT_VALUE", ""},
      {"select * from kvd_s5240 where s5200_sid = :sid\r\n and  tabellenname='KVD_S1711'\r\n and  obj_sid in "
       "(select sid from kvd_s1711 where typ = 1 and mandant = -1 and s50_sid = -1 and deleted = 0) ",
       ""},
      {"select * from kvd_s5010 where upper(code) = :CODE", ""},
      {"select * from KVD_T10 where \r\n  ID = 'r1' ", ""},
      {"select * from kvd_t01 where nvl(a, 0) + 1 between 2 and 3 and not (b = 1 or c <> 2) and d != 4", ""},
      {"select * from kvd_t01 where name || 'x' = 'ax' and ((a + 1) * 2 = 4)", ""},
  };
  expectFaults(std::begin(cases), std::end(cases), headerFault);
}

// Stricter than the definition check: square brackets, ?, @@version, ANSI date literals, non-ASCII
// letters and a no-break space are all refused here. Each reason names the first rule the
// statement breaks.
TEST(HeaderStatementCheck, RefusesEverythingElse) {
  // Only one unqualified table may be read, so joins, derived tables and a schema prefix are
  // refused. Subqueries are allowed only under EXISTS or IN, functions only from a known set (ANY
  // is reported as an unknown function), and user, system_user and rownum are not accepted in the
  // condition. A quoted name is refused even when its contents look like a whole statement.
  const Case cases[] = {
      {"select * from KVD_T01 where name = '::#execAndWait(/usr/bin/touch,/tmp/x)::'", "Makro-Kennzeichen"},
      {"select * from KVD_T01 where name = '<:GloUser:>'", "Makro-Kennzeichen"},
      {"select * from KVD_T01 where 1 = 0 \\ drop table KVD_V", "Unzulässiges Zeichen in der Anweisung: \"\\\""},
      {"select * from KVD_T01 where name = 'a;b'", "Unzulässiges Zeichen in der Anweisung: \";\""},
      {"select * from KVD_T01 where 1 = 1 -- x", "Kommentare"},
      {"select * from KVD_T01 where /* x */ 1 = 1", "Kommentare"},
      {"select /*+ full(t) */ * from KVD_T01 t", "Kommentare"},
      {"select * from KVD_T01 where name = 'a\x01'", "Unzulässiges Steuerzeichen"},
      {"delete from KVD_T01 where 1 = 1", "Die Anweisung ist keine einzelne SELECT"},
      {"select * from KVD_T01 where 1 = 0 drop table KVD_V", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where 1 = 0 print 'x'", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where 1 = 0 select * from KVD_V", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where 1 = 0 union select * from KVD_V", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where 1 = 1, 2", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where name", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * into KVD_V from KVD_T01", "Die Anweisung ist keine einzelne SELECT"},
      {"select 1 a deny select on KVD_V to public select * from KVD_T01", "Die Anweisung ist keine einzelne SELECT"},
      {"select * from KVD_T01 where id in (select id from KVD_V for update)", "Die WHERE-Bedingung ist kein"},
      {"select * from KVD_T01 a, KVD_V b where a.id = b.id", "Die Anweisung liest nicht eine einzelne Tabelle"},
      {"select * from KVD_T01 a join KVD_V b on a.id = b.id", "Die Anweisung liest nicht eine einzelne Tabelle"},
      {"select * from (select * from KVD_V) where 1 = 1", "Die Anweisung liest nicht eine einzelne Tabelle"},
      {"select * from other.KVD_T01", "Die Anweisung liest nicht eine einzelne Tabelle"},
      {"select * from \"KVD_T01\"", "Namen in Anführungszeichen"},
      {"select * from KVD_T01 where \"x from KVD_T01 where 1 = 1\" = 'y'", "Namen in Anführungszeichen"},
      {"select * from KVD_T01 group by id", "Nach der Tabelle sind nur WHERE"},
      {"select * from KVD_T01 order by (select 1 from KVD_V)", "Ungültige Sortierung"},
      {"select * from KVD_T01 order by name drop", "Ungültige Sortierung"},
      {"select * from KVD_T01 where name = q'[x]'", "Unzulässige Schreibweise eines Literals"},
      {"select * from KVD_T01 where name = 'x", "Ein Literal ist nicht geschlossen"},
      {"select * from KVD_T01 where (1 = 1", "Die Klammern sind nicht ausgeglichen"},
      {"select * from KVD_T01 where name = [x]", "Unzulässiges Zeichen in der Anweisung: \"[\""},
      {"select * from KVD_T01 where name = @@version", "Unzulässiges Zeichen in der Anweisung: \"@\""},
      {"select * from KVD_T01 where name = ?", "Unzulässiges Zeichen in der Anweisung: \"?\""},
      {"select * from KVD_T01 where name\u00a0= 'x'", "Unzulässiges Zeichen in der Anweisung: \"\u00a0\""},
      {"select * from KVD_T01 where nämlich = 'x'", "Unzulässiges Zeichen in der Anweisung: \"ä\""},
      {"select * from KVD_T01 where 0x1f = 31", "Unzulässige Zahl"},
      {"select * from KVD_T01 where d = date '2024-01-01'", "Die WHERE-Bedingung ist kein zulässiger"},
      {"update KVD_T01 set name = 'x'", "Die Anweisung ist keine einzelne SELECT"},
      {"with v as (select 1 from dual) select * from KVD_T01", "Die Anweisung ist keine einzelne SELECT"},
      {"select * from KVD_T01 where exists (with c (x) as (select 1 from dual union all select x + 1 from c) "
       "select 1 from c where x < 0)",
       "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where name = (select code from kvd_s50 where sid = 1)",
       "Unterabfragen sind nur mit EXISTS oder IN"},
      {"select * from KVD_T01 where fts3_tokenizer('simple') is null", "Unbekannte Funktion in der Bedingung: fts3_"},
      {"select * from KVD_T01 where length(randomblob(900000000)) > 0", "Unbekannte Funktion in der Bedingung: random"},
      {"select * from KVD_T01 where load_extension('x') is null", "Unbekannte Funktion in der Bedingung: load_"},
      {"select * from KVD_T01 where dbo.fn(1) = 1", "Unbekannte Funktion in der Bedingung: dbo.fn"},
      {"select * from KVD_T01 where x.name = 'a'", "Unbekannter Tabellenbezug in der Bedingung: x"},
      {"select * from KVD_T01 where name = 'a' or exec = 1", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where user = 'NMQ' or rownum < 2", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where system_user = 'sa'", "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where name in (select * from kvd_t01 union select 1 from x)",
       "Die WHERE-Bedingung ist kein zulässiger"},
      {"select * from KVD_T01 where id = any (select id from kvd_t01)", "Unbekannte Funktion in der Bedingung: any"},
  };
  expectFaults(std::begin(cases), std::end(cases), headerFault);
}

// The 200 parentheses are balanced, so this refusal comes from the depth of the nesting rather
// than from the balance check.
TEST(HeaderStatementCheck, TooDeepANestingIsRefused) {
  EXPECT_EQ(s(headerFault(QStringLiteral("select * from t where ") + QString(200, QLatin1Char('(')) +
                          QStringLiteral("1 = 1") + QString(200, QLatin1Char(')')))),
            "Die WHERE-Bedingung ist zu tief geschachtelt");
}

// What the import builds from: the parts, and the WHERE rendered in the
// grammar's own words with the literals quoted again.
TEST(HeaderStatementCheck, HandsBackThePartsAndRendersTheWhereAgain) {
  THeaderStatement h;
  // One statement covers the parts the import uses: a leading label, mixed letter case, an alias,
  // a doubled quote, LIKE with ESCAPE, an EXISTS subquery with a bind, a function and an ORDER BY.
  ASSERT_EQ(s(parseHeaderStatement(
                QStringLiteral("/* label */ SELECT t.*, Upper(Name) n FROM Kvd_T01 T WHERE (T.Name = 'O''Neil' OR "
                               "NAME Like 'a%' ESCAPE '!') AND EXISTS (SELECT NULL FROM kvd_t02 x WHERE x.p = t.id "
                               "AND x.q != :p) AND nvl(t.nr,0) NOT IN (1, 2) ORDER BY name DESC, T.nr NULLS FIRST"),
                h)),
            "");
  // The table and alias keep the case they were written in; tableWithAlias joins them with one
  // blank.
  EXPECT_EQ(s(h.table), "Kvd_T01");
  EXPECT_EQ(s(h.alias), "T");
  EXPECT_EQ(s(h.tableWithAlias()), "Kvd_T01 T");
  // The WHERE is rendered token by token with single blanks: keywords are lowercased, names keep
  // their case, '!=' becomes '<>', 'O''Neil' is quoted again with a doubled quote, the bind :p
  // comes back as null, and neither the label nor the ORDER BY appears.
  EXPECT_EQ(s(headerWhereText(h)),
            "( T.Name = 'O''Neil' or NAME like 'a%' escape '!' ) and exists ( select null from kvd_t02 x where "
            "x.p = t.id and x.q <> null ) and nvl( t.nr , 0 ) not in ( 1 , 2 )");
  // Only tables read by subqueries are listed, in lowercase; the header's own table is not among
  // them.
  EXPECT_EQ(h.whereTables, QStringList{QStringLiteral("kvd_t02")});
  // Only functions of the WHERE are listed, in lowercase, with LIKE counted as one; upper in the
  // select list is left out.
  EXPECT_EQ(h.whereFunctions, (QStringList{QStringLiteral("like"), QStringLiteral("nvl")}));
  QStringList columns;
  // Each column is shown as "column:tables" so that the column and the tables it may belong to can
  // be compared in one list.
  for (const THeaderColumn &c : h.whereColumns) columns << c.column + QLatin1Char(':') + c.tables.join(QLatin1Char(','));
  // Each column once for the tables it may belong to.
  EXPECT_EQ(columns, (QStringList{"name:kvd_t01", "p:kvd_t02", "id:kvd_t01", "q:kvd_t02", "nr:kvd_t01"}));
  // The ORDER BY keeps its direction and NULLS clause in lowercase but drops the alias prefix, so
  // T.nr becomes nr.
  EXPECT_EQ(s(headerOrderByText(h)), "name desc, nr nulls first");

  THeaderStatement plain;
  ASSERT_EQ(s(parseHeaderStatement(QStringLiteral("select * from KVD_T01 where a = b"), plain)), "");
  // Both sides of "a = b" are unqualified columns, so each gets an entry of its own, and each can
  // only belong to the header's table.
  ASSERT_EQ(plain.whereColumns.size(), 2u);
  EXPECT_EQ(plain.whereColumns[0].tables, QStringList{QStringLiteral("kvd_t01")});
  ASSERT_EQ(s(parseHeaderStatement(QStringLiteral("select * from KVD_T01 x where exists (select 1 from kvd_t02 y "
                                                  "where a = 1)"),
                                   plain)),
            "");
  // An unqualified column inside a subquery may belong to the subquery's table or to any table
  // around it, so both are listed, from the subquery outward.
  EXPECT_EQ(plain.whereColumns[0].tables, (QStringList{"kvd_t02", "kvd_t01"}));  // innermost first

  THeaderStatement refused;
  // The statement is filled in first, so the refused parse below must be seen to clear what it
  // held.
  refused.table = QStringLiteral("stale");
  EXPECT_NE(s(parseHeaderStatement(QStringLiteral("select * from KVD_T01 where drop"), refused)), "");
  // After a refusal the table is empty and hasWhere is false, so a caller that reuses a statement
  // finds none of its earlier parts.
  EXPECT_TRUE(refused.table.isEmpty());
  EXPECT_FALSE(refused.hasWhere());
}

TEST(HeaderStatementCheck, RefusalNamesFileBlockAndStatement) {
  // The refusal text is the fixed prefix with the reason, then after CRLF the file name without
  // its folder and the block number, then after another CRLF the statement. A semicolon in the
  // file name is kept as it stands.
  EXPECT_EQ(s(headerStatementRefusal(QStringLiteral("Grund"), QStringLiteral("/in/a;b.trp"), 2,
                                     QStringLiteral("select 1"))),
            "Ungültige SQL-Anweisung im Kopf der Transportdatei: Grund\r\nDatei: a;b.trp, Block 2\r\nselect 1");
}

}  // namespace
