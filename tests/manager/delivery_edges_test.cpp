// Runs of the real "syncomat terminate" that other participants, another
// installation or the database get in the way of: a participant whose code
// gives the same archive names as another's, two installations reading one
// input folder, a database locked while the program ends, and the program
// ini in another folder after a killed run.
#include <signal.h>

#include <QDateTime>

#include "platform/zip_extract.h"
#include "tests/manager/customer_installation.h"

namespace {

using DeliveryEdges = CustomerProgramTest;

// A participant settles only its own staged copies, also where another
// participant's code gives the same archive names ("K 01" and "K_01"): a
// run of K_01 stamped and killed before publishing leaves its copies, and
// K 01, whose stamp is older, runs first; K_01's rows still arrive.
TEST_F(DeliveryEdges, AParticipantLeavesTheStagedCopiesOfACodeAlike) {
  const QString name = QStringLiteral("alike");
  installServer(name);
  const QString out = path(name) + QStringLiteral("/out");
  execute(name, QStringLiteral("delete from kvd_s1722 where code = 'K02'; "
                               "update kvd_s1722 set code = 'K_01', out_path = '%1'").arg(out));
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  QProcess run;
  startProgram(run, name, faultEnvironment("stamp-saved", 1, "kill"));
  finish(run, name);
  ASSERT_EQ(QDir(out).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 2);
  // Its last run was earlier today: it exports nothing, its stamp is older.
  execute(name, QStringLiteral("insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid, "
                               "last_repli) values ('P9', 1009, 'K 01', 'Filiale 9', '', '%1', '06:00', -1, "
                               "'%2 00:00:01')")
                    .arg(out, today));
  nextSecond();
  EXPECT_EQ(runProgram(name), 0) << output.data();
  expectNoDebris(name, out);
  EXPECT_EQ(peerNames(out), customers());
}

// Two participants whose codes differ only by a blank and "_" write one
// output folder, and both have rows to send in one pass: their archives
// would have the same names, so the second participant's take the next
// free second. The transport files inside keep the pass's time and each
// its participant's code, both participants are stamped, and a peer
// reading the folder imports the files of both.
TEST_F(DeliveryEdges, TwoParticipantsWhoseArchiveNamesAreAlikeBothDeliverInOnePass) {
  const QString name = QStringLiteral("twice");
  installServer(name);
  const QString out = path(name) + QStringLiteral("/out");
  execute(name, QStringLiteral("update kvd_s1722 set code = case code when 'K01' then 'K 01' else 'K_01' end, "
                               "out_path = '%1'")
                    .arg(out));
  EXPECT_EQ(runProgram(name), 0) << output.data();
  EXPECT_EQ(errorRows(name), QStringList());
  EXPECT_EQ(query(name, QStringLiteral("select count(*) from kvd_s1722 where last_repli is null or last_state <> 0")),
            QStringLiteral("0"));
  expectNoDebris(name, out);
  const QStringList archives = QDir(out).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(archives.isEmpty());
  const QString passTime = archives.first().mid(6, 13);
  QStringList packed, moved;
  for (const QString &archive : archives) {
    const QString file = TZipExtract(out + QLatin1Char('/') + archive).FirstEntryName();
    EXPECT_EQ(file.mid(6, 13), passTime) << file.toStdString();
    packed << file.mid(20, 4);
    if (archive.mid(6, 13) != passTime) moved << file.mid(20, 4);
  }
  packed.removeDuplicates();
  EXPECT_EQ(packed, (QStringList{QStringLiteral("K 01"), QStringLiteral("K_01")}));
  EXPECT_EQ(moved, QStringList(archives.size() / 2, QStringLiteral("K_01")));
  // Its lines insert each row anew: a customer from each participant.
  QStringList twice;
  for (const QString &customer : customers()) twice << customer << customer;
  EXPECT_EQ(peerNames(out), twice);
  EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.trp*")}, QDir::Files), QStringList());
  EXPECT_EQ(QDir(out + QStringLiteral("/Archiv")).entryList({QStringLiteral("*.zip")}, QDir::Files), archives);
}

// Two installations read one input folder. The first has imported a file
// (and logged it) but not yet removed it when the second starts: the
// second leaves the file alone, as the first still holds it, and fails on
// the other file. The first never imports that file again, so a row
// changed there since keeps its change (import mode 4 writes every row).
TEST_F(DeliveryEdges, AFileAnotherInstallationPutsBackIsNotImportedAgain) {
  installServer(QStringLiteral("a"));
  const QString in = path(QStringLiteral("inbox/"));
  exportTemplate(in, 4);  // import mode 4 writes every row
  execute(QStringLiteral("a"), QStringLiteral("delete from kvd_d20; delete from kvd_s1722 where code = 'K02'; "
                                              "update kvd_s1722 set code = 'S', out_path = '', in_path = '%1'")
                                   .arg(in));
  // Without the customer table: its import of the file fails.
  install(QStringLiteral("b"), 2,
          QStringLiteral("insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                         "values ('P1', 1001, 'S', 'Server', '%1', '', '06:00', -1)")
              .arg(in));
  QProcess a;
  startProgram(a, QStringLiteral("a"), faultEnvironment("import-committed", 1, "stop"));
  ASSERT_TRUE(waitUntilHalted(a));
  EXPECT_EQ(runProgram(QStringLiteral("b")), 1) << output.data();
  ::kill(pid_t(a.processId()), SIGCONT);
  finish(a, QStringLiteral("a"));
  execute(QStringLiteral("a"), QStringLiteral("update kvd_d20 set name = 'lokal geändert', "
                                              "upd_date = datetime('now', 'localtime') where id = 'C1'"));
  const qsizetype errors = errorRows(QStringLiteral("a")).size();
  nextSecond();
  EXPECT_EQ(runProgram(QStringLiteral("a")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("a")).size(), errors);
  EXPECT_EQ(query(QStringLiteral("a"), QStringLiteral("select name from kvd_d20 where id = 'C1'")),
            QStringLiteral("lokal geändert"));
  EXPECT_EQ(query(QStringLiteral("a"), QStringLiteral("select count(*) from kvd_d20")), QString::number(kCustomers));
  EXPECT_EQ(QDir(in).entryList(QDir::Files), QStringList());
}

// Another process holds the database's write lock from the end of the pass
// on: the program cannot save its profiles as it ends, says so and ends
// with exit code 1, never by an abort.
TEST_F(DeliveryEdges, ADatabaseLockedWhileTheProgramEndsEndsItInOrder) {
  const QString name = QStringLiteral("locked");
  installServer(name);
  QProcess run;
  startProgram(run, name, faultEnvironment("participant-done", 2, "stop"));
  ASSERT_TRUE(waitUntilHalted(run));
  const QByteArray said = finishWithDatabaseLocked(run, name);
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << said.data();
  EXPECT_EQ(run.exitCode(), 1) << said.data();
  EXPECT_TRUE(said.contains("Die Profile konnten nicht gespeichert werden.")) << said.data();
}

// The staged copies of a run killed between its stamp and publishing are
// marked with the installation's identity, made from the host name and the
// path of the program ini. When the ini is in another folder by the next
// run, the copies carry an earlier identity of the installation: the next
// run publishes them all the same, as the database says they are those of
// the run that set the participant's stamp. So it does where an earlier
// version, which kept no identity with its stamps, ran the killed run: the
// start that makes the table of stamped runs keeps that stamp in it.
TEST_F(DeliveryEdges, StagedCopiesOfAKilledRunArePublishedAfterTheProgramIniMoved) {
  for (const bool earlierVersion : {false, true}) {
    SCOPED_TRACE(earlierVersion ? "an earlier version's run" : "this version's run");
    const QString name = earlierVersion ? QStringLiteral("moved_earlier") : QStringLiteral("moved");
    installServer(name);
    QProcess run;
    startProgram(run, name, faultEnvironment("stamp-saved", 1, "kill"));
    finish(run, name);
    if (earlierVersion) execute(name, QStringLiteral("drop table kvd_d1724"));
    const QString other = name + QStringLiteral("2");
    ASSERT_TRUE(QDir().mkpath(path(other)));
    ASSERT_TRUE(QFile::copy(path(name) + QStringLiteral("/syncomat.ini"), path(other) + QStringLiteral("/syncomat.ini")));
    nextSecond();
    EXPECT_EQ(runProgram(other), 0) << output.data();
    EXPECT_EQ(errorRows(name), QStringList());
    EXPECT_EQ(peerNames(path(name) + QStringLiteral("/out1")), customers());
  }
}

}  // namespace
