// Driver conformance, the cases only the embedded engine answers: it stands
// in for the Oracle server, so it must give Oracle's documented results.
// The reference table names, for every case, the function or operator and
// the rule of Oracle's SQL reference it shows; the cases the engine cannot
// answer as Oracle does are refused with an ORA- error, and the table shows
// those too. Through ODBC the statements reach plain SQLite: skipped there.
#include "db_conformance_fixture.h"

#include "platform/db/procedure_registry.h"

namespace {

using conformance::DbConformance;

// Adds to the shared conformance fixture helpers that read one answer and open more connections on
// the same file.
class OracleConformance : public DbConformance {
 protected:
  // The first value of a query as text ("<null>" for NULL, dates in the
  // stored form), or the error text when it fails.
  QString answer(const QString &sql) {
    // Errors from prepare, execute or the fetch come back as text in place of a value, so a case
    // can expect an ORA- code. A query with no rows gives "<no row>".
    auto st = db_->prepare(sql);
    if (!st) return db_->lastError().text;
    if (!st->execute()) return st->lastError().text;
    if (!st->next()) return st->lastError().isError() ? st->lastError().text : QStringLiteral("<no row>");
    const DbValue v = st->value(0);
    return v.isNull() ? QStringLiteral("<null>") : v.toText();
  }

  // A second connection on the same file, as the given login user.
  std::unique_ptr<SqliteConnection> connectAs(const char *user, ProcedureRegistry *procedures = nullptr) {
    // Each call opens a new connection on conformance.db in the fixture's directory, optionally
    // with a procedure registry. A failed open is only an EXPECT, so callers check isOpen
    // themselves.
    auto c = std::make_unique<SqliteConnection>(procedures);
    DbConnectParams p;
    p.database = dir_.path() + QStringLiteral("/conformance.db");
    p.user = QString::fromUtf8(user);
    EXPECT_TRUE(c->open(p)) << c->lastError().text.toStdString();
    return c;
  }
};

// One reference case. Only the first column of the first row is compared.
struct ReferenceCase {
  const char *rule;      // the function or operator, and the rule shown
  const char *sql;
  const char *expected;  // the first value; "ORA-nnnnn" where the engine refuses
};

// Cases run in order against the ref_t rows that the test inserts. Worked examples: d2 - d =
// 26.12. 06:00 minus 24.12. 00:00 = 2.25 days. 10/1440 of a day is 10 minutes, so 24.12. minus it
// is 23:50 the day before. round(10/1440, 6) = 0.006944.
const ReferenceCase kReference[] = {
    // Empty texts.
    {"Nulls: a character value of length zero is NULL", "select count(*) from ref_t where id = 1 and txt is null", "1"},
    {"Nulls: a comparison with NULL is unknown, so '' = '' selects nothing", "select count(*) from dual where '' = ''", "0"},
    {"NVL: expr1 NULL gives expr2", "select nvl('', 'b') from dual", "b"},
    {"LENGTH: NULL for a NULL argument", "select length('') from dual", "<null>"},
    {"DECODE: a NULL search value matches a NULL expression", "select decode('', null, 'leer', 'voll') from dual", "leer"},
    // Concatenation.
    {"Concatenation operator: a NULL operand leaves the other", "select null || 'x' from dual", "x"},
    {"Concatenation operator: NULLs inside a chain add nothing", "select 'a' || null || 'b' from dual", "ab"},
    {"Concatenation operator: only NULLs give NULL", "select '' || null from dual", "<null>"},
    {"Concatenation operator: a NULL column adds nothing", "select 'Text: ' || txt from ref_t where id = 1", "Text: "},
    {"Operator precedence: || ranks with binary + and -, left to right", "select 1 + 2 || 'x' from dual", "3x"},
    {"Operator precedence: * and / before ||", "select 'Nr. ' || 5 / 2 from dual", "Nr. 2.5"},
    {"Implicit conversion: a number as text has no zero before the point", "select 'a' || 0.5 from dual", "a.5"},
    {"Operator precedence: ('x' || 1) + 2 needs a number", "select 'x' || 1 + 2 from dual", "ORA-01722"},
    // Case.
    {"UPPER: letter by letter; 'ß' has no upper-case letter and stays", "select upper('Straße') from dual", "STRAßE"},
    {"LOWER: letter by letter", "select lower('ÄÖÜ SS') from dual", "äöü ss"},
    {"UPPER: a search value with 'ß' finds its row", "select count(*) from ref_t where upper(txt) = 'STRAßE'", "1"},
    // LIKE.
    {"LIKE: the pattern compares case-sensitively", "select count(*) from ref_t where txt like '%H%'", "0"},
    {"LIKE: upper-cased value, upper-case pattern", "select count(*) from ref_t where upper(txt) like '%H%'", "1"},
    {"LIKE: _ stands for one character", "select count(*) from dual where 'abc' like 'a_c'", "1"},
    // GUIDs.
    {"SYS_GUID: its RAW(16) in a VARCHAR2 column is 32 hexadecimal digits",
     "select length(txt) from ref_t where id = 2", "32"},
    {"RAWTOHEX: of the stored GUID text gives the same upper-case digits",
     "select count(*) from ref_t where id = 2 and txt = rawtohex(txt) and txt = upper(txt)", "1"},
    {"SYS_GUID: as text, 32 hexadecimal digits", "select length(sys_guid()) from dual", "32"},
    {"RAWTOHEX: of SYS_GUID, 32 hexadecimal digits", "select length(rawtohex(sys_guid())) from dual", "32"},
    // Date arithmetic.
    {"Datetime arithmetic: date + n adds n days", "select to_date('24.12.2023', 'dd.mm.yyyy') + 1 from dual",
     "2023-12-25 00:00:00"},
    {"Datetime arithmetic: a fraction of a day is hours and minutes",
     "select to_date('24.12.2023', 'dd.mm.yyyy') + 0.5 from dual", "2023-12-24 12:00:00"},
    {"Datetime arithmetic: date - n", "select to_date('24.12.2023', 'dd.mm.yyyy') - 10/1440 from dual",
     "2023-12-23 23:50:00"},
    {"Datetime arithmetic: date - date is the number of days", "select d2 - d from ref_t where id = 1", "2.25"},
    {"SYSDATE: sysdate - 1 is this time yesterday", "select round((sysdate - (sysdate - 1)) * 24) from dual", "24"},
    {"Datetime arithmetic: date + date is not allowed", "select d + d2 from ref_t where id = 1", "ORA-00975"},
    {"Datetime arithmetic: a number minus a date is not allowed", "select 1 - d from ref_t where id = 1", "ORA-00932"},
    // Numbers.
    {"Arithmetic operators: NUMBER division is exact", "select 7/2 from dual", "3.5"},
    {"Arithmetic operators: NUMBER division is exact", "select round(10/1440, 6) from dual", "0.006944"},
    {"Arithmetic operators: division by zero", "select 1/0 from dual", "ORA-01476"},
    {"TRUNC (number): cuts decimal digits", "select trunc(0.29, 2) from dual", "0.29"},
    {"TRUNC (number): toward zero", "select trunc(-5.78) from dual", "-5"},
    {"ROUND (number): half away from zero, in decimal", "select round(2.675, 2) from dual", "2.68"},
    {"ROUND (number): half away from zero", "select round(-2.5) from dual", "-3"},
    {"ROUND (number): negative places round left of the point", "select round(1234.5678, -2) from dual", "1200"},
    {"TO_CHAR (number): the format rounds in decimal", "select to_char(2.675, 'FM990.00') from dual", "2.68"},
    {"TO_CHAR (number): group separators are not supported here", "select to_char(1234, '9G999') from dual",
     "ORA-01481"},
    // Date literals only where a date is meant.
    {"Literals: a text literal is a text", "select '24.12.2023' from dual", "24.12.2023"},
    {"Literals: stored in a VARCHAR2 column it stays a text", "select txt from ref_t where id = 3", "24.12.2023"},
    {"Implicit conversion: assigned to a DATE column it is a date", "select d from ref_t where id = 1",
     "2023-12-24 00:00:00"},
    {"Implicit conversion: compared with a DATE column it is a date",
     "select count(*) from ref_t where d < '01.01.2024'", "1"},
    {"Implicit conversion: compared with a DATE column it is a date",
     "select count(*) from ref_t where d = '24.12.2023'", "1"},
    {"Implicit conversion: compared with a VARCHAR2 column it stays a text",
     "select count(*) from ref_t where txt = '24.12.2023'", "1"},
    {"NVL: expr2 takes the type of a DATE expr1", "select nvl(d, '31.12.1920') from ref_t where id = 3",
     "1920-12-31 00:00:00"},
    {"TO_DATE: without a format the session's date format dd.mm.yyyy", "select to_date('24.12.2023') from dual",
     "2023-12-24 00:00:00"},
    // Date format elements.
    {"TO_CHAR (datetime): YYYY MM DD HH24 MI SS", "select to_char(d2, 'yyyymmdd hh24:mi:ss') from ref_t where id = 1",
     "20231226 06:00:00"},
    {"TO_CHAR (datetime): DD.MM.YYYY", "select to_char(d, 'DD.MM.YYYY') from ref_t where id = 1", "24.12.2023"},
    {"TO_CHAR (datetime): YY and HH12", "select to_char(d2, 'dd.mm.yy hh12') from ref_t where id = 1", "26.12.23 06"},
    {"TRUNC (date): without a format to the day", "select trunc(d2) from ref_t where id = 1", "2023-12-26 00:00:00"},
    {"TRUNC (date): MM to the month", "select trunc(d2, 'MM') from ref_t where id = 1", "2023-12-01 00:00:00"},
    {"TRUNC (date): DDD to the day", "select trunc(d2, 'DDD') from ref_t where id = 1", "2023-12-26 00:00:00"},
    {"TO_CHAR (datetime): Day (the day's name), refused", "select to_char(d, 'Day') from ref_t where id = 1",
     "ORA-01821"},
    {"TO_CHAR (datetime): D (day of the week), refused", "select to_char(d, 'D') from ref_t where id = 1", "ORA-01821"},
    {"TO_CHAR (datetime): IW (ISO week), refused", "select to_char(d, 'IW') from ref_t where id = 1", "ORA-01821"},
    {"TO_CHAR (datetime): DDD (day of the year), refused", "select to_char(d, 'DDD') from ref_t where id = 1",
     "ORA-01821"},
    {"TO_CHAR (datetime): AM (meridian), refused", "select to_char(d, 'HH12 AM') from ref_t where id = 1",
     "ORA-01821"},
    {"TO_CHAR (datetime): Month (the month's name), refused", "select to_char(d, 'Month') from ref_t where id = 1",
     "ORA-01821"},
    {"TO_CHAR (datetime): Q (quarter), refused", "select to_char(d, 'Q') from ref_t where id = 1", "ORA-01821"},
    {"TRUNC (date): IW (ISO week), refused", "select trunc(d, 'IW') from ref_t where id = 1", "ORA-01821"},
    {"TRUNC (date): Q (quarter), refused", "select trunc(d, 'Q') from ref_t where id = 1", "ORA-01821"},
    {"TO_DATE: MON (the month's abbreviation), refused", "select to_date('24.DEZ.2023', 'DD.MON.YYYY') from dual",
     "ORA-01821"},
    {"ROUND (date): refused", "select round(d) from ref_t where id = 1", "ORA-03001"},
    // ROWNUM.
    {"ROWNUM: numbers the rows before they are aggregated", "select count(*) from ref_t where rownum <= 2", "2"},
    {"ROWNUM: in a sub-select", "select count(*) from (select id from ref_t where rownum <= 3)", "3"},
    {"ROWNUM: numbers the rows before they are grouped",
     "select count(*) from (select txt from ref_t where id < 4 and rownum <= 2 group by txt)", "2"},
    {"ROWNUM: each query of a compound has its own",
     "select count(*) from (select id from ref_t where rownum <= 1 union all select id from ref_t where rownum <= 2)",
     "3"},
    {"ROWNUM: an aggregate over a join, refused", "select count(*) from ref_t a, ref_t b where rownum <= 2",
     "ORA-03001"},
    {"ROWNUM: rownum > n, refused", "select id from ref_t where rownum > 1", "ORA-00904"},
};

// Row 1 holds an empty text and two dates 2.25 days apart. Row 2 holds a GUID, row 3 a date-shaped
// text in a text column, and row 4 'Straße' for the UPPER cases. Row 5 'hw' is the only row with
// an h, which the LIKE cases use.
TEST_P(OracleConformance, OracleReferenceStatements) {
  NMQ_EMBEDDED_ONLY();
  for (const char *sql : {
           "CREATE TABLE ref_t (id NUMBER(10) PRIMARY KEY, txt VARCHAR2(40), d DATE, d2 DATE)",
           "INSERT INTO ref_t (id, txt, d, d2) VALUES (1, '', '24.12.2023', '26.12.2023 06:00:00')",
           "INSERT INTO ref_t (id, txt) VALUES (2, sys_guid())",
           "INSERT INTO ref_t (id, txt) VALUES (3, '24.12.2023')",
           "INSERT INTO ref_t (id, txt) VALUES (4, 'Straße')",
           "INSERT INTO ref_t (id, txt) VALUES (5, 'hw')",
       })
    exec(sql);
  // The ROWNUM cases count as follows: 1 + 2 = 3 for the compound, and rows 1 and 2 give two
  // groups because their txt values, NULL and the GUID, differ.
  for (const ReferenceCase &c : kReference) {
    const QString got = answer(QString::fromUtf8(c.sql));
    const QString expected = QString::fromUtf8(c.expected);
    // Refusals match by prefix only, so the message text after the code may vary.
    if (expected.startsWith(QLatin1String("ORA-")))
      EXPECT_TRUE(got.startsWith(expected)) << c.rule << "\n  " << c.sql << "\n  got " << got.toStdString();
    else
      EXPECT_EQ(got.toStdString(), c.expected) << c.rule << "\n  " << c.sql;
  }
}

// A text bound against a DATE column, or compared with one, is a date in
// the German shapes and ISO; against a text column it stays a text.
TEST_P(OracleConformance, TextParametersThatMeetDatesAreDates) {
  NMQ_EMBEDDED_ONLY();
  exec("CREATE TABLE dated (id NUMBER(10) PRIMARY KEY, d DATE, txt VARCHAR2(20))");
  auto ins = prepare(QStringLiteral("INSERT INTO dated (id, d, txt) VALUES (:id, :d, :txt)"));
  ASSERT_TRUE(ins);
  // Five shapes: a German date, a German date with time, an ISO date, ISO with "T", and
  // single-digit day, month and hour.
  const char *texts[] = {"24.12.2023", "24.12.2023 13:14:15", "2023-12-25", "2023-12-26T07:08:09", "1.2.2024 8:05"};
  for (int i = 0; i < 5; ++i) {
    ins->bindValue(0, DbValue(i + 1));
    ins->bindValue(1, DbValue(QString::fromUtf8(texts[i])));
    ins->bindValue(2, DbValue(QString::fromUtf8(texts[i])));
    ASSERT_TRUE(ins->execute()) << texts[i] << ": " << ins->lastError().text.toStdString();
  }
  auto sel = prepare(QStringLiteral("SELECT d, txt FROM dated ORDER BY id"));
  ASSERT_TRUE(sel && sel->execute());
  // Each is stored in one form. "1.2.2024 8:05" becomes 2024-02-01 08:05:00, while the same text
  // bound to txt stays as written.
  const char *stored[] = {"2023-12-24 00:00:00", "2023-12-24 13:14:15", "2023-12-25 00:00:00", "2023-12-26 07:08:09",
                          "2024-02-01 08:05:00"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(sel->next());
    EXPECT_EQ(sel->value(0).kind(), DbValue::Kind::DateTime);
    EXPECT_EQ(sel->value(0).toText(), QString::fromUtf8(stored[i]));
    EXPECT_EQ(sel->value(1).toText(), QString::fromUtf8(texts[i]));
  }
  // As dates, not as texts: "24.12.2023" < "25.12.2023" < "01.01.2024".
  auto range = prepare(QStringLiteral("SELECT count(*) FROM dated WHERE d >= :von AND d < :bis"));
  ASSERT_TRUE(range);
  // Compared as dates, ids 3 and 4 (25.12. and 26.12.) fall in the range, which gives 2. Compared
  // as texts, "01.01.2024" sorts before "25.12.2023" and nothing would match.
  range->bindValue(0, DbValue(QStringLiteral("25.12.2023")));
  range->bindValue(1, DbValue(QStringLiteral("01.01.2024")));
  ASSERT_TRUE(range->execute() && range->next()) << range->lastError().text.toStdString();
  EXPECT_EQ(range->value(0).toInt(), 2);
  auto upd = prepare(QStringLiteral("UPDATE dated SET d = :d WHERE txt = :txt"));
  ASSERT_TRUE(upd);
  upd->bindValue(0, DbValue(QStringLiteral("01.01.2005")));
  // Only row 1 has txt equal to "24.12.2023"; row 2's text carries a time.
  upd->bindValue(1, DbValue(QStringLiteral("24.12.2023")));
  ASSERT_TRUE(upd->execute()) << upd->lastError().text.toStdString();
  EXPECT_EQ(upd->rowsAffected(), 1);
  EXPECT_EQ(answer(QStringLiteral("SELECT d FROM dated WHERE id = 1")), QStringLiteral("2005-01-01 00:00:00"));
  // A text that is no date is refused where Oracle refuses it.
  EXPECT_FALSE(upd->bindValue(0, DbValue(QStringLiteral("morgen"))));
  EXPECT_EQ(upd->lastError().code, 1861);
  // The engine's own forms count where they stand: "@t" before ":d"
  // leaves the date to ":d".
  auto marked = prepare(QStringLiteral("UPDATE dated SET txt = @t, d = :d WHERE id = $id"));
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->bindValue(0, DbValue(QStringLiteral("kein Datum"))));
  EXPECT_TRUE(marked->bindValue(1, DbValue(QStringLiteral("02.01.2005"))));
  // "$id" is the third marker, bound by position to row 2.
  EXPECT_TRUE(marked->bindValue(2, DbValue(2)));
  ASSERT_TRUE(marked->execute()) << marked->lastError().text.toStdString();
  EXPECT_EQ(answer(QStringLiteral("SELECT d FROM dated WHERE id = 2")), QStringLiteral("2005-01-02 00:00:00"));
}

TEST_P(OracleConformance, TheConnectedUsersNameBeforeATableIsDropped) {
  NMQ_EMBEDDED_ONLY();
  // The person table already exists in the fixture's database. The row marks which schema name was
  // used.
  exec("INSERT INTO person (id, name) VALUES (1, 'KAVOR.person')");
  // The login " Kavor " is trimmed and upper-cased to KAVOR.
  auto kavor = connectAs(" Kavor ");
  ASSERT_TRUE(kavor->isOpen());
  EXPECT_EQ(kavor->userName(), QStringLiteral("KAVOR"));
  auto count = [&](const char *sql) {
    auto st = kavor->prepare(QString::fromUtf8(sql));
    if (!st) return QStringLiteral("prepare: ") + kavor->lastError().text;
    if (!st->execute() || !st->next()) return st->lastError().text;
    return st->value(0).toText();
  };
  // The owner prefix works in any letter case, with a table alias, and in an UPDATE.
  EXPECT_EQ(count("select count(*) from KAVOR.person where name = 'KAVOR.person'"), QStringLiteral("1"));
  EXPECT_EQ(count("select count(*) from kavor.person p where p.id = 1"), QStringLiteral("1"));
  EXPECT_TRUE(kavor->execute(QStringLiteral("update Kavor.person set amount = 2 where id = 1")))
      << kavor->lastError().text.toStdString();
  // Any other owner prefix, in a query, an insert or an update, fails with code 942.
  for (const char *other : {"select count(*) from OTHER.person", "insert into other.person (id) values (2)",
                            "update SYS.person set amount = 1"}) {
    EXPECT_FALSE(kavor->execute(QString::fromUtf8(other))) << other;
    EXPECT_EQ(kavor->lastError().code, 942) << other << ": " << kavor->lastError().text.toStdString();
  }
}

// The key look-up of tables outside the name rule reads Oracle's dictionary;
// the start of the program asks it for the indexes.
TEST_P(OracleConformance, ConstraintViewsReflectTheSchema) {
  NMQ_EMBEDDED_ONLY();
  // The CONSTRAINT names written here do not appear in the dictionary. It lists generated names
  // (table plus _PK, _UK1, _FK1), owned by the connected user.
  exec("CREATE TABLE kvd_s50 (id VARCHAR2(32) NOT NULL, nr NUMBER(10) NOT NULL, code VARCHAR2(10), "
       "CONSTRAINT pk_s50 PRIMARY KEY (id, nr), CONSTRAINT uq_s50 UNIQUE (code))");
  exec("CREATE TABLE kvd_s51 (id VARCHAR2(32) PRIMARY KEY, s50_id VARCHAR2(32), s50_nr NUMBER(10), "
       "FOREIGN KEY (s50_id, s50_nr) REFERENCES kvd_s50 (id, nr))");
  auto kavor = connectAs("kavor");
  auto rows = [&](const char *sql) {
    QStringList out;
    auto st = kavor->prepare(QString::fromUtf8(sql));
    EXPECT_TRUE(st && st->execute()) << sql << ": " << kavor->lastError().text.toStdString();
    while (st && st->next()) {
      QStringList row;
      for (int i = 0; i < st->columnCount(); ++i) row << st->value(i).toText();
      out << row.join(QLatin1Char(' '));
    }
    return out;
  };
  // Sorting by constraint type puts P before U for KVD_S50, and P before R for KVD_S51.
  EXPECT_EQ(rows("select owner, constraint_name, constraint_type, table_name from user_constraints "
                 "where table_name like 'KVD_S5%' order by table_name, constraint_type"),
            (QStringList{"KAVOR KVD_S50_PK P KVD_S50", "KAVOR KVD_S50_UK1 U KVD_S50", "KAVOR KVD_S51_PK P KVD_S51",
                         "KAVOR KVD_S51_FK1 R KVD_S51"}));
  EXPECT_EQ(rows("select cc.column_name, cc.position from user_constraints c, user_cons_columns cc "
                 "where c.constraint_name = cc.constraint_name and c.table_name = 'KVD_S50' "
                 "and c.constraint_type = 'P' order by cc.position"),
            (QStringList{"ID 1", "NR 2"}));
  EXPECT_EQ(rows("select column_name, position from all_cons_columns where owner = 'KAVOR' "
                 "and constraint_name = 'KVD_S51_FK1' order by position"),
            (QStringList{"S50_ID 1", "S50_NR 2"}));
  // person shows exactly one constraint for KAVOR.
  EXPECT_EQ(rows("select count(*) from all_constraints where owner = 'KAVOR' and table_name = 'PERSON'"),
            (QStringList{"1"}));
  exec("CREATE INDEX kvd_s51_s50 ON kvd_s51 (s50_id, s50_nr)");
  exec("CREATE UNIQUE INDEX Kvd_S50_Nr ON kvd_s50 (nr)");
  // Names are listed upper-cased whatever their spelling. Only the two explicitly created indexes
  // appear.
  EXPECT_EQ(rows("select index_name, table_name, uniqueness from user_indexes where table_name like 'KVD_S5%' "
                 "order by index_name"),
            (QStringList{"KVD_S50_NR KVD_S50 UNIQUE", "KVD_S51_S50 KVD_S51 NONUNIQUE"}));
}

// Blocks run procedure calls and plain statements in order, all or nothing.
TEST_P(OracleConformance, BlocksMixCallsAndStatementsAllOrNothing) {
  NMQ_EMBEDDED_ONLY();
  ProcedureRegistry procedures;
  QStringList calls;
  // note records its first argument and succeeds. fails sets code 20001 with an ORA- text and
  // returns false.
  procedures.add(QStringLiteral("nmq_sys.note"), [&](DbConnection &, const std::vector<DbValue> &args, DbError &) {
    calls << args.at(0).toText();
    return true;
  });
  procedures.add(QStringLiteral("nmq_sys.fails"), [](DbConnection &, const std::vector<DbValue> &, DbError &e) {
    e.code = 20001;
    e.text = QStringLiteral("ORA-20001: nicht erlaubt");
    return false;
  });
  auto db = connectAs("kavor", &procedures);
  auto block = db->prepare(QStringLiteral(
      "BEGIN\n  insert into person (id, name) values (:id, 'a');\n  nmq_sys.note(:name);\n"
      "  create table blk (x integer);\n  insert into blk values (:id);\n"
      "  update kavor.person set name = :name where id = :id;\nEND;"));
  ASSERT_TRUE(block) << db->lastError().text.toStdString();
  // :id appears three times and :name twice, so the block has two distinct parameters.
  ASSERT_EQ(block->parameterCount(), 2);
  block->bindValue(QStringLiteral("id"), DbValue(7));
  block->bindValue(QStringLiteral("name"), DbValue(QStringLiteral("b")));
  ASSERT_TRUE(block->execute()) << block->lastError().text.toStdString();
  // The two inserts and the update count 3 rows. The procedure call and the CREATE TABLE add none.
  EXPECT_EQ(block->rowsAffected(), 3);
  EXPECT_EQ(calls, QStringList{"b"});
  EXPECT_EQ(answer(QStringLiteral("select name from person where id = 7")), QStringLiteral("b"));
  EXPECT_EQ(answer(QStringLiteral("select x from blk")), QStringLiteral("7"));

  // A failing part undoes the parts before it, inside a transaction too.
  struct Failing {
    const char *block;
    int code;
  } failing[] = {
      {"BEGIN insert into person (id) values (8); nmq_sys.fails(1); END;", 20001},
      {"BEGIN insert into person (id) values (8); insert into person (id) values (7); END;", 1},
  };
  // Row 9 is inserted inside the transaction before the failing blocks. Both blocks try id 8, and
  // the second also clashes with id 7 (code 1).
  ASSERT_TRUE(db->beginTransaction());
  ASSERT_TRUE(db->execute(QStringLiteral("insert into person (id) values (9)")));
  for (const Failing &f : failing) {
    EXPECT_FALSE(db->execute(QString::fromUtf8(f.block))) << f.block;
    EXPECT_EQ(db->lastError().code, f.code) << f.block << ": " << db->lastError().text.toStdString();
  }
  ASSERT_TRUE(db->commit());
  // After commit, only row 9 is left: neither failed block kept its id 8.
  EXPECT_EQ(answer(QStringLiteral("select count(*) from person where id in (8, 9)")), QStringLiteral("1"));

  // Any other PL/SQL is refused.
  for (const char *other : {"BEGIN x := 1; END;", "DECLARE n NUMBER; BEGIN null; END;",
                            "BEGIN select 1 from dual; END;", "BEGIN if 1 = 1 then null; end if; END;"}) {
    // These are refused already at prepare, each with code 6550.
    EXPECT_FALSE(db->prepare(QString::fromUtf8(other))) << other;
    EXPECT_EQ(db->lastError().code, 6550) << other << ": " << db->lastError().text.toStdString();
  }
}

// One instance per driver from conformance::drivers(), each named by its driver's name.
INSTANTIATE_TEST_SUITE_P(Drivers, OracleConformance, ::testing::ValuesIn(conformance::drivers()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
