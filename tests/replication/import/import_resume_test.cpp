// A transport file of the input folder imported again after its import was
// killed or refused part-way: every row of it arrives once. A block that
// appends its rows under new keys (mode 0) resumes where the killed or
// refused import's last commit left it; the import log's entry commits with
// the file's last rows on both roads; mode 1 passes over a row the table
// refuses, says so in the protocol, and the file goes. A note that says
// not where in the file the import got (an earlier version's), or names a
// place the file does not have, still goes on after its rows; one within
// a block's WHERE goes on after the last row it wrote.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include "data/ora_session.h"
#include "tests/replication/folder_import_fixture.h"
#include "tests/worker_process.h"

namespace {

const QString kIdentity = QStringLiteral("0123456789abcdef");
const QString kAll = QStringLiteral("select * from KVD_T01");

class ImportResume : public FolderImportTest {
 protected:
  // The table, whose CHECK refuses the name "falsch", beside the import log.
  void makeTable() {
    ASSERT_EQ(s(c->exec_sql(kImportLogTable)), "");
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("create table KVD_T01 (ID varchar2(32) primary key, "
                                           "NAME varchar2(40) check (NAME <> 'falsch'), UPD_DATE date)"))),
              "");
  }

  // The database file of a run folder in place of the fixture's memory
  // database; an empty file is an empty database.
  void useDatabase(const QString &run) {
    const QString file = run + QStringLiteral("/target.db");
    if (!QFile::exists(file)) {
      QFile empty(file);
      ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    c = newConnection(file);
    ASSERT_TRUE(c->openConnection(true, false));
  }

  // The file "a.trp" with its sidecar in the folder: one block of the mode
  // with the rows "r00001".."rNNNNN", named "n00001".., the one at refused
  // (from 1) named "falsch".
  static void writeFile(const QString &folder, int mode, int rows, int refused = 0) {
    QList<QStringList> values;
    for (int i = 1; i <= rows; ++i)
      values << QStringList{QStringLiteral("r%1").arg(i, 5, 10, QLatin1Char('0')),
                            i == refused ? QStringLiteral("falsch") : QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0'))};
    const QString file = writeBlocks(folder + QStringLiteral("/a.trp"), {{kAll, {"ID", "NAME"}, mode, values}});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
  }

  bool importIn(const QString &folder) {
    repliProtocolText.clear();
    return transportImportDir(nullptr, c.get(), folder + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr, false,
                              false, TImportParticipant{}, kIdentity);
  }

  // One number the statement selects.
  qint64 number(const QString &sql) {
    auto st = c->Session()->Connection().prepare(sql);
    EXPECT_TRUE(st && st->execute() && st->next()) << s(sql);
    return st ? st->value(0).toInt() : -1;
  }
  qint64 rows() { return number(QStringLiteral("select count(*) from KVD_T01")); }
  qint64 names() { return number(QStringLiteral("select count(distinct NAME) from KVD_T01")); }
  qint64 logged(const char *code) {
    return number(QStringLiteral("select count(*) from KVD_D91 where CODE = '") + QLatin1String(code) +
                  QLatin1Char('\''));
  }

  // The note "TRANSIMP_PART" of the file "a" with that MD5 that an import
  // which stopped left: the block and rows it got to, and as texts the
  // place in the file (INFO_2) and the last rowid its WHERE wrote (INFO_3).
  void noteProgress(const QString &md5, int block, int rows, const QString &place, const QString &rowid = {}) {
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("insert into KVD_D91 (ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, MLEVEL, "
                                           "INFO_1, INFO_2, INFO_3, INFO_4, COUNT_1, COUNT_2, INS_DATE, UPD_DATE) "
                                           "values ('P', '-1', 1, 0, 'TRANSIMP_PART', 'TransportImport unterbrochen', "
                                           "1, 'a', '%1', '%2', '%3', %4, %5, sysdate, sysdate)")
                                .arg(place, rowid, md5)
                                .arg(block)
                                .arg(rows))),
              "");
  }

  // Imports the run folder's "in" in a child process that a fault point
  // kills; True when it was killed.
  static bool killedWorker(const QString &run, bool bulk, const char *point, int hit) {
    QProcess child;
    QProcessEnvironment env = workerEnvironment();
    env.insert(QStringLiteral("NMQ_RESUME_RUN"), run);
    env.insert(QStringLiteral("NMQ_RESUME_BULK"), bulk ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QStringLiteral("NMQ_FAULT_POINT"), QLatin1String(point));
    env.insert(QStringLiteral("NMQ_FAULT_HIT"), QString::number(hit));
    startWorker(child, env, QStringLiteral("ImportResume.Worker"), run + QStringLiteral("/tmp"));
    child.waitForFinished(120000);
    return child.exitStatus() == QProcess::CrashExit;
  }
};

TEST_F(ImportResume, Worker) {
  const QString run = qEnvironmentVariable("NMQ_RESUME_RUN");
  if (run.isEmpty()) GTEST_SKIP() << "runs only as the child of AFileKilledAfterACommitOrBeforeItsEntryWritesEachRowOnce";
  // Single-table files of the merge modes take the bulk road.
  if (qEnvironmentVariableIntValue("NMQ_RESUME_BULK")) SqliteConnection::setReportedVersion(QString());
  useDatabase(run);
  importIn(run + QStringLiteral("/in"));
}

// Killed after a commit of its rows (mid-file), and with all its rows
// written but before its entry: the next run writes each row once, logs the
// file once and keeps no progress. Mode 0 gives every row a new key, so
// only the resume keeps it from appending the committed rows again; mode 9
// goes in bulk.
TEST_F(ImportResume, AFileKilledAfterACommitOrBeforeItsEntryWritesEachRowOnce) {
  constexpr int kRows = 3000;
  const struct {
    bool bulk;
    int mode;
    const char *point;
    int hit;
  } kills[] = {
      {false, 0, "import-rows-committed", 2},
      {false, 0, "import-last-rows", 1},
      {true, 9, "merge-part", 1},
      {true, 9, "import-last-rows", 1},
  };
  int number = 0;
  for (const auto &kill : kills) {
    SCOPED_TRACE(std::string(kill.bulk ? "bulk " : "row-wise ") + kill.point);
    const QString run = path(QStringLiteral("run%1").arg(++number));
    ASSERT_TRUE(QDir().mkpath(run + QStringLiteral("/in")));
    useDatabase(run);
    makeTable();
    writeFile(run + QStringLiteral("/in"), kill.mode, kRows);
    ASSERT_TRUE(killedWorker(run, kill.bulk, kill.point, kill.hit));
    EXPECT_LE(rows(), kRows);
    EXPECT_EQ(logged("TRANSIMP_OK"), 0);
    if (kill.bulk) SqliteConnection::setReportedVersion(QString());
    ASSERT_TRUE(importIn(run + QStringLiteral("/in"))) << s(repliProtocolText);
    SqliteConnection::setReportedVersion(QStringLiteral("12.1.0.2.0"));
    EXPECT_EQ(rows(), kRows);
    EXPECT_EQ(names(), kRows);
    EXPECT_EQ(logged("TRANSIMP_OK"), 1);
    EXPECT_EQ(logged("TRANSIMP_PART"), 0);
    EXPECT_FALSE(QFile::exists(run + QStringLiteral("/in/a.trp")));
  }
}

// Two blocks whose rows the table holds already write nothing, so their
// commits carry no note (a note alone would cost a synced commit each):
// killed after the second, the log holds none. The third, a mode-2 block
// the CHECK refuses, is undone, and the file stops with the note the
// blocks before left to later: the next pass starts at the third block.
TEST_F(ImportResume, BlocksThatWriteNothingLeaveTheNoteToTheFilesStop) {
  const QString run = path(QStringLiteral("run"));
  const QString folder = run + QStringLiteral("/in");
  ASSERT_TRUE(QDir().mkpath(folder));
  useDatabase(run);
  makeTable();
  QList<QStringList> held[2];
  for (int i = 1; i <= 6; ++i) {
    const QString id = QStringLiteral("r%1").arg(i), name = QStringLiteral("n%1").arg(i);
    held[(i - 1) / 3] << QStringList{id, name};
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("insert into KVD_T01 (ID, NAME) values ('%1', '%2')").arg(id, name))), "");
  }
  const QString file = writeBlocks(folder + QStringLiteral("/a.trp"),
                                   {{kAll, {"ID", "NAME"}, 3, held[0]},
                                    {kAll, {"ID", "NAME"}, 3, held[1]},
                                    {kAll, {"ID", "NAME"}, 2, {{"r7", "n7"}, {"r8", "falsch"}}}});
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(writeMd5File(file));
  ASSERT_TRUE(killedWorker(run, false, "import-rows-committed", 2));
  EXPECT_EQ(logged("TRANSIMP_PART"), 0);
  EXPECT_FALSE(importIn(folder));
  EXPECT_NE(s(repliProtocolText).find("ORA-02290"), std::string::npos) << s(repliProtocolText);
  EXPECT_EQ(rows(), 6);
  EXPECT_EQ(logged("TRANSIMP_PART"), 1);
  EXPECT_EQ(number(QStringLiteral("select COUNT_1 * 1000 + COUNT_2 from KVD_D91 where CODE = 'TRANSIMP_PART'")), 3000);
}

// Row 2,200 of 2,500 breaks the CHECK: each pass fails there, the file
// waits, and the rows before it are in once, however often it is tried.
TEST_F(ImportResume, AModeZeroFileRefusedAtARowDoublesNothingHoweverOftenItIsTried) {
  makeTable();
  writeFile(in, 0, 2500, 2200);
  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_FALSE(importIn(in));
    EXPECT_NE(s(repliProtocolText).find("ORA-02290"), std::string::npos) << s(repliProtocolText);
    EXPECT_EQ(rows(), 2199);
    EXPECT_EQ(names(), 2199);
  }
  EXPECT_TRUE(QFile::exists(in + QStringLiteral("/a.trp")));
  EXPECT_EQ(logged("TRANSIMP_OK"), 0);
}

// Mode 1 passes over the row the CHECK refuses (said in the protocol with
// its place, counted as an error and as ignored) and over the row whose key
// exists (counted as ignored); the rest is stored and the file is logged
// and removed. Mode 7, its insert-only MERGE on the bulk road, ends alike.
TEST_F(ImportResume, ModeOnePassesOverARefusedRowAndTheFileIsLogged) {
  const struct {
    bool bulk;
    int mode;
  } roads[] = {{false, 1}, {true, 7}};
  for (const auto &road : roads) {
    SCOPED_TRACE(road.bulk ? "bulk" : "row-wise");
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    makeTable();
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("insert into KVD_T01 (ID, NAME) values ('r00005', 'hier')"))), "");
    writeFile(in, road.mode, 2500, 1700);
    SqliteConnection::setReportedVersion(road.bulk ? QString() : QStringLiteral("12.1.0.2.0"));
    EXPECT_TRUE(importIn(in)) << s(repliProtocolText);
    SqliteConnection::setReportedVersion(QStringLiteral("12.1.0.2.0"));
    EXPECT_EQ(rows(), 2499);
    EXPECT_EQ(number(QStringLiteral("select count(*) from KVD_T01 where NAME = 'hier'")), 1);
    EXPECT_EQ(logged("TRANSIMP_OK"), 1);
    EXPECT_FALSE(QFile::exists(in + QStringLiteral("/a.trp")));
    const std::string protocol = s(repliProtocolText);
    for (const char *line : {"ORA-02290", "Record 1700/2500", "Fehler              : 1 Fehler gefunden"})
      EXPECT_NE(protocol.find(line), std::string::npos) << line << "\n" << protocol;
    // In bulk the parts merged before the refused row count as ignored too.
    if (!road.bulk) {
      EXPECT_NE(protocol.find("Zeilen ignoriert    : 2"), std::string::npos) << protocol;
    }
  }
}

// The first 1,000 rows of a mode-0 file are in, and the note says so
// without a place, with one that is no place, or with one that falls
// inside the block's header: each import reads past those rows and
// appends the other 2,000 once.
TEST_F(ImportResume, ANoteWithoutAPlaceThatFitsGoesOnAfterItsRows) {
  for (const char *place : {"", "kein Ort", "0;5", "999999999;999999999"}) {
    SCOPED_TRACE(place);
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    makeTable();
    writeFile(in, 0, 3000);
    ASSERT_EQ(s(c->exec_sql(QStringLiteral(
                  "insert into KVD_T01 (ID, NAME) with recursive n(i) as (select 1 union all select i + 1 from n "
                  "where i < 1000) select 'x' || i, 'n' || substr('0000' || i, -5) from n"))),
              "");
    noteProgress(getFileMd5(in + QStringLiteral("/a.trp"), false), 1, 1000, QLatin1String(place));
    ASSERT_TRUE(importIn(in)) << s(repliProtocolText);
    EXPECT_EQ(rows(), 3000);
    EXPECT_EQ(names(), 3000);
    EXPECT_EQ(logged("TRANSIMP_PART"), 0);
  }
}


// A note within a block whose WHERE marks rows (mode 5), the first 40 of
// them marked: this version's note keeps the last rowid written and its
// row's key beside the place, and the import marks only the rows after
// it; a note without it (an earlier version's), or one whose rowid now
// holds another row (the table's rowids numbered anew), marks from the
// first. Every selected row ends marked, none outside the WHERE is
// touched.
TEST_F(ImportResume, ANoteWithinAWhereBlockGoesOnAfterItsLastRowid) {
  const struct {
    const char *selected;
    int marks;
  } cases[] = {{"40;r40", 90}, {"40", 90}, {"40;r12", 130}, {"", 130}};
  for (const auto &[rowid, marks] : cases) {
    SCOPED_TRACE(rowid);
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    ASSERT_EQ(s(c->exec_sql(kImportLogTable)), "");
    ASSERT_EQ(s(c->exec_sql(QStringLiteral(
                  "create table KVD_T03 (ID varchar2(32) primary key, NR number(10), DELETED number(3), "
                  "DEL_DATE date, DEL_USER number(10), MARKS number(10))"))),
              "");
    ASSERT_EQ(s(c->exec_sql(QStringLiteral(
                  "insert into KVD_T03 (ID, NR, DELETED, MARKS) with recursive n(i) as (select 1 union all select "
                  "i + 1 from n where i < 100) select 'r' || i, i, case when i <= 40 then -2 else 0 end, "
                  "case when i <= 40 then 1 else 0 end from n"))),
              "");
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("create trigger KVD_T03_M after update of DELETED on KVD_T03 begin "
                                           "update KVD_T03 set MARKS = MARKS + 1 where rowid = new.rowid; end"))),
              "");
    const QString file =
        writeBlocks(in + QStringLiteral("/a.trp"),
                    {{QStringLiteral("select * from KVD_T03 t where t.nr <= 90"), {"ID", "NR"}, 5, {}}});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
    noteProgress(getFileMd5(file, false), 1, 0, QString(), QLatin1String(rowid));
    ASSERT_TRUE(importIn(in)) << s(repliProtocolText);
    EXPECT_EQ(number(QStringLiteral("select count(*) from KVD_T03 where DELETED = -2 and NR <= 90")), 90);
    EXPECT_EQ(number(QStringLiteral("select sum(MARKS) from KVD_T03")), marks);
    EXPECT_EQ(number(QStringLiteral("select count(*) from KVD_T03 where NR > 90 and DELETED = 0 and MARKS = 0")), 10);
    EXPECT_EQ(logged("TRANSIMP_PART"), 0);
  }
}

// A note kept at a block's end says the next block, none of its rows, at
// the place of its header: the import goes on there without reading the
// blocks before again (here the first one's table is not in the
// database, so reading it would fail the file). Where a block of the file
// is a record tree's, whose end judges its details on what the earlier
// blocks carried, the file is read again from its start, and fails here.
TEST_F(ImportResume, ANoteAtABlocksEndGoesOnAtTheNextHeaderWhereNoTreeNeedsTheBlocksBefore) {
  const QList<QStringList> gone{{QStringLiteral("g1"), QStringLiteral("weg")}};
  const BlockSpec absent(QStringLiteral("select * from KVD_T02"), {"ID", "NAME"}, 0, gone);
  const QString first = writeBlocks(path(QStringLiteral("first.part")), {absent});
  ASSERT_FALSE(first.isEmpty());
  const qint64 header = QFileInfo(first).size();
  QList<QStringList> values;
  for (int i = 1; i <= 50; ++i) values << QStringList{QStringLiteral("r%1").arg(i), QStringLiteral("n%1").arg(i)};
  for (const int mode : {3, 4}) {
    SCOPED_TRACE(mode);
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    makeTable();
    const QString file = writeBlocks(in + QStringLiteral("/a.trp"), {absent, {kAll, {"ID", "NAME"}, mode, values}});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
    noteProgress(getFileMd5(file, false), 2, 0, QStringLiteral("%1;%1").arg(header));
    const bool tree = mode == 4;
    EXPECT_EQ(importIn(in), !tree) << s(repliProtocolText);
    EXPECT_EQ(rows(), tree ? 0 : 50);
    EXPECT_EQ(logged("TRANSIMP_PART"), tree ? 1 : 0);
  }
}

}  // namespace
