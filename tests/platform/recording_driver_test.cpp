// Tests of the recording driver: what is sent is recorded with its
// parameters, and statements are answered from the script.
#include "platform/db/recording_driver.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with an opened connection, so the connection's first recorded call is always
// the Open.
class RecordingDriver : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db_.open(DbConnectParams())); }
  RecordingConnection db_;
};

// Recorded calls here are the Open, the SET and two executions of the update. Preparing is not
// recorded.
TEST_F(RecordingDriver, RecordsStatementsWithTheirParameters) {
  ASSERT_TRUE(db_.execute(QStringLiteral("SET ANSI_PADDING OFF")));
  auto s = db_.prepare(QStringLiteral("update kvd_s1722 set last_repli = :t where code = :code"));
  ASSERT_TRUE(s);
  ASSERT_EQ(s->parameterCount(), 2);
  const QDateTime t(QDate(2024, 5, 6), QTime(7, 8, 9));
  // "T" binds the ":t" parameter, so the name matches without regard to case or the colon. Index 1
  // then binds ":code".
  ASSERT_TRUE(s->bindValue(QStringLiteral("T"), t));
  ASSERT_TRUE(s->bindValue(1, QStringLiteral("S01")));
  ASSERT_TRUE(s->execute());
  // Only ":code" is rebound; the second execution keeps t from the first binding, as calls[3]
  // shows.
  ASSERT_TRUE(s->bindValue(QStringLiteral(":code"), QStringLiteral("C02")));
  ASSERT_TRUE(s->execute());
  // A name that no parameter has is refused.
  EXPECT_FALSE(s->bindValue(QStringLiteral("other"), 1));

  const QString update = QStringLiteral("update kvd_s1722 set last_repli = :t where code = :code");
  EXPECT_EQ(db_.statements(), (QStringList{QStringLiteral("SET ANSI_PADDING OFF"), update, update}));
  const std::vector<DbRecordedCall> &calls = db_.calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, DbRecordedCall::Kind::Open);
  // The names are recorded without their colon, in placeholder order.
  EXPECT_EQ(calls[2].parameterNames, (QStringList{QStringLiteral("t"), QStringLiteral("code")}));
  EXPECT_EQ(calls[2].parameters, (std::vector<DbValue>{t, QStringLiteral("S01")}));
  EXPECT_EQ(calls[3].parameters, (std::vector<DbValue>{t, QStringLiteral("C02")}));
}

// Each execution records the limits in force and the query timeout that
// ODBC would set from them: the budget in whole seconds, or the
// statement's own where that is shorter.
TEST_F(RecordingDriver, RecordsTheLimitsAndTheirTimeout) {
  // 2001 ms is counted as whole seconds rounded up, which gives the 3-second timeouts expected
  // below.
  DbUntrustedLimits limits;
  limits.readTables = {QStringLiteral("kvd_t01")};
  limits.writeTable = QStringLiteral("kvd_t01");
  limits.write = DbUntrustedLimits::Write::Delete;
  limits.timeoutMs = 2001;
  auto own = db_.prepare(QStringLiteral("select 1"));
  ASSERT_TRUE(own);
  // A statement's own timeout of 1 second is shorter than the 3 seconds derived from the limits,
  // so it wins inside the scope too.
  own->setQueryTimeout(1);
  auto plain = db_.prepare(QStringLiteral("delete from kvd_t01 where id = :id"));
  ASSERT_TRUE(plain && own->execute());
  {
    // Limits hold only while the scope lives. Calls 2 to 4 run inside it; call 5 runs after it has
    // ended.
    DbUntrustedScope scope(db_, limits);
    ASSERT_TRUE(plain->execute() && own->execute());
    DbBatch batch;
    batch.columnCount = 1;
    batch.append(DbValue(QStringLiteral("k1")));
    ASSERT_TRUE(plain->executeBatch(batch));
  }
  ASSERT_TRUE(plain->execute());
  const std::vector<DbRecordedCall> &calls = db_.calls();
  // The calls are: 0 Open, 1 own before the scope, 2 plain, 3 own, 4 batch, 5 plain after the
  // scope.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_FALSE(calls[1].limits.has_value());
  EXPECT_EQ(calls[1].queryTimeout, 1);
  for (size_t i : {2u, 3u, 4u}) {
    ASSERT_TRUE(calls[i].limits.has_value()) << i;
    EXPECT_EQ(calls[i].limits->readTables, limits.readTables);
    EXPECT_EQ(calls[i].limits->write, DbUntrustedLimits::Write::Delete);
    EXPECT_EQ(calls[i].limits->timeoutMs, 2001);
  }
  EXPECT_EQ(calls[2].queryTimeout, 3);
  EXPECT_EQ(calls[3].queryTimeout, 1);
  EXPECT_EQ(calls[4].kind, DbRecordedCall::Kind::Batch);
  EXPECT_EQ(calls[4].queryTimeout, 3);
  // Outside the scope, a statement without a timeout of its own records 0.
  EXPECT_FALSE(calls[5].limits.has_value());
  EXPECT_EQ(calls[5].queryTimeout, 0);
}

TEST_F(RecordingDriver, AnswersFromTheScriptInOrder) {
  // The anchored pattern answers once. The second run of the same statement matches no rule and
  // gets an empty result.
  db_.addAnswer(QStringLiteral("^SELECT @@version$"),
                DbScriptAnswer::withRows({QStringLiteral("v")}, {{QStringLiteral("Microsoft SQL Server 2019")}}));
  // The pattern "from kvd_s01" matches the query's "FROM kvd_s01", so matching ignores case. The
  // count -1 lets this rule answer every run, which the loop below relies on.
  db_.addAnswer(QStringLiteral("from kvd_s01"),
                DbScriptAnswer::withRows({QStringLiteral("SID"), QStringLiteral("BEZ")},
                                         {{1, QStringLiteral("eins")}, {2, DbValue()}}),
                -1);
  // The error answer is used up by the first insert, so the same insert then succeeds.
  db_.addAnswer(QStringLiteral("insert into kvd_s01"),
                DbScriptAnswer::withError(2627, QStringLiteral("Violation of PRIMARY KEY constraint")));

  auto v = db_.prepare(QStringLiteral("SELECT @@version"));
  ASSERT_TRUE(v->execute() && v->next());
  EXPECT_EQ(v->value(0).toText(), QStringLiteral("Microsoft SQL Server 2019"));
  ASSERT_TRUE(v->execute());
  EXPECT_FALSE(v->next());  // the rule answered once; later runs get no rows

  for (int run = 0; run < 2; ++run) {
    auto s = db_.prepare(QStringLiteral("select sid, bez FROM kvd_s01 order by sid"));
    ASSERT_TRUE(s->execute());
    ASSERT_EQ(s->columnCount(), 2);
    EXPECT_EQ(s->column(0).name, QStringLiteral("SID"));
    // The column type follows the scripted values: 1 is an integer.
    EXPECT_EQ(s->column(0).type, DbColumnType::Integer);
    ASSERT_TRUE(s->next());
    EXPECT_EQ(s->value(1), DbValue(QStringLiteral("eins")));
    ASSERT_TRUE(s->next());
    EXPECT_TRUE(s->value(1).isNull());
    EXPECT_FALSE(s->next());
    EXPECT_FALSE(s->lastError().isError());
  }

  EXPECT_FALSE(db_.execute(QStringLiteral("insert into kvd_s01 values (1)")));
  EXPECT_EQ(db_.lastError().code, 2627);
  EXPECT_EQ(db_.lastError().text, QStringLiteral("Violation of PRIMARY KEY constraint"));
  EXPECT_TRUE(db_.execute(QStringLiteral("insert into kvd_s01 values (1)")));
  // Six statements were sent: the version query twice, the select twice and the insert twice.
  EXPECT_EQ(db_.statements().size(), 6);
}

TEST_F(RecordingDriver, RecordsBatchesAndTransactions) {
  auto s = db_.prepare(QStringLiteral("insert into t (a, b) values (?, ?)"));
  DbBatch batch;
  batch.columnCount = 2;
  // Four values with a column count of 2 make two rows, hence rowsAffected 2.
  batch.values = {DbValue(1), DbValue(QStringLiteral("x")), DbValue(2), DbValue()};
  ASSERT_TRUE(db_.beginTransaction());
  // A second begin fails while a transaction is open, and nothing is recorded for it.
  EXPECT_FALSE(db_.beginTransaction());
  ASSERT_TRUE(s->executeBatch(batch));
  EXPECT_EQ(s->rowsAffected(), 2);
  ASSERT_TRUE(db_.commit());
  // A rollback with no open transaction succeeds but sends nothing, so the call list stays at
  // Open, Begin, Batch and Commit.
  EXPECT_TRUE(db_.rollback());  // none open: nothing sent
  const std::vector<DbRecordedCall> &calls = db_.calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].kind, DbRecordedCall::Kind::Begin);
  EXPECT_EQ(calls[2].kind, DbRecordedCall::Kind::Batch);
  EXPECT_EQ(calls[2].batch.values, batch.values);
  EXPECT_EQ(calls[3].kind, DbRecordedCall::Kind::Commit);
  // A batch whose column count does not fit the statement's two parameters is refused before it is
  // recorded.
  DbBatch wrong;
  wrong.columnCount = 1;
  EXPECT_FALSE(s->executeBatch(wrong));
  EXPECT_EQ(db_.calls().size(), 4u);
}

TEST_F(RecordingDriver, ScriptedOpenFailureAndClosedConnection) {
  // This connection is never opened by the fixture. A statement on it fails with an error, and its
  // dialect is already MsSql.
  RecordingConnection db;
  EXPECT_EQ(db.dialect(), DbDialect::MsSql);
  EXPECT_FALSE(db.execute(QStringLiteral("select 1")));
  EXPECT_TRUE(db.lastError().isError());
  DbError refused;
  refused.code = 18456;
  refused.text = QStringLiteral("Login failed for user 'sa'.");
  refused.sqlState = QStringLiteral("28000");
  // Only the next open fails, with the given error. The second open succeeds and reports a server
  // version and a session id.
  db.failNextOpen(refused);
  EXPECT_FALSE(db.open(DbConnectParams()));
  EXPECT_EQ(db.lastError().code, 18456);
  EXPECT_TRUE(db.serverVersion().isEmpty());
  ASSERT_TRUE(db.open(DbConnectParams()));
  EXPECT_FALSE(db.serverVersion().isEmpty());
  EXPECT_NE(db.sessionId(), 0);
  ASSERT_TRUE(db.beginTransaction());
  db.close();  // rolls the open transaction back
  EXPECT_EQ(db.calls().back().kind, DbRecordedCall::Kind::Close);
  // The Rollback comes directly before the Close.
  EXPECT_EQ(db.calls()[db.calls().size() - 2].kind, DbRecordedCall::Kind::Rollback);
}

}  // namespace
