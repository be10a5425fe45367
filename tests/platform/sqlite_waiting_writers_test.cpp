// Writers waiting for the embedded engine's write lock: a connection that
// commits one batch of many lets a writer of another connection, which
// waits for the lock, take it before its next batch, whatever name that
// writer opened the file by and even when the side file was removed or
// replaced meanwhile; with none waiting it goes on at once. A writer that
// does not mark its wait (the engine's own busy handler) finds the lock
// free within its time-out all the same, also while two runs of batches
// share the file. A side file that cannot be made is said once, naming its
// folder and the reason, and the connections work on without it.
#include "platform/db/sqlite_driver.h"
#include "tests/slowdown.h"
#include "tests/wait_until.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {

struct Reach {
  const char *name;
  // The name the saver opens, made in the test's folder (the database is
  // "data/turns.db").
  QString (*opened)(const QTemporaryDir &dir);
  // Done to the side file after the first connection opened it, before
  // the second opens the database.
  void (*meanwhile)(const QString &sideFile);
  bool saverFirst;  // the saver opens first, else the writer of batches
};
void PrintTo(const Reach &r, std::ostream *out) { *out << r.name; }

QString sameName(const QTemporaryDir &dir) { return dir.filePath(QStringLiteral("data/turns.db")); }
QString linkToTheFile(const QTemporaryDir &dir) {
  QFile::link(dir.filePath(QStringLiteral("data/turns.db")), dir.filePath(QStringLiteral("link.db")));
  return dir.filePath(QStringLiteral("link.db"));
}
void leaveIt(const QString &) {}
void removeIt(const QString &side) { QFile::remove(side); }
void replaceIt(const QString &side) {
  QFile::remove(side);
  QFile other(side);
  other.open(QIODevice::WriteOnly);
}

// Whether a writer is marked as waiting on the side file: its mark, a
// shared lock on byte 0, conflicts with a write lock there.
bool aWriterWaits(const QString &sideFile) {
  const int fd = ::open(QFile::encodeName(sideFile).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  const bool marked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return marked;
}

class SqliteWaitingWritersTest : public ::testing::TestWithParam<Reach> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("data")));
  }

  void open(SqliteConnection &db, const QString &name) {
    DbConnectParams p;
    p.database = name;
    p.createIfMissing = true;
    ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
  }

  std::string count(SqliteConnection &db) {
    auto st = db.prepare(QStringLiteral("SELECT count(*) FROM t"));
    return st && st->execute() && st->next() ? st->value(0).toText().toStdString() : "<error>";
  }

  std::string inWriteOrder() {
    auto st = batches_.prepare(QStringLiteral("SELECT k FROM t ORDER BY rowid"));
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
// while the saver sleeps between its tries: so the two must meet on one
// side file, however the saver named the database and whatever befell the
// side file after they opened it.
TEST_P(SqliteWaitingWritersTest, AWaitingWriterGoesBeforeTheNextBatch) {
  const Reach &reach = GetParam();
  const auto openSaver = [&] { open(saver_, reach.opened(dir_)); };
  const auto openBatches = [&] { open(batches_, sameName(dir_)); };
  if (reach.saverFirst) openSaver();
  else openBatches();
  const QString sideFile = dir_.filePath(QStringLiteral("data/turns.db-writers"));
  reach.meanwhile(sideFile);
  if (reach.saverFirst) openBatches();
  else openSaver();
  ASSERT_TRUE(batches_.execute(QStringLiteral("CREATE TABLE t (k NUMBER(10,0) PRIMARY KEY)")));
  ASSERT_TRUE(batches_.beginTransaction());
  ASSERT_TRUE(batches_.execute(QStringLiteral("INSERT INTO t VALUES (1)")));
  std::atomic<bool> saved{false};
  std::thread saver([&] { saved = saver_.execute(QStringLiteral("INSERT INTO t VALUES (2)")); });
  // The saver found the lock taken and marked its wait.
  EXPECT_TRUE(waitUntil([&] { return aWriterWaits(sideFile); })) << "the saver was never seen waiting for the lock";
  ASSERT_TRUE(batches_.commit());
  batches_.letWaitingWritersIn();
  // The next batch's first write: the saver's row was written before it.
  ASSERT_TRUE(batches_.beginTransaction());
  ASSERT_TRUE(batches_.execute(QStringLiteral("INSERT INTO t VALUES (3)")));
  ASSERT_TRUE(batches_.commit());
  saver.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(inWriteOrder(), "1,2,3");
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("link.db-writers"))));
}

INSTANTIATE_TEST_SUITE_P(Reaches, SqliteWaitingWritersTest,
                         ::testing::Values(Reach{"SameName", sameName, leaveIt, false},
                                           Reach{"LinkToTheFile", linkToTheFile, leaveIt, false},
                                           Reach{"SideFileRemoved", sameName, removeIt, false},
                                           Reach{"SideFileRemovedUnderTheSaver", sameName, removeIt, true},
                                           Reach{"SideFileReplaced", linkToTheFile, replaceIt, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SqliteWaitingWriters, WithNoneWaitingTheBatchesGoOnAtOnce) {
  QTemporaryDir dir;
  SqliteConnection db;
  DbConnectParams p;
  p.database = dir.filePath(QStringLiteral("quick.db"));
  p.createIfMissing = true;
  ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
  ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE t (k NUMBER(10,0) PRIMARY KEY)")));
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES (%1)").arg(i)));
    db.letWaitingWritersIn();
  }
  EXPECT_LT(timer.elapsed(), 1000 * testSlowdown());
}

// A writer with the engine's own busy handler says nothing of its wait and
// sleeps up to 100 ms between its tries; a run of batches that took the
// lock again at once after each commit would keep it out for good. The run
// leaves the lock free long enough at least every 2 s, so the writer gets
// in within its time-out (shortened here, to keep the test short).
TEST(SqliteWaitingWriters, AWriterOfTheEngineAloneGetsInDuringALongRunOfBatches) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("run.db"));
  SqliteConnection batches;
  DbConnectParams p;
  p.database = name;
  p.createIfMissing = true;
  ASSERT_TRUE(batches.open(p)) << batches.lastError().text.toStdString();
  ASSERT_TRUE(batches.execute(QStringLiteral("CREATE TABLE t (k NUMBER(10,0) PRIMARY KEY)")));
  std::atomic<int> result{-1}, committed{0};
  std::atomic<qint64> waited{0};
  std::atomic<bool> runSeen{false};
  std::thread tool([&] {
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(name).constData(), &db);
    sqlite3_busy_timeout(db, 3000);
    // Into the run, not before it.
    runSeen = waitUntil([&] { return committed > 0; });
    QElapsedTimer timer;
    timer.start();
    result = sqlite3_exec(db, "INSERT INTO t VALUES (-1)", nullptr, nullptr, nullptr);
    waited = timer.elapsed();
    sqlite3_close(db);
  });
  QElapsedTimer running4s;
  running4s.start();
  for (int k = 0; running4s.elapsed() < 4000; ++k) {
    ASSERT_TRUE(batches.beginTransaction());
    ASSERT_TRUE(batches.execute(QStringLiteral("INSERT INTO t VALUES (%1)").arg(k)));
    ASSERT_TRUE(batches.commit());
    ++committed;
    batches.letWaitingWritersIn();
  }
  tool.join();
  EXPECT_TRUE(runSeen) << "the run of batches was never seen committing";
  EXPECT_EQ(result, SQLITE_OK) << "waited " << waited << " ms";
}

// A side file that cannot be made: the connections say so once, naming
// the folder and the reason, and write all the same.
TEST(SqliteWaitingWriters, ASideFileThatCannotBeMadeIsSaidOnceAndTheConnectionsWorkOn) {
  const struct {
    const char *what;
    void (*inPlace)(const QString &side);
    const char *reason;
  } cases[] = {
      {"a link", [](const QString &side) { QFile::link(side + QStringLiteral(".elsewhere"), side); },
       "Der Name ist eine symbolische Verknüpfung"},
      {"a folder", [](const QString &side) { QDir().mkdir(side); }, "Der Name bezeichnet ein Verzeichnis"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("db.db"));
    c.inPlace(name + QStringLiteral("-writers"));
    QStringList said;
    DbConnectParams p;
    p.database = name;
    p.createIfMissing = true;
    p.warning = [&](const QString &text) { said << text; };
    SqliteConnection first, second;
    ASSERT_TRUE(first.open(p)) << first.lastError().text.toStdString();
    ASSERT_TRUE(second.open(p)) << second.lastError().text.toStdString();
    ASSERT_TRUE(first.execute(QStringLiteral("CREATE TABLE t (k NUMBER(10,0))")));
    first.letWaitingWritersIn();
    ASSERT_TRUE(second.execute(QStringLiteral("INSERT INTO t VALUES (1)")));
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].contains(QLatin1Char('"') + dir.path() + QLatin1Char('"'))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.reason))) << said[0].toStdString();
    EXPECT_FALSE(QFile::exists(name + QStringLiteral("-writers.elsewhere")));
  }
}

// Two runs of batches on one file (two imports at once, as a standby pair
// on one database runs them) and a tool with the engine's own busy handler
// that saves every 100 ms: each run lets the other in at its commits, and
// the tool still finds the lock free well within its 5 s.
TEST(SqliteWaitingWriters, AWriterOfTheEngineAloneGetsInWhileTwoRunsOfBatchesShareTheFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("two.db"));
  SqliteConnection first, second;
  DbConnectParams p;
  p.database = name;
  p.createIfMissing = true;
  ASSERT_TRUE(first.open(p)) << first.lastError().text.toStdString();
  ASSERT_TRUE(second.open(p)) << second.lastError().text.toStdString();
  ASSERT_TRUE(first.execute(QStringLiteral("CREATE TABLE t (k NUMBER(10,0), v VARCHAR2(100))")));
  std::atomic<bool> stop{false};
  const auto run = [&](SqliteConnection &db, int base) {
    auto insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (:k, 'eine Zeile von einiger Breite')"));
    for (int k = 0; !stop; ++k) {
      if (!db.beginTransaction()) continue;
      for (int r = 0; r < 1000; ++r) {
        insert->bindValue(0, DbValue(qint64(base + k * 1000 + r)));
        insert->execute();
      }
      db.commit();
      db.letWaitingWritersIn();
    }
  };
  std::thread a([&] { run(first, 0); }), b([&] { run(second, 100000000); });
  sqlite3 *tool = nullptr;
  sqlite3_open(QFile::encodeName(name).constData(), &tool);
  sqlite3_busy_timeout(tool, 5000);
  int saves = 0, failures = 0;
  qint64 longest = 0;
  QElapsedTimer running;
  running.start();
  while (running.elapsed() < 8000) {
    QElapsedTimer waited;
    waited.start();
    ++saves;
    if (sqlite3_exec(tool, "INSERT INTO t VALUES (-1, 'Werkzeug')", nullptr, nullptr, nullptr) != SQLITE_OK) ++failures;
    longest = std::max(longest, waited.elapsed());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop = true;
  a.join();
  b.join();
  sqlite3_close(tool);
  EXPECT_EQ(failures, 0) << saves << " saves, the longest waited " << longest << " ms";
  EXPECT_LT(longest, 3000) << saves << " saves";
}

}  // namespace
