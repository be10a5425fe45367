// A peer's file whose rows are slow to write (a CHECK whose LIKE reads two
// long values of each), imported by "syncomat terminate" on a client. A
// file of many such rows, each far within the statement budget, stops
// within the file's budget with its error row and waits in the input
// folder, row by row (mode 3) and by the MERGE (mode 8) alike. A block
// whose rows each fit the statement budget, though not all together, goes
// in by the MERGE's smaller parts, each row once; a part of several rows
// holds the lock no longer than the writers' turn, so a tool that waits
// for the lock as the engine's own busy handler does saves beside it.
#include <QDir>
#include <memory>

#include "foundation/system_information.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"
#include "tests/slowdown.h"

namespace {

const QString kFile = QStringLiteral("REPLI_240307_140000_S_001_001.trp");

class FileBudgetProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"in", "out"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    install(QStringLiteral("client"), 2,
            QStringLiteral("create table kvd_d30 (id varchar2(32) primary key, nr number(10), notiz clob, "
                           "bem varchar2(4000), deleted number(3) default 0, del_date date, del_user number(10), "
                           "upd_date date, check (nr is null or nr >= 0 or notiz not like bem));\r\n"
                           "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                           "values ('P1', 1001, 'S', 'Server', '%1', '%2', '06:00', -1)")
                .arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
  }

  // The options of the program's ini, in its user's copy; seconds scale
  // with the build's slowdown.
  void writeOptions(int statementSeconds, int fileSeconds) {
    const QString user = path(QStringLiteral("client/user/")) + getUserName();
    ASSERT_TRUE(QDir().mkpath(user));
    write(user + QStringLiteral("/syncomat.ini"),
          "[Options]\nImportStatementTimeout=" + QByteArray::number(statementSeconds * testSlowdown()) +
              "\nImportFileTimeout=" + QByteArray::number(fileSeconds * testSlowdown()) + "\n");
  }

  // The server's file of one block of count rows in mode, each of which
  // the CHECK reads for about text x pattern character steps (3 ns each
  // here).
  void dropSlowRows(int mode, int count, int text, int pattern) {
    const QString notiz(text, QLatin1Char('a'));
    const QString bem = QLatin1Char('%') + QString(pattern, QLatin1Char('a')) + QStringLiteral("b%");
    QList<QStringList> values;
    for (int i = 1; i <= count; ++i)
      values << QStringList{QStringLiteral("R%1").arg(i), QStringLiteral("-1"), notiz, bem,
                            QStringLiteral("07.03.2024 14:00:00")};
    const QString file = writeBlocks(path(QStringLiteral("in/")) + kFile,
                                     {{QStringLiteral("select * from kvd_d30"),
                                       {"ID", "NR", "NOTIZ", "BEM", "UPD_DATE"},
                                       mode,
                                       values}});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
  }

  std::string waiting() const {
    return QDir(path(QStringLiteral("in")))
        .entryList({QStringLiteral("*.trp")}, QDir::Files, QDir::Name)
        .join(QLatin1Char('|'))
        .toStdString();
  }

  int rows() { return query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d30")).toInt(); }
};

// 60 rows of about 0.2 s each under a statement budget of 30 s and a file
// budget of 3 s: the file's budget ends each road's writes.
TEST_F(FileBudgetProgram, AFileOfSlowRowsStopsWithinItsBudgetOnEitherRoad) {
  constexpr int kRows = 60;
  writeOptions(30, 3);
  for (const int mode : {3, 8}) {
    SCOPED_TRACE(mode);
    execute(QStringLiteral("client"), QStringLiteral("delete from kvd_d30"));
    dropSlowRows(mode, kRows, 60000, 1000);
    const int errorsBefore = int(errorRows(QStringLiteral("client")).size());
    output.clear();
    EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
    EXPECT_EQ(errorRows(QStringLiteral("client")).size(), errorsBefore + 1) << output.data();
    EXPECT_EQ(query(QStringLiteral("client"),
                    QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER' and prot like "
                                   "'%Der Import der Transportdatei hat länger gedauert als die %1 Sekunden, die "
                                   "einer Datei zustehen (Einstellung ImportFileTimeout).%'")
                        .arg(3 * testSlowdown())),
              QString::number(mode == 3 ? 1 : 2))
        << output.data();
    EXPECT_EQ(waiting(), kFile.toStdString());
    EXPECT_LT(rows(), kRows);
  }
}

// 30 rows of about 0.1 s each under a statement budget of 1 s: the first
// part of the MERGE runs out, and the rows go again in parts that fit.
TEST_F(FileBudgetProgram, ABlockWhoseRowsEachFitTheStatementBudgetGoesInByTheMerge) {
  constexpr int kRows = 30;
  writeOptions(1, 300);
  dropSlowRows(8, kRows, 30000, 1000);
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("client")).join(QLatin1Char('|')).toStdString(), "") << output.data();
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(rows(), kRows);
  EXPECT_EQ(query(QStringLiteral("client"),
                  QStringLiteral("select count(*) from kvd_d91 where code = 'TRANSIMP_OK' and info_1 = '%1'")
                      .arg(QFileInfo(kFile).completeBaseName())),
            QStringLiteral("1"));
}

// 40 rows of about 0.2 s each by the MERGE, under the product's budgets:
// one part of them all would hold the lock for 8 s. A tool that waits 5 s
// for the lock saves a row every 100 ms meanwhile, and no save fails.
TEST_F(FileBudgetProgram, AToolSavesBesideAMergeOfSlowRows) {
  constexpr int kRows = 40;
  writeOptions(60, 300);
  dropSlowRows(8, kRows, 60000, 1000);
  sqlite3 *raw = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(database(QStringLiteral("client"))).constData(), &raw), SQLITE_OK);
  const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> tool(raw, sqlite3_close);
  sqlite3_busy_timeout(tool.get(), 5000 * testSlowdown());
  QProcess client;
  startProgram(client, QStringLiteral("client"), programEnvironment());
  ASSERT_TRUE(client.waitForStarted());
  int saves = 0;
  QStringList failures;
  QElapsedTimer running;
  running.start();
  for (bool ended = false; !ended && running.elapsed() < 600000; ended = client.waitForFinished(100)) {
    const QByteArray sql = "insert into kvd_d30 (id, nr) values ('W" + QByteArray::number(++saves) + "', 1)";
    if (sqlite3_exec(tool.get(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      failures << QString::fromUtf8(sqlite3_errmsg(tool.get()));
  }
  // The loop has seen the run end, or finish waits for it and ends it.
  int exitCode = -1;
  if (client.state() != QProcess::NotRunning) exitCode = finish(client, QStringLiteral("client"));
  else if (client.exitStatus() == QProcess::NormalExit) exitCode = client.exitCode();
  output += client.readAll();
  EXPECT_EQ(exitCode, 0) << output.data();
  EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "") << saves << " saves";
  EXPECT_GT(saves, 10);
  EXPECT_EQ(rows(), kRows + saves);
  EXPECT_EQ(waiting(), "");
}

}  // namespace
