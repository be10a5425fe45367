// The program as a scheduler starts it, on a client whose customer table
// has LIKE in its schema (a partial index and a CHECK constraint made by
// the program, a view made straight on the file): the server's file is
// imported, and the run ends with exit code 0. An index an earlier version
// wrote with a LIKE that counted case is rebuilt once at the first start,
// a kill before its commit leaving the database as it was; a row its CHECK
// let in is named, and a file that writes it waits until it is mended;
// the engine's shell writes rows under an index on upper that the program
// wrote; triggers that call LIKE run under a file's soft delete and
// delete; a CHECK whose LIKE reads the file's values stays within the
// file's budget.
#include <QDir>
#include <QElapsedTimer>

#include "foundation/system_information.h"
#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "tests/earlier_version_functions.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"
#include "tests/slowdown.h"

namespace {

const QString kClient = QStringLiteral(
    "create table kvd_d20 (id varchar2(32) primary key, name varchar2(80) check (name not like '%;%'), "
    "deleted number(3) default 0, mandant number(10) default -1, upd_user number(10), upd_date date, "
    "del_user number(10), del_date date);\r\n"
    "create index kvd_d20_lager on kvd_d20 (name) where name like 'Lager%';\r\n"
    "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) values ('P1', 1001, 'S', "
    "'Server', '%1', '%2', '06:00', -1)");

class SchemaLikeProgram : public ProgramTest {};

TEST_F(SchemaLikeProgram, FileIsImportedIntoATableWithLikeInItsSchema) {
  for (const char *folder : {"in", "out", "peer"}) QDir(dir.path()).mkdir(QLatin1String(folder));
  install(QStringLiteral("client"), 2, kClient.arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
  execute(QStringLiteral("client"), QStringLiteral("create view kvd_v20 as select id from kvd_d20 where name like 'lager%'"));
  QString file = writeBlocks(path(QStringLiteral("peer/REPLI_240307_140000_S_001_001.trp")),
                             {{QStringLiteral("select * from kvd_d20"),
                               {QStringLiteral("ID"), QStringLiteral("NAME")},
                               0,
                               {{QStringLiteral("K1"), QStringLiteral("Lager Nord")},
                                {QStringLiteral("K2"), QStringLiteral("Werk Süd")}}}});
  ASSERT_TRUE(writeMd5File(file));
  ASSERT_TRUE(zipFile(file, false, true, false, true));
  ASSERT_TRUE(QFile::rename(file, path(QStringLiteral("in/")) + QFileInfo(file).fileName()));

  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("client")), QStringList()) << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select name from kvd_d20 order by name")),
            QStringLiteral("Lager Nord,Werk Süd"));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_v20")), QStringLiteral("1"));
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
  EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList({QStringLiteral("*.trp")}, QDir::Files), QStringList());
}

// A client's table with LIKE in its schema, the server's input folder.
class StoredLikeProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"in", "out"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    install(QStringLiteral("client"), 2,
            QStringLiteral("create table kvd_d30 (id varchar2(32) primary key, name varchar2(80), bem varchar2(80), "
                           "deleted number(3) default 0, del_date date, del_user number(10), upd_date date);\r\n"
                           "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                           "values ('P1', 1001, 'S', 'Server', '%1', '%2', '06:00', -1)")
                .arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
  }

  // The server's file of blocks in the client's input folder.
  void dropFile(const QString &name, const QList<BlockSpec> &blocks) {
    const QString file = writeBlocks(path(QStringLiteral("in/")) + name, blocks);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
  }

  QStringList waiting() const {
    return QDir(path(QStringLiteral("in"))).entryList({QStringLiteral("*.trp")}, QDir::Files, QDir::Name);
  }

  // The options of the program's ini, in its user's copy.
  void writeOptions(const QByteArray &options) {
    const QString user = path(QStringLiteral("client/user/")) + getUserName();
    ASSERT_TRUE(QDir().mkpath(user));
    write(user + QStringLiteral("/syncomat.ini"), "[Options]\n" + options);
  }

  QStringList protocol(const QString &text) {
    return rowTexts(QStringLiteral("client"),
                    QStringLiteral("select bez from kvd_d1722 where bez like '%1%' order by rowid").arg(text));
  }

  // The client's database written by an earlier version, with its LIKE,
  // which counted case, and its upper and lower.
  void writeAsEarlierVersion(const char *script) {
    ASSERT_EQ(earlier_version::write(QFile::encodeName(database(QStringLiteral("client"))), script), "");
  }

  // A partial index that the earlier version wrote with its LIKE: 'lager 2'
  // and 'LAGER 3' are missing from it.
  void writeEarlierLikeIndex() {
    writeAsEarlierVersion("drop table kvd_d1726; create index kvd_d30_lager on kvd_d30 (id) where name like 'Lager%'; "
                          "insert into kvd_d30 (id, name) values ('A1', 'Lager 1'), ('A2', 'lager 2'), "
                          "('A3', 'LAGER 3')");
  }

  // The engine's shell run on the client's database, stopping at the first
  // error: its exit code and what it wrote.
  std::pair<int, QByteArray> shell(const QString &sql) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database(QStringLiteral("client")), sql});
    if (!process.waitForFinished(60000)) return {-1, "the shell did not end"};
    return {process.exitCode(), process.readAll()};
  }
};

// The earlier version wrote the partial index with its LIKE, which counted
// case: 'lager 2' and 'LAGER 3' are missing from it. The first start
// rebuilds it, so a file that renames them is imported; the second start
// rebuilds nothing.
TEST_F(StoredLikeProgram, AnIndexAnEarlierVersionWroteIsRebuiltOnceAndTakesTheFile) {
  writeEarlierLikeIndex();
  ASSERT_NE(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
  dropFile(QStringLiteral("REPLI_240307_140000_S_001_001.trp"),
           {{QStringLiteral("select * from kvd_d30"),
             {"ID", "NAME", "UPD_DATE"},
             8,
             {{"A2", "Halle 2", "07.03.2024 14:00:00"}, {"A3", "Halle 3", "07.03.2024 14:00:00"}}}});

  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("client")), QStringList()) << output.data();
  EXPECT_EQ(waiting(), QStringList());
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select name from kvd_d30 order by id")),
            QStringLiteral("Lager 1,Halle 2,Halle 3"));
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
  EXPECT_EQ(protocol(QStringLiteral("Indizes mit LIKE")),
            QStringList{QStringLiteral("Indizes mit LIKE neu aufgebaut: kvd_d30_lager")});
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("select id || ': ' || bez from kvd_d1726 order by id")),
            (QStringList{QStringLiteral("GEMELDET LIKE: beim Start gemeldet"),
                         QStringLiteral("LIKE: Indizes mit LIKE neu aufgebaut: kvd_d30_lager")}));

  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(protocol(QStringLiteral("Indizes mit LIKE")).size(), 1);
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d1726")), QStringList{"2"});
}

// A unique index whose keys the engine's LIKE makes equal: the start names
// it and the database's reason, and replicates nothing over it (the file
// waits) until the rows are mended; then the next start rebuilds it.
TEST_F(StoredLikeProgram, AUniqueIndexWithKeysNowEqualIsNamedAndNothingIsReplicated) {
  writeAsEarlierVersion("drop table kvd_d1726; create unique index kvd_d30_u on kvd_d30 (bem, name like 'a%'); "
                        "insert into kvd_d30 (id, name, bem) values ('A1', 'a1', 'x'), ('A2', 'A1', 'x')");
  dropFile(QStringLiteral("REPLI_240307_140000_S_001_001.trp"),
           {{QStringLiteral("select * from kvd_d30"), {"ID", "NAME", "UPD_DATE"}, 8,
             {{"A3", "Halle 3", "07.03.2024 14:00:00"}}}});

  runProgram(QStringLiteral("client"));
  const QString fault = QStringLiteral(
      "Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: der Neuaufbau des eindeutigen Index kvd_d30_u "
      "mit LIKE (Zeilen mit gleichem Schlüssel).");
  EXPECT_EQ(errorRows(QStringLiteral("client")).value(0).toStdString(), fault.toStdString()) << output.data();
  EXPECT_EQ(rowTexts(QStringLiteral("client"),
                     QStringLiteral("select prot from kvd_d1722 where bez = '%1'").arg(fault)).value(0).toStdString(),
            "ORA-00001: unique constraint (INDEX 'KVD_D30_U') violated");
  EXPECT_EQ(waiting(), QStringList{QStringLiteral("REPLI_240307_140000_S_001_001.trp")});

  // As the operator finds and mends them: the index is read past, dropped
  // and made again.
  EXPECT_EQ(rowTexts(QStringLiteral("client"),
                     QStringLiteral("select group_concat(id) from kvd_d30 not indexed group by bem, name like 'a%' "
                                    "having count(*) > 1")),
            QStringList{QStringLiteral("A1,A2")});
  execute(QStringLiteral("client"),
          QStringLiteral("drop index kvd_d30_u; update kvd_d30 set bem = 'y' where id = 'A2'; "
                         "create unique index kvd_d30_u on kvd_d30 (bem, name like 'a%')"));
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(waiting(), QStringList());
  EXPECT_EQ(protocol(QStringLiteral("Indizes mit LIKE neu")),
            QStringList{QStringLiteral("Indizes mit LIKE neu aufgebaut: kvd_d30_u")});
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

// Beside a customer table with indexes on upper(name) and lower(name) and
// a stored upper column, another table's unique index by LIKE now finds
// equal keys. The start rebuilds the customer table and names both; the
// customers' file goes in at once, the indexes whole and the look-ups
// right, and once the rows are mended the other index is rebuilt.
TEST_F(StoredLikeProgram, AUniqueIndexOfAnotherTableHoldsOnlyItBackAndTheCustomersAreWrittenWhole) {
  writeAsEarlierVersion(
      "drop table kvd_d1726; "
      "create table kvd_d40 (id varchar2(32) primary key, name varchar2(80), deleted number(3) default 0, "
      "del_date date, del_user number(10), upd_date date, nup varchar2(80) generated always as (upper(name)) stored); "
      "create index kvd_d40_up on kvd_d40 (upper(name)); create index kvd_d40_low on kvd_d40 (lower(name)); "
      "create index kvd_d40_nup on kvd_d40 (nup); "
      "insert into kvd_d40 (id, name, upd_date) values ('M1', 'Müller 1', '2024-03-01 10:00:00'), "
      "('M2', 'MÜLLER 1', '2024-03-01 10:00:00'), ('M3', 'müller 3', '2024-03-01 10:00:00'); "
      "create table kvd_d42 (nr integer, name varchar2(80)); "
      "create unique index kvd_d42_u on kvd_d42 (nr, name like 'lager%'); "
      "insert into kvd_d42 values (1, 'Lager 1'), (1, 'lager 2')");
  const QString file = QStringLiteral("REPLI_240307_140000_S_001_001.trp");
  dropFile(file, {{QStringLiteral("select * from kvd_d40"),
                   {"ID", "NAME", "UPD_DATE"},
                   8,
                   {{"M1", "Müller 1.", "07.03.2024 14:00:00"}, {"M4", "MÜLLER 1.", "07.03.2024 14:00:00"}}}});
  const QString rebuilt = QStringLiteral(
      "Indizes mit upper, lower, substr, instr, replace, trim, ltrim, rtrim, round oder trunc neu aufgebaut: kvd_d40_up, "
      "kvd_d40_low, kvd_d40_nup; berechnete Spalten mit upper, lower, substr, instr, replace, trim, ltrim, rtrim, round "
      "oder trunc neu berechnet: kvd_d40");

  EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("client")).value(0).toStdString(),
            "Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: der Neuaufbau des eindeutigen Index "
            "kvd_d42_u mit LIKE (Zeilen mit gleichem Schlüssel).");
  EXPECT_EQ(protocol(QStringLiteral("Indizes mit")), QStringList{rebuilt});
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check(kvd_d40)")), QStringList{"ok"});
  EXPECT_EQ(waiting(), QStringList());

  const auto [code, said] = shell("drop index kvd_d42_u; update kvd_d42 set nr = 2 where name = 'lager 2'; "
                                  "create unique index kvd_d42_u on kvd_d42 (nr, name like 'lager%')");
  ASSERT_EQ(code, 0) << said.data();
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(protocol(QStringLiteral("Indizes mit")),
            (QStringList{rebuilt, QStringLiteral("Indizes mit LIKE neu aufgebaut: kvd_d42_u")}));
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
  const std::pair<const char *, const char *> lookUps[] = {
      {"select id from kvd_d40 where upper(name) = 'MÜLLER 1.' order by id", "M1,M4"},
      {"select id from kvd_d40 where upper(name) = 'MÜLLER 1' order by id", "M2"},
      {"select id from kvd_d40 where lower(name) = 'müller 3' order by id", "M3"},
      {"select id from kvd_d40 where nup = 'MüLLER 1.' order by id", "M1"},
  };
  for (const auto &[sql, ids] : lookUps)
    EXPECT_EQ(query(QStringLiteral("client"), QString::fromUtf8(sql)), QString::fromUtf8(ids)) << sql;
}

// Another program of the framework opens the database first: its open does
// the step and names the row the earlier CHECK let in only on its own
// channel. The next start of the program names it, once.
TEST_F(StoredLikeProgram, WhatAnotherProgramsOpenFoundIsNamedOnceAtTheNextStart) {
  execute(QStringLiteral("client"),
          QStringLiteral("create table kvd_d34 (id varchar2(32) primary key, name varchar2(80) check (name not like "
                         "'verboten%'))"));
  writeAsEarlierVersion("drop table kvd_d1726; insert into kvd_d34 (id, name) values ('A4', 'Verboten 4')");
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d34")), QStringLiteral("1"));
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d1726")), QStringList{"1"});
  const QStringList named{QStringLiteral(
      "Zeilen, die eine Prüfung mit LIKE nicht mehr bestehen: kvd_d34 id = 'A4' (name not like 'verboten%')")};
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
    EXPECT_EQ(protocol(QStringLiteral("Zeilen, die")), named);
  }
}

// What another program's open found stays to be named until it is in the
// protocol: a start killed before its rows, or whose row the database
// refused, leaves it to the next start, which names it once.
TEST_F(StoredLikeProgram, WhatAStartDidNotGetIntoItsProtocolIsNamedByTheNext) {
  execute(QStringLiteral("client"),
          QStringLiteral("create table kvd_d34 (id varchar2(32) primary key, name varchar2(80) check (name not like "
                         "'verboten%'))"));
  writeAsEarlierVersion("drop table kvd_d1726; insert into kvd_d34 (id, name) values ('A4', 'Verboten 4')");
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d34")), QStringLiteral("1"));
  const QStringList named{QStringLiteral(
      "Zeilen, die eine Prüfung mit LIKE nicht mehr bestehen: kvd_d34 id = 'A4' (name not like 'verboten%')")};

  runProgram(QStringLiteral("client"), faultEnvironment("upgrade-rows", 1, "kill"));
  EXPECT_EQ(protocol(QStringLiteral("Zeilen, die")), QStringList());

  execute(QStringLiteral("client"), QStringLiteral("create trigger voll before insert on kvd_d1722 when new.bez like "
                                                   "'Zeilen, die%' begin select raise(abort, 'kein Platz'); end"));
  runProgram(QStringLiteral("client"));
  EXPECT_NE(output.indexOf("Die Protokollzeile konnte nicht gespeichert werden: Zeilen, die"), -1) << output.data();
  execute(QStringLiteral("client"), QStringLiteral("drop trigger voll"));

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
    EXPECT_EQ(protocol(QStringLiteral("Zeilen, die")), named);
  }
}

// The start's own open: many indexes rebuilt beside 20 rows a CHECK no
// longer passes; the protocol names each row.
TEST_F(StoredLikeProgram, TheStartNamesEachRowItsOwnOpenFound) {
  std::string script = "drop table kvd_d1726; create table kvd_d34 (id varchar2(32) primary key, name varchar2(80) "
                       "check (name not like 'verboten%'));";
  for (int i = 0; i < 40; ++i)
    script += "create index kvd_d34_lager_index_" + std::to_string(i) + " on kvd_d34 (id) where name like 'Lager" +
              std::to_string(i) + "%';";
  for (int i = 0; i < 20; ++i)
    script += "insert into kvd_d34 values ('VERBOTENE_ZEILE_" + std::to_string(1000 + i) + "', 'Verboten " +
              std::to_string(i) + "');";
  writeAsEarlierVersion(script.c_str());
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  const QStringList named = protocol(QStringLiteral("Zeilen, die"));
  ASSERT_EQ(named.size(), 1) << output.data();
  for (int i = 0; i < 20; ++i)
    EXPECT_NE(named[0].indexOf(QStringLiteral("'VERBOTENE_ZEILE_%1'").arg(1000 + i)), -1) << i;
}

// A derived column and a locked row, each a trigger that calls LIKE: a
// soft delete (mode 5) and a delete with the file's rows (mode 2) run them
// under the file's limits, and the server's next file follows.
TEST_F(StoredLikeProgram, TriggersWithLikeRunUnderASoftDeleteAndADelete) {
  execute(QStringLiteral("client"),
          QStringLiteral("create trigger kvd_d30_bem after update of name, deleted on kvd_d30 "
                         "when new.name like 'Lager%' begin update kvd_d30 set bem = 'Lager' where id = new.id; end; "
                         "create trigger kvd_d30_locked before delete on kvd_d30 when old.name like 'Gesperrt%' "
                         "begin select raise(abort, 'gesperrt'); end; "
                         "insert into kvd_d30 (id, name) values ('A1', 'Lager 1'), ('G1', 'Gesperrt 1'), "
                         "('B1', 'Büro 1')"));
  dropFile(QStringLiteral("REPLI_240307_140000_S_001_001.trp"),
           {{QStringLiteral("select * from kvd_d30 where id = 'A1'"), {"ID", "NAME"}, 5, {}},
            {QStringLiteral("select * from kvd_d30 where id = 'B1'"),
             {"ID", "NAME", "UPD_DATE"},
             2,
             {{"B2", "Büro 2", "07.03.2024 14:00:00"}}}});
  dropFile(QStringLiteral("REPLI_240307_150000_S_001_001.trp"),
           {{QStringLiteral("select * from kvd_d30"), {"ID", "NAME", "UPD_DATE"}, 8, {{"N1", "Neu", "07.03.2024 15:00:00"}}}});

  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("client")), QStringList()) << output.data();
  EXPECT_EQ(waiting(), QStringList());
  EXPECT_EQ(query(QStringLiteral("client"),
                  QStringLiteral("select id || ':' || nvl(bem, '-') || ':' || deleted from kvd_d30 order by id")),
            QStringLiteral("A1:Lager:-2,B2:-:0,G1:-:0,N1:-:0"));
}

// A CHECK whose LIKE reads two of the file's values, long texts and
// patterns that nearly match everywhere: the file fails within its budget
// with its error row, and the next pass costs no more.
TEST_F(StoredLikeProgram, ACheckWithLikeOverTheFilesValuesStaysWithinTheFilesBudget) {
  execute(QStringLiteral("client"),
          QStringLiteral("create table kvd_d31 (id varchar2(32) primary key, big clob, pat varchar2(32000), "
                         "deleted number(3) default 0, del_date date, del_user number(10), upd_date date, "
                         "check (deleted = 0 or big not like pat))"));
  writeOptions("ImportStatementTimeout=1\nImportFileTimeout=2\n");
  const QString big(100000, QLatin1Char('a'));
  const QString pat = QLatin1Char('%') + QString(20000, QLatin1Char('a')) + QStringLiteral("b%");
  QList<QStringList> rows;
  for (int i = 1; i <= 4; ++i) rows << QStringList{QStringLiteral("L%1").arg(i), big, pat, QStringLiteral("0")};
  dropFile(QStringLiteral("REPLI_240307_140000_S_001_001.trp"),
           {{QStringLiteral("select * from kvd_d31"), {"ID", "BIG", "PAT", "DELETED"}, 8, rows},
            {QStringLiteral("select * from kvd_d31 where id like 'L%'"), {"ID"}, 5, {}}});
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
    EXPECT_LT(took.elapsed(), 20000 * testSlowdown());
    EXPECT_FALSE(errorRows(QStringLiteral("client")).isEmpty()) << output.data();
    EXPECT_EQ(waiting(), QStringList{QStringLiteral("REPLI_240307_140000_S_001_001.trp")});
  }
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d31 where deleted <> 0")),
            QStringLiteral("0"));
}

// The same CHECK met by the file's own rows: a block (mode 8) whose rows
// are deleted and carry the long text and the pattern, taken by the MERGE
// (with an ID) and row by row (keyed otherwise). Each write runs within
// the statement budget, so the first one stops the file with its error
// row (on the MERGE, its first part and then that part's first row alone),
// and the next pass costs as much again, no more.
TEST_F(StoredLikeProgram, ACheckWithLikeOverTheFilesRowsStaysWithinTheStatementBudget) {
  constexpr int kBudgetMs = 2000;
  writeOptions("ImportStatementTimeout=2\n");
  const QString big(100000, QLatin1Char('a'));
  const QString pat = QLatin1Char('%') + QString(20000, QLatin1Char('a')) + QStringLiteral("b%");
  const QString file = QStringLiteral("REPLI_240307_140000_S_001_001.trp");
  struct Road {
    const char *table, *key;
  };
  for (const Road &road : {Road{"kvd_d32", "ID"}, Road{"kvd_d33", "NR"}}) {
    SCOPED_TRACE(road.table);
    const QString key = QLatin1String(road.key);
    execute(QStringLiteral("client"),
            QStringLiteral("create table %1 (%2 varchar2(32) primary key, big clob, pat varchar2(32000), "
                           "deleted number(3) default 0, del_date date, del_user number(10), upd_date date, "
                           "check (deleted = 0 or big not like pat))")
                .arg(QLatin1String(road.table), key));
    QList<QStringList> rows;
    for (int i = 1; i <= 8; ++i)
      rows << QStringList{QStringLiteral("L%1").arg(i), big, pat, QStringLiteral("1"),
                          QStringLiteral("07.03.2024 14:00:00")};
    const int errorsBefore = int(errorRows(QStringLiteral("client")).size());
    QFile::remove(path(QStringLiteral("in/")) + file);
    dropFile(file, {{QStringLiteral("select * from ") + QLatin1String(road.table),
                     {key, "BIG", "PAT", "DELETED", "UPD_DATE"},
                     8,
                     rows,
                     key == QLatin1String("ID") ? QString() : key}});
    qint64 took[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      QElapsedTimer timer;
      timer.start();
      EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
      took[pass] = timer.elapsed();
      EXPECT_EQ(errorRows(QStringLiteral("client")).size(), errorsBefore + pass + 1) << output.data();
      EXPECT_EQ(waiting(), QStringList{file});
    }
    EXPECT_LT(took[0], (2 * kBudgetMs + 5000) * testSlowdown());
    EXPECT_LT(took[1], took[0] + 3000 * testSlowdown());
    EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from ") + QLatin1String(road.table)),
              QStringLiteral("0"));
  }
}

// A kill at the end of the first open's rebuild, before its commit,
// leaves the database as the earlier version wrote it; the next start
// rebuilds it.
TEST_F(StoredLikeProgram, AKillDuringTheFirstOpensRebuildLeavesTheDatabaseAsBefore) {
  writeEarlierLikeIndex();
  const QStringList before = rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check"));
  ASSERT_NE(before, QStringList{"ok"});
  EXPECT_EQ(runProgram(QStringLiteral("client"), faultEnvironment("stored_answers", 1)), -1) << output.data();
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), before);
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("select count(*) from sqlite_master where name = 'kvd_d1726'")),
            QStringList{"0"});
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
  EXPECT_EQ(protocol(QStringLiteral("Indizes mit LIKE")),
            QStringList{QStringLiteral("Indizes mit LIKE neu aufgebaut: kvd_d30_lager")});
}

// The earlier version's CHECK with its LIKE let 'Verboten 4' in. The first
// start names the row; the server's file, which writes its copy of the row,
// fails with a message that names the row and the constraint, and waits;
// once the operator has mended the row (newer than the file's copy), the
// file is imported.
TEST_F(StoredLikeProgram, ARowAnEarlierCheckLetInIsNamedAndThePeersFileFollowsOnceItIsMended) {
  execute(QStringLiteral("client"),
          QStringLiteral("create table kvd_d34 (id varchar2(32) primary key, name varchar2(80) check (name not like "
                         "'verboten%'), bem varchar2(80), deleted number(3) default 0, del_date date, del_user "
                         "number(10), upd_date date)"));
  writeAsEarlierVersion("insert into kvd_d34 (id, name, upd_date) values ('V4', 'Verboten 4', '2024-03-01 10:00:00')");
  const QString file = QStringLiteral("REPLI_240307_140000_S_001_001.trp");
  dropFile(file, {{QStringLiteral("select * from kvd_d34"),
                   {"ID", "NAME", "BEM", "UPD_DATE"},
                   8,
                   {{"V4", "Verboten 4", "neu", "07.03.2024 14:00:00"}}}});

  EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
  EXPECT_EQ(protocol(QStringLiteral("Zeilen, die")),
            QStringList{QStringLiteral("Zeilen, die eine Prüfung mit LIKE nicht mehr bestehen: kvd_d34 id = 'V4' "
                                       "(name not like 'verboten%')")});
  const QString failed =
      rowTexts(QStringLiteral("client"), QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER'")).join('\n');
  for (const char *named : {"ORA-02290: check constraint (NAME NOT LIKE 'VERBOTEN%') violated", "Record 1/1 (ID = 'V4')"})
    EXPECT_NE(failed.indexOf(QString::fromUtf8(named)), -1) << named << "\n" << failed.toStdString();
  EXPECT_EQ(waiting(), QStringList{file});

  const auto [code, said] =
      shell("update kvd_d34 set name = 'Gesperrt 4', upd_date = datetime('now', 'localtime') where id = 'V4'");
  ASSERT_EQ(code, 0) << said.data();
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(waiting(), QStringList());
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select name from kvd_d34")), QStringLiteral("Gesperrt 4"));
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

// Beside 'Verboten 4', which an earlier CHECK let in, the server's file
// brings a row of its own that fails the CHECK: on either road the error
// names the file's row, never the stored one the file does not touch.
TEST_F(StoredLikeProgram, AFilesOwnRowThatFailsTheCheckIsNamedNotOneAnEarlierCheckLetIn) {
  execute(QStringLiteral("client"),
          QStringLiteral("create table kvd_d34 (id varchar2(32) primary key, name varchar2(80) check (name not like "
                         "'verboten%'), bem varchar2(80), deleted number(3) default 0, del_date date, del_user "
                         "number(10), upd_date date)"));
  writeAsEarlierVersion("insert into kvd_d34 (id, name, upd_date) values ('V4', 'Verboten 4', '2024-03-01 10:00:00')");
  const QString file = QStringLiteral("REPLI_240307_140000_S_001_001.trp");
  struct Road {
    int mode;
    const char *named;  // how the error names the refused row
  };
  for (const Road road : {Road{3, "Record 2/2"}, Road{8, "Record 2/2 (ID = 'V5')"}}) {
    SCOPED_TRACE(road.mode);
    QFile::remove(path(QStringLiteral("in/")) + file);
    QFile::remove(path(QStringLiteral("in/")) + file + QStringLiteral(".md5"));
    execute(QStringLiteral("client"), QStringLiteral("delete from kvd_d1722"));
    dropFile(file, {{QStringLiteral("select * from kvd_d34"),
                     {"ID", "NAME", "BEM", "UPD_DATE"},
                     road.mode,
                     {{"A0", "Alpha", "x", "07.03.2024 14:00:00"}, {"V5", "verboten 5", "neu", "07.03.2024 14:00:00"}}}});
    EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
    const QString failed =
        rowTexts(QStringLiteral("client"), QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER'")).join('\n');
    for (const char *named : {"ORA-02290: check constraint (NAME NOT LIKE 'VERBOTEN%') violated", road.named})
      EXPECT_NE(failed.indexOf(QString::fromUtf8(named)), -1) << named << "\n" << failed.toStdString();
    EXPECT_EQ(failed.indexOf(QStringLiteral("'V4'")), -1) << failed.toStdString();
    EXPECT_EQ(waiting(), QStringList{file});
  }
}

// The program writes 'Müller 2' into a table with an index on upper(name);
// the engine's shell then updates it and adds a row, and finds the file
// whole; the program's look-up by upper finds the shell's row.
TEST_F(StoredLikeProgram, TheEnginesShellWritesWhatTheProgramWroteUnderAnIndexOnUpper) {
  execute(QStringLiteral("client"), QStringLiteral("create index kvd_d30_up on kvd_d30 (upper(name))"));
  dropFile(QStringLiteral("REPLI_240307_140000_S_001_001.trp"),
           {{QStringLiteral("select * from kvd_d30"), {"ID", "NAME", "UPD_DATE"}, 8,
             {{"M2", "Müller 2", "07.03.2024 14:00:00"}}}});
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(waiting(), QStringList());

  const auto [code, said] = shell("update kvd_d30 set bem = 'x' where id = 'M2'; "
                                  "insert into kvd_d30 (id, name) values ('M3', 'Müller 3'); pragma integrity_check;");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(said.trimmed(), "ok");
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select id from kvd_d30 where upper(name) = 'MÜLLER 3'")),
            QStringLiteral("M3"));
}

}  // namespace
