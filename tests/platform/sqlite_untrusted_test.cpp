// The embedded engine's guard for statements built from outside text: what
// the authorizer admits while limits are set, the bounded LIKE inside them
// and the case-sensitive one outside, the time budget and the processor
// deadline, the scope that lifts them for the caller's own statements, the
// text limit and the bounds of a single function call, and the settings
// every connection gets whether limits are set or not.
#include "platform/db/oracle_function_support.h"
#include "platform/db/oracle_functions.h"
#include "platform/db/server_function_registry.h"
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_statement_pool.h"
#include "platform/db/sqlite_untrusted.h"
#include "tests/slowdown.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>
#include <time.h>
#include <tuple>

namespace {

class SqliteUntrusted : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(open(db_));
    run("CREATE TABLE kvd_t01 (id VARCHAR2(32) PRIMARY KEY, name VARCHAR2(40), deleted NUMBER(10,0), "
        "upd_date DATE)");
    run("CREATE TABLE kvd_t02 (id VARCHAR2(32) PRIMARY KEY, name VARCHAR2(40))");
    run("INSERT INTO kvd_t01 (id, name, deleted) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
        "WHERE x < 1000) SELECT 'k' || x, 'n' || x, 0 FROM c");
    run("INSERT INTO kvd_t02 VALUES ('geheim', 'Geheimnis')");
    limits_.readTables = {QStringLiteral("kvd_t01")};
    limits_.functions = {QStringLiteral("nvl"), QStringLiteral("upper"), QStringLiteral("to_date"),
                         QStringLiteral("dbms_lob.substr")};
    limits_.writeTable = QStringLiteral("KVD_T01");
    limits_.write = DbUntrustedLimits::Write::Update;
  }

  bool open(SqliteConnection &db) {
    DbConnectParams p;
    p.database = dir_.filePath(QStringLiteral("fence.db"));
    p.createIfMissing = true;
    return db.open(p);
  }

  void run(const char *sql) {
    ASSERT_TRUE(db_.execute(QString::fromUtf8(sql))) << sql << ": " << db_.lastError().text.toStdString();
  }

  QString first(const char *sql) {
    auto st = db_.prepare(QString::fromUtf8(sql));
    if (!st || !st->execute() || !st->next()) return QStringLiteral("<fehlt>");
    return st->value(0).toText();
  }

  QTemporaryDir dir_;
  SqliteConnection db_;
  DbUntrustedLimits limits_;
};

struct FenceCase {
  const char *sql;
  const char *refusal;  // nullptr: admitted; else what the error names
};

void PrintTo(const FenceCase &c, std::ostream *os) { *os << c.sql; }

class SqliteUntrustedActions : public SqliteUntrusted, public ::testing::WithParamInterface<FenceCase> {};

TEST_P(SqliteUntrustedActions, AreAdmittedOnlyWithinTheLimits) {
  const FenceCase &c = GetParam();
  DbUntrustedScope scope(db_, limits_);
  auto st = db_.prepare(QString::fromUtf8(c.sql));
  if (!c.refusal) {
    ASSERT_TRUE(st) << db_.lastError().text.toStdString();
    EXPECT_TRUE(st->execute()) << st->lastError().text.toStdString();
    return;
  }
  ASSERT_FALSE(st);
  EXPECT_EQ(db_.lastError().code, 1031);
  EXPECT_TRUE(db_.lastError().text.startsWith(QStringLiteral("ORA-01031: insufficient privileges")));
  EXPECT_TRUE(db_.lastError().text.contains(QString::fromUtf8(c.refusal))) << db_.lastError().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SqliteUntrustedActions,
    ::testing::Values(
        // What an import builds from a checked header.
        FenceCase{"select id, name from kvd_t01 where name = 'n1' or upper(name) like 'N2%'", nullptr},
        FenceCase{"select id from kvd_t01 k where nvl(k.deleted, 0) = 0 and k.upd_date > to_date('01.01.2024', "
                  "'dd.mm.yyyy') and k.id in (select id from kvd_t01 where deleted / 2 = 0 and name || 'x' = 'n1x')",
                  nullptr},
        FenceCase{"select id from kvd_t01 where upd_date < sysdate - 1", "function sysdate"},
        FenceCase{"select dbms_lob.substr(name, 2, 1) from kvd_t01 where exists (select 1 from dual)", nullptr},
        FenceCase{"update kvd_t01 set deleted = -2, upd_date = to_date('01.01.2024', 'dd.mm.yyyy') where name = 'n1'",
                  nullptr},
        // Reads beyond the listed tables.
        FenceCase{"select name from kvd_t02", "read kvd_t02"},
        FenceCase{"select id from kvd_t01 where name = (select name from kvd_t02 where id = 'geheim')", "read kvd_t02"},
        FenceCase{"select name from sqlite_master", "read sqlite_master"},
        FenceCase{"select id from kvd_t01 where exists (select 1 from sqlite_temp_master)", "read sqlite_temp_master"},
        FenceCase{"select table_name from user_tables", "read sqlite_master"},
        FenceCase{"with c as (select name from sqlite_master) select name from c", "read sqlite_master"},
        FenceCase{"with dual as (select name from kvd_t02) select name from dual", "read kvd_t02"},
        FenceCase{"select name from pragma_table_info('kvd_t01')", "pragma_table_info"},
        // Functions beyond the list: engine functions with side effects too.
        FenceCase{"select fts3_tokenizer('simple') from dual", "function fts3_tokenizer"},
        // LIKE only as the operator, which becomes the bounded one.
        FenceCase{"select id from kvd_t01 where like('n1%', name)", "(like)"},
        FenceCase{"select id from kvd_t01 where glob('n1*', name)", "function glob"},
        FenceCase{"select fts3_tokenizer('simple', fts3_tokenizer('porter')) from dual", "function fts3_tokenizer"},
        FenceCase{"select id from kvd_t01 where randomblob(900000000) is not null", "function randomblob"},
        FenceCase{"select load_extension('libevil') from dual", "function load_extension"},
        FenceCase{"select count(*) from kvd_t01", "function count"},
        FenceCase{"select sqlite_version() from dual", "function sqlite_version"},
        // Writes other than the one allowed.
        FenceCase{"insert into kvd_t01 (id) values ('neu')", "insert kvd_t01"},
        FenceCase{"update kvd_t02 set name = 'x'", "update kvd_t02"},
        FenceCase{"delete from kvd_t01 where name = 'n1'", "delete kvd_t01"},
        // Statements of every other kind.
        FenceCase{"attach database 'other.db' as other", "attach"},
        FenceCase{"pragma writable_schema = 1", "pragma writable_schema"},
        FenceCase{"create table kvd_neu (a number)", "insert sqlite_master"},
        FenceCase{"drop table kvd_t02", "delete sqlite_master"},
        FenceCase{"savepoint s1", "statement"},
        FenceCase{"begin null; end;", "statement"},
        FenceCase{"commit", "statement"},
        FenceCase{"with recursive c (x) as (select 1 from dual union all select x + 1 from c) select x from c",
                  "recursive query"},
        FenceCase{"select id from kvd_t01 start with id = 'k1' connect by prior id = name", "recursive query"}));

TEST_F(SqliteUntrusted, DeleteIsAdmittedWhenItIsTheWrite) {
  limits_.write = DbUntrustedLimits::Write::Delete;
  {
    DbUntrustedScope scope(db_, limits_);
    ASSERT_TRUE(db_.execute(QStringLiteral("delete from kvd_t01 where name = 'n1'"))) << db_.lastError().text.toStdString();
    EXPECT_FALSE(db_.execute(QStringLiteral("update kvd_t01 set deleted = -2")));
    EXPECT_TRUE(db_.lastError().text.contains(QStringLiteral("update kvd_t01")));
  }
  EXPECT_EQ(first("select count(*) from kvd_t01 where deleted = -2"), QStringLiteral("0"));
  EXPECT_EQ(first("select count(*) from kvd_t01"), QStringLiteral("999"));
}

// The driver's own work goes on inside a scope: the schema cache reads a
// table it has not seen, a batch takes its savepoint, a statement prepared
// before the scope runs, and the pool hands no statement prepared before
// the scope to a statement judged in it.
TEST_F(SqliteUntrusted, DriverOwnStatementsRunInsideAScope) {
  EXPECT_EQ(first("select name from kvd_t02"), QStringLiteral("Geheimnis"));  // waits in the pool now
  auto before = db_.prepare(QStringLiteral("select name from kvd_t02"));
  ASSERT_TRUE(before);
  {
    DbUntrustedScope scope(db_, limits_);
    EXPECT_FALSE(db_.prepare(QStringLiteral("select name from kvd_t02")));
    ASSERT_TRUE(before->execute() && before->next()) << before->lastError().text.toStdString();
    EXPECT_EQ(before->value(0).toText(), QStringLiteral("Geheimnis"));
    // A date column of a table the schema cache reads now: the text binds as a date.
    auto update = db_.prepare(QStringLiteral("update kvd_t01 set upd_date = :d where id = :id"));
    ASSERT_TRUE(update) << db_.lastError().text.toStdString();
    DbBatch batch;
    batch.columnCount = 2;
    for (const char *id : {"k1", "k2"}) {
      batch.append(DbValue(QStringLiteral("02.01.2024")));
      batch.append(DbValue(QString::fromLatin1(id)));
    }
    ASSERT_TRUE(update->executeBatch(batch)) << update->lastError().text.toStdString();
    EXPECT_EQ(update->rowsAffected(), 2);
  }
  EXPECT_EQ(first("select min(upd_date) from kvd_t01"), QStringLiteral("2024-01-02 00:00:00"));
  EXPECT_EQ(first("select name from kvd_t02"), QStringLiteral("Geheimnis"));
}

// A statement prepared before the scope and changed schema meanwhile:
// SQLite prepares it again inside the scope, unjudged.
TEST_F(SqliteUntrusted, StatementPreparedBeforeIsPreparedAgainAfterASchemaChange) {
  auto before = db_.prepare(QStringLiteral("select count(*) from kvd_t02"));
  ASSERT_TRUE(before);
  SqliteConnection other;
  ASSERT_TRUE(open(other));
  ASSERT_TRUE(other.execute(QStringLiteral("alter table kvd_t02 add extra varchar2(10)")));
  DbUntrustedScope scope(db_, limits_);
  ASSERT_TRUE(before->execute() && before->next()) << before->lastError().text.toStdString();
  EXPECT_EQ(before->value(0).toInt(), 1);
}

// Four times the table by itself: 10^12 rows to look at.
const char *const kEndless =
    "select a.id from kvd_t01 a, kvd_t01 b, kvd_t01 c, kvd_t01 d where a.name || b.name || c.name || d.name = 'x'";

TEST_F(SqliteUntrusted, BudgetStopsALongQueryAndTheConnectionGoesOn) {
  limits_.timeoutMs = 200;
  DbUntrustedScope scope(db_, limits_);
  auto st = db_.prepare(QString::fromLatin1(kEndless));
  ASSERT_TRUE(st) << db_.lastError().text.toStdString();
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(st->execute());
  EXPECT_LT(clock.elapsed(), 5000 * testSlowdown());
  EXPECT_EQ(st->lastError().code, 1013);
  EXPECT_TRUE(st->lastError().isTimeout());
  EXPECT_TRUE(st->lastError().text.startsWith(QStringLiteral("ORA-01013: "))) << st->lastError().text.toStdString();
  EXPECT_TRUE(st->lastError().text.contains(QStringLiteral("200 ms")));
  // The same statement and others run on: a fast one within the budget.
  auto fast = db_.prepare(QStringLiteral("select name from kvd_t01 where id = 'k7'"));
  ASSERT_TRUE(fast && fast->execute() && fast->next()) << db_.lastError().text.toStdString();
  EXPECT_EQ(fast->value(0).toText(), QStringLiteral("n7"));
  EXPECT_FALSE(st->execute());
  EXPECT_TRUE(st->lastError().isTimeout());
}

// The budget counts the engine's time, not the caller's between the rows.
TEST_F(SqliteUntrusted, BudgetCountsTheEngineTimeOnly) {
  limits_.timeoutMs = 100;
  DbUntrustedScope scope(db_, limits_);
  auto st = db_.prepare(QStringLiteral("select id from kvd_t01 where id in ('k1', 'k2')"));
  ASSERT_TRUE(st && st->execute() && st->next());
  QElapsedTimer pause;
  pause.start();
  while (pause.elapsed() < 150) {
  }
  EXPECT_TRUE(st->next()) << st->lastError().text.toStdString();
}

// A write stopped by the budget takes the open transaction along.
TEST_F(SqliteUntrusted, BudgetStopsAWriteAndItsTransaction) {
  ASSERT_TRUE(db_.beginTransaction());
  run("update kvd_t01 set deleted = 1 where id = 'k1'");
  limits_.timeoutMs = 200;
  {
    DbUntrustedScope scope(db_, limits_);
    auto st = db_.prepare(QStringLiteral("update kvd_t01 set deleted = -2 where exists (") + QString::fromLatin1(kEndless) +
                          QStringLiteral(")"));
    ASSERT_TRUE(st) << db_.lastError().text.toStdString();
    EXPECT_FALSE(st->execute());
    EXPECT_TRUE(st->lastError().isTimeout());
  }
  EXPECT_FALSE(db_.inTransaction());
  EXPECT_TRUE(db_.rollback());
  EXPECT_EQ(first("select count(*) from kvd_t01 where deleted <> 0"), QStringLiteral("0"));
}

// Under a wall budget of a minute, the processor deadline ends the query
// once the thread has spent 300 ms more; a later one lets the same query
// run longer.
TEST_F(SqliteUntrusted, ProcessorDeadlineEndsAQueryWithinItsBudget) {
  limits_.timeoutMs = 60000;
  DbUntrustedScope scope(db_, limits_);
  auto st = db_.prepare(QString::fromLatin1(kEndless));
  ASSERT_TRUE(st) << db_.lastError().text.toStdString();
  const auto threadTime = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::nanoseconds(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
  };
  for (const int ms : {300, 900}) {
    SCOPED_TRACE(ms);
    const std::chrono::nanoseconds start = threadTime();
    const std::chrono::nanoseconds deadline = start + std::chrono::milliseconds(ms);
    {
      DbProcessorDeadlineScope bound(db_, deadline);
      EXPECT_FALSE(st->execute());
    }
    EXPECT_TRUE(st->lastError().isTimeout()) << st->lastError().text.toStdString();
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(threadTime() - start).count();
    EXPECT_GE(spent, ms);
    EXPECT_LT(spent, ms + 2000 * testSlowdown());
  }
  // Lifted, it bounds nothing: a short query runs as before.
  auto fast = db_.prepare(QStringLiteral("select name from kvd_t01 where id = 'k7'"));
  ASSERT_TRUE(fast && fast->execute() && fast->next()) << db_.lastError().text.toStdString();
}

// Within a lifted scope the caller's own statements are neither judged nor
// bounded; after it the limits, the budget and the deadline hold again.
TEST_F(SqliteUntrusted, ALiftedScopeSetsEverythingAgainAfter) {
  limits_.timeoutMs = 60000;
  const std::chrono::nanoseconds deadline = std::chrono::nanoseconds::max();
  DbUntrustedScope scope(db_, limits_);
  DbBudgetScope budget(db_, 5000);
  DbProcessorDeadlineScope bound(db_, deadline);
  {
    DbLiftedScope lifted(db_);
    EXPECT_EQ(db_.untrustedLimits(), nullptr);
    EXPECT_EQ(db_.statementBudget(), 0);
    EXPECT_EQ(db_.processorDeadline(), nullptr);
    auto own = db_.prepare(QStringLiteral("insert into kvd_t02 (id, name) values ('eigen', 'Vermerk')"));
    ASSERT_TRUE(own && own->execute()) << db_.lastError().text.toStdString();
  }
  EXPECT_EQ(db_.untrustedLimits(), &limits_);
  EXPECT_EQ(db_.statementBudget(), 5000);
  EXPECT_EQ(db_.processorDeadline(), &deadline);
  EXPECT_EQ(db_.prepare(QStringLiteral("insert into kvd_t02 (id, name) values ('fremd', 'x')")), nullptr);
  EXPECT_TRUE(db_.lastError().text.startsWith(QStringLiteral("ORA-01031"))) << db_.lastError().text.toStdString();
}

TEST_F(SqliteUntrusted, StatementPreparedBeforeTheScopeRunsUnderTheBudget) {
  auto st = db_.prepare(QStringLiteral("with recursive c (x) as (select 1 from dual union all select x + 1 from c) "
                                       "select x from c where x < 0"));
  ASSERT_TRUE(st) << db_.lastError().text.toStdString();
  limits_.timeoutMs = 100;
  DbUntrustedScope scope(db_, limits_);
  EXPECT_FALSE(st->execute());
  EXPECT_TRUE(st->lastError().isTimeout());
}

// ---- LIKE inside and outside the scope ------------------------------------------

// Outside a scope LIKE is case-sensitive, "_" one character, ESCAPE as
// written, and a prefix searches the index, written or bound. Inside one it is the bounded one, with the same answers; a
// statement run inside is not what the same text runs after the scope.
TEST_F(SqliteUntrusted, LikeUsesTheIndexOutsideTheScopeAndAnswersAlikeInside) {
  run("CREATE INDEX kvd_t01_name ON kvd_t01 (name)");
  run("INSERT INTO kvd_t01 (id, name) VALUES ('u1', 'N1')");
  run("INSERT INTO kvd_t01 (id, name) VALUES ('u2', 'N_x')");
  run("INSERT INTO kvd_t01 (id, name) VALUES ('u3', 'N10')");
  const std::pair<const char *, const char *> counts[] = {
      {"name like 'n1%'", "112"},
      {"name like 'N1%'", "2"},
      {"name like 'N_'", "1"},
      {"name like 'N\\_%' escape '\\'", "1"},
      {"name not like 'n%'", "3"},
      {"not name like 'n%' and name like 'N%'", "3"},
      {"upper(name) like 'N1' || '%' and name || 'x' like '%0x'", "13"},
      {"case when name like '_99' then 1 else 0 end = 1", "1"},
  };
  limits_.functions << QStringLiteral("count");
  for (const bool inside : {false, true}) {
    std::optional<DbUntrustedScope> scope;
    if (inside) scope.emplace(db_, limits_);
    for (const auto &[where, count] : counts) {
      const QByteArray sql = QByteArray("select count(*) from kvd_t01 where ") + where;
      EXPECT_EQ(first(sql.constData()), QString::fromLatin1(count)) << where << (inside ? " inside" : "");
    }
  }
  // The plan of a written prefix, with and without ESCAPE.
  for (const char *where : {"name like 'n1%'", "name like 'n\\_%' escape '\\'"}) {
    run((QByteArray("explain plan set statement_id = 'p' for select id from kvd_t01 where ") + where).constData());
    EXPECT_EQ(first("select count(*) from plan_table where statement_id = 'p' and operation = 'SEARCH' and "
                    "options like '%USING INDEX kvd_t01_name%'"),
              QStringLiteral("1"))
        << where;
    run("delete from plan_table");
  }
  // A bound prefix, with and without ESCAPE, searches the index: no step of
  // a full scan. Case counts as with a written one.
  for (const auto &[where, prefix, count] :
       {std::tuple{"name like :p", "n1%", 112}, {"name like :p", "N1%", 2}, {"name like :p escape '!'", "N!_%", 1}}) {
    auto bound = db_.prepare(QStringLiteral("select id from kvd_t01 where ") + QLatin1String(where));
    ASSERT_TRUE(bound) << db_.lastError().text.toStdString();
    bound->bindValue(QStringLiteral(":p"), DbValue(QString::fromLatin1(prefix)));
    ASSERT_TRUE(bound->execute()) << bound->lastError().text.toStdString();
    int rows = 0;
    while (bound->next()) ++rows;
    EXPECT_EQ(rows, count) << prefix;
    int searched = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db_.handle(), nullptr); s; s = sqlite3_next_stmt(db_.handle(), s)) {
      if (!QByteArray(sqlite3_sql(s)).contains(":p")) continue;
      ++searched;
      EXPECT_EQ(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0), 0) << sqlite3_sql(s);
    }
    EXPECT_GE(searched, 1);
  }
  // The same text inside a scope, left by an exception, and after it: the
  // one after reads no row of the table in turn.
  const QString sql = QStringLiteral("select id from kvd_t01 where name like 'n1%'");
  try {
    DbUntrustedScope scope(db_, limits_);
    auto st = db_.prepare(sql);
    ASSERT_TRUE(st && st->execute() && st->next()) << db_.lastError().text.toStdString();
    throw std::runtime_error("raus");
  } catch (const std::runtime_error &) {
  }
  auto after = db_.prepare(sql);
  ASSERT_TRUE(after && after->execute() && after->next());
  int runs = 0;
  for (sqlite3_stmt *s = sqlite3_next_stmt(db_.handle(), nullptr); s; s = sqlite3_next_stmt(db_.handle(), s)) {
    if (!sqlite3_stmt_busy(s)) continue;
    ++runs;
    EXPECT_EQ(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0), 0) << sqlite3_sql(s);
  }
  EXPECT_EQ(runs, 1);
}

// LIKE stays within the budget under limits in every spelling: the
// operator (the bounded nmq_like), and like() called by a quoted name,
// which the rewrite does not read as the operator and which reaches the
// registered like() with the engine's answers: a pattern whose runs between
// "%" nearly match everywhere costs text x pattern, and the budget stops
// it, also where the limits list "like" as an import's do.
TEST_F(SqliteUntrusted, LikeStaysWithinTheBudgetUnderLimitsInEverySpelling) {
  run("update kvd_t01 set name = replace(hex(zeroblob(100000)), '0', 'a') where id = 'k1'");
  limits_.functions << QStringLiteral("like") << QStringLiteral("lpad");
  limits_.textLimitBytes = 32767;
  limits_.timeoutMs = 200;
  DbUntrustedScope scope(db_, limits_);
  const QString pattern = QStringLiteral("'%' || lpad('a', 10000, 'a') || '_b%'");
  for (const QString &where : {QStringLiteral("name like ") + pattern, QStringLiteral("\"like\"(%1, name)").arg(pattern),
                               QStringLiteral("\"LIKE\"(%1, name, '!')").arg(pattern)}) {
    SCOPED_TRACE(where.toStdString());
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(db_.execute(QStringLiteral("select id from kvd_t01 where ") + where));
    EXPECT_TRUE(db_.lastError().isTimeout()) << db_.lastError().text.toStdString();
    EXPECT_LT(took.elapsed(), 1000 * testSlowdown());
  }
}

// ---- The text limit and the bounds of one call ----------------------------------

// The LIKE pattern limit goes down to the text limit for the scope and
// back after it, also when the scope is left by an exception; the engine's
// length limit stays, and function results obey the text limit.
TEST_F(SqliteUntrusted, TextLimitHoldsForTheScopeAndIsRestoredAfter) {
  sqlite3 *h = db_.handle();
  const int like = sqlite3_limit(h, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  limits_.functions << QStringLiteral("lpad") << QStringLiteral("length");
  limits_.textLimitBytes = 100;
  const auto fails = [this](const QString &sql, const char *error) {
    EXPECT_FALSE(db_.execute(sql)) << sql.toStdString();
    EXPECT_TRUE(db_.lastError().text.contains(QString::fromUtf8(error))) << db_.lastError().text.toStdString();
  };
  const auto likeOf = [](int length) {
    return QStringLiteral("select 1 from dual where 'a' like '%1'").arg(QString(length, QLatin1Char('%')));
  };
  for (const bool thrown : {false, true}) {
    try {
      DbUntrustedScope scope(db_, limits_);
      EXPECT_EQ(sqlite3_limit(h, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1), 100);
      EXPECT_EQ(sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1), kSqliteMaxValueBytes);
      EXPECT_EQ(first("select length(lpad('a', 100, 'a')) from dual"), QStringLiteral("100"));
      fails(QStringLiteral("select length(lpad('a', 100, 'a') || nvl(name, 'x')) from kvd_t01 where id = 'k1'"),
            "too big");
      fails(QStringLiteral("select lpad('a', 101, 'a') from dual"), "too big");
      fails(likeOf(101), "pattern too complex");
      EXPECT_TRUE(db_.execute(likeOf(100))) << db_.lastError().text.toStdString();
      if (thrown) throw std::runtime_error("raus");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(sqlite3_limit(h, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1), like);
    EXPECT_EQ(first("select length(lpad('a', 101, 'a') || 'b') from dual"), QStringLiteral("102"));
    EXPECT_TRUE(db_.execute(likeOf(101))) << db_.lastError().text.toStdString();
  }
}

// The text limit bounds what functions build, not what the tables hold: a
// row with a longer value is read and written inside the scope. (The
// engine's own length limit cannot be lowered for that reason: it refuses
// reading such a value and rebuilding its row.)
TEST_F(SqliteUntrusted, StoredValuesBeyondTheTextLimitAreReadAndWritten) {
  run("update kvd_t01 set name = lpad('a', 30000, 'a') || lpad('b', 30000, 'b') where id = 'k1'");
  limits_.functions << QStringLiteral("length");
  limits_.textLimitBytes = 100;
  DbUntrustedScope scope(db_, limits_);
  run("update kvd_t01 set deleted = -2 where name like 'a%b' and length(nvl(name, 'x')) = 60000");
  EXPECT_EQ(first("select length(name) from kvd_t01 where deleted = -2"), QStringLiteral("60000"));
  EXPECT_FALSE(db_.execute(QStringLiteral("select upper(name) from kvd_t01 where id = 'k1'")));
  EXPECT_TRUE(db_.lastError().text.contains(QStringLiteral("too big"))) << db_.lastError().text.toStdString();
}

struct CallCase {
  const char *sql;     // one value
  const char *answer;  // nullptr: refused with "too big"
};

void PrintTo(const CallCase &c, std::ostream *os) { *os << c.sql; }

class SqliteCallBoundsTest : public SqliteUntrusted, public ::testing::WithParamInterface<CallCase> {};

// Inside the scope of the import's default text limit and a budget of a
// second, each call either answers at once or is refused before it builds
// its result; none grows the memory by more than its arguments.
TEST_P(SqliteCallBoundsTest, EachCallAnswersOrIsRefusedWithinItsBounds) {
  limits_.functions << QStringLiteral("lpad") << QStringLiteral("rpad") << QStringLiteral("replace")
                    << QStringLiteral("instr") << QStringLiteral("ltrim") << QStringLiteral("rtrim")
                    << QStringLiteral("length") << QStringLiteral("lower") << QStringLiteral("substr");
  limits_.textLimitBytes = 32767;
  limits_.timeoutMs = 1000 * testSlowdown();
  DbUntrustedScope scope(db_, limits_);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  QElapsedTimer took;
  took.start();
  auto st = db_.prepare(QString::fromUtf8(GetParam().sql));
  ASSERT_TRUE(st) << db_.lastError().text.toStdString();
  const bool ok = st->execute() && st->next();
  EXPECT_LT(took.elapsed(), 1000 * testSlowdown());
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);  // KB
  if (!GetParam().answer) {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(st->lastError().text.contains(QStringLiteral("too big"))) << st->lastError().text.toStdString();
    return;
  }
  ASSERT_TRUE(ok) << st->lastError().text.toStdString();
  EXPECT_EQ(st->value(0).toText(), QString::fromUtf8(GetParam().answer));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SqliteCallBoundsTest,
    ::testing::Values(
        // Results beyond the limit: 9.8 MB, 66 GB, 40 KB.
        CallCase{"select instr(replace(lpad('a', 32767, 'a'), 'a', lpad('a', 300, 'a')), 'b' || lpad('a', 10000, "
                 "'a')) from dual",
                 nullptr},
        CallCase{"select length(replace(replace(lpad('a', 4000, 'a'), 'a', lpad('a', 4000, 'a')), 'a', lpad('a', "
                 "4000, 'a'))) from dual",
                 nullptr},
        CallCase{"select length(lpad('a', 20000, 'a') || rpad('b', 20000, 'b')) from dual", nullptr},
        CallCase{"select length(replace(lpad('a', 32767, 'a'), 'a', 'ab')) from dual", nullptr},
        // Within it, whatever a plain search would cost.
        CallCase{"select length(replace(lpad('a', 100, 'a'), 'a', lpad('b', 300, 'b'))) from dual", "30000"},
        CallCase{"select instr(lpad('a', 32767, 'a'), 'b' || lpad('a', 10000, 'a')) from dual", "0"},
        CallCase{"select instr(lpad('a', 32767, 'a'), lpad('a', 10000, 'a'), -1, 3) from dual", "22766"},
        CallCase{"select instr(lpad('a', 32767, 'a'), lpad('a', 10000, 'a'), 2, 22000) from dual", "22001"},
        CallCase{"select nvl(ltrim(lpad('a', 32767, 'a'), lpad('b', 32766, 'b') || 'a'), 'leer') from dual", "leer"},
        CallCase{"select length(rtrim(lpad('a', 32767, 'a'), lpad('b', 32766, 'b') || 'c')) from dual", "32767"},
        CallCase{"select case when lpad('a', 32767, 'a') like '%' || lpad('a', 10000, 'a') || 'b' then 'ja' else "
                 "'nein' end from dual",
                 "nein"},
        CallCase{"select length(lower(upper(lower(substr(lpad('a', 32767, 'a'), 2))))) from dual", "32766"}));

// Names of 32,767 characters and a pattern that a match tries at each of
// their characters (a run with "_", which is not searched as bytes): the
// budget stops the call it overruns, well within a second after it, and
// the connection goes on.
TEST_F(SqliteUntrusted, BudgetStopsALongLikeCall) {
  run("update kvd_t01 set name = lpad('a', 32767, 'a') where id in ('k1', 'k2', 'k3', 'k4', 'k5')");
  limits_.functions << QStringLiteral("lpad");
  limits_.textLimitBytes = 32767;
  limits_.timeoutMs = 200;
  for (const char *sql : {"select id from kvd_t01 where name like '%' || lpad('a', 10000, 'a') || '_b%'",
                          "update kvd_t01 set deleted = -2 where name like '%' || lpad('a', 3000, 'a') || '_b%' or "
                          "name like '%b' || lpad('a', 3000, 'a') || '%'"}) {
    SCOPED_TRACE(sql);
    DbUntrustedScope scope(db_, limits_);
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(db_.execute(QString::fromUtf8(sql)));
    EXPECT_LT(took.elapsed(), 800 * testSlowdown());
    EXPECT_TRUE(db_.lastError().isTimeout()) << db_.lastError().text.toStdString();
  }
  EXPECT_EQ(first("select count(*) from kvd_t01 where deleted = -2"), QStringLiteral("0"));
}

// An exception in a registered function becomes the call's error (running
// out of memory SQLite's own), as does one in a table function; the
// connection goes on.
TEST_F(SqliteUntrusted, ExceptionsInFunctionsBecomeTheirErrors) {
  const std::vector<oracle_fn::Entry> throwing = {
      {"nmq_test_fault", 0, false, [](sqlite3_context *, int, sqlite3_value **) { throw std::runtime_error("ORA-20001: kaputt"); }},
      {"nmq_test_memory", 0, false, [](sqlite3_context *, int, sqlite3_value **) { throw std::bad_alloc(); }},
  };
  ASSERT_EQ(registerOracleFunctionList(db_.handle(), throwing, nullptr, &db_.fence().calls()), SQLITE_OK);
  struct TableFunction {
    TableFunction() {
      ServerFunctionRegistry::global().add(QStringLiteral("nmq_test.fault"), [](const auto &, auto &, auto &) -> bool {
        throw std::runtime_error("kaputt");
      });
    }
    ~TableFunction() { ServerFunctionRegistry::global().remove(QStringLiteral("nmq_test.fault")); }
  } tableFunction;
  const struct {
    const char *sql;
    const char *error;
  } cases[] = {{"select nmq_test_fault() from dual", "ORA-20001: kaputt"},
               {"update kvd_t01 set deleted = 1 where nmq_test_memory() = 1", "out of memory"},
               {"select * from table(nmq_test.fault(1))", "ORA-"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_FALSE(db_.execute(QString::fromUtf8(c.sql)));
    EXPECT_TRUE(db_.lastError().text.contains(QString::fromUtf8(c.error))) << db_.lastError().text.toStdString();
    EXPECT_EQ(first("select count(*) from kvd_t01 where deleted = 0"), QStringLiteral("1000"));
  }
}

// Without limits: what every connection switches off.
struct SettingCase {
  const char *sql;
  const char *error;  // part of the error text
};

void PrintTo(const SettingCase &c, std::ostream *os) { *os << c.sql; }

class SqliteConnectionSettings : public SqliteUntrusted, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SqliteConnectionSettings, RefuseWhatReachesOutsideTheDatabase) {
  const SettingCase &c = GetParam();
  EXPECT_FALSE(db_.execute(QString::fromUtf8(c.sql)));
  EXPECT_TRUE(db_.lastError().text.contains(QString::fromUtf8(c.error))) << db_.lastError().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SqliteConnectionSettings,
    ::testing::Values(
        SettingCase{"select fts3_tokenizer('simple') from dual", "ORA-01031"},
        SettingCase{"select fts3_tokenizer('simple', x'0000000000000000') from dual", "ORA-01031"},
        SettingCase{"select length(randomblob(900000000)) from dual", "too big"},
        SettingCase{"select length(zeroblob(800000001)) from dual", "too big"},
        SettingCase{"select load_extension('libevil') from dual", "not authorized"},
        SettingCase{"update sqlite_master set sql = 'x' where name = 'kvd_t02'", "may not be modified"}));

// The memory bound: a statement that names a long value in many places
// is stopped long before it holds a copy for each, one that reads the
// value and writes its row again runs, and the engine's heap limits are
// those of before after either, whatever they were.
TEST_F(SqliteUntrusted, MemoryBoundStopsManyCopiesOfALongValueAndIsLiftedAfter) {
  auto store = db_.prepare(QStringLiteral("update kvd_t01 set name = ? where id = 'k1'"));
  ASSERT_TRUE(store && store->bindValue(0, DbValue(QString(4 << 20, QLatin1Char('a')))) && store->execute());
  limits_.functions << QStringLiteral("length");
  limits_.textLimitBytes = 100;
  limits_.valueCopies = 2;
  // 40 copies of 4 MB would be 160 MB; the bound lets 2 of the
  // database's size and 16 MB be.
  QString manyCopies = QStringLiteral("select 1 from kvd_t01 where id = 'k1' and 'x' = name");
  for (int i = 0; i < 40; ++i) manyCopies += QStringLiteral(" || name");
  const sqlite3_int64 softAtFirst = sqlite3_soft_heap_limit64(-1);
  for (const sqlite3_int64 hardBefore : {sqlite3_int64(0), sqlite3_int64(sqlite3_memory_used() + (1LL << 30))}) {
    SCOPED_TRACE(hardBefore);
    sqlite3_hard_heap_limit64(hardBefore);
    const sqlite3_int64 softBefore = sqlite3_soft_heap_limit64(-1);
    {
      DbUntrustedScope scope(db_, limits_);
      EXPECT_TRUE(db_.execute(QStringLiteral("update kvd_t01 set deleted = 1 where id = 'k1' and length(name) > 10")))
          << db_.lastError().text.toStdString();
      const qint64 usedBefore = sqlite3_memory_used();
      sqlite3_int64 used = 0, highest = 0;
      sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 1);
      EXPECT_FALSE(db_.execute(manyCopies));
      EXPECT_EQ(db_.lastError().code, 4030);
      EXPECT_TRUE(db_.lastError().text.startsWith(QStringLiteral("ORA-04030: "))) << db_.lastError().text.toStdString();
      sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 0);
      EXPECT_LT(highest - usedBefore, 40LL << 20);
      EXPECT_EQ(first("select deleted from kvd_t01 where id = 'k1'"), QStringLiteral("1"));
    }
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), hardBefore);
    EXPECT_EQ(sqlite3_soft_heap_limit64(-1), softBefore);
  }
  sqlite3_hard_heap_limit64(0);
  sqlite3_soft_heap_limit64(softAtFirst);
}

// A trigger of the write table may lengthen a value at each row a block's
// statements write; the bound of every execution follows the database as
// it grows, so none of them is refused for a value that grew meanwhile.
TEST_F(SqliteUntrusted, MemoryBoundFollowsAValueATriggerLengthens) {
  auto store = db_.prepare(QStringLiteral("update kvd_t01 set name = ? where id = 'k1'"));
  ASSERT_TRUE(store && store->bindValue(0, DbValue(QString(1 << 20, QLatin1Char('a')))) && store->execute());
  ASSERT_EQ(sqlite3_exec(db_.handle(),
                         "create trigger kvd_t01_grow after update of deleted on kvd_t01 begin "
                         "update kvd_t01 set name = name || name where id = new.id; end",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  limits_.textLimitBytes = 100;
  limits_.valueCopies = 4;
  {
    DbUntrustedScope scope(db_, limits_);
    auto mark = db_.prepare(QStringLiteral("update kvd_t01 set deleted = deleted + 1 where id = 'k1'"));
    ASSERT_TRUE(mark) << db_.lastError().text.toStdString();
    // 2, 4 and 8 MB: the last needs some 33 MB, above what the database
    // of the first allowed.
    for (int row = 1; row <= 3; ++row)
      ASSERT_TRUE(mark->execute()) << row << ": " << mark->lastError().text.toStdString();
  }
  EXPECT_EQ(first("select length(name) from kvd_t01 where id = 'k1'"), QString::number(8 << 20));
}

// A value one statement of the scope bound and stored is met by the next.
TEST_F(SqliteUntrusted, MemoryBoundFollowsAValueBoundMeanwhile) {
  limits_.functions << QStringLiteral("length");
  limits_.textLimitBytes = 100;
  limits_.valueCopies = 4;
  DbUntrustedScope scope(db_, limits_);
  auto store = db_.prepare(QStringLiteral("update kvd_t01 set name = ? where id = 'k1'"));
  ASSERT_TRUE(store) << db_.lastError().text.toStdString();
  ASSERT_TRUE(store->bindValue(0, DbValue(QString(16 << 20, QLatin1Char('a')))) && store->execute())
      << store->lastError().text.toStdString();
  // Reads the 16 MB and writes them again: some 32 MB.
  auto mark = db_.prepare(QStringLiteral("update kvd_t01 set deleted = 1 where id = 'k1' and length(name) > 10"));
  ASSERT_TRUE(mark) << db_.lastError().text.toStdString();
  EXPECT_TRUE(mark->execute()) << mark->lastError().text.toStdString();
  EXPECT_EQ(mark->rowsAffected(), 1);
}

TEST_F(SqliteUntrusted, ValueUpToTheLimitIsHeld) {
  EXPECT_EQ(first("select length(zeroblob(800000000)) from dual"), QStringLiteral("800000000"));
}

// The schema is not trusted: its views may call innocuous functions only.
TEST_F(SqliteUntrusted, SchemaViewsCallInnocuousFunctionsOnly) {
  run("create view kvd_v1 as select nvl(name, '-') as name, to_char(upd_date, 'dd.mm.yyyy') as tag, sys_guid() as g "
      "from kvd_t01 where id = 'k3'");
  EXPECT_EQ(first("select name from kvd_v1"), QStringLiteral("n3"));
  run("create view kvd_v2 as select nmq_session_user() as u from kvd_t01");
  EXPECT_FALSE(db_.execute(QStringLiteral("select u from kvd_v2")));
  EXPECT_TRUE(db_.lastError().text.contains(QStringLiteral("unsafe use"))) << db_.lastError().text.toStdString();
}

}  // namespace
