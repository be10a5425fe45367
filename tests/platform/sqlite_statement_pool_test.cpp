// The embedded engine's kept statements: a statement that comes back for
// its text again carries nothing of its last use, two uses of one text at
// once each get their own, and a schema that changed in between is seen,
// also in the columns it described.
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_statement_pool.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <functional>

namespace {

class SqliteStatementPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    DbConnectParams p;
    p.database = dir_.filePath(QStringLiteral("pool.db"));
    p.createIfMissing = true;
    ASSERT_TRUE(db_.open(p)) << db_.lastError().text.toStdString();
    run("CREATE TABLE t (k NUMBER(10,0) PRIMARY KEY, a VARCHAR2(40))");
    run("INSERT INTO t VALUES (1, 'eins')");
    run("INSERT INTO t VALUES (2, 'zwei')");
  }

  void run(const char *sql) {
    ASSERT_TRUE(db_.execute(QString::fromLatin1(sql))) << sql << ": " << db_.lastError().text.toStdString();
  }

  // The first column of every row, as text ("<null>" for NULL).
  QStringList column(const QString &sql) {
    QStringList values;
    auto st = db_.prepare(sql);
    EXPECT_TRUE(st && st->execute()) << sql.toStdString() << ": " << db_.lastError().text.toStdString();
    while (st && st->next()) values << (st->value(0).isNull() ? QStringLiteral("<null>") : st->value(0).toText());
    return values;
  }

  QTemporaryDir dir_;
  SqliteConnection db_;
};

TEST_F(SqliteStatementPoolTest, OneTextUsedTwiceAtOnceReadsTwice) {
  const QString sql = QStringLiteral("SELECT k FROM t ORDER BY k");
  ASSERT_EQ(column(sql), (QStringList{"1", "2"}));  // now waits in the pool
  const int waiting = db_.statementPool()->waiting();
  auto first = db_.prepare(sql);
  auto second = db_.prepare(sql);
  ASSERT_TRUE(first && second && first->execute() && first->next());
  EXPECT_EQ(first->value(0).toInt(), 1);
  ASSERT_TRUE(second->execute() && second->next() && second->next());
  EXPECT_EQ(second->value(0).toInt(), 2);
  ASSERT_TRUE(first->next());
  EXPECT_EQ(first->value(0).toInt(), 2);
  first.reset();
  second.reset();
  EXPECT_EQ(db_.statementPool()->waiting(), waiting + 1);
  EXPECT_EQ(column(sql), (QStringList{"1", "2"}));
}

// A pool full of texts used once (a start reads each table's shape) still
// keeps a text that comes again: it makes room by the one that waited
// longest.
TEST_F(SqliteStatementPoolTest, AFullPoolKeepsTheTextThatComesAgain) {
  const int full = SqliteStatementPool::kMaxWaiting;
  for (int i = 0; i < full + 5; ++i)
    ASSERT_EQ(column(QStringLiteral("SELECT k FROM t WHERE k > %1").arg(i)).size(), i < 2 ? 2 - i : 0);
  ASSERT_EQ(db_.statementPool()->waiting(), full);
  const QString again = QStringLiteral("SELECT a FROM t WHERE k = :k");
  for (int k : {1, 2}) {
    auto st = db_.prepare(again);
    ASSERT_TRUE(st && st->bindValue(0, DbValue(k)) && st->execute() && st->next());
    EXPECT_EQ(st->value(0).toText(), k == 1 ? QStringLiteral("eins") : QStringLiteral("zwei"));
    EXPECT_EQ(db_.statementPool()->waiting(), k == 1 ? full : full - 1) << "the second use takes the first's";
  }
  EXPECT_EQ(db_.statementPool()->waiting(), full);
}

TEST_F(SqliteStatementPoolTest, ComesBackWithoutItsBindingsReadOrError) {
  const QString insert = QStringLiteral("INSERT INTO t (k, a) VALUES (:k, :a)");
  auto st = db_.prepare(insert);
  ASSERT_TRUE(st && st->bindValue(0, DbValue(3)) && st->bindValue(1, DbValue(QStringLiteral("drei"))));
  ASSERT_TRUE(st->execute());
  st.reset();  // back into the pool before the next one is asked for
  st = db_.prepare(insert);
  ASSERT_TRUE(st && st->bindValue(0, DbValue(4)));
  ASSERT_TRUE(st->execute()) << "a stays unbound: NULL";
  // A failed step leaves nothing behind for the next use.
  st.reset();
  st = db_.prepare(insert);
  ASSERT_TRUE(st && st->bindValue(0, DbValue(4)));
  EXPECT_FALSE(st->execute());
  st.reset();
  st = db_.prepare(insert);
  ASSERT_TRUE(st && st->bindValue(0, DbValue(5)) && st->execute()) << st->lastError().text.toStdString();
  st.reset();
  EXPECT_EQ(column(QStringLiteral("SELECT nvl(a, '<null>') FROM t ORDER BY k")),
            (QStringList{"eins", "zwei", "drei", "<null>", "<null>"}));
  // A read left halfway holds the table no longer once given back.
  auto read = db_.prepare(QStringLiteral("SELECT k FROM t"));
  ASSERT_TRUE(read && read->execute() && read->next());
  read.reset();
  run("DROP TABLE t");
}

// Which columns hold dates decides the rewrite of "d + 1"; the table of a
// name may change between two uses, in the file or among the session's
// temporary tables.
TEST_F(SqliteStatementPoolTest, SchemaChangedBetweenUsesIsSeen) {
  const QString sql = QStringLiteral("SELECT d + 1 FROM u");
  for (const char *temp : {"", "TEMP "}) {
    SCOPED_TRACE(temp);
    run(QByteArray("CREATE ").append(temp).append("TABLE u (d DATE)").constData());
    run("INSERT INTO u VALUES (TO_DATE('2024-01-31', 'YYYY-MM-DD'))");
    EXPECT_EQ(column(sql), QStringList{"2024-02-01 00:00:00"});
    run("DROP TABLE u");
    run(QByteArray("CREATE ").append(temp).append("TABLE u (d NUMBER(10,0))").constData());
    run("INSERT INTO u VALUES (41)");
    EXPECT_EQ(column(sql), QStringList{"42"});
    run("DROP TABLE u");
  }
  // A column added after the statement was prepared.
  const QString all = QStringLiteral("SELECT * FROM t WHERE k = 1");
  ASSERT_EQ(column(all), QStringList{"1"});
  run("ALTER TABLE t ADD x VARCHAR2(10) DEFAULT 'neu'");
  auto st = db_.prepare(all);
  ASSERT_TRUE(st && st->execute() && st->next());
  ASSERT_EQ(st->columnCount(), 3);
  EXPECT_EQ(st->value(2).toText(), QStringLiteral("neu"));
}

// The schema is read again only after a write or a change of the file: a
// table made anew in an open transaction of this connection, or by another
// connection, is seen by the next statement, in its rewrite and in the
// columns a waiting statement described before.
TEST_F(SqliteStatementPoolTest, SchemaChangedInATransactionOrByAnotherConnectionIsSeen) {
  const QString plus = QStringLiteral("SELECT d + 1 FROM u");
  const QString plain = QStringLiteral("SELECT d FROM u");
  SqliteConnection other;
  DbConnectParams p;
  p.database = dir_.filePath(QStringLiteral("pool.db"));
  ASSERT_TRUE(other.open(p));
  const auto remake = [&](SqliteConnection &db, const char *type, const char *value) {
    for (const QString &sql : {QStringLiteral("DROP TABLE u"), QStringLiteral("CREATE TABLE u (d %1)").arg(type),
                               QStringLiteral("INSERT INTO u VALUES (%1)").arg(value)})
      ASSERT_TRUE(db.execute(sql)) << sql.toStdString() << ": " << db.lastError().text.toStdString();
  };
  run("CREATE TABLE u (d DATE)");
  run("INSERT INTO u VALUES (TO_DATE('2024-01-31', 'YYYY-MM-DD'))");
  EXPECT_EQ(column(plus), QStringList{"2024-02-01 00:00:00"});
  ASSERT_EQ(column(plain), QStringList{"2024-01-31 00:00:00"});
  const auto kindOfD = [&] {
    auto st = db_.prepare(plain);
    return st && st->execute() && st->next() ? st->column(0).type : DbColumnType::Unknown;
  };
  ASSERT_EQ(kindOfD(), DbColumnType::DateTime);

  ASSERT_TRUE(db_.beginTransaction());
  remake(db_, "NUMBER(10,0)", "41");
  EXPECT_EQ(column(plus), QStringList{"42"});
  EXPECT_EQ(kindOfD(), DbColumnType::Integer);
  ASSERT_TRUE(db_.commit());

  remake(other, "DATE", "TO_DATE('2024-02-28', 'YYYY-MM-DD')");
  EXPECT_EQ(column(plus), QStringList{"2024-02-29 00:00:00"});
  EXPECT_EQ(kindOfD(), DbColumnType::DateTime);
}

// A text bound where it meets a DATE column is a date, by the schema as
// the connection last read it. A change it has not read yet leaves no
// date behind as a text, nor a look-up by a date without its rows: a DATE
// column another connection added, one that this connection's undone
// transaction or block had dropped.
TEST_F(SqliteStatementPoolTest, ADateColumnTheConnectionHasNotReadYetTakesDates) {
  SqliteConnection other;
  DbConnectParams p;
  p.database = dir_.filePath(QStringLiteral("pool.db"));
  ASSERT_TRUE(other.open(p));
  // A block undone inside the transaction, or the transaction rolled back.
  const auto dropUndone = [&](bool block) {
    ASSERT_TRUE(db_.beginTransaction());
    if (block) {
      EXPECT_FALSE(db_.execute(QStringLiteral("begin ALTER TABLE w DROP COLUMN e; insert into w (x) values (1); end;")));
      return;
    }
    run("ALTER TABLE w DROP COLUMN e");
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM w")), QStringList{"1"});
    ASSERT_TRUE(db_.rollback());
  };
  const struct {
    const char *change;
    std::function<void()> make;
    bool hadColumn;  // the column and its date were there before: a look-up by it finds the row
  } cases[] = {
      {"added by another connection",
       [&] { ASSERT_TRUE(other.execute(QStringLiteral("ALTER TABLE w ADD e DATE"))); }, false},
      {"dropped in a transaction rolled back", [&] { dropUndone(false); }, true},
      {"dropped in a block undone", [&] { dropUndone(true); }, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.change);
    run("DROP TABLE IF EXISTS w");
    run(c.hadColumn ? "CREATE TABLE w (k NUMBER(10,0) PRIMARY KEY, e DATE)" : "CREATE TABLE w (k NUMBER(10,0) PRIMARY KEY)");
    run(c.hadColumn ? "INSERT INTO w VALUES (1, '24.12.2023')" : "INSERT INTO w VALUES (1)");
    ASSERT_EQ(column(QStringLiteral("SELECT k FROM w")), QStringList{"1"});
    c.make();
    // The statement run with the date bound; its error, empty when it ran.
    const auto runBound = [&](const char *sql, const char *date, DbValue *first) {
      auto st = db_.prepare(QString::fromLatin1(sql));
      if (!st) return db_.lastError().text;
      if (!st->bindValue(QStringLiteral("d"), DbValue(QString::fromLatin1(date))) || !st->execute())
        return st->lastError().text;
      if (first && st->next()) *first = st->value(0);
      return st->lastError().text;
    };
    for (int i = 0; c.hadColumn && i < 2; ++i) {
      DbValue rows;
      ASSERT_EQ(runBound("SELECT count(*) FROM w WHERE e = :d", "24.12.2023", &rows), QString());
      EXPECT_EQ(rows.toInt(), 1) << "look-up " << i + 1;
    }
    ASSERT_EQ(runBound("UPDATE w SET e = :d WHERE k = 1", "25.12.2023", nullptr), QString());
    if (db_.inTransaction()) {
      ASSERT_TRUE(db_.commit());
    }
    EXPECT_EQ(column(QStringLiteral("SELECT e FROM w")), QStringList{"2023-12-25 00:00:00"});
  }
}

TEST_F(SqliteStatementPoolTest, StatementOutlivesItsConnection) {
  auto st = db_.prepare(QStringLiteral("SELECT k FROM t"));
  ASSERT_TRUE(st && st->execute() && st->next());
  db_.close();
  st.reset();  // finalised, not given to a pool that is gone
  EXPECT_EQ(db_.statementPool(), nullptr);
  DbConnectParams p;
  p.database = dir_.filePath(QStringLiteral("pool.db"));
  ASSERT_TRUE(db_.open(p));
  EXPECT_EQ(column(QStringLiteral("SELECT k FROM t")), (QStringList{"1", "2"}));
}

// A full pool makes room only among the statements that wait: a read that
// runs meanwhile reads on. What runs under the fence never comes back, and
// a text kept from outside it is not taken inside it.
TEST_F(SqliteStatementPoolTest, AFullPoolLeavesRunningAndFencedStatementsAlone) {
  const int full = SqliteStatementPool::kMaxWaiting;
  const QString held = QStringLiteral("SELECT k FROM t ORDER BY k");
  ASSERT_EQ(column(held), (QStringList{"1", "2"}));
  auto running = db_.prepare(held);
  ASSERT_TRUE(running && running->execute() && running->next());
  for (int i = 0; i < 3 * full; ++i) {
    ASSERT_EQ(column(QStringLiteral("SELECT a FROM t WHERE k = %1").arg(i)).size(), i == 1 || i == 2 ? 1 : 0);
    ASSERT_LE(db_.statementPool()->waiting(), full);
  }
  ASSERT_TRUE(running->next());
  EXPECT_EQ(running->value(0).toInt(), 2);
  EXPECT_FALSE(running->next());
  running.reset();
  EXPECT_EQ(db_.statementPool()->waiting(), full);

  const QString fenced = QStringLiteral("SELECT a FROM t WHERE k = 2");
  DbUntrustedLimits limits;
  limits.readTables = QStringList{QStringLiteral("t")};
  {
    DbUntrustedScope scope(db_, limits);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(column(fenced), QStringList{"zwei"});
  }
  EXPECT_EQ(db_.statementPool()->take(fenced.toUtf8()).stmt, nullptr);
  EXPECT_EQ(column(fenced), QStringList{"zwei"});  // now kept
  {
    DbUntrustedScope scope(db_, DbUntrustedLimits());
    auto st = db_.prepare(fenced);
    EXPECT_FALSE(st && st->execute());
  }
}

}  // namespace
