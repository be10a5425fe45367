// Dataset routines that read or delete through a query, and the date-range
// and equality conditions they build.
#include <gtest/gtest.h>


#include "data/client_dataset.h"
#include "data/dataset_lookup_routines.h"
#include "data/datasource.h"
#include "data/default_datasource.h"
#include "platform/date_time.h"
#include "tests/data/sql_server_fixture.h"

namespace {

// Turns a QString into a std::string so that failures print readable text.
std::string s(const QString &text) { return text.toStdString(); }

// A TDateTime for a day with an optional hour and minute; seconds and milliseconds are always
// zero.
TDateTime at(int y, int m, int d, int h = 0, int n = 0) { return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0); }

TEST(SqlDateRangeCondition, BuildsTheBoundsInEachDialect) {
  const struct {
    bool msSql;
    TDateTime from, to;
    const char *condition;
  } cases[] = {
      {true, at(2024, 3, 1), at(2024, 3, 31), " (ins_date >= '01.03.2024') and (ins_date < '01.04.2024') "},
      {false, at(2024, 3, 1), at(2024, 3, 31), " (ins_date >= '01.03.2024') and (ins_date < '01.04.2024') "},
      {false, at(2024, 3, 1, 8, 30), 0, "ins_date >= to_date( '01.03.2024 08:30:00', 'dd.mm.yyyy hh24:mi:ss')"},
      {true, at(2024, 3, 1, 8, 30), 0, "ins_date >= convert( datetime, '01.03.2024 08:30:00', 104)"},
      {true, 0, at(2024, 12, 31, 17, 5), "ins_date <= convert( datetime, '31.12.2024 17:05:00', 104)"},
      {false, 0, at(2024, 12, 31), "ins_date < '01.01.2025'"},  // the day after, across the year
      {false, 0, 0, ""},
  };
  // Midnight bounds give date-only literals in both dialects, with the upper bound moved to the
  // next day and made exclusive (31.03.2024 becomes < '01.04.2024'); with a time, Oracle uses
  // to_date and MS SQL uses convert with an inclusive upper bound; a zero date drops its side, and
  // two zeros give an empty text.
  for (const auto &c : cases)
    EXPECT_EQ(SqlDateRangeCondition(nullptr, QStringLiteral("ins_date"), c.msSql, c.from, c.to),
              QString::fromUtf8(c.condition));
}

TEST(SqlDateRangeCondition, AutoWithoutAConnectionWritesOracle) {
  // With no connection to ask, the dialect falls back to Oracle's to_date form.
  EXPECT_EQ(SqlDateRangeConditionAuto(nullptr, QStringLiteral("d"), at(2024, 3, 1, 8, 30), 0),
            QStringLiteral("d >= to_date( '01.03.2024 08:30:00', 'dd.mm.yyyy hh24:mi:ss')"));
}

TEST(FieldEqualsText, NumbersBareTextsQuotedWithQuotesDoubled) {
  TnmqClientDataSet cds;
  AddFieldDef(&cds, ftString, QStringLiteral("NAME"), 20);
  AddFieldDef(&cds, ftInteger, QStringLiteral("NR"), 0);
  AddFieldDef(&cds, ftDate, QStringLiteral("TAG"), 0);
  // One record with a quote in its text, an integer and a date, to show how each type is written.
  CreateMemDataSet(&cds);
  cds.Append();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("O'Neil"));
  cds.FieldByName(QStringLiteral("NR"))->SetAsInteger(42);
  cds.FieldByName(QStringLiteral("TAG"))->SetAsDateTime(at(2024, 3, 1));
  cds.Post();

  // No field gives no condition, only an empty text.
  EXPECT_EQ(FieldEqualsText(nullptr), QString());
  EXPECT_EQ(FieldEqualsText(cds.FieldByName(QStringLiteral("NR"))), QStringLiteral("NR = 42"));
  // A quote in the value stays inside the literal.
  EXPECT_EQ(FieldEqualsText(cds.FieldByName(QStringLiteral("NAME"))), QStringLiteral("NAME = 'O''Neil'"));
  // A date is written as a quoted dd.mm.yyyy literal.
  EXPECT_EQ(FieldEqualsText(cds.FieldByName(QStringLiteral("TAG"))), QStringLiteral("TAG = '01.03.2024'"));
}

// 250 rows coded "abc" and one coded "ABC" for the deletion, and a NULL.
class LookupRoutines : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // The log file is on, with data request SQL shown, so the tests can read in logFile() what was
    // sent.
    c = newConnection(QStringLiteral(":memory:"), "ProtUse=1\r\nProt2File=1\r\nshowDatarequestSql=1\r\n");
    ASSERT_TRUE(c->openConnection(true, false));
    QString script = QStringLiteral(
        "create table t (id varchar2(32), code varchar2(20), x number(5), leer varchar2(5), deleted number(5));\r\n"
        "insert into t values ('K', 'ABC', 1, null, 0)");
    // Rows 1 to 250 are coded 'abc' and K is coded 'ABC': 251 rows with x = 1, of which 250 are
    // for the deletion.
    for (int i = 1; i <= 250; ++i)
      script += QStringLiteral(";\r\ninsert into t values ('%1', 'abc', 1, null, 0)").arg(i);
    ASSERT_EQ(s(c->exec_script(script)), "");
    // The unique_ptr takes the datasource from CreateDefaultDatasource, and standard filters are
    // off so the statements run as written.
    datasource.reset(CreateDefaultDatasource(c.get()));
    datasource->nmqStandardFieldParams()->Enabled = false;
  }
  // Counts the rows of t that match the given condition.
  int rows(const char *where) { return CountRows(c.get(), QStringLiteral("select * from t where ") + QLatin1String(where), false, false); }

  std::unique_ptr<TnmqODACConnection> c;
  std::unique_ptr<TnmqDatasource> datasource;
};

TEST_F(LookupRoutines, CountRowsReplacesTheSelectListAndCutsTheOrder) {
  // The select list is replaced by count(*) and the order by is cut, as the logged SQL shows; all
  // 251 rows have x = 1.
  EXPECT_EQ(CountRows(c.get(), QStringLiteral("select code, x from t where x = 1 order by code"), false, false), 251);
  EXPECT_TRUE(logFile().contains("select  count(*) as Anzahl  from t where x = 1 ")) << logFile().toStdString();
  // A missing table counts as zero rows.
  EXPECT_EQ(CountRows(c.get(), QStringLiteral("select * from fehlt"), false, false), 0);
}

TEST_F(LookupRoutines, LookupValueGivesTheDefaultForNullNoRowOrNoField) {
  const Variant dflt(QStringLiteral("dflt"));
  const QString one = QStringLiteral("select code, leer from t where id = 'K'");
  // LookupValue returns the named column of the first row; a NULL, an unknown column or no row at
  // all each give the default.
  EXPECT_EQ(LookupValue(c.get(), one, QStringLiteral("CODE"), dflt).ToString(), QStringLiteral("ABC"));
  EXPECT_EQ(LookupValue(c.get(), one, QStringLiteral("LEER"), dflt).ToString(), QStringLiteral("dflt"));
  EXPECT_EQ(LookupValue(c.get(), one, QStringLiteral("FEHLT"), dflt).ToString(), QStringLiteral("dflt"));
  EXPECT_EQ(LookupValue(c.get(), QStringLiteral("select code from t where id = 'nix'"), QStringLiteral("CODE"), dflt)
                .ToString(),
            QStringLiteral("dflt"));
  EXPECT_EQ(LookupValueStr(c.get(), one, QStringLiteral("CODE")), QStringLiteral("ABC"));
  // LookupValueDs reads the first column: leer is NULL, so the default comes back; with code
  // first, ABC.
  EXPECT_EQ(LookupValueDs(datasource.get(), QStringLiteral("select leer, code from t where id = 'K'"), dflt).ToString(),
            QStringLiteral("dflt"));
  EXPECT_EQ(LookupValueDs(datasource.get(), one, dflt).ToString(), QStringLiteral("ABC"));
}

// The standard filters test columns of the statement's table: DUAL and a
// statement without a table have none and get no condition; a table that
// has them still hides its deleted rows.
TEST_F(LookupRoutines, LookupsOnDualOrNoTableGetNoStandardFilter) {
  // The only row of u is marked deleted.
  ASSERT_EQ(s(c->exec_script(QStringLiteral("create table u (id varchar2(32), v varchar2(5), deleted number(5));\r\n"
                                             "insert into u values ('G', 'weg', -2)"))),
            "");
  TnmqDatasource *filtered = datasource.get();
  filtered->nmqStandardFieldParams()->Enabled = true;
  const struct {
    const char *sql;
    const char *value;
  } cases[] = {
      {"select 'x' as v from dual where 1 = 1", "x"},
      {"select 'x' as v from DUAL", "x"},
      {"select 'x' as v from dual d where 1 = 1 order by 1", "x"},
      {"select 'x' as v", "x"},
      {"select v from u where id = 'G'", ""},
  };
  for (const auto &c0 : cases) {
    SCOPED_TRACE(c0.sql);
    const QString sql = QString::fromLatin1(c0.sql);
    const QString value = QString::fromLatin1(c0.value);
    EXPECT_EQ(LookupValueStr(c.get(), sql, QStringLiteral("V")), value);
    EXPECT_EQ(LookupValueDs(filtered, sql, Variant(QString())).ToString(), value);
    // With the third argument true, the dual and tableless statements still count their one row,
    // while u's deleted row counts none and its lookups give an empty text.
    EXPECT_EQ(CountRows(c.get(), sql, true, false), value.isEmpty() ? 0 : 1);
  }
}

TEST_F(LookupRoutines, DeleteAllRowsDeletesInBlocksAndKeepsTheLiteralsCase) {
  // The literal 'abc' must not match the row coded 'ABC'.
  EXPECT_TRUE(DeleteAllRows(datasource.get(), QStringLiteral("SELECT * FROM T WHERE CODE = 'abc'")));
  // The log is read right after the deletion, before rows() adds its own count queries to it.
  const QByteArray log = logFile();
  // Only the 250 'abc' rows are gone; K's 'ABC' row stays, so the literal kept its case.
  EXPECT_EQ(rows("code = 'abc'"), 0);
  EXPECT_EQ(rows("code = 'ABC'"), 1);
  // The count, three blocks of at most 100, then a fourth request that
  // finds none.
  EXPECT_EQ(log.count("AfterOpen  (SQL)"), 5) << log.toStdString();
  // 250 rows in blocks of at most 100 give 100, 100 and 50, then 0.
  EXPECT_EQ(log.count("Recordcount: 100"), 2);
  EXPECT_EQ(log.count("Recordcount: 50"), 1);
  EXPECT_EQ(log.count("Recordcount: 0"), 1);
  // A blank statement deletes nothing and returns false.
  EXPECT_FALSE(DeleteAllRows(datasource.get(), QStringLiteral("  ")));
}

TEST_F(LookupRoutines, DatasourceRequestStandsOnTheFirstRowOrWarns) {
  // TO_NUMBER(x) runs on this engine; two rows come back, and the datasource stands on the first.
  EXPECT_TRUE(DatasourceRequest(datasource.get(), QStringLiteral("select TO_NUMBER(x) as n from t where rownum < 3")));
  EXPECT_EQ(datasource->recno(), 1);
  // A failing statement and a missing datasource each give false.
  EXPECT_FALSE(DatasourceRequest(datasource.get(), QStringLiteral("select * from fehlt")));
  EXPECT_FALSE(DatasourceRequest(nullptr, QStringLiteral("select 1 from dual")));
}

// The MS SQL dialect on the recording driver.
class LookupRoutinesMsSql : public SqlServerTest {
 protected:
  // True when any statement the recording driver received contains part.
  bool sent(const QString &part) const {
    for (const QString &statement : db->statements())
      if (statement.contains(part)) return true;
    return false;
  }
};

TEST_F(LookupRoutinesMsSql, DatasourceRequestConvertsToNumber) {
  // The recording driver answers a statement containing CONVERT(INT,code) with one row N = 7, so
  // the request has a row to read.
  db->addAnswer(QStringLiteral("CONVERT(INT,code)"), DbScriptAnswer::withRows({QStringLiteral("N")}, {{DbValue(qint64(7))}}));
  std::unique_ptr<TnmqDatasource> datasource(CreateDefaultDatasource(mssql.get()));
  EXPECT_TRUE(DatasourceRequest(datasource.get(), QStringLiteral("select TO_NUMBER(code) from t")));
  // TO_NUMBER(code) was sent in the MS SQL form CONVERT(INT,code).
  EXPECT_TRUE(sent(QStringLiteral("select CONVERT(INT,code) from t"))) << s(db->statements().join(QStringLiteral("\n")));
}

TEST_F(LookupRoutinesMsSql, DeleteAllRowsAsksForTheTopHundred) {
  // Scripted answers: the count comes back 0 and the top 100 request has no rows.
  db->addAnswer(QStringLiteral("Anzahl"), DbScriptAnswer::withRows({QStringLiteral("Anzahl")}, {{DbValue(qint64(0))}}));
  db->addAnswer(QStringLiteral("top 100"), DbScriptAnswer::withRows({QStringLiteral("CODE")}, {}));
  std::unique_ptr<TnmqDatasource> datasource(CreateDefaultDatasource(mssql.get()));
  datasource->nmqStandardFieldParams()->Enabled = false;
  EXPECT_TRUE(DeleteAllRows(datasource.get(), QStringLiteral("SELECT code FROM t WHERE code = 'AbC'")));
  // Each block is requested with 'top 100' and lower-case keywords, while the literal 'AbC' keeps
  // its case.
  EXPECT_TRUE(sent(QStringLiteral("select top 100 code from t where code = 'AbC'")))
      << s(db->statements().join(QStringLiteral("\n")));
}

}  // namespace
