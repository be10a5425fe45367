// Writers waiting for the embedded engine's write lock: a connection that
// commits one batch of many lets a writer of another connection, which
// waits for the lock, take it before its next batch; with none waiting it
// goes on at once. A link in place of the side file is not followed.
#include "platform/db/sqlite_driver.h"
#include "tests/slowdown.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {

class SqliteWaitingWritersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    open(batches_);
    open(saver_);
    ASSERT_TRUE(batches_.execute(QStringLiteral("CREATE TABLE t (k NUMBER(10,0) PRIMARY KEY)")));
  }

  void open(SqliteConnection &db) {
    DbConnectParams p;
    p.database = database();
    p.createIfMissing = true;
    ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
  }

  QString database() const { return dir_.filePath(QStringLiteral("turns.db")); }

  std::string count(SqliteConnection &db) {
    auto st = db.prepare(QStringLiteral("SELECT count(*) FROM t"));
    return st && st->execute() && st->next() ? st->value(0).toText().toStdString() : "<error>";
  }

  std::string inWriteOrder() {
    auto st = saver_.prepare(QStringLiteral("SELECT k FROM t ORDER BY rowid"));
    QStringList keys;
    if (st && st->execute())
      while (st->next()) keys << st->value(0).toText();
    return keys.join(QLatin1Char(',')).toStdString();
  }

  QTemporaryDir dir_;
  SqliteConnection batches_, saver_;
};

// The saver finds the lock taken and waits; the writer of batches commits,
// lets it in and begins its next batch only after the saver's row is in.
// Without letting it in, the next batch would take the lock again at once
// while the saver sleeps between its tries.
TEST_F(SqliteWaitingWritersTest, AWaitingWriterGoesBeforeTheNextBatch) {
  ASSERT_TRUE(batches_.beginTransaction());
  ASSERT_TRUE(batches_.execute(QStringLiteral("INSERT INTO t VALUES (1)")));
  std::atomic<bool> saved{false};
  std::thread saver([&] { saved = saver_.execute(QStringLiteral("INSERT INTO t VALUES (2)")); });
  // Long enough for the saver to be asleep in its busy handler.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_TRUE(batches_.commit());
  batches_.letWaitingWritersIn();
  // The next batch's first write: the saver's row was written before it.
  ASSERT_TRUE(batches_.beginTransaction());
  ASSERT_TRUE(batches_.execute(QStringLiteral("INSERT INTO t VALUES (3)")));
  ASSERT_TRUE(batches_.commit());
  saver.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(inWriteOrder(), "1,2,3");
}

TEST_F(SqliteWaitingWritersTest, WithNoneWaitingTheBatchesGoOnAtOnce) {
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(batches_.execute(QStringLiteral("INSERT INTO t VALUES (%1)").arg(i)));
    batches_.letWaitingWritersIn();
  }
  EXPECT_LT(timer.elapsed(), 1000 * testSlowdown());
  EXPECT_EQ(count(saver_), "20");
}

TEST(SqliteWaitingWriters, ALinkInPlaceOfTheSideFileIsNotFollowed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString target = dir.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link.db-writers"))));
  SqliteConnection db;
  DbConnectParams p;
  p.database = dir.filePath(QStringLiteral("link.db"));
  p.createIfMissing = true;
  ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
  ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE t (k NUMBER(10,0))")));
  db.letWaitingWritersIn();
  EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
