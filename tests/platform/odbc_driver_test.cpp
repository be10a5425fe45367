// Tests of the ODBC driver against SQLite through Debian's SQLite ODBC
// driver: parameter markers, binding, metadata, LOBs, errors, transactions
// and batches (array and row-by-row).
#include "platform/db/odbc_driver.h"
#include "platform/db/sql_parameter_markers.h"
#include "sqlite_odbc_driver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sqlext.h>

namespace {

// One row of the marker table: the SQL as written, the text sent to ODBC with each marker turned
// into "?", the distinct parameter names joined by ",", and, for each "?" in order, the index of
// the parameter that supplies its value. For example, ":v ... :id ... :V" gives names "v,id" and
// {0, 1, 0}, because ":V" reuses the parameter first spelled ":v".
struct MarkerCase {
  const char *sql;
  const char *odbcSql;
  const char *names;  // parameter names joined by ","
  std::vector<int> markerParameter;
};

// Lets googletest show a failing case by its SQL text instead of a dump of the struct's bytes.
void PrintTo(const MarkerCase &c, std::ostream *os) { *os << c.sql; }

class ParameterMarkers : public testing::TestWithParam<MarkerCase> {};

// Each case checks all three results of scanParameterMarkers: the rewritten text, the names, and
// the marker-to-parameter map.
TEST_P(ParameterMarkers, AreFoundOutsideLiteralsAndComments) {
  const MarkerCase &c = GetParam();
  const SqlParameterMarkers m = scanParameterMarkers(QString::fromUtf8(c.sql));
  EXPECT_EQ(m.sql, QString::fromUtf8(c.odbcSql));
  EXPECT_EQ(m.names.join(u','), QString::fromUtf8(c.names));
  EXPECT_EQ(m.markerParameter, c.markerParameter);
}

// Positional "?" markers have empty names, so two of them join to ",". Quotes, double-quoted and
// bracketed names, and line and block comments keep their ":" and "?" untouched. "::" and ":=" are
// not markers, and a name may hold digits and "_". An unterminated literal hides everything after
// it, which leaves no parameters.
INSTANTIATE_TEST_SUITE_P(
    Table, ParameterMarkers,
    testing::Values(
        MarkerCase{"select * from t where a = :a and b = :B", "select * from t where a = ? and b = ?", "a,B", {0, 1}},
        MarkerCase{"update t set x = :v where id = :id or p = :V", "update t set x = ? where id = ? or p = ?", "v,id", {0, 1, 0}},
        MarkerCase{"insert into t values (?, ?)", "insert into t values (?, ?)", ",", {0, 1}},
        MarkerCase{"select ':x', \"a:b\", '12:30 ?' from t -- :c ?\n where d = :d",
                   "select ':x', \"a:b\", '12:30 ?' from t -- :c ?\n where d = ?", "d", {0}},
        MarkerCase{"select /* :x ? */ 'it''s :y' from t where e = :e", "select /* :x ? */ 'it''s :y' from t where e = ?", "e", {0}},
        MarkerCase{"select ::GloUser:: from dual where x = :x_1", "select ::GloUser:: from dual where x = ?", "x_1", {0}},
        MarkerCase{"begin x := :v; end;", "begin x := ?; end;", "v", {0}},
        MarkerCase{"select [a?b], [c:d] from t where e = :e", "select [a?b], [c:d] from t where e = ?", "e", {0}},
        MarkerCase{"select 'open :x", "select 'open :x", "", {}}));

class OdbcDriver : public testing::Test {
 protected:
  // When no driver path is known, nothing is loaded here.
  static void SetUpTestSuite() {
    // Keeps the driver mapped until the process ends, so that the leak
    // checker can name the driver's own allocations (see tests/lsan.supp).
    if (!sqliteOdbcDriver().isEmpty())
      dlopen(QFile::encodeName(sqliteOdbcDriver()).constData(), RTLD_NOW | RTLD_NODELETE);
  }

  // Each test opens a fresh t.db in its own temporary directory. The test therefore starts on an
  // empty database, and a failed open stops it with the driver's text.
  void SetUp() override {
    NMQ_REQUIRE_SQLITE_ODBC_DRIVER();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(db_.open(params())) << db_.lastError().text.toStdString();
  }

  // The driver is named by its library path, not by a registered name. Calling this twice, as
  // several tests do, opens two connections on the same t.db file.
  DbConnectParams params() const {
    DbConnectParams p;
    p.connectionString = QStringLiteral("Driver=%1;Database=%2").arg(sqliteOdbcDriver(), dir_.filePath("t.db"));
    return p;
  }

  // A failing ASSERT inside this void helper returns only from the helper; the calling test
  // carries on and is marked failed.
  void exec(const QString &sql) { ASSERT_TRUE(db_.execute(sql)) << db_.lastError().text.toStdString(); }

  // Gives -1 when prepare, execute or the fetch of the single row fails. A broken query then shows
  // as a wrong count instead of ending the test.
  qint64 count(const QString &table) {
    auto s = db_.prepare(QStringLiteral("select count(*) from ") + table);
    if (!s || !s->execute() || !s->next()) return -1;
    return s->value(0).toInt();
  }

  // Declared before db_, so members are destroyed in reverse order and the directory outlives the
  // connection that uses a file inside it.
  QTemporaryDir dir_;
  OdbcConnection db_;
};

// A second connection must get its own session id. After close, the id drops back to 0 and the
// version text empties.
TEST_F(OdbcDriver, ConnectsAndReportsTheServer) {
  EXPECT_TRUE(db_.isOpen());
  EXPECT_EQ(db_.dialect(), DbDialect::Sqlite);
  EXPECT_TRUE(db_.serverVersion().startsWith(u'3')) << db_.serverVersion().toStdString();
  EXPECT_NE(db_.sessionId(), 0);
  OdbcConnection second;
  ASSERT_TRUE(second.open(params()));
  EXPECT_NE(second.sessionId(), db_.sessionId());
  db_.close();
  EXPECT_FALSE(db_.isOpen());
  EXPECT_EQ(db_.sessionId(), 0);
  EXPECT_TRUE(db_.serverVersion().isEmpty());
}

// Two ways to fail: a driver library path that does not exist, and a data source name that no
// configuration defines. IM002 is the standard ODBC state for a data source that cannot be found.
TEST_F(OdbcDriver, ConnectFailureGivesDiagnostics) {
  OdbcConnection bad;
  DbConnectParams p;
  p.connectionString = QStringLiteral("Driver=/nonexistent/libnone.so;Database=x");
  EXPECT_FALSE(bad.open(p));
  EXPECT_FALSE(bad.isOpen());
  EXPECT_TRUE(bad.lastError().isError());
  EXPECT_FALSE(bad.lastError().text.isEmpty());
  EXPECT_FALSE(bad.lastError().sqlState.isEmpty());
  // With no connection string set, open takes database as a data source name.
  DbConnectParams dsn;
  dsn.database = QStringLiteral("no_such_data_source");
  EXPECT_FALSE(bad.open(dsn));
  EXPECT_EQ(bad.lastError().sqlState, QStringLiteral("IM002"));
}

// Writes an odbc.ini into the temporary directory and points ODBCINI at it, so the DSN nmq_test
// resolves to the driver path and to dsn.db.
TEST_F(OdbcDriver, ConnectsByDataSourceName) {
  QFile ini(dir_.filePath(QStringLiteral("odbc.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[nmq_test]\nDriver=%1\nDatabase=%2\n")
                .arg(sqliteOdbcDriver(), dir_.filePath(QStringLiteral("dsn.db"))).toUtf8());
  ini.close();
  // The old value is put back right after open and before any ASSERT can leave the test, so later
  // tests see the environment unchanged. isNull tells "unset" apart from "set but empty".
  const QByteArray saved = qgetenv("ODBCINI");
  qputenv("ODBCINI", ini.fileName().toLocal8Bit());
  OdbcConnection dsn;
  DbConnectParams p;
  p.database = QStringLiteral("nmq_test");
  p.user = QStringLiteral("user");
  p.password = QStringLiteral("secret");
  const bool opened = dsn.open(p);
  saved.isNull() ? qunsetenv("ODBCINI") : qputenv("ODBCINI", saved);
  // Creating a table proves the DSN's Database key was used: dsn.db must now exist.
  ASSERT_TRUE(opened) << dsn.lastError().text.toStdString();
  EXPECT_TRUE(dsn.execute(QStringLiteral("create table t (a)")));
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("dsn.db"))));
}

// User and password travel in braces with "}" doubled, as ODBC defines it:
// a ";" in them cannot add a key for a driver that reads braces.
TEST(OdbcConnectionString, LoginCannotChangeTheConnectionString) {
  // Each row is base string, user, password and the exact string sent. Row 2 keeps ";" inside the
  // braces and doubles the "}" in the password. Row 3 leaves "{" alone and doubles "}". An empty
  // password still adds "PWD={}". Row 4 shows that a UID key already in the string, in any letter
  // case and with spaces, suppresses both keys. An empty user adds nothing.
  const struct {
    const char *base, *user, *password, *sent;
  } cases[] = {
      {"Driver=d", "u", "p", "Driver=d;UID={u};PWD={p}"},
      {"Driver=d;", "u;x=1", "pw};Database=other.db", "Driver=d;UID={u;x=1};PWD={pw}};Database=other.db}"},
      {"Driver=d", "{a}", "", "Driver=d;UID={{a}}};PWD={}"},
      {"Driver=d;Uid = me", "u", "p", "Driver=d;Uid = me"},  // the string's own login stays
      {"Driver=d", "", "p", "Driver=d"},                      // no user: nothing added
  };
  for (const auto &c : cases) {
    DbConnectParams p;
    p.connectionString = QString::fromUtf8(c.base);
    p.user = QString::fromUtf8(c.user);
    p.password = QString::fromUtf8(c.password);
    // The base and user are printed so a failure names its row.
    EXPECT_EQ(odbcConnectionString(p), QString::fromUtf8(c.sent)) << c.base << " " << c.user;
  }
}

// The SQLite ODBC driver splits at every ";" whatever the braces, and keeps
// the first of two equal keys: with a login the connection still opens and
// works on the database that the string names.
TEST_F(OdbcDriver, LoginWorksOnTheDatabaseTheStringNames) {
  DbConnectParams p;
  p.connectionString = QStringLiteral("Driver=%1;Database=%2")
                           .arg(sqliteOdbcDriver(), dir_.filePath(QStringLiteral("main.db")));
  // The password closes its brace early and tries to add a second Database key that points at
  // other.db.
  p.user = QStringLiteral("u;x=1");
  p.password = QStringLiteral("pw};Database=") + dir_.filePath(QStringLiteral("other.db"));
  OdbcConnection c;
  ASSERT_TRUE(c.open(p)) << c.lastError().text.toStdString();
  ASSERT_TRUE(c.execute(QStringLiteral("create table login_check (a)")));
  c.close();
  // Only main.db and the fixture's own t.db may exist, sorted by name. other.db must not have been
  // created.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("main.db"), QStringLiteral("t.db")}));
}

TEST_F(OdbcDriver, ValuesRoundTripWithMetadata) {
  exec(QStringLiteral("create table t (id integer not null, name varchar(40), born timestamp, "
                      "amount double, memo text, pic blob)"));
  auto ins = db_.prepare(QStringLiteral("insert into t values (:id, :name, :born, :amount, :memo, :pic)"));
  ASSERT_TRUE(ins);
  EXPECT_EQ(ins->parameterCount(), 6);
  EXPECT_EQ(ins->parameterName(1), QStringLiteral("name"));
  // Besides the chunking noted here, the 'ä' characters are two bytes each in UTF-8, so character
  // and byte lengths differ.
  const QString longText = QString(70000, u'ä') + QStringLiteral("😀end");  // chunks, a surrogate pair at the edge
  QByteArray bytes(100000, '\0');
  // Every seventh byte, and every multiple of 251, is zero, so the blob carries embedded NULs that
  // a text path would cut short.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 7 == 0 ? 0 : i % 251);
  // A leap day with a time of day checks both the date and the time parts.
  const QDateTime born(QDate(2024, 2, 29), QTime(13, 14, 15));
  // Binding by name ignores letter case and accepts a leading ":". Index binding counts from 0 in
  // the order the names first appear.
  ASSERT_TRUE(ins->bindValue(QStringLiteral("ID"), 1));
  ASSERT_TRUE(ins->bindValue(QStringLiteral(":name"), QStringLiteral("Müller ß")));
  ASSERT_TRUE(ins->bindValue(2, born));
  ASSERT_TRUE(ins->bindValue(3, 12.5));
  ASSERT_TRUE(ins->bindValue(4, longText));
  ASSERT_TRUE(ins->bindValue(5, bytes));
  ASSERT_TRUE(ins->execute()) << ins->lastError().text.toStdString();
  EXPECT_EQ(ins->rowsAffected(), 1);
  // The second row has id 2 and every other parameter null. The results of these binds are not
  // checked.
  for (int i = 0; i < 6; ++i) ins->bindValue(i, i == 0 ? DbValue(2) : DbValue());
  ASSERT_TRUE(ins->execute()) << ins->lastError().text.toStdString();

  auto sel = db_.prepare(QStringLiteral("select id, name, born, amount, memo, pic from t order by id"));
  ASSERT_TRUE(sel && sel->execute());
  // The declared types map as follows: varchar(40) becomes Text with size 40, timestamp becomes
  // DateTime, text becomes Clob, and blob becomes Blob.
  ASSERT_EQ(sel->columnCount(), 6);
  EXPECT_EQ(sel->column(0).name, QStringLiteral("id"));
  EXPECT_EQ(sel->column(0).type, DbColumnType::Integer);
  EXPECT_EQ(sel->column(1).type, DbColumnType::Text);
  EXPECT_EQ(sel->column(1).size, 40);
  EXPECT_EQ(sel->column(2).type, DbColumnType::DateTime);
  EXPECT_EQ(sel->column(3).type, DbColumnType::Double);
  EXPECT_EQ(sel->column(4).type, DbColumnType::Clob);
  EXPECT_EQ(sel->column(5).type, DbColumnType::Blob);
  ASSERT_TRUE(sel->next()) << sel->lastError().text.toStdString();
  EXPECT_EQ(sel->value(0), DbValue(1));
  EXPECT_EQ(sel->value(1), DbValue(QStringLiteral("Müller ß")));
  EXPECT_EQ(sel->value(2).toDateTime(), born);
  EXPECT_EQ(sel->value(3).toDouble(), 12.5);
  EXPECT_EQ(sel->value(4).toText(), longText);
  EXPECT_EQ(sel->value(5).toBytes(), bytes);
  ASSERT_TRUE(sel->next());
  // The second row's columns 1 to 5 read back as null. After the last row, next returns false
  // without setting an error.
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(sel->value(i).isNull()) << i;
  EXPECT_FALSE(sel->next());
  EXPECT_FALSE(sel->lastError().isError());
}

TEST_F(OdbcDriver, RepeatedNameBindsEveryMarker) {
  exec(QStringLiteral("create table t (a integer, b integer)"));
  // ":v" appears twice but is one parameter, so a single bind fills both markers: a = 41, b = 41 +
  // 1 = 42.
  auto ins = db_.prepare(QStringLiteral("insert into t values (:v, :v + 1)"));
  ASSERT_TRUE(ins);
  EXPECT_EQ(ins->parameterCount(), 1);
  ins->bindValue(QStringLiteral("v"), 41);
  ASSERT_TRUE(ins->execute());
  auto sel = db_.prepare(QStringLiteral("select b from t where a = :a"));
  sel->bindValue(0, 41);
  ASSERT_TRUE(sel->execute() && sel->next());
  EXPECT_EQ(sel->value(0).toInt(), 42);
  // An unknown name fails and sets the statement's error. Index 5 is out of range for a single
  // parameter, so it fails too.
  EXPECT_FALSE(sel->bindValue(QStringLiteral("nope"), 1));
  EXPECT_TRUE(sel->lastError().isError());
  EXPECT_FALSE(sel->bindValue(5, 1));
}

TEST_F(OdbcDriver, ErrorsCarryNativeCodeStateAndText) {
  auto s = db_.prepare(QStringLiteral("select * from missing_table"));
  // The missing table may already be reported by prepare, or only by execute. The error is then
  // read from whichever object failed.
  if (s) {
    EXPECT_FALSE(s->execute());
  }
  const DbError &e = s ? s->lastError() : db_.lastError();
  EXPECT_TRUE(e.isError());
  EXPECT_NE(e.code, 0);
  EXPECT_EQ(e.sqlState, QStringLiteral("HY000"));
  EXPECT_TRUE(e.text.contains(QStringLiteral("missing_table"))) << e.text.toStdString();
  // Every record is kept: the first one is the error's code and state.
  ASSERT_FALSE(e.records.empty());
  EXPECT_EQ(e.records.front().nativeError, e.code);
  EXPECT_EQ(e.records.front().sqlState, e.sqlState);
  QStringList messages;
  for (const DbDiagnostic &record : e.records) messages.append(record.message);
  EXPECT_EQ(messages.join(u'\n'), e.text);
  // The connection's own execute reports errors as well. A later successful exec clears lastError.
  EXPECT_FALSE(db_.execute(QStringLiteral("selec 1")));
  EXPECT_TRUE(db_.lastError().text.contains(QStringLiteral("syntax"))) << db_.lastError().text.toStdString();
  exec(QStringLiteral("select 1"));
  EXPECT_FALSE(db_.lastError().isError());
}

TEST_F(OdbcDriver, RollbackLosesOnlyUncommittedRows) {
  exec(QStringLiteral("create table t (a integer)"));
  ASSERT_TRUE(db_.beginTransaction());
  EXPECT_TRUE(db_.inTransaction());
  // A second begin while a transaction is open fails and leaves the first one open.
  EXPECT_FALSE(db_.beginTransaction());
  exec(QStringLiteral("insert into t values (1)"));
  ASSERT_TRUE(db_.commit());
  EXPECT_FALSE(db_.inTransaction());
  ASSERT_TRUE(db_.beginTransaction());
  exec(QStringLiteral("insert into t values (2)"));
  EXPECT_EQ(count(QStringLiteral("t")), 2);
  ASSERT_TRUE(db_.rollback());
  EXPECT_EQ(count(QStringLiteral("t")), 1);
  EXPECT_TRUE(db_.commit());  // nothing open: succeeds, does nothing
  exec(QStringLiteral("insert into t values (3)"));  // auto-commit again
  // A fresh connection counts rows 1 and 3, which shows that 3 was committed without an explicit
  // commit and 2 was rolled back.
  OdbcConnection other;
  ASSERT_TRUE(other.open(params()));
  auto s = other.prepare(QStringLiteral("select count(*) from t"));
  ASSERT_TRUE(s && s->execute() && s->next());
  EXPECT_EQ(s->value(0).toInt(), 2);
}

// The values of SQL_ATTR_QUERY_TIMEOUT the driver manager's trace shows
// set on statements of the connection, in order. The SQLite driver takes
// the attribute without acting on it, so the trace is where it shows.
QStringList tracedQueryTimeouts(const QString &traceFile) {
  // A missing trace file gives an empty list. The loop stops one line early so that lines[i + 1]
  // exists. The value is the part after " = ".
  QFile file(traceFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList values;
  const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
  for (int i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].trimmed() == QLatin1String("Attribute = SQL_ATTR_QUERY_TIMEOUT"))
      values << lines[i + 1].trimmed().section(QLatin1String(" = "), 1);
  return values;
}

// While limits are set each statement executed gets the budget as its
// query timeout in whole seconds, rounded up; after them its own again.
TEST_F(OdbcDriver, LimitsSetTheQueryTimeout) {
  const QString trace = dir_.filePath(QStringLiteral("trace.log"));
  // Tracing is switched on through the raw ODBC handle, so the driver manager writes every
  // attribute call to trace.log.
  ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(db_.handle(), SQL_ATTR_TRACEFILE,
                                              const_cast<char *>(QFile::encodeName(trace).constData()), SQL_NTS)));
  ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(db_.handle(), SQL_ATTR_TRACE, SQLPOINTER(SQL_OPT_TRACE_ON), 0)));
  exec(QStringLiteral("create table t (a integer)"));
  auto before = db_.prepare(QStringLiteral("select count(*) from t"));
  ASSERT_TRUE(before && before->execute());
  DbUntrustedLimits limits;
  // 1500 ms rounds up to 2 whole seconds, which the trace prints in hexadecimal as 0x2.
  limits.timeoutMs = 1500;
  {
    // Inside the scope, both a statement prepared before it and one prepared within it get the
    // timeout. Only three settings show up, so the first execution before the scope set none.
    DbUntrustedScope scope(db_, limits);
    ASSERT_TRUE(before->execute());
    auto inside = db_.prepare(QStringLiteral("select count(*) from t"));
    ASSERT_TRUE(inside && inside->execute());
  }
  ASSERT_TRUE(before->execute());
  SQLSetConnectAttr(db_.handle(), SQL_ATTR_TRACE, SQLPOINTER(SQL_OPT_TRACE_OFF), 0);
  const QStringList values = tracedQueryTimeouts(trace);
  ASSERT_EQ(values.size(), 3) << values.join(u',').toStdString();
  EXPECT_EQ(values[0], QStringLiteral("0x2"));
  EXPECT_EQ(values[1], QStringLiteral("0x2"));
  EXPECT_NE(values[2], QStringLiteral("0x2"));  // back to none
}

// Rows with ids from firstId on; the row at index duplicateAt takes id 1.
DbBatch numberedRows(int rows, int firstId = 1, int duplicateAt = -1) {
  DbBatch batch;
  batch.columnCount = 3;
  batch.values.reserve(size_t(rows) * 3);
  for (int r = 0; r < rows; ++r) {
    const QString name = QStringLiteral("Zeile %1 ö").arg(r);
    batch.values.emplace_back(r == duplicateAt ? 1 : firstId + r);
    batch.values.emplace_back(r % 5 ? name : QString());
    batch.values.emplace_back(QDateTime(QDate(2020, 1, 1).addDays(r % 400), QTime(8, 0)));
  }
  return batch;
}

// The parameter chooses the batch path: true binds the rows as arrays, false sends them row by
// row.
class OdbcBatch : public OdbcDriver, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    OdbcDriver::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function. It is checked
    // here so the batch setup does not run on an unopened connection.
    if (IsSkipped() || HasFatalFailure()) return;
    db_.setArrayBinding(GetParam());
    exec(QStringLiteral("create table t (id integer primary key, name varchar(40), d timestamp)"));
    ins_ = db_.prepare(QStringLiteral("insert into t (id, name, d) values (:id, :name, :d)"));
    ASSERT_TRUE(ins_);
  }
  std::unique_ptr<DbStatement> ins_;
};

TEST_P(OdbcBatch, InsertsEveryRow) {
  ASSERT_TRUE(ins_->executeBatch(numberedRows(2500))) << ins_->lastError().text.toStdString();
  EXPECT_EQ(ins_->rowsAffected(), 2500);
  EXPECT_EQ(count(QStringLiteral("t")), 2500);
  // Row index 2001 holds id 2002 and name "Zeile 2001 ö"; 2001 % 400 = 1, so its date is
  // 2020-01-02 at 08:00.
  auto s = db_.prepare(QStringLiteral("select name, d from t where id = 2002"));
  ASSERT_TRUE(s && s->execute() && s->next());
  EXPECT_EQ(s->value(0).toText(), QStringLiteral("Zeile 2001 ö"));
  EXPECT_EQ(s->value(1).toDateTime(), QDateTime(QDate(2020, 1, 1).addDays(2001 % 400), QTime(8, 0)));
  // The transaction that the batch used for itself is over afterwards.
  EXPECT_FALSE(db_.inTransaction());
}

TEST_P(OdbcBatch, FailureLeavesNothingOfTheBatch) {
  // The first batch stores ids 1 to 10. The second batch's row 1500 reuses id 1 and clashes with
  // it.
  ASSERT_TRUE(ins_->executeBatch(numberedRows(10)));
  // The duplicate sits in the second array of 1000 rows: the first is undone too.
  EXPECT_FALSE(ins_->executeBatch(numberedRows(1800, 11, 1500)));
  EXPECT_TRUE(ins_->lastError().isError());
  EXPECT_TRUE(ins_->lastError().text.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive))
      << ins_->lastError().text.toStdString();
  EXPECT_EQ(count(QStringLiteral("t")), 10);
  EXPECT_FALSE(db_.inTransaction());
}

// Inside a transaction the caller opened, a failing batch takes back only its own rows and leaves
// both the transaction and the earlier insert in place.
TEST_P(OdbcBatch, FailureInsideATransactionKeepsEarlierWork) {
  ASSERT_TRUE(db_.beginTransaction());
  exec(QStringLiteral("insert into t (id) values (100000)"));
  DbBatch batch;
  batch.columnCount = 3;
  // The third row repeats id 100000, which is already inserted, so the batch fails after two good
  // rows.
  for (int id : {200000, 200001, 100000}) {
    batch.values.emplace_back(id);
    batch.values.emplace_back(QStringLiteral("x"));
    // A DbValue with no argument leaves the date null.
    batch.values.emplace_back();
  }
  EXPECT_FALSE(ins_->executeBatch(batch));
  EXPECT_TRUE(db_.inTransaction());
  EXPECT_EQ(count(QStringLiteral("t")), 1);
  ASSERT_TRUE(db_.commit());
  EXPECT_EQ(count(QStringLiteral("t")), 1);
}

INSTANTIATE_TEST_SUITE_P(ArraysAndRows, OdbcBatch, testing::Bool());

TEST_F(OdbcDriver, BatchWithMixedKindsAndLongValuesGoesRowByRow) {
  // Columns without types accept an integer and a text in the same column.
  exec(QStringLiteral("create table t (a, b)"));
  auto ins = db_.prepare(QStringLiteral("insert into t values (?, ?)"));
  DbBatch batch;
  batch.columnCount = 2;
  const QString longText(5000, u'x');
  // Column a holds an integer and then a text, and column b holds a 5000-character text. The
  // row-by-row path in the test's name has to cope with both.
  batch.values = {DbValue(1), DbValue(QStringLiteral("one")), DbValue(QStringLiteral("two")),
                  DbValue(longText)};
  ASSERT_TRUE(ins->executeBatch(batch)) << ins->lastError().text.toStdString();
  EXPECT_EQ(ins->rowsAffected(), 2);
  auto s = db_.prepare(QStringLiteral("select b from t where a = 'two'"));
  ASSERT_TRUE(s && s->execute() && s->next());
  EXPECT_EQ(s->value(0).toText(), longText);
  // A column count of 3 does not match the statement's two markers, so the batch is refused with
  // an error.
  DbBatch wrong;
  wrong.columnCount = 3;
  EXPECT_FALSE(ins->executeBatch(wrong));
  EXPECT_TRUE(ins->lastError().isError());
}

}  // namespace
