// Changes on two installations through passes of "syncomat terminate" run
// as child processes: a row changed on both sides in the same second ends
// the same on both, whichever side runs first and whichever road imports
// it; the application saves with its own connection, or a tool with the
// engine's own busy handler, while a long import runs on either road,
// without a save failing, nor a part of a MERGE of rows with long values
// holding the lock for long; a block stopped between the parts of its
// MERGE is written whole by the next pass.
#include <QElapsedTimer>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "data/apply_updates.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "platform/exceptions.h"
#include "tests/manager/program_fixture.h"
#include "tests/processor_time.h"
#include "tests/slowdown.h"

namespace {
// What writers met during an import: the longest a save waited, the longest
// the importing program held the write lock at one stretch, in its
// processor time, how often it was seen holding it, and the largest the
// write-ahead log grew.
struct Turns {
  qint64 longestSave = 0, longestHold = 0, heldLooks = 0, largestLog = 0;
};

// Watches a database's write lock and log while a program runs. The engine
// keeps both in the database's shared-memory file: the write lock is a lock
// on its byte 120, which fcntl names with its holder, and the transaction
// counter of the log's header (at byte 8) moves at each commit. Every
// millisecond the watch looks at both, taking no lock itself. A hold is the
// program's processor time over looks that each saw it holding the lock,
// with no commit between them, as between two parts the lock lies free for
// microseconds only; the longest such is the longest hold. Processor time,
// not the clock: on a busy machine a holder waits for a core between its
// steps, which the clock counts and no batch or part causes. The program's
// holds only, not a save of the test's own that waits for a core; and only
// what the looks saw, so a watch that waits for a core adds nothing.
class LockWatch {
 public:
  LockWatch(const QString &database, pid_t program)
      : shm_(QFile::encodeName(database) + "-shm"), log_(QFile::encodeName(database) + "-wal") {
    thread_ = std::thread([this, program] {
      // Never closed: closing any descriptor of the file would drop the
      // locks this process's own connections hold on it.
      int shm = -1;
      while (!stop_ && (shm = ::open(shm_.constData(), O_RDONLY | O_CLOEXEC)) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      qint64 last = -1, held = 0;
      quint32 lastCount = 0;
      bool wasHeld = false;
      for (; !stop_; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        struct stat st {};
        if (::stat(log_.constData(), &st) == 0) largestLog_ = std::max<qint64>(largestLog_, st.st_size);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 120;
        lock.l_len = 1;
        quint32 count = 0;
        const qint64 now = processorMsOf(program);
        // -1: the program has ended.
        if (now < 0 || ::fcntl(shm, F_GETLK, &lock) != 0 || ::pread(shm, &count, sizeof count, 8) != sizeof count)
          continue;
        const bool holds = lock.l_type == F_WRLCK && lock.l_pid == program;
        heldLooks_ += holds;
        held = holds && wasHeld && count == lastCount ? held + now - last : 0;
        longestHold_ = std::max(longestHold_.load(), held);
        wasHeld = holds;
        lastCount = count;
        last = now;
      }
    });
  }
  ~LockWatch() {
    stop_ = true;
    thread_.join();
  }
  void into(Turns &turns) const {
    turns.longestHold = longestHold_;
    turns.heldLooks = heldLooks_;
    turns.largestLog = largestLog_;
  }

 private:
  QByteArray shm_, log_;
  std::atomic<bool> stop_{false};
  std::atomic<qint64> longestHold_{0}, heldLooks_{0}, largestLog_{0};
  std::thread thread_;
};

class ChangeConvergence : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"to_server", "to_client"}) QDir(dir.path()).mkdir(QLatin1String(folder));
  }

  // The server and its client, each with the other as its participant,
  // last replicated at lastRepli.
  void installBoth(const QString &importMode, const QString &lastRepli) {
    install(QStringLiteral("server"), 1, QStringLiteral("K01_Nord"), QStringLiteral("to_server"),
            QStringLiteral("to_client"), importMode, lastRepli);
    install(QStringLiteral("client"), 2, QStringLiteral("S"), QStringLiteral("to_client"), QStringLiteral("to_server"),
            importMode, lastRepli);
  }

  void install(const QString &name, int datId, const QString &peer, const QString &in, const QString &out,
               const QString &importMode, const QString &lastRepli) {
    ProgramTest::install(
        name, datId,
        customerExchange(QStringLiteral("ImportMode=") + importMode) +
            QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid, "
                           "last_repli) values ('P1', 1001, '%1', 'Gegenseite', '%2', '%3', '06:00', -1, '%4')")
                .arg(peer, path(in), path(out), lastRepli));
  }

  void exec(const QString &name, const QString &sql) {
    auto connection = newConnection(database(name));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(connection->exec_script(sql), QString()) << sql.toStdString();
  }

  // A pass of the installation with the program's clock started at a moment.
  int pass(const QString &name, const QString &clockAt) {
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), clockAt);
    return runProgram(name, env);
  }

  QString customers(const QString &name) {
    return query(name, QStringLiteral("select id || ':' || name || ':' || to_char(upd_date, 'hh24:mi:ss') from "
                                      "kvd_d20 order by id"));
  }

  // Who saves during the import: the application through the framework
  // (its waits marked on the side file), or a tool through the engine
  // alone (sqlite3_busy_timeout, 5 s: its waits unseen).
  enum class Saver { Application, Tool };

  // One save of the row 'APP' as the saver saves; its failure, empty when
  // it went well.
  QString save(Saver saver, TnmqCustomConnection *app, sqlite3 *tool, int number) {
    const QString name = QStringLiteral("Anwendung %1").arg(number);
    if (saver == Saver::Tool) {
      const QByteArray sql = "update kvd_d20 set name = '" + name.toUtf8() + "' where id = 'APP'";
      return sqlite3_exec(tool, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
                 ? QString()
                 : QString::fromUtf8(sqlite3_errmsg(tool));
    }
    TempDatasource row(app);
    if (data_request(app, row.get(), QStringLiteral("select * from kvd_d20 where id = 'APP'")) != 0)
      return gloParamStr("GloReconcileText");
    row->edit();
    row->asString(QStringLiteral("name"), name);
    try {
      if (apply_updates_ds(app, row.get(), false) != 0) return gloParamStr("GloReconcileText");
    } catch (const Exception &e) {
      return e.Message();
    }
    return QString();
  }

  // The server's pass, then the client's while the saver saves its row
  // every 100 ms: no save fails, and the client ends with count rows
  // besides the saver's and its last save. With turns, the lock and the
  // log are watched meanwhile too.
  void savesDuringTheClientsImport(const QString &count, Saver saver = Saver::Application, Turns *turns = nullptr) {
    exec(QStringLiteral("client"), QStringLiteral("insert into kvd_d20 (id, name) values ('APP', 'Anwendung')"));
    ASSERT_EQ(pass(QStringLiteral("server"), QStringLiteral("2024-03-07 11:00:10")), 0) << output.data();

    auto app = newConnection(database(QStringLiteral("client")));
    ASSERT_TRUE(app->openConnection(true, false));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database(QStringLiteral("client"))).constData(), &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> tool(raw, sqlite3_close);
    sqlite3_busy_timeout(tool.get(), 5000);
    std::optional<LockWatch> watch;
    QProcess client;
    // The saves are counted over the whole run, the program's pause included.
    pauseAfterImportMs = 1000;
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), QStringLiteral("2024-03-07 11:00:20"));
    startProgram(client, QStringLiteral("client"), env);
    ASSERT_TRUE(client.waitForStarted());
    if (turns) watch.emplace(database(QStringLiteral("client")), pid_t(client.processId()));
    int saves = 0;
    qint64 longest = 0;
    QStringList failures;
    QElapsedTimer running;
    running.start();
    for (bool ended = false; !ended && running.elapsed() < 600000; ended = client.waitForFinished(100)) {
      QElapsedTimer waited;
      waited.start();
      if (const QString failure = save(saver, app.get(), tool.get(), ++saves); !failure.isEmpty()) failures << failure;
      longest = std::max(longest, waited.elapsed());
    }
    // The loop has seen the run end, or finish waits for it and ends it.
    int exitCode = -1;
    if (client.state() != QProcess::NotRunning) exitCode = finish(client, QStringLiteral("client"));
    else if (client.exitStatus() == QProcess::NormalExit) exitCode = client.exitCode();
    output += client.readAll();
    if (turns) {
      watch->into(*turns);
      watch.reset();
      turns->longestSave = longest;
    }
    EXPECT_EQ(exitCode, 0) << output.data();
    EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) - 1 from kvd_d20")), count);
    EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "")
        << saves << " saves, the longest waited " << longest << " ms";
    EXPECT_GT(saves, 10);
    // The framework stamps what it saves.
    const QString stamped = saver == Saver::Application ? QStringLiteral(" and upd_date is not null") : QString();
    EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select name from kvd_d20 where id = 'APP'") + stamped),
              QStringLiteral("Anwendung %1").arg(saves));
  }

  // The two roads' long imports: 60,000 rows row by row (mode 3), and one
  // block of two million rows through the MERGE (mode 8).
  void sixtyThousandRowsRowByRow() {
    installBoth(QStringLiteral("3"), QStringLiteral("2024-03-07 10:30:00"));
    exec(QStringLiteral("server"),
         QStringLiteral("insert into kvd_d20 (id, name, upd_date) with recursive n(i) as (select 1 union all select i + 1 "
                        "from n where i < 60000) select 'R' || i, 'Zeile ' || i, to_date('07.03.2024 11:00:00', "
                        "'dd.mm.yyyy hh24:mi:ss') from n"));
  }
  void twoMillionRowsInOneBlock() {
    installBoth(QStringLiteral("8"), QStringLiteral("2024-03-07 10:30:00"));
    execute(QStringLiteral("server"),
            QStringLiteral("insert into kvd_d20 (id, name, upd_date) with recursive n(i) as (select 1 union all select "
                           "i + 1 from n where i < 2000000) select 'R' || i, 'Zeile ' || i, '2024-03-07 11:00:00' from n"));
  }

  // One block of rows in the import mode, each with a text of about the
  // characters given (its number added).
  void longValuesInOneBlock(const QString &importMode, int rows, int characters) {
    installBoth(importMode, QStringLiteral("2024-03-07 10:30:00"));
    for (const char *name : {"server", "client"})
      execute(QLatin1String(name), QStringLiteral("alter table kvd_d20 add column note clob"));
    execute(QStringLiteral("server"),
            QStringLiteral("insert into kvd_d20 (id, name, upd_date, note) with recursive n(i) as (select 1 union all "
                           "select i + 1 from n where i < %1) select 'R' || i, 'Zeile ' || i, '2024-03-07 11:00:00', "
                           "i || replace(hex(zeroblob(%2)), '0', 'x') from n")
                .arg(rows)
                .arg(characters / 2));
  }
};

struct Conflict {
  const char *name;
  const char *importMode;
  bool serverFirst;
  const char *rows;  // both sides afterwards
};
void PrintTo(const Conflict &c, std::ostream *out) { *out << c.name; }

class SameSecondConflict : public ChangeConvergence, public ::testing::WithParamInterface<Conflict> {};

// Both sides change the row shared since 10:00 at 11:00:04, each its own
// way, and one of them also a row of its own. After the passes that follow
// both sides hold the same rows: the greater contents win the conflict on
// both, whichever side runs first and whichever road imports it (mode 3
// row by row, mode 8 through the MERGE).
TEST_P(SameSecondConflict, BothSidesEndWithTheSameRow) {
  const Conflict &c = GetParam();
  installBoth(QString::fromLatin1(c.importMode), QStringLiteral("2024-03-07 10:30:00"));
  const QString shared = QStringLiteral(
      "insert into kvd_d20 (id, name, upd_date) values ('X', 'gemeinsam', to_date('07.03.2024 10:00:00', "
      "'dd.mm.yyyy hh24:mi:ss'));\r\n"
      "update kvd_d20 set name = '%1 gleiche Sekunde', upd_date = to_date('07.03.2024 11:00:04', "
      "'dd.mm.yyyy hh24:mi:ss') where id = 'X';\r\n"
      "insert into kvd_d20 (id, name, upd_date) values ('%1', 'nur %1', to_date('07.03.2024 11:00:04', "
      "'dd.mm.yyyy hh24:mi:ss'))");
  exec(QStringLiteral("server"), shared.arg(QLatin1Char('S')));
  exec(QStringLiteral("client"), shared.arg(QLatin1Char('K')));
  const QStringList order = c.serverFirst ? QStringList{"server", "client", "server"}
                                          : QStringList{"client", "server", "client"};
  const QStringList clocks{"2024-03-07 11:00:10", "2024-03-07 11:00:20", "2024-03-07 11:00:30"};
  for (int i = 0; i < order.size(); ++i) ASSERT_EQ(pass(order[i], clocks[i]), 0) << output.data();
  EXPECT_EQ(customers(QStringLiteral("server")).toStdString(), c.rows);
  EXPECT_EQ(customers(QStringLiteral("client")).toStdString(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    ChangeConvergence, SameSecondConflict,
    ::testing::Values(
        Conflict{"RowWiseServerFirst", "3", true, "K:nur K:11:00:04,S:nur S:11:00:04,X:S gleiche Sekunde:11:00:04"},
        Conflict{"RowWiseClientFirst", "3", false, "K:nur K:11:00:04,S:nur S:11:00:04,X:S gleiche Sekunde:11:00:04"},
        Conflict{"MergeServerFirst", "8", true, "K:nur K:11:00:04,S:nur S:11:00:04,X:S gleiche Sekunde:11:00:04"},
        Conflict{"MergeClientFirst", "8", false, "K:nur K:11:00:04,S:nur S:11:00:04,X:S gleiche Sekunde:11:00:04"}),
    [](const auto &info) { return std::string(info.param.name); });

// A block whose rows hold long values, imported on either road while a
// tool saves: what a row costs is known only once rows have gone, so the
// MERGE's first part is small and a row-wise batch ends at its time as well
// as at its thousandth row. As one part, 20,000 rows of 27,000 characters
// held the lock for 1.8 s (of 60,000 characters 4.9 s, which a tool's 5 s
// barely outlast); a batch of 1,000 rows of 270,000 characters 2.1 s.
// Measured in the program's processor time, which a busy machine does not
// stretch.
struct LongRows {
  const char *name;
  const char *importMode;
  int rows;
  int characters;
};
void PrintTo(const LongRows &r, std::ostream *out) { *out << r.name; }

class LongValuedBlock : public ChangeConvergence, public ::testing::WithParamInterface<LongRows> {};

TEST_P(LongValuedBlock, NoBatchOrPartHoldsTheLockForASecond) {
  if (testSlowdown() > 1) GTEST_SKIP() << "a timing test, without meaning under the sanitizers";
  const LongRows &r = GetParam();
  longValuesInOneBlock(QLatin1String(r.importMode), r.rows, r.characters);
  Turns turns;
  savesDuringTheClientsImport(QString::number(r.rows), Saver::Tool, &turns);
  EXPECT_GT(turns.heldLooks, 0) << "the program was never seen holding the lock";
  EXPECT_LT(turns.longestHold, 1000) << "ms of processor time; the longest save waited " << turns.longestSave
                                     << " ms, the log grew to " << turns.largestLog / 1000000 << " MB";
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d20 where length(note) = %1 + "
                                                           "length(substr(id, 2))")
                                                .arg(r.characters)),
            QString::number(r.rows));
}

INSTANTIATE_TEST_SUITE_P(ChangeConvergence, LongValuedBlock,
                         ::testing::Values(LongRows{"MergeInParts", "8", 21000, 27000},
                                           LongRows{"RowByRow", "3", 2100, 270000}),
                         [](const auto &info) { return std::string(info.param.name); });

// The application saves one row every 100 ms with its own connection, as
// the framework saves (the update hook stamps it), while the client
// imports 60,000 rows row by row: the import lets it in between its
// batches, so no save waits out its 5 s and fails.
TEST_F(ChangeConvergence, TheApplicationSavesDuringALongRowWiseImport) {
  // A batch of the instrumented build may outlast the save's 5 s by itself.
  if (testSlowdown() > 1) GTEST_SKIP() << "a timing test, without meaning under the sanitizers";
  sixtyThousandRowsRowByRow();
  savesDuringTheClientsImport(QStringLiteral("60000"));
}

// A tool that writes the database with the engine's own busy handler does
// not say that it waits: the import leaves the lock free for it often
// enough, on either road.
TEST_F(ChangeConvergence, AToolOfTheEngineAloneSavesDuringALongRowWiseImport) {
  if (testSlowdown() > 1) GTEST_SKIP() << "a timing test, without meaning under the sanitizers";
  sixtyThousandRowsRowByRow();
  savesDuringTheClientsImport(QStringLiteral("60000"), Saver::Tool);
}

// The same with a file of many blocks, each smaller than a batch (a
// definition of sixty lines; a record tree's blocks are alike): the import
// lets the writers in after each block too.
TEST_F(ChangeConvergence, TheApplicationSavesDuringAnImportOfManySmallBlocks) {
  if (testSlowdown() > 1) GTEST_SKIP() << "a timing test, without meaning under the sanitizers";
  installBoth(QStringLiteral("3"), QStringLiteral("2024-03-07 10:30:00"));
  // Line k sends the rows "Bkk-...", 900 of them.
  QString lines = QStringLiteral("update kvd_s1710 set inhalt = 'select * from kvd_d20 d20 where substr(d20.id, 1, 3) "
                                 "= ''B00''';");
  for (int line = 1; line < 60; ++line)
    lines += QStringLiteral("insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) select "
                            "'L%1', %2, s17_sid, %2, bez, 'select * from kvd_d20 d20 where substr(d20.id, 1, 3) = "
                            "''B%1''', params, 0 from kvd_s1710 where id = 'S1710';")
                 .arg(line, 2, 10, QLatin1Char('0'))
                 .arg(100 + line);
  execute(QStringLiteral("client"), lines);
  execute(QStringLiteral("server"),
          lines + QStringLiteral("insert into kvd_d20 (id, name, upd_date) with recursive n(i) as (select 0 union all "
                                 "select i + 1 from n where i < 53999) select 'B' || substr('0' || (i / 900), -2) || "
                                 "'-' || i, 'Zeile ' || i, '2024-03-07 11:00:00' from n"));
  savesDuringTheClientsImport(QStringLiteral("54000"));
}

// The bulk road with one block of two million rows: its load writes the
// session's own table only, and its MERGE goes in parts that commit one by
// one, so neither holds the lock for the savers' 5 s.
TEST_F(ChangeConvergence, TheApplicationSavesDuringAMergeOfOneLargeBlock) {
  if (testSlowdown() > 1) GTEST_SKIP() << "a timing test, without meaning under the sanitizers";
  twoMillionRowsInOneBlock();
  savesDuringTheClientsImport(QStringLiteral("2000000"));
}

TEST_F(ChangeConvergence, AToolOfTheEngineAloneSavesDuringAMergeOfOneLargeBlock) {
  if (testSlowdown() > 1) GTEST_SKIP() << "a timing test, without meaning under the sanitizers";
  twoMillionRowsInOneBlock();
  savesDuringTheClientsImport(QStringLiteral("2000000"), Saver::Tool);
}

// A pass killed after the first part of a block's MERGE leaves that part
// written and the file waiting; the next pass writes the block whole (the
// rows already there are not older, so they stay as they are) and ends
// well.
TEST_F(ChangeConvergence, ABlockStoppedBetweenThePartsOfItsMergeIsWrittenWholeByTheNextPass) {
  installBoth(QStringLiteral("8"), QStringLiteral("2024-03-07 10:30:00"));
  execute(QStringLiteral("server"),
          QStringLiteral("insert into kvd_d20 (id, name, upd_date) with recursive n(i) as (select 1 union all select "
                         "i + 1 from n where i < 30000) select 'R' || i, 'Zeile ' || i, '2024-03-07 11:00:00' from n"));
  ASSERT_EQ(pass(QStringLiteral("server"), QStringLiteral("2024-03-07 11:00:10")), 0) << output.data();
  QProcessEnvironment env = faultEnvironment("merge-part", 1);
  env.insert(QStringLiteral("NMQ_CLOCK_AT"), QStringLiteral("2024-03-07 11:00:20"));
  EXPECT_EQ(runProgram(QStringLiteral("client"), env), -1);
  const QString written = query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d20"));
  EXPECT_GT(written.toInt(), 0);
  EXPECT_LT(written.toInt(), 30000);
  ASSERT_EQ(pass(QStringLiteral("client"), QStringLiteral("2024-03-07 11:00:30")), 0) << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) || ' ' || count(distinct name) || ' ' || "
                                                           "min(upd_date) || ' ' || max(upd_date) from kvd_d20")),
            QStringLiteral("30000 30000 2024-03-07 11:00:00 2024-03-07 11:00:00"));
  EXPECT_EQ(errorRows(QStringLiteral("client")), QStringList());
}

}  // namespace
