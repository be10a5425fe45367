// An open of the embedded database waits for another program's open or
// lock as a writer waits for its turn: two processes that open a fresh
// database at the same moment both open it, every time; an open beside a
// write lock held for less than the wait opens once the lock is free.
#include "platform/db/sqlite_driver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

#include "tests/worker_process.h"

namespace {

constexpr int kRounds = 60;

// Waits until the file exists.
void awaitFile(const QString &name) {
  while (!QFile::exists(name)) QThread::usleep(100);
}

void touch(const QString &name) {
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly)) std::printf("\nnicht angelegt: %s\n", qUtf8Printable(name));
}

// The worker: opens a fresh database of the folder NMQ_OPEN_FOLDER in
// each round, together with the other worker (NMQ_OPEN_ME is "a" or "b"),
// and prints each failed open.
TEST(SqliteOpenWaits, Worker) {
  const QString folder = qEnvironmentVariable("NMQ_OPEN_FOLDER");
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the worker of the tests below";
  const QString me = qEnvironmentVariable("NMQ_OPEN_ME");
  const QString other = me == QLatin1String("a") ? QStringLiteral("b") : QStringLiteral("a");
  int failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    const QString ready = folder + QStringLiteral("/ready-%1-").arg(round);
    touch(ready + me);
    awaitFile(ready + other);
    SqliteConnection c;
    DbConnectParams p;
    p.database = folder + QStringLiteral("/fresh-%1.db").arg(round);
    p.createIfMissing = true;
    if (!c.open(p)) {
      ++failed;
      std::printf("\nrunde %d: %s\n", round, qUtf8Printable(c.lastError().text));
    }
  }
  std::printf("\nfehlgeschlagen=%d\n", failed);
  std::fflush(stdout);
}

TEST(SqliteOpenWaits, TwoProgramsOpeningAFreshDatabaseAtOnceBothOpenIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess workers[2];
  const char *names[2] = {"a", "b"};
  for (int i = 0; i < 2; ++i) {
    QProcessEnvironment env = workerEnvironment();
    env.insert(QStringLiteral("NMQ_OPEN_FOLDER"), dir.path());
    env.insert(QStringLiteral("NMQ_OPEN_ME"), QLatin1String(names[i]));
    startWorker(workers[i], env, QStringLiteral("SqliteOpenWaits.Worker"), dir.filePath(QStringLiteral("tmp")));
  }
  for (QProcess &worker : workers) {
    ASSERT_TRUE(worker.waitForFinished(120000));
    const QString said = QString::fromUtf8(worker.readAllStandardOutput());
    EXPECT_TRUE(said.contains(QStringLiteral("\nfehlgeschlagen=0\n"))) << said.toStdString();
  }
}

class SqliteOpenBesideALock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("gesperrt.db"));
    // As the schema script leaves it: journal mode "delete".
    ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &tool_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(tool_, "CREATE TABLE t (x); BEGIN IMMEDIATE; INSERT INTO t VALUES (1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(tool_); }

  bool open(SqliteConnection &c, int waitMs) {
    DbConnectParams p;
    p.database = path_;
    p.busyTimeoutMs = waitMs;
    return c.open(p);
  }

  QTemporaryDir dir_;
  QString path_;
  sqlite3 *tool_ = nullptr;  // the other program's connection, holding the write lock
};

TEST_F(SqliteOpenBesideALock, ALockHeldShorterThanTheWaitIsWaitedFor) {
  std::thread release([this] {
    QThread::msleep(300);
    sqlite3_exec(tool_, "COMMIT", nullptr, nullptr, nullptr);
  });
  SqliteConnection c;
  const bool opened = open(c, 60000);
  release.join();
  ASSERT_TRUE(opened) << c.lastError().text.toStdString();
  std::unique_ptr<DbStatement> st = c.prepare(QStringLiteral("select count(*) from t"));
  ASSERT_TRUE(st && st->execute() && st->next());
  EXPECT_EQ(st->value(0).toText(), QStringLiteral("1"));
}

// A lock held past the wait: the open gives up with the operator's text,
// naming the file, not the engine's own words.
TEST_F(SqliteOpenBesideALock, ALockHeldPastTheWaitIsSaid) {
  SqliteConnection c;
  ASSERT_FALSE(open(c, 200));
  EXPECT_TRUE(c.lastError().text.contains(
      QStringLiteral("Die Datenbankdatei %1 ist von einem anderen Programm gesperrt und wurde in der Wartezeit nicht frei")
          .arg(path_)))
      << c.lastError().text.toStdString();
}

}  // namespace
