// The check of header statements: what exporters write passes, and each
// way of making a statement do more than read is named.
#include <gtest/gtest.h>

#include <functional>

#include "replication/select_statement_check.h"

namespace {

// Converts a QString to std::string so that gtest can compare it with string literals and print it
// in failure messages.
std::string s(const QString &text) { return text.toStdString(); }

// One statement to check and the start of the reason expected for it.
struct Case {
  const char *sql;
  const char *fault;  // the start of the reason; empty: passes
};

// Runs check over the half-open range [begin, end); check returns the reason a statement is
// refused, or an empty string when it passes. A failure prints the statement and, for refusals,
// the reason actually returned.
void expectFaults(const Case *begin, const Case *end, const std::function<QString(const QString &)> &check) {
  for (const Case *c = begin; c != end; ++c) {
    const QString fault = check(QString::fromUtf8(c->sql));
    // The first character being the terminator marks an empty expectation, which requires an
    // exactly empty result. Otherwise only a prefix must match, so "Die WHERE-Bedingung ist kein
    // einzelner" also accepts the full "...kein einzelner Ausdruck".
    if (*c->fault == 0)
      EXPECT_EQ(s(fault), "") << c->sql;
    else
      EXPECT_TRUE(fault.startsWith(QString::fromUtf8(c->fault))) << c->sql << " -> " << s(fault);
  }
}

// Statements in the forms exporters write must all pass. These include a block comment ahead of
// the SELECT, a doubled quote inside a literal, the binds :sid and @sid, an EXISTS subquery, CASE,
// ESCAPE and NULLS LAST. Comments anywhere else are refused in the next test.
TEST(HeaderStatementCheck, ExportedHeadersPass) {
  const Case cases[] = {
      {"select * from KVD_T01 where 1 = 1", ""},
      {"select * from kvd_t01", ""},
      {"/* TransRepli Kunden (1) */\r\nselect * from kvd_t01 t  where \r\n  t.id = 'O''B' order by t.id", ""},
      {"select t.*, upper(name) n from kvd_t01 t where (t.upd_date >= to_date('01.01.2024 00:00:00', "
       "'dd.mm.yyyy hh24:mi:ss')) or (t.del_date <= sysdate - 1) and t.mandant in (-1, 5)",
       ""},
      {"SELECT * FROM KVD_T01 WHERE EXISTS ( SELECT NULL from kvd_s0440, kvd_s1711 where kvd_s1711.id = "
       "kvd_s0440.obj_id and kvd_s1711.sid = :sid and kvd_s0440.s04_id = kvd_t01.id )",
       ""},
      {"select * from kvd_t01 where sid = @sid and d = date '2024-01-01' and x is not null", ""},
      {"select * from kvd_t01 where case when a = 1 then 'x' else 'y' end = 'x' and n like 'a%' escape '!'", ""},
      {"select * from kvd_t01 where a = 'x' order by name desc nulls last, 2", ""},
  };
  // The lower-case kvd_t01 cases pass against "KVD_T01", so the table name is matched without
  // regard to case. The quoted "KVD_T01" is still refused in the next test.
  expectFaults(std::begin(cases), std::end(cases),
               [](const QString &sql) { return headerStatementFault(sql, QStringLiteral("KVD_T01")); });
}

TEST(HeaderStatementCheck, RefusesWhatCouldRunMoreThanOneRead) {
  const Case cases[] = {
      {"select * from KVD_T01 where name = '::#execAndWait(/usr/bin/touch,/tmp/x)::'", "Makro-Kennzeichen"},
      {"select * from KVD_T01 where name = '<:GloUser:>'", "Makro-Kennzeichen"},
      {"select * from KVD_T01 where 1 = 0 \\ drop table KVD_V", "Unzulässiges Zeichen in der Anweisung: \"\\\""},
      {"select * from KVD_T01 where name = 'a;b'", "Unzulässiges Zeichen in der Anweisung: \";\""},
      {"select * from KVD_T01 where 1 = 1 -- x", "Kommentare"},
      {"select * from KVD_T01 where /* x */ 1 = 1", "Kommentare"},
      {"select /*+ full(t) */ * from KVD_T01 t", "Kommentare"},
      {"select * from KVD_T01 where a = 'x -- y'", "Kommentare"},
      {"select * from KVD_T01 where name = 'a\x01'", "Unzulässiges Steuerzeichen"},
      {"delete from KVD_T01 where 1 = 1", "Die Anweisung darf nichts schreiben"},
      {"select * from KVD_T01 where 1 = 0 drop table KVD_V", "Die Anweisung darf nichts schreiben"},
      {"select * from KVD_T01 where 1 = 0 print 'x'", "Die WHERE-Bedingung ist kein einzelner Ausdruck"},
      {"select * from KVD_T01 where 1 = 0 select * from KVD_V", "Die WHERE-Bedingung ist kein einzelner"},
      {"select * from KVD_T01 where 1 = 0 union select * from KVD_V", "Die WHERE-Bedingung ist kein einzelner"},
      {"select * from KVD_T01 where 1 = 1, 2", "Die WHERE-Bedingung ist kein einzelner"},
      {"select * from KVD_T01 where", "Die WHERE-Bedingung ist kein einzelner"},
      {"select * into KVD_V from KVD_T01", "Die Anweisung darf nichts schreiben"},
      {"select * from KVD_T01 where id in (select id from KVD_V for update)", "Die Anweisung darf nichts schreiben"},
      {"select * from KVD_V where 1 = 1", "Die Anweisung liest nicht allein die Tabelle KVD_T01"},
      {"select * from KVD_T01 a, KVD_V b where a.id = b.id", "Nach der Tabelle sind nur WHERE"},
      {"select * from KVD_T01 a join KVD_V b on a.id = b.id", "Nach der Tabelle sind nur WHERE"},
      {"select * from (select * from KVD_V) where 1 = 1", "Die Anweisung liest nicht allein"},
      {"select * from other.KVD_T01", "Die Anweisung liest nicht allein"},
      {"select * from \"KVD_T01\"", "Die Anweisung liest nicht allein"},
      {"select * from KVD_T01 group by id", "Nach der Tabelle sind nur WHERE"},
      {"select * from KVD_T01 order by (select 1 from KVD_V)", "Ungültige Sortierung"},
      {"select * from KVD_T01 where name = q'[x]'", "Unzulässige Schreibweise eines Literals"},
      {"select * from KVD_T01 where name = 'x", "Ein Literal oder Name ist nicht geschlossen"},
      {"select * from KVD_T01 where (1 = 1", "Die Klammern sind nicht ausgeglichen"},
      {"select * from KVD_T01 where name = [x]", "Unzulässiges Zeichen in der Anweisung: \"[\""},
      {"update KVD_T01 set name = 'x'", "Die Anweisung darf nichts schreiben"},
      {"with v as (select 1 from dual) select * from KVD_T01", "Die Anweisung ist keine einzelne SELECT"},
  };
  expectFaults(std::begin(cases), std::end(cases),
               [](const QString &sql) { return headerStatementFault(sql, QStringLiteral("KVD_T01")); });
}

// The message joins the prefix and reason, the file and block, and the statement, with CRLF
// between the lines.
TEST(HeaderStatementCheck, RefusalNamesFileBlockAndStatement) {
  // Only the part of "/in/a;b.trp" after the last '/' is shown. Its ';' stays as it is, because
  // the character check applies to statements, not file names.
  EXPECT_EQ(s(headerStatementRefusal(QStringLiteral("Grund"), QStringLiteral("/in/a;b.trp"), 2,
                                     QStringLiteral("select 1"))),
            "Ungültige SQL-Anweisung im Kopf der Transportdatei: Grund\r\nDatei: a;b.trp, Block 2\r\nselect 1");
}

}  // namespace
