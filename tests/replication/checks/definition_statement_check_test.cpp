// The check of definition line statements: the shapes of SELECT that
// definitions use pass, and each way of making a statement do more than one
// read is named.
#include "replication/checks/definition_statement_check.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char *sql;
  const char *fault;  // the start of the reason; empty: passes
};

// Runs each case through definitionStatementFault; a case that must pass needs exactly an empty
// reason, while a case that must be refused only needs its expected text as a prefix, so a case
// may give just the start of a reason such as "Die Anweisung ist keine einzelne SELECT" and still
// match whatever detail follows.
void expectFaults(const Case *begin, const Case *end) {
  for (const Case *c = begin; c != end; ++c) {
    const QString fault = definitionStatementFault(QString::fromUtf8(c->sql));
    // The first character being zero is how an empty expected reason is recognised, without
    // building a QString for it.
    if (*c->fault == 0)
      EXPECT_EQ(fault.toStdString(), "") << c->sql;
    else
      EXPECT_TRUE(fault.startsWith(QString::fromUtf8(c->fault))) << c->sql << " -> " << fault.toStdString();
  }
}

// Shapes taken from definitions: macro tokens such as ::GloMandantSID:: or ::MAIN_TABLE::, binds
// written :sid, @typ and ?, the MS SQL hint "with (nolock)", quoted names, outer joins written
// (+), set operators, hierarchical queries and analytic functions all pass.
TEST(DefinitionStatementCheck, SelectsOfDefinitionsPass) {
  const Case cases[] = {
      {"select d.* from kvd_d30 d, kvd_d01 x where d.x = x.id and d.mandant = ::GloMandantSID::", ""},
      {"select * from kvd_d30 where name = '::GloUser::' group by id", ""},
      {"select * from kvd_d30 where bez = 'a;b'", ""},
      {"select * from ::MAIN_TABLE:: t where t.::FB:: = 1 and ::GLO_Md_Filter(alias=t)::", ""},
      {"select * from kvd_d20 d20 where d20.nr <= 20 and ((d20.upd_date >= to_date('01.01.1800', "
       "'dd.mm.yyyy')) or (d20.del_date <= sysdate))",
       ""},
      {"select distinct a.id, upper(a.name) as n, count(*) over (partition by a.x order by a.y) c "
       "from kvd_a a left outer join kvd_b b on b.a_id = a.id inner join kvd_c c using (id) "
       "where a.d between date '2024-01-01' and sysdate - interval '1' day and b.x is not null "
       "and a.k in (select k from kvd_k where k.v like 'a%' escape '!') and exists (select null from dual) "
       "group by a.id, a.name having count(*) > 1 order by 2 desc nulls last, a.id",
       ""},
      {"select case a.t when 1 then 'x' else 'y' end t, cast(a.n as varchar2(10)), extract(year from a.d) "
       "from kvd_a a, (select id from kvd_b) b where b.id = a.id(+)",
       ""},
      {"select id from kvd_a union all select id from kvd_b minus (select id from kvd_c) order by 1", ""},
      {"select s1711.* from kvd_s1711 s1711 where s1711.sid = :sid and s1711.typ = @typ", ""},
      {"select * from kvd_t connect by prior id = parent start with parent is null order siblings by name", ""},
      {"select t.*, rowid, (select count(*) from kvd_u u where u.t = t.id) n from kvd_t t where (t.a, t.b) in "
       "(select a, b from kvd_u) and t.x = n'x' and t.y <> 'it''s' and rownum <= 10 and t.z = ?",
       ""},
      {"select count(*) from (select distinct a from kvd_t) x", ""},
      {"select * from kvd_t start with parent is null connect by prior id = parent", ""},
      {"select * from kvd_t natural join kvd_u", ""},
      {"select * from kvd_t t with (nolock) where t.id = @id", ""},
      {"select * from \"Tabelle\" t where t.a = 1", ""},
  };
  expectFaults(std::begin(cases), std::end(cases));
}

// Each refused case expects the reason's prefix; where the reason quotes a token, that token is
// the first word after a complete SELECT that the grammar cannot continue with, whether it stands
// at the top level or inside a subquery.
TEST(DefinitionStatementCheck, AnythingButOneSelectIsNamed) {
  // A WITH clause is refused even though it only reads, and "select 1" with no FROM is refused
  // too; "select * from kvd_d30" is kept among the refusals as the one case that must still pass.
  // Unclosed literals, unbalanced parentheses, q'[...]' literals, backslashes and square brackets
  // each get a reason of their own.
  const Case cases[] = {
      {"begin delete from kvd_d30; end;", "Die Anweisung ist keine einzelne SELECT-Anweisung"},
      {"with v as (select 1 from dual) select * from v", "Die Anweisung ist keine einzelne SELECT"},
      {"select * from kvd_d30; delete from kvd_d30", "Unzulässiges Zeichen in der Anweisung: \";\""},
      {"select * from kvd_d30 where id in (select id from kvd_d31) union select * from x for update",
       "Die Anweisung ist keine einzelne SELECT-Anweisung: \"for\" ist an dieser Stelle nicht zulässig"},
      {"select * into kvd_copy from kvd_d30", "Die Anweisung ist keine einzelne SELECT-Anweisung: \"into\""},
      {"select * from kvd_d30 exec xp_cmdshell 'x'", "Die Anweisung ist keine einzelne SELECT-Anweisung: \"xp_cmdshell\""},
      // Statements of the MS SQL dialect that follow a complete SELECT.
      {"select * from kvd_d30 where 1 = 0 drop table kvd_v", "Die Anweisung ist keine einzelne SELECT-Anweisung: \"drop\""},
      {"select 1 a deny select on kvd_v to public", "Die Anweisung ist keine einzelne SELECT-Anweisung: \"deny\""},
      {"select * from kvd_d30 d use master", "Die Anweisung ist keine einzelne SELECT-Anweisung: \"use\""},
      {"select * from kvd_d30 where 1 = 1 waitfor delay '0:0:5'", "Die Anweisung ist keine einzelne SELECT-Anweisung: \"waitfor\""},
      {"select * from kvd_d30 where 1 = 1 select * from kvd_v", "Die Anweisung ist keine einzelne SELECT-Anweisung: \"select\""},
      {"select * from openrowset('x', 'y', 'exec z')", "Die Anweisung ist keine einzelne SELECT-Anweisung: \"openrowset\""},
      {"select * from kvd_d30 where id in (select id from kvd_v where 1 = 0 drop table kvd_v)",
       "Die Anweisung ist keine einzelne SELECT-Anweisung: \"drop\""},
      {"select * from kvd_d30", ""},
      {"select 1", "Die Anweisung ist keine einzelne SELECT-Anweisung"},
      {"select * from kvd_d30 where name = 'x", "Ein Literal oder Name ist nicht geschlossen"},
      {"select * from kvd_d30 where (1 = 1", "Die Klammern sind nicht ausgeglichen"},
      {"select * from kvd_d30 where name = q'[x]'", "Unzulässige Schreibweise eines Literals"},
      {"select * from kvd_d30 where 1 = 1 \\ drop table kvd_v", "Unzulässiges Zeichen in der Anweisung: \"\\\""},
      {"select * from [kvd_d30]", "Unzulässiges Zeichen in der Anweisung: \"[\""},
  };
  expectFaults(std::begin(cases), std::end(cases));
}

// A token that sets a parameter or has side effects is refused wherever it
// stands, in either form; a token that gives a value is not.
TEST(DefinitionStatementCheck, MacroTokensOnlyGiveValues) {
  // Side-effect tokens are found in ::...:: and <:...:> form, with or without '#', in any letter
  // case, inside quotes, and inside the argument text of another token: for the nested writeini
  // the reason quotes the inner token, not the lookup_sql around it. lookup_sql, get_sql,
  // get_glo_param and exec_s17 give values and pass.
  const Case cases[] = {
      {"select * from kvd_d30 where 1 = 1 ::set_glo_param(GloSQLtraceOn, True)::",
       "Makrofunktion mit Nebenwirkung ist hier nicht zulässig: ::set_glo_param(GloSQLtraceOn, True)::"},
      {"select * from kvd_d30 where name = '::#set_glo_var(Pfad, x)::'", "Makrofunktion mit Nebenwirkung"},
      {"select * from kvd_d30 where name = '<:SET_GLO_PARAM(GloCancel, True):>'", "Makrofunktion mit Nebenwirkung"},
      {"select * from kvd_d30 where x = '::#execAndWait(/bin/true, x)::'", "Makrofunktion mit Nebenwirkung"},
      {"select * from kvd_d30 where x = <:lookup_sql(select '::#writeini(a, b, c, d)::' x from dual, x):>",
       "Makrofunktion mit Nebenwirkung ist hier nicht zulässig: ::#writeini(a, b, c, d)::"},
      {"select * from kvd_d30 where x = '::readini(a, b, c, d)::' or y = '::wait(1)::'", "Makrofunktion mit Nebenwirkung"},
      {"select * from kvd_d30 where x = ::lookup_sql(select max(id) m from kvd_d31, m):: and y = ::get_sql(1, 2)::",
       ""},
      {"select * from kvd_d30 where x = '::get_glo_param(GloUser)::' and ::exec_s17::", ""},
  };
  expectFaults(std::begin(cases), std::end(cases));
}

}  // namespace
