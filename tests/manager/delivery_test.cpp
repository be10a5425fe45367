// Every exported row arrives once, through the real "syncomat terminate":
// participant codes that would be patterns in a file mask, two
// installations that write one output folder and interleave at the fault
// points of a pass, a staged copy that goes before it is published, an
// input folder that is an output folder, and a database that refuses the
// stamp by a lock. A peer imports what each output folder holds: every
// row arrives exactly once by the next runs, nothing is overwritten, no
// debris stays, and a failure is an error row with exit code 1.
#include <signal.h>

#include <QDateTime>

#include "tests/manager/customer_installation.h"

namespace {

class Delivery : public CustomerProgramTest {
 public:
  // Continues a run halted at a fault point and waits until it halts again.
  bool continueUntilHalted(QProcess &process) {
    ::kill(pid_t(process.processId()), SIGCONT);
    const QString stat = QStringLiteral("/proc/%1/stat").arg(process.processId());
    for (int i = 0; i < 200; ++i) {
      QFile file(stat);
      if (!file.open(QIODevice::ReadOnly) || !file.readAll().split(')').value(1).trimmed().startsWith('T')) break;
      QThread::msleep(10);
    }
    return waitUntilHalted(process);
  }

  QStringList sorted(QStringList names) {
    names.sort();
    return names;
  }

  // The text of the error row's long protocol text.
  QString errorProtocol(const QString &name) {
    return rowTexts(name, QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER'")).join(u'\n');
  }
};

// A participant code is a name, never a pattern: codes with the
// characters of masks and a blank each deliver every row once, and a
// second run adds nothing.
TEST_F(Delivery, ParticipantCodesAreNamesNotPatterns) {
  const QStringList codes{QStringLiteral("K01[N]"), QStringLiteral("K01["),  QStringLiteral("K]1"),
                          QStringLiteral("K*"),     QStringLiteral("K?1"),   QStringLiteral("K{1,2}"),
                          QStringLiteral("K 01 Nord")};
  const QString name = QStringLiteral("codes");
  installServer(name);
  QString script = QStringLiteral("delete from kvd_s1722");
  for (int i = 0; i < codes.size(); ++i)
    script += QStringLiteral("; insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                             "values ('P%1', %2, '%3', 'Filiale %1', '', '%4/out%1', '06:00', -1)")
                  .arg(i)
                  .arg(2000 + i)
                  .arg(codes[i], path(name));
  execute(name, script);
  EXPECT_EQ(runProgram(name), 0) << output.data();
  nextSecond();
  EXPECT_EQ(runProgram(name), 0) << output.data();
  EXPECT_EQ(errorRows(name), QStringList());
  for (int i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(codes[i].toStdString());
    const QString folder = path(name) + QStringLiteral("/out%1").arg(i);
    EXPECT_NE(participantState(name, codes[i]).left(4), QStringLiteral("nie|"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);  // the first run's two archives
    expectNoDebris(name, folder);
    EXPECT_EQ(peerNames(folder), customers());
  }
}

// Two installations whose participant "S" writes one output folder: the
// first halts (or is killed) at each point of a pass that writes there,
// the second runs a whole pass meanwhile, then the first goes on (or runs
// again). Neither removes, packs, settles nor publishes the other's files:
// each run succeeds, and the peer gets each installation's rows once.
TEST_F(Delivery, TwoInstallationsSharingAnOutputFolderKeepToTheirOwnFiles) {
  const char *points[] = {"export-sidecar", "export-done", "pack-archive", "stage-done",
                          "stamp",          "stamp-saved", "publish"};
  struct Scenario {
    const char *point;
    const char *action;
    QString a, b, folder;
  };
  std::vector<Scenario> scenarios;
  for (const char *action : {"stop", "kill"})
    for (const char *point : points) {
      const QString tag = QString::number(scenarios.size());
      Scenario s{point, action, QStringLiteral("a") + tag, QStringLiteral("b") + tag, path(QStringLiteral("shared") + tag)};
      installSender(s.a, QStringLiteral("S"), s.folder, QStringLiteral("A-"));
      installSender(s.b, QStringLiteral("S"), s.folder, QStringLiteral("B-"));
      scenarios.push_back(s);
    }
  std::vector<std::unique_ptr<QProcess>> halted;
  std::vector<Child> killed, second, again;
  for (const Scenario &s : scenarios) {
    if (QLatin1String(s.action) == QLatin1String("kill")) {
      killed.push_back({s.a, faultEnvironment(s.point, 1, "kill"), {}});
      continue;
    }
    halted.push_back(std::make_unique<QProcess>());
    startProgram(*halted.back(), s.a, faultEnvironment(s.point, 1, "stop"));
  }
  runAll(killed);
  for (size_t i = 0; i < halted.size(); ++i) ASSERT_TRUE(waitUntilHalted(*halted[i])) << scenarios[i].point;
  nextSecond();
  for (const Scenario &s : scenarios) second.push_back({s.b, programEnvironment(), {}});
  runAll(second);
  nextSecond();
  for (size_t i = 0; i < halted.size(); ++i) {
    ::kill(pid_t(halted[i]->processId()), SIGCONT);
    EXPECT_EQ(finish(*halted[i], scenarios[i].a), 0) << scenarios[i].point << output.data();
  }
  for (const Child &child : killed) again.push_back({child.name, programEnvironment(), {}});
  runAll(again);
  for (size_t i = 0; i < scenarios.size(); ++i) {
    const Scenario &s = scenarios[i];
    SCOPED_TRACE(std::string(s.action) + " " + s.point);
    EXPECT_EQ(second[i].exitCode, 0) << output.data();
    if (i >= halted.size()) {
      EXPECT_EQ(killed[i - halted.size()].status, QProcess::CrashExit);
      EXPECT_EQ(again[i - halted.size()].exitCode, 0) << output.data();
    }
    EXPECT_EQ(errorRows(s.a), QStringList());
    EXPECT_EQ(errorRows(s.b), QStringList());
    expectNoDebris(s.a, s.folder);
    expectNoDebris(s.b, s.folder);
    EXPECT_EQ(peerNames(s.folder), sorted(customers(QStringLiteral("A-")) + customers(QStringLiteral("B-"))));
  }
}

// A staged copy that someone removes before it is published is staged
// again from the run's folder, and the run succeeds. When its archive is
// gone too, the stamp goes back to what it was (never run here), the run
// fails with an error row, and the next run delivers every row once.
TEST_F(Delivery, AStagedCopyRemovedBeforePublishingIsStagedAgainOrTheStampGoesBack) {
  for (const bool archiveGone : {false, true}) {
    SCOPED_TRACE(archiveGone ? "archive gone too" : "staged copy gone");
    const QString name = archiveGone ? QStringLiteral("gone") : QStringLiteral("restaged");
    installServer(name);
    QProcess run;
    startProgram(run, name, faultEnvironment("stamp-saved", 1, "stop"));
    ASSERT_TRUE(waitUntilHalted(run)) << "the run never saved its stamp";
    const QString out = path(name) + QStringLiteral("/out1/");
    const QStringList staged = QDir(out).entryList({QStringLiteral("*.part")}, QDir::Files);
    ASSERT_EQ(staged.size(), 2) << staged.join(u' ').toStdString();
    for (const QString &file : staged) ASSERT_TRUE(QFile::remove(out + file));
    const QString own = runFolder(name, path(name) + QStringLiteral("/out1")) + QLatin1Char('/');
    const QStringList packed = QDir(own).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(packed.size(), 2);
    for (const QString &file : archiveGone ? packed : QStringList()) ASSERT_TRUE(QFile::remove(own + file));
    ::kill(pid_t(run.processId()), SIGCONT);
    EXPECT_EQ(finish(run, name), archiveGone ? 1 : 0) << output.data();
    if (archiveGone) {
      EXPECT_EQ(errorRows(name),
                QStringList{QStringLiteral("Die Dateien des Teilnehmers K01 konnten nicht bereitgestellt werden.")});
      EXPECT_EQ(participantState(name, "K01"), QStringLiteral("nie|2"));
      EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList());
      nextSecond();
      EXPECT_EQ(runProgram(name), 0) << output.data();
    }
    expectDelivered(name);
  }
}

// An input folder that is the participant's own output folder, or another
// participant's, is refused before anything is imported from it: an error
// row names both participants, the run fails, the archives lie as they
// were.
TEST_F(Delivery, AnInputFolderThatIsAnOutputFolderIsRefused) {
  const struct {
    const char *name;
    const char *reader;
    const char *folder;  // the output folder it reads, as its own or another participant's
    const char *owner;
  } cases[] = {{"own", "K01", "out1", "K01"}, {"other", "K01", "out2", "K02"}, {"earlier", "K02", "out1", "K01"}};
  for (const auto &c : cases) installServer(QLatin1String(c.name));
  const QStringList archives = templateArchives();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QLatin1String(c.name);
    // The folder through a path of its own: the same folder all the same.
    const QString in = path(name) + QStringLiteral("/./") + QLatin1String(c.folder) + QStringLiteral("/");
    execute(name, QStringLiteral("update kvd_s1722 set in_path = '%1' where code = '%2'").arg(in, QLatin1String(c.reader)));
    QDir().mkpath(in);
    for (const QString &archive : archives) ASSERT_TRUE(QFile::copy(archive, in + QFileInfo(archive).fileName()));
    EXPECT_EQ(runProgram(name), 1) << output.data();
    const QString refusal = QStringLiteral("Das Eingangsverzeichnis ") + in + QStringLiteral(" des Teilnehmers ") +
                            QLatin1String(c.reader) + QStringLiteral(" ist das Ausgangsverzeichnis des Teilnehmers ") +
                            QLatin1String(c.owner) + QStringLiteral(". Aus ihm wird nicht importiert.");
    EXPECT_EQ(errorRows(name), QStringList{refusal});
    EXPECT_EQ(participantState(name, QLatin1String(c.reader)), QStringLiteral("nie|2"));
    for (const QString &archive : archives) EXPECT_TRUE(QFileInfo::exists(in + QFileInfo(archive).fileName()));
    EXPECT_FALSE(QFileInfo::exists(in + QStringLiteral("Archiv")));
    EXPECT_EQ(query(name, QStringLiteral("select count(*) from kvd_d20")), QString::number(kCustomers));
  }
}

// A database locked by another process while the stamp is saved: the run
// fails with its own error row and the reason, its archives are dropped,
// and the next run delivers every row once.
TEST_F(Delivery, ADatabaseLockedWhileTheStampIsSavedFailsTheRunAsItsOwn) {
  const QString name = QStringLiteral("locked");
  installServer(name);
  QProcess run;
  startProgram(run, name, faultEnvironment("stamp,stamp-failed", 1, "stop"));
  ASSERT_TRUE(waitUntilHalted(run)) << "the run never reached its stamp";
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(database(name)).constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
  // The save waits for the lock as long as it may, then gives up.
  const bool refused = continueUntilHalted(run);
  sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_TRUE(refused) << "the stamp was saved over the lock";
  ::kill(pid_t(run.processId()), SIGCONT);
  EXPECT_EQ(finish(run, name), 1) << output.data();
  EXPECT_EQ(errorRows(name), QStringList{QStringLiteral(
                                 "Der Lauf des Teilnehmers K01 konnte nicht gespeichert werden, seine Dateien wurden "
                                 "verworfen.")});
  EXPECT_TRUE(errorProtocol(name).contains(QStringLiteral("ORA-00054"))) << errorProtocol(name).toStdString();
  EXPECT_EQ(participantState(name, "K01"), QStringLiteral("nie|2"));
  EXPECT_EQ(QDir(path(name) + QStringLiteral("/out1")).entryList(QDir::Files), QStringList());
  nextSecond();
  EXPECT_EQ(runProgram(name), 0) << output.data();
  expectDelivered(name);
}

}  // namespace
