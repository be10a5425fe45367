// A peer's file whose rows are slow to write (a CHECK whose LIKE reads two
// long values of each), imported by "syncomat terminate" on a client. A
// file of many such rows, each far within the statement budget, stops
// within the file's budget with its error row and waits in the input
// folder, row by row (mode 3) and by the MERGE (mode 8) alike. A block
// whose rows each fit the statement budget, though not all together, goes
// in by the MERGE's smaller parts, each row once; a part of several rows
// holds the lock no longer than the writers' turn, so a tool that waits
// for the lock as the engine's own busy handler does saves beside it. A
// file its budget stops keeps what it wrote, and later passes finish it,
// each row written once; one that gets no further says so. One block of
// many plain rows finishes under a budget of a second, its passes costing
// about one import of it. Passes killed after their commits go on where
// the note points, each row written once; a single row slower than the
// file's budget ends with it on both roads.
#include <sys/resource.h>

#include <QDir>
#include <algorithm>
#include <iostream>
#include <memory>
#include <ostream>
#include <utility>

#include "foundation/system_information.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/file_budget_text.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"
#include "tests/slowdown.h"

namespace {

const QString kFile = QStringLiteral("REPLI_240307_140000_S_001_001.trp");

// The rows of kvd_d30 from first to last, each of which the CHECK reads
// for about text x pattern character steps (3 ns each here), below the
// root when one is given.
QList<QStringList> slowRows(int first, int last, int text, int pattern, const QString &root = {}) {
  const QString notiz(text, QLatin1Char('a'));
  const QString bem = QLatin1Char('%') + QString(pattern, QLatin1Char('a')) + QStringLiteral("b%");
  QList<QStringList> values;
  for (int i = first; i <= last; ++i)
    values << QStringList{QStringLiteral("R%1").arg(i), QStringLiteral("-1"), notiz, bem,
                          QStringLiteral("07.03.2024 14:00:00"), root};
  return values;
}
BlockSpec slowBlock(int mode, const QList<QStringList> &rows) {
  return {QStringLiteral("select * from kvd_d30"), {"ID", "NR", "NOTIZ", "BEM", "UPD_DATE", "D40_ID"}, mode, rows};
}

class FileBudgetProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"in", "out"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    install(QStringLiteral("client"), 2,
            QStringLiteral("create table kvd_d30 (id varchar2(32) primary key, nr number(10), notiz clob, "
                           "bem varchar2(4000), deleted number(3) default 0, del_date date, del_user number(10), "
                           "upd_date date, d40_id varchar2(32), check (nr is null or nr >= 0 or notiz not like bem));\r\n"
                           "create table kvd_d40 (id varchar2(32) primary key, name varchar2(80), "
                           "deleted number(3) default 0, del_date date, del_user number(10), upd_date date);\r\n"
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

  void drop(const QList<BlockSpec> &blocks) {
    const QString file = writeBlocks(path(QStringLiteral("in/")) + kFile, blocks);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
  }

  // The server's file of one block of count rows in mode (slowRows).
  void dropSlowRows(int mode, int count, int text, int pattern) { drop({slowBlock(mode, slowRows(1, count, text, pattern))}); }

  std::string waiting() const {
    return QDir(path(QStringLiteral("in")))
        .entryList({QStringLiteral("*.trp")}, QDir::Files, QDir::Name)
        .join(QLatin1Char('|'))
        .toStdString();
  }

  int rows() { return query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d30")).toInt(); }

  // Each insert and update of kvd_d30 leaves a row in kvd_d31.
  void countWrites() {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database(QStringLiteral("client"))).constData(), &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db.get(),
                           "create table kvd_d31 (id varchar2(32));"
                           "create trigger kvd_d30_i after insert on kvd_d30 begin "
                           "insert into kvd_d31 (id) values (new.id); end;"
                           "create trigger kvd_d30_u after update on kvd_d30 begin "
                           "insert into kvd_d31 (id) values (new.id); end;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db.get());
  }

  // The detail of the run protocol's last error row.
  QString lastError() {
    const QStringList rows =
        rowTexts(QStringLiteral("client"), QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER' order by rowid"));
    return rows.isEmpty() ? QString() : rows.last();
  }
};

const QString kGoesOn = QStringLiteral(
    "Was die Datei bis dahin brachte, ist gespeichert; der nächste Lauf setzt ihren Import dort fort.");
const QString kStuck = QStringLiteral(
    "Dieser Lauf ist in der Datei nicht weitergekommen: ein einzelner Schritt ihres Imports braucht mehr als diese "
    "Zeit, erst ein größerer Wert von ImportFileTimeout lässt sie durch.");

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
                    QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER' and ") +
                        fileBudgetSpentLike(3 * testSlowdown())),
              QString::number(mode == 3 ? 1 : 2))
        << output.data() << lastError().toStdString();
    EXPECT_EQ(waiting(), kFile.toStdString());
    EXPECT_LT(rows(), kRows);
  }
}

// 300 rows of about 10 ms each under a statement budget of 1 s: together
// they hold the lock far longer than the writers' turn, so the first part
// of the MERGE runs out and the rows go again in parts that fit. Each row
// alone fits its budget a hundred times, on a busy machine too. Slowed by
// instruments, 60 rows outlast the writers' turn as well.
TEST_F(FileBudgetProgram, ABlockWhoseRowsEachFitTheStatementBudgetGoesInByTheMerge) {
  const int kRows = testSlowdown() > 1 ? 60 : 300;
  writeOptions(1, 300);
  dropSlowRows(8, kRows, 3000, 1000);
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

// A file of slow rows, about 3 s of them in all here, under a file budget
// of 1 s: each pass keeps the rows it wrote and
// stops with the error row that says the next goes on; later passes finish
// the file, each row written once, by the MERGE (modes 8 and 9, the latter
// writing whatever the dates) and row by row in a record tree (roots in
// kvd_d40, two slow details each).
struct StoppedFile {
  const char *name;
  std::function<QList<BlockSpec>()> blocks;
};
void PrintTo(const StoppedFile &c, std::ostream *out) { *out << c.name; }

class StoppedFileProgram : public FileBudgetProgram, public ::testing::WithParamInterface<StoppedFile> {};

constexpr int kSlowRows = 1500, kText = 2000, kPattern = 330;

QList<BlockSpec> treeBlocks() {
  QList<BlockSpec> blocks;
  for (int root = 1; root <= kSlowRows / 2; ++root) {
    const QString id = QStringLiteral("W%1").arg(root);
    blocks.append(BlockSpec(QStringLiteral("select * from kvd_d40 where id = '%1'").arg(id),
                            {"ID", "NAME", "DELETED", "DEL_DATE", "UPD_DATE"}, 4,
                            {{id, QStringLiteral("Wurzel"), QStringLiteral("0"), QString(),
                              QStringLiteral("07.03.2024 14:00:00")}},
                            QStringLiteral("id"), QString(), id));
    BlockSpec details = slowBlock(4, slowRows(2 * root - 1, 2 * root, kText,
                                                                                   kPattern, id));
    details.sql = QStringLiteral("select * from kvd_d30 where d40_id = :PARENT_VALUE");
    details.key = QStringLiteral("id");
    details.link = QStringLiteral("d40_id");
    details.linkValue = id;
    blocks.append(details);
  }
  return blocks;
}

// One root with every slow detail: the rows a stopped pass wrote within
// the root are kept, so each pass gets further there too.
QList<BlockSpec> oneRootBlocks() {
  QList<BlockSpec> blocks{BlockSpec(QStringLiteral("select * from kvd_d40 where id = 'W1'"),
                                    {"ID", "NAME", "DELETED", "DEL_DATE", "UPD_DATE"}, 4,
                                    {{QStringLiteral("W1"), QStringLiteral("Wurzel"), QStringLiteral("0"), QString(),
                                      QStringLiteral("07.03.2024 14:00:00")}},
                                    QStringLiteral("id"), QString(), QStringLiteral("W1"))};
  BlockSpec details = slowBlock(4, slowRows(1, kSlowRows, kText, kPattern, QStringLiteral("W1")));
  details.sql = QStringLiteral("select * from kvd_d30 where d40_id = :PARENT_VALUE");
  details.key = QStringLiteral("id");
  details.link = QStringLiteral("d40_id");
  details.linkValue = QStringLiteral("W1");
  blocks.append(details);
  return blocks;
}

TEST_P(StoppedFileProgram, LaterPassesFinishIt) {
  writeOptions(60, 1);
  countWrites();
  drop(GetParam().blocks());
  int passes = 0;
  for (; passes < 40 && !waiting().empty(); ++passes) {
    output.clear();
    const int exitCode = runProgram(QStringLiteral("client"));
    if (!waiting().empty()) {
      ASSERT_EQ(exitCode, 1) << output.data();
      ASSERT_TRUE(lastError().contains(kGoesOn)) << lastError().toStdString();
    } else {
      EXPECT_EQ(exitCode, 0) << output.data();
    }
  }
  EXPECT_GT(passes, 1);
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(rows(), kSlowRows);
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) || '/' || count(distinct id) from kvd_d31")),
            QStringLiteral("%1/%1").arg(kSlowRows));
  for (const char *table : {"kvd_d30", "kvd_d40"})
    EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from %1 where deleted <> 0").arg(QLatin1String(table))),
              QStringLiteral("0"));
  EXPECT_EQ(query(QStringLiteral("client"),
                  QStringLiteral("select code from kvd_d91 where info_1 = '%1' and code like 'TRANSIMP%'")
                      .arg(QFileInfo(kFile).completeBaseName())),
            QStringLiteral("TRANSIMP_OK"));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, StoppedFileProgram,
    ::testing::Values(
        StoppedFile{"Merge", [] { return QList<BlockSpec>{slowBlock(8, slowRows(1, kSlowRows, kText, kPattern))}; }},
        StoppedFile{"MergeAlways", [] { return QList<BlockSpec>{slowBlock(9, slowRows(1, kSlowRows, kText, kPattern))}; }},
        StoppedFile{"RecordTree", treeBlocks}, StoppedFile{"OneRootOfManyDetails", oneRootBlocks}),
    [](const ::testing::TestParamInfo<StoppedFile> &info) { return std::string(info.param.name); });

// A block that replaces its rows (mode 2) is whole or not at all: larger
// than the budget, it gets no further at any pass, and its error row says
// that only a larger budget lets it through.
TEST_F(FileBudgetProgram, AFileThatGetsNoFurtherSaysSo) {
  writeOptions(60, 1);
  drop({slowBlock(2, slowRows(1, kSlowRows, kText, 3 * kPattern))});
  for (int pass = 0; pass < 2; ++pass) {
    output.clear();
    EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
    EXPECT_TRUE(lastError().contains(kStuck)) << lastError().toStdString();
  }
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(waiting(), kFile.toStdString());
}

// Passes two days apart with ImportLogDays=1: the note of how far the
// stopped file got outlives the setting, so each pass goes on after it
// and no row is written twice (an append without keys would double).
class StoppedFileDaysApart : public FileBudgetProgram, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedFileDaysApart, EachRowWrittenOnce) {
  constexpr int kRows = 600;
  writeOptions(60, 1);
  countWrites();
  {
    QFile ini(path(QStringLiteral("client/syncomat.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[Options]\nImportLogDays=1\n");
  }
  drop({slowBlock(GetParam(), slowRows(1, kRows, kText, 800))});
  for (int day = 1; day < 30 && !waiting().empty(); day += 2) {
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), QStringLiteral("2026-12-%1 06:00:00").arg(day, 2, 10, QLatin1Char('0')));
    runProgram(QStringLiteral("client"), env);
  }
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(rows(), kRows);
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d31")), QString::number(kRows));
}

// Rows of kvd_d30 whose notes run over lines and hold the row writer's
// separators, so that a row's place in the file is no multiple of anything.
QList<QStringList> notedRows(const QString &prefix, int first, int last, int width) {
  QList<QStringList> values;
  for (int i = first; i <= last; ++i)
    values << QStringList{prefix + QString::number(i), QString::number(i),
                          QStringLiteral("Zeile %1\r\nzwei; \"drei\"\n").arg(i) + QString(width + i % 97, QLatin1Char('x')),
                          QStringLiteral("07.03.2024 14:00:00")};
  return values;
}
const QStringList kNotedFields{"ID", "NR", "NOTIZ", "UPD_DATE"};

// A file of blocks in several modes whose passes are killed after one, two
// or three of their commits, each pass going on where the last one's note
// points: every row is written once (an append, mode 0, would double, and
// each write leaves a row in kvd_d31), none is lost, and no note is left.
TEST_F(FileBudgetProgram, PassesKilledAfterTheirCommitsWriteEachRowOnce) {
  writeOptions(60, 300);
  countWrites();
  drop({BlockSpec(QStringLiteral("select * from kvd_d30"), kNotedFields, 3, notedRows(QStringLiteral("A"), 1, 1500, 10)),
        BlockSpec(QStringLiteral("select * from kvd_d30"), kNotedFields, 0, notedRows(QStringLiteral("B"), 10001, 12500, 0)),
        BlockSpec(QStringLiteral("select * from kvd_d30"), kNotedFields, 8, notedRows(QStringLiteral("C"), 20001, 21500, 40)),
        BlockSpec(QStringLiteral("select * from kvd_d30"), kNotedFields, 3, notedRows(QStringLiteral("D"), 30001, 31200, 3000))});
  // A killed pass leaves the file taken, in the folder "Import".
  const auto pending = [&] {
    return !waiting().empty() || !QDir(path(QStringLiteral("in/Import"))).entryList({QStringLiteral("*.trp*")}, QDir::Files).isEmpty();
  };
  int killed = 0;
  for (int pass = 0; pass < 60 && pending(); ++pass) {
    output.clear();
    const int exitCode =
        runProgram(QStringLiteral("client"), faultEnvironment("import-rows-committed,merge-part", 1 + pass % 3));
    if (exitCode == -1) ++killed;
    else ASSERT_EQ(exitCode, 0) << output.data() << lastError().toStdString();
  }
  EXPECT_GT(killed, 3);
  EXPECT_FALSE(pending());
  EXPECT_EQ(rows(), 1500 + 2500 + 1500 + 1200);
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) || '/' || count(distinct nr) from kvd_d30")),
            QStringLiteral("6700/6700"));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) || '/' || count(distinct id) from kvd_d31")),
            QStringLiteral("6700/6700"));
  EXPECT_EQ(query(QStringLiteral("client"),
                  QStringLiteral("select count(*) from kvd_d30 where notiz not like 'Zeile ' || nr || '%'")),
            QStringLiteral("0"));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d91 where code = 'TRANSIMP_PART'")),
            QStringLiteral("0"));
}

// A file whose pass was killed after its second commit is replaced under
// its name by another one (of the same size, or larger) before the next
// pass, which is killed as the first one makes way: the note of the first
// says nothing of the second, which goes in whole and once; the first
// one's rows that were in stay.
class ReplacedFileProgram : public FileBudgetProgram, public ::testing::WithParamInterface<int> {};

TEST_P(ReplacedFileProgram, TheNewFileGoesInWholeAndOnce) {
  const int last = GetParam();
  writeOptions(60, 300);
  countWrites();
  drop({BlockSpec(QStringLiteral("select * from kvd_d30"), kNotedFields, 0, notedRows(QStringLiteral("A"), 10001, 13000, 5))});
  ASSERT_EQ(runProgram(QStringLiteral("client"), faultEnvironment("import-rows-committed", 2)), -1) << output.data();
  // Two commits: their batches are time-bound too, so as many rows as a
  // build's speed made of them.
  const QString kept = query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d30"));
  ASSERT_GT(kept.toInt(), 0);
  ASSERT_LT(kept.toInt(), 3000);
  drop({BlockSpec(QStringLiteral("select * from kvd_d30"), kNotedFields, 0, notedRows(QStringLiteral("B"), 20001, last, 5))});
  // Killed again as the first file makes way, between its sidecar and it.
  ASSERT_EQ(runProgram(QStringLiteral("client"), faultEnvironment("import-taken-yields", 1)), -1) << output.data();
  for (int pass = 0; pass < 3; ++pass) {
    output.clear();
    EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data() << lastError().toStdString();
  }
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(query(QStringLiteral("client"),
                  QStringLiteral("select count(*) || '/' || count(distinct nr) from kvd_d30 where nr > 20000")),
            QStringLiteral("%1/%1").arg(last - 20000));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d30 where nr < 20000")), kept);
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d91 where code = 'TRANSIMP_PART'")),
            QStringLiteral("0"));
}

// The same file delivered again while the killed pass's copy lies in
// "Import": one of the two goes in, on at the note, each row written once.
TEST_F(FileBudgetProgram, AFileDeliveredAgainAfterAKilledPassGoesOnAtItsNote) {
  writeOptions(60, 300);
  countWrites();
  const BlockSpec block(QStringLiteral("select * from kvd_d30"), kNotedFields, 0, notedRows(QStringLiteral("A"), 1, 3000, 5));
  drop({block});
  ASSERT_EQ(runProgram(QStringLiteral("client"), faultEnvironment("import-rows-committed", 2)), -1) << output.data();
  drop({block});
  output.clear();
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data() << lastError().toStdString();
  EXPECT_EQ(waiting(), "");
  EXPECT_FALSE(QDir(path(QStringLiteral("in/Import"))).exists());
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) || '/' || count(distinct nr) from kvd_d30")),
            QStringLiteral("3000/3000"));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d31")), QStringLiteral("3000"));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d91 where code = 'TRANSIMP_PART'")),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReplacedFileProgram, ::testing::Values(23000, 24500),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return info.param == 23000 ? std::string("SameSize") : std::string("Larger");
                         });

// A file's first block, whose WHERE marks (mode 5) or deletes and replaces
// (mode 2) many of the client's rows, and where a budget of 1 s is set,
// slow rows after it that the budget stops: the import notes its progress
// at each batch of the marks as it does at each batch of rows, so the file
// goes in, by one pass or by several, and the participant's next file
// follows.
struct WhereBlock {
  const char *name;
  int mode;
  int rows;       // the WHERE selects as many
  bool budgeted;  // slow rows first, under a file budget of 1 s
};
void PrintTo(const WhereBlock &c, std::ostream *out) { *out << c.name; }

class WhereBlockProgram : public FileBudgetProgram, public ::testing::WithParamInterface<WhereBlock> {};

TEST_P(WhereBlockProgram, GoesInAndTheNextFileFollows) {
  const WhereBlock &c = GetParam();
  writeOptions(60, c.budgeted ? 1 : 300);
  execute(QStringLiteral("client"),
          QStringLiteral("insert into kvd_d30 (id, nr) with recursive n (x) as (select 1 union all select x + 1 from n "
                         "where x < %1) select 'M' || x, x from n")
              .arg(c.rows + 10));
  QList<BlockSpec> blocks{
      BlockSpec(QStringLiteral("select * from kvd_d30 d30 where d30.nr between 1 and %1").arg(c.rows), {"ID", "NR"},
                c.mode, c.mode == 2 ? QList<QStringList>{{"N1", "1"}, {"N2", "2"}} : QList<QStringList>{})};
  if (c.budgeted) blocks << slowBlock(3, slowRows(1, 800, kText, kPattern));
  drop(blocks);
  const QString next = QStringLiteral("REPLI_240307_150000_S_001_002.trp");
  const QString nextFile = writeBlocks(path(QStringLiteral("in/")) + next, {{QStringLiteral("select * from kvd_d30"), {"ID", "NR"}, 3, {{"F2", "0"}}}});
  ASSERT_TRUE(writeMd5File(nextFile));
  int passes = 0;
  for (; passes < 20 && !waiting().empty(); ++passes) {
    output.clear();
    const int exitCode = runProgram(QStringLiteral("client"));
    if (!waiting().empty()) {
      ASSERT_TRUE(c.budgeted) << output.data() << lastError().toStdString();
      ASSERT_EQ(exitCode, 1) << output.data();
      ASSERT_TRUE(lastError().contains(kGoesOn)) << lastError().toStdString();
    } else {
      EXPECT_EQ(exitCode, 0) << output.data();
    }
  }
  EXPECT_EQ(passes > 1, c.budgeted);
  EXPECT_EQ(waiting(), "");
  const QString selected = QStringLiteral("select count(*) from kvd_d30 where nr between 1 and %1").arg(c.rows);
  if (c.mode == 5) {
    EXPECT_EQ(query(QStringLiteral("client"), selected + QStringLiteral(" and deleted = -2")), QString::number(c.rows));
    EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d30 where deleted <> 0")),
              QString::number(c.rows));
  } else {
    EXPECT_EQ(query(QStringLiteral("client"), selected), QStringLiteral("2"));
    EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d30 where id like 'M%'")),
              QStringLiteral("10"));
  }
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select nr from kvd_d30 where id = 'F2'")), QStringLiteral("0"));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d30 where id like 'R%'")),
            QString::number(c.budgeted ? 800 : 0));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select code, count(*) from kvd_d91 where code in "
                                                           "('TRANSIMP_OK', 'TRANSIMP_PART') group by code")),
            QStringLiteral("TRANSIMP_OK"));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d91 where code = 'TRANSIMP_OK'")),
            QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WhereBlockProgram,
    ::testing::Values(WhereBlock{"Marks1000", 5, 1000, false}, WhereBlock{"Marks1000Budgeted", 5, 1000, true},
                      WhereBlock{"Marks5000", 5, 5000, false}, WhereBlock{"Marks5000Budgeted", 5, 5000, true},
                      WhereBlock{"Marks18000", 5, 18000, false}, WhereBlock{"Marks18000Budgeted", 5, 18000, true},
                      WhereBlock{"Replaces5000", 2, 5000, false}, WhereBlock{"Replaces5000Budgeted", 2, 5000, true}),
    [](const ::testing::TestParamInfo<WhereBlock> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Modes, StoppedFileDaysApart, ::testing::Values(0, 9),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return info.param == 0 ? std::string("Append") : std::string("MergeAlways");
                         });

// The processor time of the program's runs since before, in ms (the
// children a test waited for).
qint64 childrenMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// One block of plain rows, 100,000 here, 400,000 by the MERGE (mode 8),
// which takes them faster (NMQ_LARGE_BLOCK_ROWS for more),
// first imported in one pass, then again from the start under a file
// budget of a second (two by the MERGE): each pass goes on where the last one's note points,
// the rows before passed over unread and at no cost to the budget, so the
// file finishes, each row written once, and its passes together cost no
// more than half as much again as the one import.
class LargeBlockProgram : public FileBudgetProgram, public ::testing::WithParamInterface<int> {};

TEST_P(LargeBlockProgram, FinishesInPassesCostingAboutOneImport) {
  // Instrumented, a pass's start outweighs the rows it takes.
  if (testSlowdown() > 1) GTEST_SKIP() << "a cost, measured in the normal build";
  const int count = qEnvironmentVariableIntValue("NMQ_LARGE_BLOCK_ROWS") > 0
                        ? qEnvironmentVariableIntValue("NMQ_LARGE_BLOCK_ROWS")
                        : GetParam() == 8 ? 400000 : 100000;
  QList<QStringList> values;
  values.reserve(count);
  for (int i = 1; i <= count; ++i)
    values << QStringList{QStringLiteral("R%1").arg(i), QString::number(i), QStringLiteral("07.03.2024 14:00:00")};
  const BlockSpec block(QStringLiteral("select * from kvd_d30"), {"ID", "NR", "UPD_DATE"}, GetParam(), values);
  countWrites();
  const auto passes = [&](int &number) {
    const qint64 before = childrenMs();
    for (number = 0; number < 200 && !waiting().empty(); ++number) {
      output.clear();
      const int exitCode = runProgram(QStringLiteral("client"));
      if (!waiting().empty()) EXPECT_TRUE(exitCode == 1 && lastError().contains(kGoesOn)) << lastError().toStdString();
      else EXPECT_EQ(exitCode, 0) << output.data();
    }
    return childrenMs() - before;
  };
  const auto empty = [&] {
    for (const char *sql : {"delete from kvd_d30", "delete from kvd_d31", "delete from kvd_d91 where code like 'TRANSIMP%'"})
      execute(QStringLiteral("client"), QLatin1String(sql));
  };
  // One import, then the same under the budget: the processor time of each.
  int one = 0, stopped = 0;
  const auto measure = [&]() -> std::pair<qint64, qint64> {
    empty();
    writeOptions(600, 600);
    drop({block});
    const qint64 oneMs = passes(one);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(rows(), count);
    empty();
    // The MERGE's pass prepares more before its rows: two seconds for it.
    writeOptions(600, GetParam() == 8 ? 2 : 1);
    drop({block});
    const qint64 stoppedMs = passes(stopped);
    EXPECT_GT(stopped, 1);
    EXPECT_EQ(waiting(), "");
    EXPECT_EQ(rows(), count);
    EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) || '/' || count(distinct id) from kvd_d31")),
              QStringLiteral("%1/%1").arg(count));
    return {oneMs, stoppedMs};
  };
  // Other processes on the cores stretch any one measurement: over the
  // bound, both are taken again and the lesser of each counts.
  auto [oneMs, stoppedMs] = measure();
  if (stoppedMs > oneMs * 3 / 2 && !HasFailure()) {
    const auto [again, stoppedAgain] = measure();
    oneMs = std::min(oneMs, again);
    stoppedMs = std::min(stoppedMs, stoppedAgain);
  }
  EXPECT_LE(stoppedMs, oneMs * 3 / 2) << stopped << " passes; one import " << oneMs << " ms";
  std::cout << "[          ] " << count << " rows, mode " << GetParam() << ": one import " << oneMs << " ms, "
            << stopped << " passes " << stoppedMs << " ms of processor time\n";
}

// One block whose WHERE marks (mode 5) all but 2,010 of a table's rows,
// each write slowed by a trigger that reads 2,000 of them and counts the
// row's marks in it, so that the writes
// alone take about three times the file's budget of a second: each pass
// goes on after the last row its note keeps, so the block finishes, each
// selected row written once and no other touched, and its passes cost
// about one import. Passes of a quarter of the rows killed after one, two
// or three of their batches go on the same way. Instrumented builds take
// fewer rows under the same budget, their cost left to the normal build.
TEST_F(FileBudgetProgram, AWhereBlockWhoseMarksOutlastTheBudgetFinishesInPassesCostingAboutOneImport) {
  // The instrumented builds write a row about three times slower here.
  const int count = testSlowdown() == 1 ? 20000 : 20000 * 3 / testSlowdown();
  // The block may write its own table alone and call the functions its
  // WHERE names, its triggers included.
  const auto fill = [](int selected) {
    return QStringLiteral("insert into kvd_d30 (id, nr, bem) with recursive n (x) as (select 1 union all select x + 1 "
                     "from n where x < %1) select 'M' || x, x, '-' from n; "
                     "create trigger kvd_d30_u after update of deleted on kvd_d30 begin update kvd_d30 set bem = "
                     "bem || 'x' where rowid = new.rowid and exists (select 1 from kvd_d30 where nr <> new.nr "
                     "limit 1 offset 1999); end;")
        .arg(selected + 2010);
  };
  const auto block = [](int selected) {
    return BlockSpec(QStringLiteral("select * from kvd_d30 d30 where d30.nr between 1 and %1").arg(selected),
                     {"ID", "NR"}, 5, {});
  };
  const QString user = path(QStringLiteral("client/user/")) + getUserName();
  ASSERT_TRUE(QDir().mkpath(user));
  const auto fresh = [&](int fileSeconds, int selected) {
    for (const char *sql : {"drop trigger if exists kvd_d30_u", "delete from kvd_d30", "delete from kvd_d91 where code like 'TRANSIMP%'"})
      execute(QStringLiteral("client"), QLatin1String(sql));
    execute(QStringLiteral("client"), fill(selected));
    write(user + QStringLiteral("/syncomat.ini"),
          "[Options]\nImportStatementTimeout=600\nImportFileTimeout=" + QByteArray::number(fileSeconds) + "\n");
    drop({block(selected)});
  };
  // The passes until the file is in (killed after one, two or three
  // batches, in turn, when kill): their number and processor time.
  const auto passes = [&](int &number, bool kill) {
    const qint64 before = childrenMs();
    // A killed pass leaves the file taken, in the folder "Import".
    const auto pending = [&] {
      return !waiting().empty() ||
             !QDir(path(QStringLiteral("in/Import"))).entryList({QStringLiteral("*.trp*")}, QDir::Files).isEmpty();
    };
    for (number = 0; number < 40 && pending() && !HasFailure(); ++number) {
      output.clear();
      const int exitCode = kill ? runProgram(QStringLiteral("client"),
                                                 faultEnvironment("import-rows-committed", 1 + number % 3))
                                    : runProgram(QStringLiteral("client"));
      if (kill && exitCode == -1) continue;
      if (!waiting().empty()) EXPECT_TRUE(exitCode == 1 && lastError().contains(kGoesOn)) << lastError().toStdString();
      else EXPECT_EQ(exitCode, 0) << output.data() << lastError().toStdString();
    }
    return childrenMs() - before;
  };
  const auto expectEachSelectedRowOnce = [&](int selected) {
    EXPECT_EQ(waiting(), "");
    const QString kept =
        QStringLiteral("select count(*) from kvd_d30 where nr > %1 and deleted = 0 and bem = '-'").arg(selected);
    EXPECT_EQ(query(QStringLiteral("client"), kept), QStringLiteral("2010"));
    EXPECT_EQ(query(QStringLiteral("client"),
                    QStringLiteral("select count(*) || '/' || min(nr) || '/' || max(nr) from kvd_d30 where deleted = "
                                   "-2 and bem = '-x'")),
              QStringLiteral("%1/1/%1").arg(selected));
    EXPECT_EQ(
        query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d91 where code = 'TRANSIMP_PART'")),
        QStringLiteral("0"));
  };
  int one = 0, stopped = 0;
  const auto measure = [&]() -> std::pair<qint64, qint64> {
    fresh(600, count);
    const qint64 oneMs = passes(one, false);
    EXPECT_EQ(one, 1);
    expectEachSelectedRowOnce(count);
    fresh(1, count);
    const qint64 stoppedMs = passes(stopped, false);
    // A pass takes at most the budget's second of the import's work.
    EXPECT_GE(stopped, oneMs >= 3000 ? 3 : oneMs >= 2000 ? 2 : 1) << "one import " << oneMs << " ms";
    expectEachSelectedRowOnce(count);
    return {oneMs, stoppedMs};
  };
  auto [oneMs, stoppedMs] = measure();
  if (testSlowdown() == 1) {
    // Other processes on the cores stretch any one measurement: over the
    // bound, both are taken again and the lesser of each counts.
    if (stoppedMs > oneMs * 3 / 2 && !HasFailure()) {
      const auto [again, stoppedAgain] = measure();
      oneMs = std::min(oneMs, again);
      stoppedMs = std::min(stoppedMs, stoppedAgain);
    }
    EXPECT_LE(stoppedMs, oneMs * 3 / 2) << stopped << " passes; one import " << oneMs << " ms";
    std::cout << "[          ] " << count << " rows marked: one import " << oneMs << " ms, " << stopped
              << " passes " << stoppedMs << " ms of processor time\n";
  }
  fresh(600, count / 4);
  int killedPasses = 0;
  passes(killedPasses, true);
  // The instrumented builds' fewer rows commit in fewer batches.
  EXPECT_GT(killedPasses, testSlowdown() == 1 ? 2 : 1);
  expectEachSelectedRowOnce(count / 4);
}

// A mode-5 block on a table without any index, whose rowids a VACUUM
// numbers again from 1 where rows were removed before, after the block's
// first batch: between two passes (the first killed there) or within one
// (halted there, then going on). Every row its WHERE selects is marked,
// and no other.
TEST_F(FileBudgetProgram, AWhereBlockGoingOnAfterAVacuumMarksEverySelectedRowAndNoOther) {
  writeOptions(600, 600);
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "between passes" : "within a pass");
    // 5,000 rows selected, every second one of the first 2,000 removed,
    // and 1,000 rows after them not selected.
    execute(QStringLiteral("client"),
            QStringLiteral("drop table if exists kvd_d32; delete from kvd_d91 where code like 'TRANSIMP%'; "
                           "create table kvd_d32 (id varchar2(32), nr number(10), deleted number(3) default 0, "
                           "del_date date, del_user number(10), upd_date date); "
                           "insert into kvd_d32 (id, nr) with recursive n (x) as (select 1 union all select x + 1 "
                           "from n where x < 7000) select 'M' || x, x from n; "
                           "delete from kvd_d32 where nr <= 2000 and nr % 2 = 0"));
    drop({BlockSpec(QStringLiteral("select * from kvd_d32 d32 where d32.nr between 1 and 6000"), {"ID", "NR"}, 5,
                    {}, QStringLiteral("ID"))});
    const QString marked = QStringLiteral("select count(*) || '/' || count(case when nr > 6000 then 1 end) from "
                                          "kvd_d32 where deleted = -2");
    output.clear();
    if (killed) {
      ASSERT_EQ(runProgram(QStringLiteral("client"), faultEnvironment("import-rows-committed", 1)), -1)
          << output.data();
      EXPECT_EQ(query(QStringLiteral("client"), marked).toStdString(), "1000/0");
      execute(QStringLiteral("client"), QStringLiteral("vacuum"));
      EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data() << lastError().toStdString();
    } else {
      QProcess run;
      startProgram(run, QStringLiteral("client"), faultEnvironment("import-rows-committed", 1, "stop"));
      ASSERT_TRUE(waitUntilHalted(run));
      execute(QStringLiteral("client"), QStringLiteral("vacuum"));
      ::kill(pid_t(run.processId()), SIGCONT);
      EXPECT_EQ(finish(run, QStringLiteral("client")), 0) << output.data() << lastError().toStdString();
    }
    EXPECT_EQ(waiting(), "");
    EXPECT_EQ(query(QStringLiteral("client"), marked).toStdString(), "5000/0");
  }
}

// A mode-2 block whose WHERE's deletes, each slowed by a trigger that
// reads 2,000 rows, outlast a budget of a second: the pass that stops it
// leaves the table as it was (no row deleted, the file's row not written)
// and says it got no further.
TEST_F(FileBudgetProgram, AReplacingBlockItsBudgetStopsLeavesItsTableAsItWas) {
  // As many rows in every build: the pass stops at the budget whatever the
  // build's speed, and a slower build must not get through them in it.
  const int count = 20000;
  execute(QStringLiteral("client"),
          QStringLiteral("insert into kvd_d30 (id, nr, bem) with recursive n (x) as (select 1 union all select x + 1 "
                         "from n where x < %1) select 'M' || x, x, '-' from n; "
                         "create trigger kvd_d30_d after delete on kvd_d30 begin select 1 from kvd_d30 where nr <> "
                         "old.nr limit 1 offset 1999; end;")
              .arg(count + 2010));
  drop({BlockSpec(QStringLiteral("select * from kvd_d30 d30 where d30.nr between 1 and %1").arg(count), {"ID", "NR"},
                  2, {{"N1", "0"}})});
  const QString user = path(QStringLiteral("client/user/")) + getUserName();
  ASSERT_TRUE(QDir().mkpath(user));
  const QString rowsKept = QStringLiteral("select count(*) || '/' || count(case when id = 'N1' then 1 end) from kvd_d30");
  write(user + QStringLiteral("/syncomat.ini"), "[Options]\nImportStatementTimeout=600\nImportFileTimeout=1\n");
  EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
  EXPECT_TRUE(lastError().contains(kStuck)) << lastError().toStdString();
  EXPECT_EQ(query(QStringLiteral("client"), rowsKept).toStdString(),
            QStringLiteral("%1/0").arg(count + 2010).toStdString());
  // Nor does a note let the next pass pass over any of its deletes.
  EXPECT_EQ(query(QStringLiteral("client"),
                  QStringLiteral("select count(*) from kvd_d91 where code = 'TRANSIMP_PART' and coalesce(info_3, '') <> ''"))
                .toStdString(),
            "0");
}

// One row whose write alone would take most of a minute, under a file
// budget of 2 s and a statement budget of a minute, row by row (mode 3)
// and by the MERGE (mode 8): its statement ends where the file's budget
// does, and the file waits with its error row.
class OneSlowRowProgram : public FileBudgetProgram, public ::testing::WithParamInterface<int> {};

TEST_P(OneSlowRowProgram, EndsWithTheFilesBudget) {
  writeOptions(60, 2);
  drop({slowBlock(GetParam(), slowRows(1, 1, 2000000, 3900))});
  const qint64 before = childrenMs();
  EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
  const qint64 spent = childrenMs() - before;
  EXPECT_LT(spent, (2 + 6 * testSlowdown()) * 1000) << lastError().toStdString();
  // Its processor time or, on a machine too busy to give it that, the wall's ceiling.
  EXPECT_TRUE(lastError().contains(QStringLiteral("Einstellung ImportFileTimeout)."))) << lastError().toStdString();
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(waiting(), kFile.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Modes, OneSlowRowProgram, ::testing::Values(3, 8),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return "Mode" + std::to_string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Modes, LargeBlockProgram, ::testing::Values(3, 0, 8),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return "Mode" + std::to_string(info.param);
                         });

}  // namespace
