// A participant's file whose header WHEREs run for seconds each (a
// subquery over three copies of a table), imported by "syncomat terminate"
// while a tool with the engine's own busy handler (5 s) saves a row every
// 100 ms: no save fails, whichever mode drives the WHERE (5 marks deleted,
// 2 deletes and writes the file's rows), and they change what one
// statement would. A file of many such blocks ends within the file's
// budget of its ini with an error row naming it, and so at the next pass;
// a statement longer than what is left of that budget ends with it.
#include <QElapsedTimer>
#include <iostream>
#include <memory>
#include <sys/resource.h>

#include "foundation/system_information.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/file_budget_text.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"
#include "tests/slowdown.h"

namespace {

// Rows of kvd_d30: the subquery below tries each of their triples, about
// seven seconds of one core, longer than the busy time of a writer.
constexpr int kRows = 520;
const QString kSlowCondition =
    QStringLiteral("exists (select 1 from kvd_d30 a, kvd_d30 b, kvd_d30 c where a.nr + b.nr + c.nr = -7)");
const QString kFile = QStringLiteral("REPLI_240307_140000_S_001_001.trp");

class HeaderWhereWriter : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"in", "out"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    install(QStringLiteral("server"), 1,
            QStringLiteral("create table kvd_d30 (id varchar2(32) primary key, nr number(10), name varchar2(80), "
                           "deleted number(3) default 0, del_date date, del_user number(10), upd_date date);\r\n"
                           "insert into kvd_d30 (id, nr, name) with recursive n (x) as (select 1 from dual union all "
                           "select x + 1 from n where x < %3) select 'R' || x, x, 'Zeile ' || x from n;\r\n"
                           "create table kvd_d31 (id varchar2(32) primary key, name varchar2(80));\r\n"
                           "insert into kvd_d31 (id, name) values ('W', 'Werkzeug');\r\n"
                           "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                           "values ('P1', 1001, 'K01', 'Gegenseite', '%1', '%2', '06:00', -1)")
                .arg(path(QStringLiteral("in")), path(QStringLiteral("out")))
                .arg(kRows));
  }

  // The options of the program's ini, in its user's copy.
  void writeOptions(const QByteArray &options) {
    const QString user = path(QStringLiteral("server/user/")) + getUserName();
    ASSERT_TRUE(QDir().mkpath(user));
    write(user + QStringLiteral("/syncomat.ini"), "[Options]\n" + options);
  }

  void dropFile(const QList<BlockSpec> &blocks) {
    const QString file = writeBlocks(path(QStringLiteral("in/")) + kFile, blocks);
    ASSERT_TRUE(writeMd5File(file));
  }

  // Six blocks of mode 5, each WHERE with kSlowCondition, under a file
  // budget of budgetSeconds.
  void dropSlowBlocks(int budgetSeconds) {
    writeOptions("ImportFileTimeout=" + QByteArray::number(budgetSeconds) + "\n");
    QList<BlockSpec> blocks;
    for (int i = 1; i <= 6; ++i)
      blocks << BlockSpec(QStringLiteral("select * from kvd_d30 where nr = %1 or ").arg(i) + kSlowCondition,
                          {"ID", "NR", "NAME"}, 5, {});
    dropFile(blocks);
  }

  // A pass of the server while a tool saves a row of kvd_d31 every 100 ms
  // through the engine alone (sqlite3_busy_timeout, 5 s): the pass's exit
  // code; the failed saves go into failures, the pass's time into ms and
  // the processor time of the program into cpuMs.
  int passWithTool(QStringList &failures, qint64 &ms, qint64 &cpuMs) {
    sqlite3 *raw = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(database(QStringLiteral("server"))).constData(), &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> tool(raw, sqlite3_close);
    sqlite3_busy_timeout(tool.get(), 5000);
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess run;
    QElapsedTimer took;
    took.start();
    startProgram(run, QStringLiteral("server"), programEnvironment());
    EXPECT_TRUE(run.waitForStarted());
    int saves = 0;
    for (bool ended = false; !ended && took.elapsed() < 120000; ended = run.waitForFinished(100)) {
      const QByteArray sql = "update kvd_d31 set name = 'Werkzeug " + QByteArray::number(++saves) + "' where id = 'W'";
      if (sqlite3_exec(tool.get(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        failures << QString::fromUtf8(sqlite3_errmsg(tool.get()));
    }
    // The loop has seen the run end, or finish waits for it and ends it.
    int exitCode = -1;
    if (run.state() != QProcess::NotRunning) exitCode = finish(run, QStringLiteral("server"));
    else if (run.exitStatus() == QProcess::NormalExit) exitCode = run.exitCode();
    output += run.readAll();
    ms = took.elapsed();
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto msOf = [](const rusage &r) {
      return qint64(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
    };
    cpuMs = msOf(after) - msOf(before);
    EXPECT_GT(saves, 10);
    return exitCode;
  }
};

TEST_F(HeaderWhereWriter, ToolSavesWhileTheWhereOfAModeFiveAndAModeTwoBlockRuns) {
  // On a loaded machine a WHERE may take its minute: no statement budget
  // stops it here.
  writeOptions("ImportStatementTimeout=600\n");
  dropFile({{QStringLiteral("select * from kvd_d30 where nr = 1 or ") + kSlowCondition, {"ID", "NR", "NAME"}, 5, {}},
            {QStringLiteral("select * from kvd_d30 t where t.nr = 2 or ") + kSlowCondition,
             {"ID", "NR", "NAME"},
             2,
             {{"R2", "2", "ersetzt"}, {"N1", "9999", "neu"}}}});
  QStringList failures;
  qint64 ms = 0, cpuMs = 0;
  EXPECT_EQ(passWithTool(failures, ms, cpuMs), 0) << output.data();
  std::cout << ms << " ms, " << cpuMs << " ms of processor time\n";
  EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "");
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select id || ':' || name || ':' || deleted from kvd_d30 "
                                                           "where id in ('R1', 'R2', 'R3', 'N1') order by id")),
            QStringLiteral("N1:neu:0,R1:Zeile 1:-2,R2:ersetzt:0,R3:Zeile 3:0"));
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d30")), QString::number(kRows + 1));
}

TEST_F(HeaderWhereWriter, AFileOfManySlowBlocksEndsWithinItsBudgetAtEveryPass) {
  constexpr int kBudgetSeconds = 3;
  dropSlowBlocks(kBudgetSeconds);
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    QStringList failures;
    qint64 ms = 0, cpuMs = 0;
    output.clear();
    EXPECT_EQ(passWithTool(failures, ms, cpuMs), 1) << output.data();
    std::cout << "pass " << pass << ": " << ms << " ms, " << cpuMs << " ms of processor time\n";
    // The program's own processor time: a busy machine stretches the wall clock.
    EXPECT_LT(cpuMs, (kBudgetSeconds + 12) * 1000 * testSlowdown());
    EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "");
    EXPECT_EQ(query(QStringLiteral("server"),
                    QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER' and ") +
                        fileBudgetSpentLike(kBudgetSeconds, QStringLiteral("%Datei: ") + kFile +
                                                                QStringLiteral(", Block 1%"))),
              QString::number(pass));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("in/")) + kFile));
  }
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d30 where deleted <> 0")), "0");
}

// Six blocks whose WHERE each would run for most of a minute (the triples
// of 1,000 rows) under a file budget of 10 s and the statement budget of
// a minute: the first statement ends where the file's processor time
// does, and the file fails with its error row, which says that this pass
// got no further.
TEST_F(HeaderWhereWriter, AStatementEndsWithinWhatIsLeftOfTheFilesBudget) {
  constexpr int kBudgetSeconds = 10;
  execute(QStringLiteral("server"),
          QStringLiteral("insert into kvd_d30 (id, nr, name) with recursive n (x) as (select %1 union all select x + 1 "
                         "from n where x < 1000) select 'R' || x, x, 'Zeile ' || x from n")
              .arg(kRows + 1));
  dropSlowBlocks(kBudgetSeconds);
  QStringList failures;
  qint64 ms = 0, cpuMs = 0;
  EXPECT_EQ(passWithTool(failures, ms, cpuMs), 1) << output.data();
  std::cout << ms << " ms, " << cpuMs << " ms of processor time\n";
  EXPECT_LT(cpuMs, (kBudgetSeconds + 10 * testSlowdown()) * 1000);
  EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "");
  EXPECT_EQ(query(QStringLiteral("server"),
                  QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER' and ") +
                      fileBudgetSpentLike(kBudgetSeconds,
                                          QStringLiteral(". Dieser Lauf ist in der Datei nicht weitergekommen%Datei: ") +
                                              kFile + QStringLiteral(", Block 1%"))),
            QStringLiteral("1"));
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d30 where deleted <> 0")), "0");
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("in/")) + kFile));
}

}  // namespace
