// A server and its client replicating their customers both ways, the
// server's database written by an earlier version whose unique index by
// LIKE now finds equal keys, so that table's rebuild waits: the table
// holds back only the files that write it (directly or by a trigger) and
// the later files that write one of their tables, which stay in the input
// folder untaken and go in, in their order, once the rows are mended;
// everything else replicates, and what the earlier version's database
// lacked is made all the same. Non-regular files in the input folder are
// passed over. Every repair the page on an installation over the years
// gives runs as typed on both sides and converges.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>

#include "replication/file/md5_sidecar.h"
#include "tests/earlier_version_functions.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"

namespace {

const char *const kRefused =
    "Die Datenbank ist nicht auf dem Stand des Programms, es fehlen: der Neuaufbau des eindeutigen Index kvd_d42_u "
    "mit LIKE (Zeilen mit gleichem Schlüssel).";

class HeldRebuild : public ProgramTest {
 protected:
  // The server and its client, each the other's participant, last
  // replicated before the rows' changes; extra joins both scripts. The
  // names and folders end with suffix, so a test may set up several.
  void installBoth(const QString &extra = QString(), const QString &suffix = QString()) {
    suffix_ = suffix;
    for (const QString &folder : {toServer(), toClient()}) ASSERT_TRUE(QDir().mkpath(path(folder)));
    installSide(server(), 1, QStringLiteral("K01_Nord"), toServer(), toClient(), extra);
    installSide(client(), 2, QStringLiteral("S"), toClient(), toServer(), extra);
  }

  QString server() const { return QStringLiteral("server") + suffix_; }
  QString client() const { return QStringLiteral("client") + suffix_; }
  QString toServer() const { return QStringLiteral("to_server") + suffix_; }
  QString toClient() const { return QStringLiteral("to_client") + suffix_; }

  void installSide(const QString &name, int datId, const QString &peer, const QString &in, const QString &out,
                   const QString &extra) {
    install(name, datId,
            customerExchange() +
                QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                               "s50_sid, last_repli) values ('P1', 1001, '%1', 'Gegenseite', '%2', '%3', '06:00', -1, "
                               "'2024-03-07 10:30:00')")
                    .arg(peer, path(in), path(out)) +
                extra);
  }

  // The script run on the database file as the earlier version wrote, its
  // one-time rebuild not yet done.
  void writeAsEarlierVersion(const QString &name, const QString &script) {
    ASSERT_EQ(earlier_version::write(QFile::encodeName(database(name)),
                                     ("drop table kvd_d1726; " + script).toUtf8().constData()),
              "");
  }

  // kvd_d42, in no definition, with a unique index whose rows the
  // engine's LIKE gives equal keys.
  void writeWaitingTable(const QString &more = QString()) {
    writeAsEarlierVersion(QStringLiteral("server"),
                          QStringLiteral("create table kvd_d42 (id varchar2(32) primary key, nr integer, "
                                         "name varchar2(80)); "
                                         "create unique index kvd_d42_u on kvd_d42 (nr, name like 'lager%'); "
                                         "insert into kvd_d42 values ('L1', 1, 'Lager 1'), ('L2', 1, 'lager 2'); ") +
                              more);
  }

  // The engine's shell on an installation's database, stopping at the
  // first error: its exit code and what it wrote.
  std::pair<int, QByteArray> shell(const QString &name, const QString &sql) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database(name), sql});
    if (!process.waitForFinished(60000)) return {-1, "the shell did not end"};
    return {process.exitCode(), process.readAll()};
  }

  void mendWaitingTable() {
    const auto [code, said] = shell(QStringLiteral("server"),
                                    QStringLiteral("drop index kvd_d42_u; reindex kvd_d42; "
                                                   "update kvd_d42 set nr = 2 where id = 'L2'; "
                                                   "create unique index kvd_d42_u on kvd_d42 (nr, name like 'lager%')"));
    ASSERT_EQ(code, 0) << said.data();
  }

  // A peer's file of blocks in the server's input folder, with its sidecar.
  void dropFile(const QString &name, const QList<BlockSpec> &blocks) {
    const QString file = writeBlocks(path(toServer() + u'/') + name, blocks);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
  }

  QStringList waiting(const QString &folder) const {
    return QDir(path(folder)).entryList({QStringLiteral("*.trp"), QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
  }

  QString rows(const QString &name, const QString &table, const QString &columns = QStringLiteral("id || ':' || name")) {
    return query(name, QStringLiteral("select %1 from %2 order by id").arg(columns, table));
  }

  // How often the server's error rows say that the file of its input
  // folder waits for kvd_d42, writing table.
  int heldSaid(const QString &file, const QString &table) {
    return errorTexts(QStringLiteral("server"))
        .count(QStringLiteral("Die Datei %1 wartet im Eingangsverzeichnis, bis die Indizes der Tabelle kvd_d42 neu "
                              "aufgebaut sind, die eine frühere Version schrieb; sie schreibt Zeilen der Tabelle %2 "
                              "(siehe docs/installation-over-the-years.md, \"A table whose rebuild waits\").")
                   .arg(path(toServer() + u'/') + file, table));
  }

  // The rows mended, the server's next pass takes every waiting file:
  // kvd_d42 then holds lager.
  void mendAndTakeAll(const QString &lager) {
    mendWaitingTable();
    EXPECT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
    EXPECT_EQ(waiting(toServer()), QStringList());
    EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d42")), lager);
    EXPECT_EQ(rowTexts(QStringLiteral("server"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
  }

  // The protocol texts of the server's error rows, each row's joined.
  QString errorTexts(const QString &name) {
    return rowTexts(name, QStringLiteral("select bez || ': ' || coalesce(prot, '') from kvd_d1722 where code = "
                                         "'FEHLER' order by rowid"))
        .join(u'\n');
  }

  QString suffix_;
};

// kvd_d42 is in no definition and waits; the earlier version's database
// also lacked the late-import entries. Customers changed on either side
// reach the other; the server names the index once a start and fails its
// passes while a file of kvd_d42, which no line takes, waits in its input
// folder untaken; once the rows are mended it goes in.
TEST_F(HeldRebuild, ATableNoDefinitionWritesHoldsBackNothing) {
  installBoth();
  writeWaitingTable(QStringLiteral("drop table kvd_d1723; "));
  execute(QStringLiteral("server"), QStringLiteral("insert into kvd_d20 (id, name, upd_date) values ('S1', 'vom Server', "
                                                   "datetime('now', 'localtime'))"));
  execute(QStringLiteral("client"), QStringLiteral("insert into kvd_d20 (id, name, upd_date) values ('K1', 'vom Client', "
                                                   "datetime('now', 'localtime'))"));
  const QString lager = QStringLiteral("REPLI_240307_140000_K01_Nord_001.trp");
  dropFile(lager, {{QStringLiteral("select * from kvd_d42"), {"ID", "NR", "NAME"}, 4, {{"L3", "3", "Lager 3"}}}});

  EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
  for (const char *side : {"server", "client"})
    EXPECT_EQ(rows(QLatin1String(side), QStringLiteral("kvd_d20")), QStringLiteral("K1:vom Client,S1:vom Server"))
        << side;
  EXPECT_EQ(waiting(toServer()), QStringList{lager});
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d42")), QStringLiteral("L1:Lager 1,L2:lager 2"));
  EXPECT_EQ(rowTexts(QStringLiteral("server"),
                     QStringLiteral("select bez from kvd_d1722 where bez like 'Datenbank ergänzt%'")),
            QStringList{QStringLiteral("Datenbank ergänzt: Tabelle kvd_d1723, Index kvd_d1723_ins_date")});
  // Per pass: the start's row naming the index, and the import's row
  // naming the file that waits and why.
  const QStringList errors = errorRows(QStringLiteral("server"));
  ASSERT_EQ(errors.size(), 4) << errors.join(u'\n').toStdString();
  EXPECT_EQ(errors.count(QString::fromUtf8(kRefused)), 2);
  EXPECT_EQ(heldSaid(lager, QStringLiteral("kvd_d42")), 2) << errorTexts(QStringLiteral("server")).toStdString();

  mendAndTakeAll(QStringLiteral("L1:Lager 1,L2:lager 2,L3:Lager 3"));
}

// A file of the waiting table and another that the import log already
// lists (delivered again) is not imported at all: it goes with its sidecar
// as every listed file goes, and the later file of the other table is not
// held behind it.
TEST_F(HeldRebuild, AFileTheImportLogListsGoesAndHoldsBackNothing) {
  installBoth();
  writeWaitingTable(QStringLiteral("create table kvd_d45 (id varchar2(32) primary key, name varchar2(80)); "));
  const QString stem = QStringLiteral("REPLI_240307_140000_K01_Nord_00");
  dropFile(stem + QStringLiteral("1.trp"),
           {{QStringLiteral("select * from kvd_d42"), {"ID", "NR", "NAME"}, 4, {{"L3", "3", "Lager 3"}}},
            {QStringLiteral("select * from kvd_d45"), {"ID", "NAME"}, 4, {{"W1", "Werk 1"}}}});
  dropFile(stem + QStringLiteral("2.trp"),
           {{QStringLiteral("select * from kvd_d45"), {"ID", "NAME"}, 4, {{"W2", "Werk 2"}}}});
  const QByteArray sum = readSidecar(path(toServer() + u'/' + stem + QStringLiteral("1.trp.md5")));
  ASSERT_FALSE(sum.isEmpty());
  execute(QStringLiteral("server"),
          QStringLiteral("insert into KVD_D91 (ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, MLEVEL, INFO_1, INFO_4, INS_DATE, "
                         "UPD_DATE) values ('LISTED1', '-1', 1, 0, 'TRANSIMP_OK', 'TransportImport erfolgreich', 1, "
                         "'%1', '%2', datetime('now', 'localtime'), datetime('now', 'localtime'))")
              .arg(stem + QStringLiteral("1"), QString::fromLatin1(sum)));

  runProgram(QStringLiteral("server"));
  EXPECT_EQ(QDir(path(toServer())).entryList(QDir::Files), QStringList()) << output.data();
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d45")), QStringLiteral("W2:Werk 2"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d42")), QStringLiteral("L1:Lager 1,L2:lager 2"));
  EXPECT_FALSE(errorTexts(QStringLiteral("server")).contains(QStringLiteral("wartet im Eingangsverzeichnis")))
      << errorTexts(QStringLiteral("server")).toStdString();
}

// Files in the server's input folder, in their order: one of the waiting
// table, one of another table and one whose trigger writes it, one of the
// customers, and a later one of each of the first two, beside named pipes
// and a folder under names the import reads. The customers go in; the
// others wait untaken, nothing of the second file written, and go in in
// their order once the rows are mended.
TEST_F(HeldRebuild, AWaitingTableHoldsBackTheFilesThatWriteItAndTheirLaterOnesOnly) {
  installBoth();
  writeWaitingTable();
  execute(QStringLiteral("server"),
          QStringLiteral("create table kvd_d45 (id varchar2(32) primary key, name varchar2(80)); "
                         "create table kvd_d44 (id varchar2(32) primary key, nr integer, name varchar2(80)); "
                         "create trigger kvd_d44_lager after insert on kvd_d44 begin "
                         "insert into kvd_d42 (id, nr, name) values (new.id, new.nr, new.name); end"));
  const QString stem = QStringLiteral("REPLI_240307_140000_K01_Nord_00");
  const BlockSpec lager3{QStringLiteral("select * from kvd_d42"), {"ID", "NR", "NAME"}, 4, {{"L3", "3", "Lager 3"}}};
  const BlockSpec lager3Later{QStringLiteral("select * from kvd_d42"), {"ID", "NR", "NAME"}, 4,
                              {{"L3", "3", "Lager 3 später"}}};
  const BlockSpec notes{QStringLiteral("select * from kvd_d44"), {"ID", "NR", "NAME"}, 4,
                        {{"N1", "11", "Neu 1"}, {"N2", "12", "Neu 2"}}};
  const BlockSpec notesLater{QStringLiteral("select * from kvd_d44"), {"ID", "NR", "NAME"}, 4, {{"N3", "13", "Neu 3"}}};
  const BlockSpec customer{QStringLiteral("select * from kvd_d20"), {"ID", "NAME"}, 4, {{"C2", "Kunde 2"}}};
  dropFile(stem + QStringLiteral("1.trp"), {lager3});
  dropFile(stem + QStringLiteral("2.trp"),
           {{QStringLiteral("select * from kvd_d45"), {"ID", "NAME"}, 4, {{"W1", "Werk 1"}}}, notes});
  dropFile(stem + QStringLiteral("3.trp"), {customer});
  dropFile(stem + QStringLiteral("4.trp"), {lager3Later});
  dropFile(stem + QStringLiteral("5.trp"), {notesLater});
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(toServer() + u'/' + stem + QStringLiteral("0.trp"))), 0600), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(toServer() + u'/' + stem + QStringLiteral("7.trp.md5"))), 0600),
            0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("to_server/REPLI_240307_140000_K01_Nord.zip"))), 0600), 0);
  ASSERT_TRUE(QDir(path(toServer())).mkdir(stem + QStringLiteral("6.trp")));

  EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
  const QStringList held{stem + QStringLiteral("1.trp"), stem + QStringLiteral("2.trp"), stem + QStringLiteral("4.trp"),
                         stem + QStringLiteral("5.trp")};
  EXPECT_EQ(waiting(toServer()), held);
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d20")), QStringLiteral("C2:Kunde 2"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d44")), QString());
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d45")), QString());
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d42")), QStringLiteral("L1:Lager 1,L2:lager 2"));
  // Each names the tables it writes itself.
  const QStringList tables{QStringLiteral("kvd_d42"), QStringLiteral("kvd_d45, kvd_d44"), QStringLiteral("kvd_d42"),
                           QStringLiteral("kvd_d44")};
  for (int i = 0; i < held.size(); ++i)
    EXPECT_EQ(heldSaid(held[i], tables[i]), 1)
        << held[i].toStdString() << "\n"
        << errorTexts(QStringLiteral("server")).toStdString();

  mendAndTakeAll(QStringLiteral("L1:Lager 1,L2:lager 2,L3:Lager 3 später,N1:Neu 1,N2:Neu 2,N3:Neu 3"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d44")), QStringLiteral("N1:Neu 1,N2:Neu 2,N3:Neu 3"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d45")), QStringLiteral("W1:Werk 1"));
}

// kvd_d42 refers to its plant in kvd_d46, whose removed or renamed rows
// take theirs along: a file of plants and an unrelated table waits whole,
// nothing of it written, while a later file of customers goes in. The
// failing pass tells the operator its texts only, no statements, timings
// or the engine's bare codes.
TEST_F(HeldRebuild, AFileWhoseForeignKeyActionWritesAWaitingTableWaitsWhole) {
  installBoth();
  writeAsEarlierVersion(QStringLiteral("server"),
                        QStringLiteral("create table kvd_d46 (id varchar2(32) primary key, name varchar2(80)); "
                                       "insert into kvd_d46 values ('W1', 'Werk 1'); "
                                       "create table kvd_d42 (id varchar2(32) primary key, nr integer, "
                                       "name varchar2(80), werk varchar2(32) references kvd_d46 (id) on delete "
                                       "cascade on update cascade); "
                                       "create unique index kvd_d42_u on kvd_d42 (nr, name like 'lager%'); "
                                       "insert into kvd_d42 values ('L1', 1, 'Lager 1', 'W1'), "
                                       "('L2', 1, 'lager 2', 'W1'); "
                                       "create table kvd_d45 (id varchar2(32) primary key, name varchar2(80)); "));
  const QString stem = QStringLiteral("REPLI_240307_140000_K01_Nord_00");
  dropFile(stem + QStringLiteral("1.trp"),
           {{QStringLiteral("select * from kvd_d45"), {"ID", "NAME"}, 4, {{"A1", "Abteilung 1"}}},
            {QStringLiteral("select * from kvd_d46"), {"ID", "NAME"}, 4, {{"W2", "Werk 2"}}}});
  dropFile(stem + QStringLiteral("2.trp"),
           {{QStringLiteral("select * from kvd_d20"), {"ID", "NAME"}, 4, {{"C2", "Kunde 2"}}}});

  output.clear();
  EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
  // Each text on its line, an engine's code only as the reason below one.
  for (const char *inner : {"exec_sql", "insert into", "delete from", "select "})
    EXPECT_FALSE(output.contains(inner)) << inner << "\n" << output.data();
  expectOperatorTextsOnly();
  EXPECT_EQ(waiting(toServer()), QStringList{stem + QStringLiteral("1.trp")});
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d20")), QStringLiteral("C2:Kunde 2"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d45")), QString());
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d46")), QStringLiteral("W1:Werk 1"));
  EXPECT_EQ(heldSaid(stem + QStringLiteral("1.trp"), QStringLiteral("kvd_d45, kvd_d46")), 1)
      << errorTexts(QStringLiteral("server")).toStdString();

  mendAndTakeAll(QStringLiteral("L1:Lager 1,L2:lager 2"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d45")), QStringLiteral("A1:Abteilung 1"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d46")), QStringLiteral("W1:Werk 1,W2:Werk 2"));
}

// kvd_d47 has a generated column and a trigger that writes kvd_d42 on
// insert: the look ahead may not foresee that write, the import's refusal
// then holds the file; it waits untaken, the later file of kvd_d47 behind
// it, and both go in once the rows are mended, nothing lost or doubled.
TEST_F(HeldRebuild, AWriteTheLookAheadMissesStillHoldsTheFile) {
  installBoth();
  writeWaitingTable();
  execute(QStringLiteral("server"),
          QStringLiteral("create table kvd_d47 (id varchar2(32) primary key, nr integer, name varchar2(80), "
                         "gross varchar2(80) generated always as (upper(name))); "
                         "create trigger kvd_d47_lager after insert on kvd_d47 begin "
                         "insert into kvd_d42 (id, nr, name) values (new.id, new.nr, new.name); end"));
  const QString stem = QStringLiteral("REPLI_240307_140000_K01_Nord_00");
  dropFile(stem + QStringLiteral("1.trp"),
           {{QStringLiteral("select * from kvd_d20"), {"ID", "NAME"}, 4, {{"C2", "Kunde 2"}}},
            {QStringLiteral("select * from kvd_d47"), {"ID", "NR", "NAME"}, 4, {{"P1", "21", "Posten 1"}}}});
  dropFile(stem + QStringLiteral("2.trp"),
           {{QStringLiteral("select * from kvd_d47"), {"ID", "NR", "NAME"}, 4, {{"P2", "22", "Posten 2"}}}});

  EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
  EXPECT_EQ(waiting(toServer()), QStringList({stem + QStringLiteral("1.trp"), stem + QStringLiteral("2.trp")}))
      << output.data();
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d47")), QString());

  mendAndTakeAll(QStringLiteral("L1:Lager 1,L2:lager 2,P1:Posten 1,P2:Posten 2"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d20")), QStringLiteral("C2:Kunde 2"));
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d47"), QStringLiteral("id || ':' || gross")),
            QStringLiteral("P1:POSTEN 1,P2:POSTEN 2"));
}

// A named pipe under a file's name whose sidecar is a plain file, while a
// table waits: the pass reads neither the pipe nor blocks on it, ends in
// time and imports the regular file beside it.
TEST_F(HeldRebuild, APipeWithASidecarDoesNotStopThePass) {
  installBoth();
  writeWaitingTable();
  const QString stem = QStringLiteral("REPLI_240307_140000_K01_Nord_00");
  const QString pipe = path(toServer() + u'/' + stem + QStringLiteral("1.trp"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe), 0600), 0);
  QFile sidecar(pipe + QStringLiteral(".md5"));
  ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
  sidecar.write("d41d8cd98f00b204e9800998ecf8427e\n");
  sidecar.close();
  dropFile(stem + QStringLiteral("2.trp"),
           {{QStringLiteral("select * from kvd_d20"), {"ID", "NAME"}, 4, {{"C2", "Kunde 2"}}}});

  QProcess run;
  startProgram(run, QStringLiteral("server"), programEnvironment());
  const bool ended = run.waitForFinished(30000);
  if (!ended) {
    run.kill();
    run.waitForFinished();
  }
  ASSERT_TRUE(ended) << "the pass waits on the pipe";
  EXPECT_EQ(rows(QStringLiteral("server"), QStringLiteral("kvd_d20")), QStringLiteral("C2:Kunde 2"));
  EXPECT_TRUE(QFileInfo(pipe).exists());
}

// The statements of the page's indented blocks that change rows (update,
// delete, drop, create), each block whole, in the page's order.
QStringList pageRepairs() {
  QFile page(QStringLiteral(NMQ_SOURCE_DIR "/docs/installation-over-the-years.md"));
  if (!page.open(QIODevice::ReadOnly)) return {};
  QStringList blocks;
  QString block;
  const auto close = [&] {
    const QString first = block.trimmed().section(u' ', 0, 0).toLower();
    if (QStringList{"update", "drop", "delete"}.contains(first) && !block.contains(QStringLiteral("kvd_d1722")) &&
        !block.contains(QStringLiteral("KVD_D92")))
      blocks << block.trimmed();
    block.clear();
  };
  for (const QString &line : QString::fromUtf8(page.readAll()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("    "))) block += line.mid(4) + u'\n';
    else if (!line.trimmed().isEmpty()) close();
  }
  close();
  return blocks;
}

// Each repair run as typed in the engine's shell on both sides, where a
// peer's copy of the row waits in the input folder: the passes after it
// end with exit code 0, no file waiting, both sides holding the same rows.
TEST_F(HeldRebuild, EveryRepairOfThePageConvergesAsTyped) {
  const QStringList repairs = pageRepairs();
  ASSERT_EQ(repairs.size(), 4) << repairs.join(u'\n').toStdString();
  // The page's tables: t with its unique index by LIKE, kvd_d34 with its
  // CHECK, each in the definition and written by the earlier version.
  const QString lines = QStringLiteral(
      ";\r\ncreate table t (id varchar2(32) primary key, name varchar2(80), grp number(10), bem varchar2(80), "
      "deleted number(3) default 0, mandant number(10) default -1, ins_user number(10), ins_date date, "
      "upd_user number(10), upd_date date, del_user number(10), del_date date);\r\n"
      "create table kvd_d34 (id varchar2(32) primary key, name varchar2(80) check (name not like 'verboten%'), "
      "bem varchar2(80), deleted number(3) default 0, mandant number(10) default -1, ins_user number(10), "
      "ins_date date, upd_user number(10), upd_date date, del_user number(10), del_date date);\r\n"
      "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710T', 23, 20, 2, "
      "'t', 'select * from t', 'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1', 0);\r\n"
      "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710V', 24, 20, 3, "
      "'kvd_d34', 'select * from kvd_d34', 'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1', 0)");
  for (int i = 0; i < repairs.size(); ++i) {
    const QString &repair = repairs[i];
    SCOPED_TRACE(repair.toStdString());
    installBoth(lines, QString::number(i));
    // Only the page's fault that the repair mends.
    const bool check = repair.contains(QStringLiteral("kvd_d34"));
    for (const QString &side : {server(), client()})
      writeAsEarlierVersion(side, check ? QStringLiteral("insert into kvd_d34 (id, name, upd_date) values ('V4', "
                                                         "'Verboten 4', '2024-03-07 11:00:00')")
                                        : QStringLiteral("create unique index t_u on t (grp, name like 'a%'); "
                                                         "insert into t (id, name, grp, upd_date) values "
                                                         "('X1', 'a1', 1, '2024-03-07 11:00:00'), ('X2', 'A1', 1, "
                                                         "'2024-03-07 11:00:00')"));
    // The client's change of the row the CHECK now refuses travels.
    if (check)
      execute(client(), QStringLiteral("update kvd_d34 set bem = 'beim Client', upd_date = '2024-03-07 11:10:00' "
                                       "where id = 'V4'"));
    for (const QString &side : {client(), server()}) runProgram(side);
    ASSERT_FALSE(waiting(toServer()).isEmpty()) << output.data();

    // The operator, the programs stopped, on every side that holds the rows.
    for (const QString &side : {server(), client()}) {
      const auto [code, said] = shell(side, repair);
      ASSERT_EQ(code, 0) << side.toStdString() << ": " << said.data();
    }
    // Each pass takes every file its peer wrote before it.
    for (const QString &side : {server(), client(), server()}) {
      EXPECT_EQ(runProgram(side), 0) << side.toStdString() << "\n" << output.data();
      EXPECT_EQ(waiting(side == server() ? toServer() : toClient()), QStringList()) << side.toStdString();
    }
    const QString table = check ? QStringLiteral("kvd_d34") : QStringLiteral("t");
    const QString columns = QStringLiteral("id || ':' || name || ':' || coalesce(bem, '') || ':' || deleted || ':' || "
                                           "upd_date") +
                            (check ? QString() : QStringLiteral(" || ':' || grp"));
    EXPECT_EQ(rows(server(), table, columns), rows(client(), table, columns));
    for (const QString &side : {server(), client()})
      EXPECT_EQ(rowTexts(side, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"}) << side.toStdString();
  }
}

}  // namespace
