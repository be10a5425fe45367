// The embedded engine's Oracle emulation: functions, statement rewrites,
// Oracle semantics, error numbers and positions, procedure blocks, and the
// faults a database file can have at connect.
#include "platform/db/oracle_rewrite.h"
#include "platform/db/oracle_schema.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/sqlite_driver.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Fixture for the engine tests: each test gets its own in-memory connection that resolves
// procedure blocks through procedures_, so a test can register procedures before running its
// blocks.
class OracleEmulation : public ::testing::Test {
 protected:
  // The ":memory:" name gives every test an empty database. A failed open stops the test before
  // its body runs and reports the engine's error text.
  void SetUp() override {
    DbConnectParams p;
    p.database = QStringLiteral(":memory:");
    ASSERT_TRUE(db_.open(p)) << db_.lastError().text.toStdString();
  }

  // Runs a statement that must succeed. On failure it reports both the statement and the
  // connection's error text, so a broken setup line can be seen in the output.
  void exec(const QString &sql) {
    ASSERT_TRUE(db_.execute(sql)) << sql.toStdString() << ": " << db_.lastError().text.toStdString();
  }

  // The first value of a query, or an invalid value with the error in *error.
  DbValue scalar(const QString &sql, DbColumn *column = nullptr, DbError *error = nullptr) {
    // A prepare failure and an execute or fetch failure are told apart. Either way the caller gets
    // a text value naming the failure instead of a result, so a comparison against the expected
    // value fails and shows the message.
    auto st = db_.prepare(sql);
    if (!st) {
      if (error) *error = db_.lastError();
      return DbValue(QStringLiteral("<prepare failed: %1>").arg(db_.lastError().text));
    }
    // A query that returns no row also lands here, because next() is false; the statement's last
    // error then supplies the text.
    if (!st->execute() || !st->next()) {
      if (error) *error = st->lastError();
      return DbValue(QStringLiteral("<failed: %1>").arg(st->lastError().text));
    }
    // The column metadata is filled only on success, so callers that pass a column read it only
    // after a real row.
    if (column) *column = st->column(0);
    return st->value(0);
  }

  // Maps SQL NULL to "<null>" so the case tables can spell an expected NULL as text. A real text
  // "<null>" would look the same.
  static QString shown(const DbValue &v) { return v.isNull() ? QStringLiteral("<null>") : v.toText(); }

  // Declared before db_ so it is constructed first; db_ keeps its address for the connection's
  // whole lifetime.
  ProcedureRegistry procedures_;
  SqliteConnection db_{&procedures_};
};

// One function check: an Oracle expression and the text shown() should give for its single result.
struct FunctionCase {
  const char *expression;
  const char *expected;
};

TEST_F(OracleEmulation, FunctionsAnswerAsOracleDoes) {
  // Some cases pin Oracle quirks. decode treats NULL as equal to NULL and compares '2' equal to 2.
  // substr start 0 acts like 1, and a start past the end gives NULL. instr with -1 searches back
  // from the end, so 'b' is found at 5. to_char(0.5) drops the leading zero. dbms_lob.compare
  // orders by bytes, so a number and a text with the same digits compare equal.
  const FunctionCase cases[] = {
      {"nvl(null, 'b')", "b"},
      {"nvl('a', 'b')", "a"},
      {"nvl2(null, 'x', 'y')", "y"},
      {"nvl2(1, 'x', 'y')", "x"},
      {"decode(2, 1, 'one', 2, 'two', 'other')", "two"},
      {"decode(3, 1, 'one', 2, 'two', 'other')", "other"},
      {"decode(3, 1, 'one')", "<null>"},
      {"decode(null, 1, 'one', null, 'null')", "null"},
      {"decode('2', 2, 'numeric')", "numeric"},
      {"to_date('24.12.2023', 'dd.mm.yyyy')", "2023-12-24 00:00:00"},
      {"to_date('1.2.2023 7:05:09', 'dd.mm.yyyy hh24:mi:ss')", "2023-02-01 07:05:09"},
      {"to_date('20231224', 'yyyymmdd')", "2023-12-24 00:00:00"},
      {"to_char(to_date('24.12.2023 18:30:00', 'dd.mm.yyyy hh24:mi:ss'), 'dd.mm.yyyy hh24:mi:ss')",
       "24.12.2023 18:30:00"},
      {"to_char(to_date('24.12.2023', 'dd.mm.yyyy'), 'yyyymmdd')", "20231224"},
      {"to_char(42)", "42"},
      {"to_char(0.5)", ".5"},
      {"to_char(3.14159, 'FM990.00')", "3.14"},
      {"to_char(7, 'FM000')", "007"},
      {"to_number('12')", "12"},
      {"to_number('1.5') * 2", "3"},
      {"rawtohex(x'00ff1a')", "00FF1A"},
      {"dbms_lob.getlength('aäb')", "3"},
      {"dbms_lob.getlength(x'00ff10')", "3"},
      {"dbms_lob.getlength(null)", "<null>"},
      {"length(rawtohex(sys_guid()))", "32"},
      {"instr('abcabc', 'b')", "2"},
      {"instr('abcabc', 'b', 3)", "5"},
      {"instr('abcabc', 'b', 1, 2)", "5"},
      {"instr('abcabc', 'b', -1)", "5"},
      {"instr('abcabc', 'x')", "0"},
      {"lpad('7', 3, '0')", "007"},
      {"lpad('abcdef', 3)", "abc"},
      {"rpad('ab', 5, 'xy')", "abxyx"},
      {"rpad('ab', 4)", "ab  "},
      {"trunc(5.78)", "5"},
      {"trunc(-5.78)", "-5"},
      {"trunc(5.789, 2)", "5.78"},
      {"trunc(to_date('24.12.2023 18:30:00', 'dd.mm.yyyy hh24:mi:ss'))", "2023-12-24 00:00:00"},
      {"trunc(to_date('24.12.2023', 'dd.mm.yyyy'), 'MM')", "2023-12-01 00:00:00"},
      {"substr('abcdef', 0, 2)", "ab"},
      {"substr('abcdef', 1, 2)", "ab"},
      {"substr('abcdef', -2)", "ef"},
      {"substr('abcdef', 3)", "cdef"},
      {"substr('abc', 5)", "<null>"},
      {"substr('abc', 1, 0)", "<null>"},
      {"upper('straße äöü')", "STRAßE ÄÖÜ"},
      {"lower('ÄÖÜ ÉÈ')", "äöü éè"},
      {"greatest(3, 7, 5)", "7"},
      {"least('b', 'a', 'c')", "a"},
      {"greatest(1, null)", "<null>"},
      {"dbms_lob.substr('abcdef', 3, 2)", "bcd"},
      {"DBMS_LOB.SUBSTR('abcdef', 4000, 1)", "abcdef"},
      // By their bytes, whatever the engine holds them as.
      {"dbms_lob.compare('abc', 'abd')", "-1"},
      {"dbms_lob.compare('b', 'abc')", "1"},
      {"dbms_lob.compare('abc', x'616263')", "0"},
      {"dbms_lob.compare(10, '10')", "0"},
      {"dbms_lob.compare(zeroblob(0), 'a')", "-1"},
      {"dbms_lob.compare(zeroblob(0), zeroblob(0))", "0"},
      {"dbms_lob.compare(nvl(null, 'b'), ('a'))", "1"},
      {"dbms_lob.compare(null, 'a')", "<null>"},
      {"(SELECT dummy FROM dual)", "X"},
  };
  for (const FunctionCase &c : cases) {
    // Every expression is wrapped in SELECT ... FROM dual, so dual must hold exactly one row; the
    // last case reads that row's value directly.
    const QString sql = QStringLiteral("SELECT %1 FROM dual").arg(QString::fromUtf8(c.expression));
    EXPECT_EQ(shown(scalar(sql)), QString::fromUtf8(c.expected)) << c.expression;
  }
}

// sysdate must be typed as a date-time both in its value and in the column metadata. The
// two-second window allows for the time between the query and the test's own clock read.
TEST_F(OracleEmulation, SysdateAndSessionIdComeFromTheSession) {
  DbColumn column;
  const DbValue now = scalar(QStringLiteral("SELECT sysdate FROM dual"), &column);
  EXPECT_EQ(now.kind(), DbValue::Kind::DateTime);
  EXPECT_EQ(column.type, DbColumnType::DateTime);
  EXPECT_LE(qAbs(now.toDateTime().secsTo(QDateTime::currentDateTime())), 2);
  // USERENV('SESSIONID') must return the connection's own session id.
  EXPECT_EQ(scalar(QStringLiteral("SELECT USERENV('SESSIONID') as sessionID FROM DUAL")).toInt(), db_.sessionId());
  // A second connection, opened without a procedure registry, must get a different session id.
  SqliteConnection other;
  DbConnectParams p;
  p.database = QStringLiteral(":memory:");
  ASSERT_TRUE(other.open(p));
  EXPECT_NE(other.sessionId(), db_.sessionId());
  // sys_guid yields 32 upper-case hex digits; the second call must differ from the first.
  const QString guid = scalar(QStringLiteral("SELECT sys_guid() FROM dual")).toText();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(guid).hasMatch()) << guid.toStdString();
  EXPECT_NE(guid, scalar(QStringLiteral("SELECT sys_guid() FROM dual")).toText());
}

// One rewrite check: the Oracle text and the exact SQL the rewriter must produce from it.
struct RewriteCase {
  const char *input;
  const char *expected;
};

// The date functions work on wall-clock values: the hour that a local zone
// skips at the change to summer time is an ordinary time to them.
TEST_F(OracleEmulation, DateFunctionsIgnoreTheLocalZone) {
  // qgetenv gives a null array when TZ is unset, which lets the restore below tell "unset" apart
  // from "set to empty".
  const QByteArray oldZone = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  // tzset makes the C runtime reread TZ. Without it the new zone would not reach the time
  // functions.
  tzset();
  // Each result is captured as text, and the comparisons come only after the zone is restored. The
  // zone change therefore spans just these three queries.
  const QString converted = shown(scalar(QStringLiteral(
      "select to_date('31.03.2024 02:30:00', 'dd.mm.yyyy hh24:mi:ss') from dual")));
  // Truncating to 'HH' drops the minutes and seconds, so 02:30:00 becomes 02:00:00; the to_char
  // format below has no seconds field.
  const QString truncated =
      shown(scalar(QStringLiteral("select trunc('2024-03-31 02:30:00', 'HH') from dual")));
  const QString formatted = shown(scalar(
      QStringLiteral("select to_char('2024-03-31 02:30:00', 'dd.mm.yyyy hh24:mi') from dual")));
  if (oldZone.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", oldZone);
  tzset();
  EXPECT_EQ(converted, QStringLiteral("2024-03-31 02:30:00"));
  EXPECT_EQ(truncated, QStringLiteral("2024-03-31 02:00:00"));
  EXPECT_EQ(formatted, QStringLiteral("31.03.2024 02:30"));
}

// The schema the rewrite tests see: t (a NUMBER, d DATE, e DATE, x DATE,
// memo CLOB).
class FixedSchema : public OracleSchema {
 public:
  // Returns the column list only for table t, matched case-insensitively, and nullptr for every
  // other name. The second field is true exactly for the DATE columns d, e and x. The list is a
  // function-local static, so the returned pointer stays valid after the call.
  const std::vector<OracleSchemaColumn> *columns(const QString &table) const override {
    static const std::vector<OracleSchemaColumn> t{
        {QStringLiteral("a"), false, {}}, {QStringLiteral("d"), true, {}},
        {QStringLiteral("e"), true, {}},  {QStringLiteral("x"), true, {}},
        {QStringLiteral("memo"), false, {}}};
    return table.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0 ? &t : nullptr;
  }
};

// The schema is static because the context keeps only a pointer to it. The user defaults to empty,
// which means no owner prefix is stripped.
OracleStatement rewriteWithSchema(const char *sql, const char *user = "") {
  static const FixedSchema schema;
  OracleRewriteContext context;
  context.schema = &schema;
  context.user = QString::fromUtf8(user);
  return rewriteOracleStatement(QString::fromUtf8(sql), context);
}

TEST(OracleRewrite, RewritesCodeButNeverLiteralsOrComments) {
  // A rownum limit becomes LIMIT: "< 101" gives 100, "<= 5" gives 5 and "= 1" gives 1. LIMIT goes
  // after ORDER BY and before a trailing semicolon. With an aggregate or in the first member of a
  // union, the limited rows are first wrapped in a subquery. A date literal is changed only next
  // to a DATE column; '1.2.2023' reads day first and becomes 2023-02-01, while the impossible
  // '31.02.2023' stays as it is.
  const RewriteCase cases[] = {
      {"select sysdate from dual", "select sysdate() from dual"},
      {"select SYSDATE, sysdate() from dual", "select sysdate(), sysdate() from dual"},
      {"select dbms_lob.substr( memo, 4000, 1 ) from t", "select dbms_lob_substr( memo, 4000, 1 ) from t"},
      {"select 1 from t where dbms_lob.compare(memo, nvl(b, sysdate)) > 0",
       "select 1 from t where dbms_lob_compare(CAST(memo AS BLOB), CAST( nvl(b, sysdate()) AS BLOB)) > 0"},
      {"select * from t where a = 1 and rownum < 101", "select * from t where a = 1 LIMIT 100"},
      {"select * from t where rownum <= 5 order by a", "select * from t order by a LIMIT 5"},
      {"select * from t where rownum < 11 and a = 1;", "select * from t where a = 1 LIMIT 10;"},
      {"select * from (select a from t where (a > 1) and rownum < 3) x",
       "select * from (select a from t where (a > 1) LIMIT 2) x"},
      {"select * from t where rownum = 1", "select * from t LIMIT 1"},
      {"select DBMS_LOB.GETLENGTH(memo) from t", "select length(memo) from t"},
      // Rownum before the rows are counted, and per member of a compound.
      {"select count(*) from t where rownum <= 2", "select count(*) from (SELECT * FROM t LIMIT 2) t"},
      {"select max(a) from t z where a > 0 and rownum < 4 group by a",
       "select max(a) from (SELECT * FROM t z where a > 0 LIMIT 3) z group by a"},
      {"select a from t where rownum < 2 union select a from t",
       "SELECT * FROM (select a from t LIMIT 1) union select a from t"},
      // Date literals where they meet a DATE column, and only there.
      {"update t set d = '24.12.2023' where e < '01.02.2024 13:14:15'",
       "update t set d = '2023-12-24 00:00:00' where e < '2024-02-01 13:14:15'"},
      {"select nvl(x, '31.12.1920') from t", "select nvl(x, '1920-12-31 00:00:00') from t"},
      {"insert into t (a, d) values ('24.12.2023', '1.2.2023')",
       "insert into t (a, d) values ('24.12.2023', '2023-02-01 00:00:00')"},
      {"insert into t select 1, '24.12.2023' d, '25.12.2023' as e, :x from dual",
       "insert into t select 1, '2023-12-24 00:00:00' d, '2023-12-25 00:00:00' as e, :x from dual"},
      {"select * from t where d between '01.01.2024' and '31.01.2024 23:59:59' or e in ('02.01.2024')",
       "select * from t where d between '2024-01-01 00:00:00' and '2024-01-31 23:59:59' or e in "
       "('2024-01-02 00:00:00')"},
      // In the select list, against a text, or no valid date: unchanged.
      {"select '24.12.2023', memo from t where memo = '24.12.2023' or d = '31.02.2023'",
       "select '24.12.2023', memo from t where memo = '24.12.2023' or d = '31.02.2023'"},
      // Every rewritten word inside literals, quoted names and comments.
      {"select 'sysdate dbms_lob.substr(x,1,1) where rownum < 5', \"sysdate\" -- sysdate and rownum < 3\n"
       "from t /* rownum < 2 '24.12.2023' */ where x = 'it''s sysdate'",
       "select 'sysdate dbms_lob.substr(x,1,1) where rownum < 5', \"sysdate\" -- sysdate and rownum < 3\n"
       "from t /* rownum < 2 '24.12.2023' */ where x = 'it''s sysdate'"},
      {"select :sysdate, t.sysdate, sysdate_col from t", "select :sysdate, t.sysdate, sysdate_col from t"},
      {"select 'unterminated sysdate", "select 'unterminated sysdate"},
  };
  for (const RewriteCase &c : cases) {
    const OracleStatement st = rewriteWithSchema(c.input);
    // A plain SQL input must stay a Sql statement, not be taken for a command or a block.
    EXPECT_EQ(st.kind, OracleStatement::Kind::Sql) << c.input;
    EXPECT_EQ(st.sql, QString::fromUtf8(c.expected)) << c.input;
  }
}

// Concatenation binds like + and - (left to right), division and
// multiplication before both; + and - with a date or a text go to the
// functions that know their meaning.
TEST(OracleRewrite, KeepsOraclesMeaningOfOperators) {
  // || chains are flattened into one nmq_concat call. Every / goes through nmq_div while * stays
  // as it is. d - 1 becomes nmq_sub because d is a DATE column. An empty text literal becomes
  // NULL, as in Oracle. Only the prefix matching the connected user "Kavor" is removed, in any
  // case; other.t keeps its owner.
  const RewriteCase cases[] = {
      {"select a || 'x' || a from t", "select nmq_concat(a , 'x' , a) from t"},
      {"select 1 + a || 'x' from t", "select nmq_concat(1 + a , 'x') from t"},
      {"select 'n' || a / 2 from t", "select nmq_concat('n' , nmq_div(a , 2)) from t"},
      {"select a / 2 / 3 * a from t", "select nmq_div(nmq_div(a , 2) , 3) * a from t"},
      {"select (a || 'x') || -a from t", "select nmq_concat((nmq_concat(a , 'x')) , -a) from t"},
      {"select d - 1, d - e, sysdate + 10/1440 from t",
       "select nmq_sub(d , 1), nmq_sub(d , e), nmq_add(sysdate() , nmq_div(10,1440)) from t"},
      {"select 'x' || 1 + 2 from dual", "select nmq_add(nmq_concat('x' , 1) , 2) from dual"},
      {"select nvl(a, '') from t where memo = ''", "select nvl(a, NULL) from t where memo = NULL"},
      {"select case when a = 1 then 'a' || a else '' end from t",
       "select case when a = 1 then nmq_concat('a' , a) else NULL end from t"},
      // The connected user's name before a table is no part of its name.
      {"select kavor.t.a from KAVOR.t, other.t", "select t.a from t, other.t"},
  };
  for (const RewriteCase &c : cases) {
    const OracleStatement st = rewriteWithSchema(c.input, "Kavor");
    EXPECT_EQ(st.kind, OracleStatement::Kind::Sql) << c.input;
    EXPECT_EQ(st.sql, QString::fromUtf8(c.expected)) << c.input;
  }
  // Only parameters that meet a date are read as dates (by SQLite's numbers).
  const OracleStatement st =
      rewriteWithSchema("update t set memo = :m, d = :d where a = ? and e between :m and ?");
  EXPECT_EQ(st.dateParameters, (std::vector<bool>{true, true, false, true}));
}

// Statements of random fragments, many of them broken: the rewrites never
// crash, and every statement either prepares or fails with an ORA- text.
TEST_F(OracleEmulation, BrokenStatementsFailCleanly) {
  // The fragments below refer to these columns, so some random statements are valid and actually
  // run.
  exec(QStringLiteral("CREATE TABLE t (a NUMBER(10), d DATE, e DATE, memo VARCHAR2(40))"));
  const char *fragments[] = {"select", "a",      "||",    "(",     ")",    "'x'",   "''",    "-",     "/",
                             "rownum", "<",      "3",     "where", "and",  "case",  "when",  "then",  "end",
                             ",",      ":p",     "d",     "from",  "t",    "group", "by",    "count(*)",
                             "'24.12.2023'",     "=",     "union", "between", "*",  "+",     "insert", "into",
                             "values", "kavor.t", "begin", ";",     "'",    "sysdate", "in",   "nvl(",  "?"};
  const int count = int(sizeof fragments / sizeof *fragments);
  // A linear congruential generator with a fixed seed makes the 3000 statements the same on every
  // run, so a failing statement reproduces. Each failure message carries the statement's text.
  quint32 seed = 4711;
  // The shift drops the low bits, whose values cycle with short periods in such a generator.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int round = 0; round < 3000; ++round) {
    // Odd rounds start with "select " so that more of the statements reach the query rewrites.
    QString sql = round % 2 ? QStringLiteral("select ") : QString();
    // Each statement has 1 to 14 fragments, each followed by a space.
    const int length = int(next() % 14) + 1;
    for (int k = 0; k < length; ++k) sql += QString::fromLatin1(fragments[next() % count]) + QLatin1Char(' ');
    // Either prepare fails with an ORA- text, or the statement is executed; only an execute
    // failure is checked further.
    auto st = db_.prepare(sql);
    if (!st) {
      EXPECT_TRUE(db_.lastError().text.startsWith(QLatin1String("ORA-"))) << sql.toStdString();
      continue;
    }
    if (!st->execute()) {
      EXPECT_TRUE(st->lastError().text.startsWith(QLatin1String("ORA-"))) << sql.toStdString();
    }
  }
}

TEST(OracleRewrite, RecognisesCommandsAndBlocks) {
  using K = OracleStatement::Kind;
  // These calls pass no schema or user. The session setting is accepted and ignored as a no-op.
  EXPECT_EQ(rewriteOracleStatement(QStringLiteral("alter session set nls_date_format = 'dd.mm.yyyy'")).kind, K::NoOp);
  EXPECT_EQ(rewriteOracleStatement(QStringLiteral(" COMMIT ")).kind, K::Commit);
  EXPECT_EQ(rewriteOracleStatement(QStringLiteral("rollback;")).kind, K::Rollback);
  // The block has four statements but yields three parts: "null;" makes none. Names are
  // lower-cased and the space after the dot is dropped. The ';' inside 'x;y' does not split the
  // arguments.
  const OracleStatement block = rewriteOracleStatement(
      QStringLiteral("BEGIN\r\n  Nmq_sys. set_EnabledHistTrigger( 1 );\r\n  nmq_sys.init_globalvars(:a, 'x;y');\r\n"
                     "  null;\r\n  p;\r\nEND;"));
  ASSERT_EQ(block.kind, K::Block);
  ASSERT_EQ(block.parts.size(), 3u);
  EXPECT_EQ(block.parts[0].name, QStringLiteral("nmq_sys.set_enabledhisttrigger"));
  EXPECT_EQ(block.parts[0].arguments.trimmed(), QStringLiteral("1"));
  EXPECT_EQ(block.parts[1].arguments, QStringLiteral(":a, 'x;y'"));
  EXPECT_EQ(block.parts[2].name, QStringLiteral("p"));
  EXPECT_TRUE(block.parts[2].arguments.isEmpty());
  // An assignment is no procedure call, so the block is rejected. The position is the zero-based
  // offset of "x" in "begin x := 1; end;": five letters and one space put it at 6.
  const OracleStatement bad = rewriteOracleStatement(QStringLiteral("begin x := 1; end;"));
  EXPECT_EQ(bad.kind, K::BadBlock);
  EXPECT_EQ(bad.errorPosition, 6);
}

TEST_F(OracleEmulation, RownumAndGermanDatesRun) {
  exec(QStringLiteral("CREATE TABLE t (id NUMBER(10,0), d DATE)"));
  // Row i gets day i padded to two digits, so the table holds '01.01.2024' through '20.01.2024',
  // read day first.
  for (int i = 1; i <= 20; ++i)
    exec(QStringLiteral("INSERT INTO t VALUES (%1, '%2.01.2024')").arg(i).arg(i, 2, 10, QLatin1Char('0')));
  // Of the rows with id above 2, rownum < 6 keeps the first five.
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM (SELECT id FROM t WHERE id > 2 AND rownum < 6)")).toInt(), 5);
  // Days 1 to 9 lie before the 10th, giving 9 rows; the 15th through the 20th below give 6.
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t WHERE d < '10.01.2024'")).toInt(), 9);
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t WHERE d >= to_date('15.01.2024 00:00:00', "
                                  "'dd.mm.yyyy hh24:mi:ss')")).toInt(),
            6);
  // Stored as "yyyy-mm-dd hh:nn:ss"; read back as date-times, also through
  // an expression.
  EXPECT_EQ(scalar(QStringLiteral("SELECT instr(d, '2024-01-03 00:00:00') FROM t WHERE id = 3")).toInt(), 1);
  DbColumn column;
  // Even through max() the column is reported as a date-time, and the value is the latest row, day
  // 20.
  const DbValue latest = scalar(QStringLiteral("SELECT max(d) FROM t"), &column);
  EXPECT_EQ(column.type, DbColumnType::DateTime);
  EXPECT_EQ(latest.toDateTime(), QDateTime(QDate(2024, 1, 20), QTime(0, 0)));
}

TEST_F(OracleEmulation, KeepsOracleSemanticsOfTypesNamesAndEmptyTexts) {
  // NUMBER(10,0) must map to Integer while NUMBER(12) and NUMBER map to Double. CLOB maps to Clob,
  // BLOB and RAW to Blob, and the names come back upper-case. pic and r are never bound, so they
  // stay NULL.
  exec(QStringLiteral("CREATE TABLE kvd_x (ID VARCHAR2(32) NOT NULL, small NUMBER(10,0), big NUMBER(12), "
                      "amount NUMBER(10,2), n NUMBER, memo CLOB, pic BLOB, r RAW(16), upd_date DATE)"));
  auto ins = db_.prepare(QStringLiteral("INSERT INTO kvd_x (id, small, big, amount, n, memo, upd_date) "
                                        "VALUES (:id, :small, :big, :amount, :n, :memo, :upd)"));
  ASSERT_TRUE(ins);
  ins->bindValue(QStringLiteral("id"), DbValue(QStringLiteral("A")));
  ins->bindValue(QStringLiteral("small"), DbValue(7));
  ins->bindValue(QStringLiteral("big"), DbValue(qint64(123456789012)));
  ins->bindValue(QStringLiteral("amount"), DbValue(1.25));
  ins->bindValue(QStringLiteral("n"), DbValue(3));
  ins->bindValue(QStringLiteral("memo"), DbValue(QString()));  // empty text is NULL
  ins->bindValue(QStringLiteral("upd"), DbValue(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
  ASSERT_TRUE(ins->execute()) << ins->lastError().text.toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM kvd_x WHERE memo IS NULL")).toInt(), 1);
  // An empty key is NULL too, and so breaks NOT NULL as on Oracle.
  ins->bindValue(QStringLiteral("id"), DbValue(QStringLiteral("")));
  EXPECT_FALSE(ins->execute());
  EXPECT_EQ(ins->lastError().code, 1400);

  auto sel = db_.prepare(QStringLiteral("select id, small, big, amount, n, memo, pic, r, upd_date from kvd_x"));
  ASSERT_TRUE(sel && sel->execute() && sel->next());
  const char *names[] = {"ID", "SMALL", "BIG", "AMOUNT", "N", "MEMO", "PIC", "R", "UPD_DATE"};
  const DbColumnType types[] = {DbColumnType::Text,   DbColumnType::Integer, DbColumnType::Double,
                                DbColumnType::Double, DbColumnType::Double,  DbColumnType::Clob,
                                DbColumnType::Blob,   DbColumnType::Blob,    DbColumnType::DateTime};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(sel->column(i).name, QString::fromLatin1(names[i]));
    EXPECT_EQ(sel->column(i).type, types[i]) << names[i];
  }
  // VARCHAR2(32) NOT NULL comes back as size 32, not nullable; NUMBER(10,2) gives precision 10 and
  // scale 2.
  EXPECT_EQ(sel->column(0).size, 32);
  EXPECT_EQ(sel->column(0).nullable, DbNullable::No);
  EXPECT_EQ(sel->column(3).precision, 10);
  EXPECT_EQ(sel->column(3).scale, 2);
  EXPECT_EQ(sel->value(1).kind(), DbValue::Kind::Integer);
  EXPECT_EQ(sel->value(2).kind(), DbValue::Kind::Double);
  EXPECT_EQ(sel->value(8).toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

  // "where 1 = 2" copies no rows, but the new table must still show all 9 columns.
  exec(QStringLiteral("create table tmp_x as select * from kvd_x where 1 = 2"));
  auto empty = db_.prepare(QStringLiteral("select * from tmp_x"));
  ASSERT_TRUE(empty && empty->execute());
  EXPECT_EQ(empty->columnCount(), 9);
  EXPECT_FALSE(empty->next());
}

struct ErrorCase {
  const char *statement;
  int code;
  const char *textStart;
  int position;  // -1: not checked
};

TEST_F(OracleEmulation, ErrorsCarryOracleNumbersAndPositions) {
  exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY, name VARCHAR2(10) NOT NULL)"));
  exec(QStringLiteral("CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id))"));
  exec(QStringLiteral("INSERT INTO parent VALUES (1, 'a')"));
  exec(QStringLiteral("INSERT INTO child VALUES (1, 1)"));
  // A primary key never holds NULL, declared on the column or for the table.
  exec(QStringLiteral("CREATE TABLE keyed (id VARCHAR2(32) PRIMARY KEY, name VARCHAR2(10))"));
  exec(QStringLiteral("CREATE TABLE pair (a VARCHAR2(5), \"B\" NUMBER(5), CONSTRAINT pair_pk PRIMARY KEY (a, \"B\"))"));
  exec(QStringLiteral("INSERT INTO keyed VALUES ('k', 'a')"));
  // Each position is the zero-based offset in the written statement. "missing_table" starts at 14
  // and "nosuch" in "SELECT nosuch" at 7. In the sysdate case, "nosuch" sits at 30 even though the
  // rewrite to sysdate() and the date literal shift the executed text. After "dual;" the second
  // statement begins at 20, where ORA-00911 points.
  const ErrorCase cases[] = {
      {"INSERT INTO keyed (name) VALUES ('b')", 1400, "ORA-01400: cannot insert NULL into (\"KEYED\".\"ID\")", -1},
      {"INSERT INTO keyed VALUES ('', 'b')", 1400, "ORA-01400: cannot insert NULL into (\"KEYED\".\"ID\")", -1},
      {"UPDATE keyed SET id = NULL", 1407, "ORA-01407: cannot update (\"KEYED\".\"ID\") to NULL", -1},
      {"INSERT INTO pair (a) VALUES ('a')", 1400, "ORA-01400: cannot insert NULL into (\"PAIR\".\"B\")", -1},
      {"UPDATE parent SET name = NULL", 1407, "ORA-01407: cannot update (\"PARENT\".\"NAME\") to NULL", -1},
      {"SELECT * FROM missing_table", 942, "ORA-00942: table or view does not exist", 14},
      {"INSERT INTO parent VALUES (1, 'b')", 1, "ORA-00001: unique constraint (PARENT.ID) violated", -1},
      {"INSERT INTO parent (id) VALUES (2)", 1400, "ORA-01400: cannot insert NULL into (\"PARENT\".\"NAME\")", -1},
      {"SELECT nosuch FROM parent", 904, "ORA-00904: \"NOSUCH\": invalid identifier", 7},
      {"SELEKT * FROM parent", 900, "ORA-00900: invalid SQL statement", 0},
      {"SELECT * FROM parent WHERE", 933, "ORA-00933", -1},
      {"INSERT INTO child VALUES (2, 99)", 2291, "ORA-02291: integrity constraint violated - parent key not found",
       -1},
      {"DELETE FROM parent WHERE id = 1", 2292, "ORA-02292: integrity constraint violated - child record found", -1},
      {"SELECT to_number('abc') FROM dual", 1722, "ORA-01722: invalid number", -1},
      // Positions count in the statement as written, before the rewrites.
      {"SELECT sysdate, '24.12.2023', nosuch FROM dual", 904, "ORA-00904", 30},
      {"SELECT 1 FROM dual; SELECT 2 FROM dual", 911, "ORA-00911", 20},
  };
  for (const ErrorCase &c : cases) {
    const QString sql = QString::fromUtf8(c.statement);
    // Every case must fail. The error text need only start with the given prefix, and the position
    // is compared only when the case gives one.
    EXPECT_FALSE(db_.execute(sql)) << c.statement;
    const DbError &e = db_.lastError();
    EXPECT_EQ(e.code, c.code) << c.statement << ": " << e.text.toStdString();
    EXPECT_TRUE(e.text.startsWith(QString::fromUtf8(c.textStart))) << c.statement << ": " << e.text.toStdString();
    if (c.position >= 0) {
      EXPECT_EQ(e.position, c.position) << c.statement;
    }
  }
}

TEST_F(OracleEmulation, CommandsWithoutSqlSucceed) {
  // None of these three need a transaction to be open: the session setting is a no-op, and commit
  // and rollback succeed outside a transaction.
  exec(QStringLiteral("alter session set nls_date_format = 'DD.MM.YYYY'"));
  exec(QStringLiteral("commit"));
  exec(QStringLiteral("rollback"));
  exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
  ASSERT_TRUE(db_.beginTransaction());
  exec(QStringLiteral("INSERT INTO t VALUES (1)"));
  // COMMIT run as a statement must end the transaction opened by beginTransaction, and the row
  // must survive.
  exec(QStringLiteral("COMMIT"));
  EXPECT_FALSE(db_.inTransaction());
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}

TEST_F(OracleEmulation, BlocksCallRegisteredProcedures) {
  // The procedures capture this by reference, so every call of the tests below appends its
  // argument list here in order.
  std::vector<std::vector<DbValue>> calls;
  procedures_.add(QStringLiteral("nmq_sys.set_objcode"),
                  [&](DbConnection &, const std::vector<DbValue> &args, DbError &) {
                    calls.push_back(args);
                    return true;
                  });
  // Registered without the nmq_sys prefix yet called as nmq_sys.init_globalvars below; the two
  // expected calls show that the lookup also matches the bare name. A procedure may run SQL on the
  // same connection, and that result becomes its own.
  procedures_.add(QStringLiteral("init_globalvars"), [&](DbConnection &c, const std::vector<DbValue> &args, DbError &) {
    calls.push_back(args);
    return c.execute(QStringLiteral("CREATE TEMP TABLE globals AS SELECT 1 AS x"));
  });
  // A failing procedure fills in the error itself; the block then fails with that exact code and
  // text.
  procedures_.add(QStringLiteral("nmq_sys.fails"), [](DbConnection &, const std::vector<DbValue> &, DbError &e) {
    e.code = 20001;
    e.text = QStringLiteral("ORA-20001: nicht erlaubt");
    return false;
  });
  // The doubled quote in 'A''B' arrives as the single text A'B. The sysdate argument on the next
  // line arrives as a date-time value.
  exec(QStringLiteral("BEGIN\r\n  Nmq_sys.set_objcode( 'A''B' );\r\nEND;"));
  exec(QStringLiteral("BEGIN\r\n  nmq_sys.init_globalvars(4711, sysdate);\r\nEND;"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0][0].toText(), QStringLiteral("A'B"));
  EXPECT_EQ(calls[1][0].toInt(), 4711);
  EXPECT_EQ(calls[1][1].kind(), DbValue::Kind::DateTime);
  EXPECT_EQ(scalar(QStringLiteral("SELECT x FROM globals")).toInt(), 1);

  // :code and :CODE count as one parameter. The block makes two calls, so they land in calls[2]
  // and calls[3], and the second argument is the value of 'Z' || 'x'.
  auto st = db_.prepare(QStringLiteral("BEGIN nmq_sys.set_objcode(:code); nmq_sys.set_objcode(:CODE || 'x'); END;"));
  ASSERT_TRUE(st);
  EXPECT_EQ(st->parameterCount(), 1);
  ASSERT_TRUE(st->bindValue(QStringLiteral("code"), DbValue(QStringLiteral("Z"))));
  ASSERT_TRUE(st->execute()) << st->lastError().text.toStdString();
  EXPECT_EQ(calls[3][0].toText(), QStringLiteral("Zx"));

  EXPECT_FALSE(db_.execute(QStringLiteral("BEGIN nmq_sys.fails(1); END;")));
  EXPECT_EQ(db_.lastError().text, QStringLiteral("ORA-20001: nicht erlaubt"));
  EXPECT_FALSE(db_.execute(QStringLiteral("BEGIN\n  nmq_sys.unknown_proc(1);\nEND;")));
  EXPECT_EQ(db_.lastError().code, 6550);
  EXPECT_EQ(db_.lastError().text,
            QStringLiteral("ORA-06550: line 2, column 3:\nPLS-00201: identifier 'NMQ_SYS.UNKNOWN_PROC' must be declared"));
  EXPECT_EQ(db_.lastError().position, 8);
  // An unknown name inside the arguments gives ORA-00904 at offset 26, just after "BEGIN
  // nmq_sys.set_objcode(".
  EXPECT_FALSE(db_.execute(QStringLiteral("BEGIN nmq_sys.set_objcode(nosuch); END;")));
  EXPECT_EQ(db_.lastError().code, 904);
  EXPECT_EQ(db_.lastError().position, 26);
}

// Each test gets its own temporary directory, which is removed with the fixture, so file names can
// repeat between tests.
class DatabaseFile : public ::testing::Test {
 protected:
  QString path(const char *name) const { return dir_.path() + QLatin1Char('/') + QLatin1String(name); }
  // Opens a connection that must fail and must not stay open, and returns its error. busyMs bounds
  // how long the open waits for a lock.
  DbError openError(const QString &file, int busyMs = 5000) {
    SqliteConnection c;
    DbConnectParams p;
    p.database = file;
    p.busyTimeoutMs = busyMs;
    EXPECT_FALSE(c.open(p));
    EXPECT_FALSE(c.isOpen());
    return c.lastError();
  }
  QTemporaryDir dir_;
};

TEST_F(DatabaseFile, FaultyFilesGiveClearErrorsAtConnect) {
  // No createIfMissing is set here, so a missing file is an error rather than a new empty
  // database.
  EXPECT_TRUE(openError(path("missing.db")).text.startsWith(QStringLiteral("database file not found: ")));
  QFile junk(path("junk.db"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // 4096 bytes of one letter carry no valid database header.
  junk.write(QByteArray(4096, 'j'));
  junk.close();
  EXPECT_TRUE(openError(path("junk.db")).text.startsWith(QStringLiteral("file is not a database: ")));

  // Another process holds the file exclusively.
  sqlite3 *holder = nullptr;
  // A raw SQLite handle in this process takes the file. BEGIN EXCLUSIVE followed by an insert
  // keeps an exclusive lock until the handle closes.
  ASSERT_EQ(sqlite3_open(path("locked.db").toUtf8().constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "CREATE TABLE a(x); BEGIN EXCLUSIVE; INSERT INTO a VALUES (1);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // The 50 ms wait keeps the test short; the message must name the locked file's path.
  EXPECT_EQ(openError(path("locked.db"), 50).text,
            QStringLiteral("Die Datenbankdatei %1 ist von einem anderen Programm gesperrt und wurde in der Wartezeit "
                           "nicht frei")
                .arg(path("locked.db")));
  sqlite3_close(holder);

  if (geteuid() != 0) {  // root may write everywhere
    SqliteConnection c;
    DbConnectParams p;
    // The file is first created through the driver itself, so it is a valid database, and then
    // made readable by its owner only.
    p.database = path("ro.db");
    p.createIfMissing = true;
    ASSERT_TRUE(c.open(p));
    c.close();
    QFile::setPermissions(path("ro.db"), QFileDevice::ReadOwner);
    EXPECT_TRUE(openError(path("ro.db")).text.startsWith(QStringLiteral("database file is read-only: ")));
  }
}

TEST_F(DatabaseFile, TwoConnectionsShareOneFile) {
  DbConnectParams p;
  p.database = path("shared.db");
  p.createIfMissing = true;
  // Both connections open the same file before any table exists.
  SqliteConnection a, b;
  ASSERT_TRUE(a.open(p));
  ASSERT_TRUE(b.open(p));
  ASSERT_TRUE(a.execute(QStringLiteral("CREATE TABLE t (x INTEGER)")));
  ASSERT_TRUE(a.beginTransaction());
  ASSERT_TRUE(a.execute(QStringLiteral("INSERT INTO t VALUES (1)")));
  // A reader sees the committed state while the writer's transaction is open.
  auto count = [&](SqliteConnection &c) {
    auto st = c.prepare(QStringLiteral("SELECT count(*) FROM t"));
    return st && st->execute() && st->next() ? st->value(0).toInt() : -1;
  };
  // The reader sees 0 rows while a's insert is uncommitted, and 1 row after the commit.
  EXPECT_EQ(count(b), 0);
  ASSERT_TRUE(a.commit());
  EXPECT_EQ(count(b), 1);
  // The file is in WAL mode, which is what lets b read while a's write transaction is open.
  auto mode = b.prepare(QStringLiteral("PRAGMA journal_mode"));
  ASSERT_TRUE(mode && mode->execute() && mode->next());
  EXPECT_EQ(mode->value(0).toText(), QStringLiteral("wal"));
}

}  // namespace
