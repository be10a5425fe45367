// The program killed, failing or started twice on one installation: child
// runs of "syncomat terminate" are stopped with SIGKILL at the fault points
// of a pass (while the transport files are written, around their sidecars,
// while packing, while copying into the output folder, around the stamp,
// between participants), then a clean run follows. A peer then imports
// what each output folder holds: every changed row arrives exactly once,
// nothing staged or half is left, and every participant is stamped. Faults
// a kill cannot reach (a full disk, a read-only output folder, an archive
// that cannot be filed, a database refusing the stamp) fail the run with
// exit code 1, an error row, last_state 2 and the stamp kept; the next good
// run delivers everything. So does a second process started during a pass,
// an exception that leaves a pass, and a pass whose Temp or output folder
// is swapped for a link while it halts.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <linux/capability.h>
#include <map>

#include "tests/manager/customer_installation.h"

namespace {

// Fault points of a pass; at those that deliver, the last hit (the second
// participant's) is killed too.
const struct {
  const char *point;
  bool last;
} kPoints[] = {{"export-sidecar", false}, {"export-done", false}, {"pack-archive", false},
               {"copy-write", false},     {"stage-done", true},   {"stamp", true},
               {"stamp-saved", true},     {"publish", true},      {"participant-done", false}};

class ProgramCrash : public CustomerProgramTest {
 public:
  // How often a clean run of a fresh installation passes each point.
  std::map<std::string, int> calibrate() {
    installServer(QStringLiteral("calibration"));
    QProcessEnvironment env = programEnvironment();
    const QString trace = path(QStringLiteral("trace.txt"));
    env.insert(QStringLiteral("NMQ_FAULT_TRACE"), trace);
    EXPECT_EQ(runProgram(QStringLiteral("calibration"), env), 0) << output.data();
    std::map<std::string, int> hits;
    QFile file(trace);
    if (file.open(QIODevice::ReadOnly))
      for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty()) ++hits[line.toStdString()];
    return hits;
  }
};

TEST_F(ProgramCrash, AKilledPassLosesAndDoublesNothing) {
  const std::map<std::string, int> hits = calibrate();
  expectDelivered(QStringLiteral("calibration"));
  struct Kill {
    std::string point;
    int hit;
  };
  std::vector<Kill> kills;
  const int writes = hits.count("file-write") ? hits.at("file-write") : 0;
  ASSERT_GT(writes, 8);
  // Halfway through the first participant's two files and the second's first.
  for (const int hit : {writes / 8, writes * 3 / 8, writes * 5 / 8}) kills.push_back({"file-write", hit});
  for (const auto &p : kPoints) {
    const int last = hits.count(p.point) ? hits.at(p.point) : 0;
    ASSERT_GT(last, 0) << p.point;
    kills.push_back({p.point, 1});
    if (p.last && last > 1) kills.push_back({p.point, last});
  }
  ASSERT_GE(kills.size(), 15u);
  std::vector<Child> children;
  for (size_t i = 0; i < kills.size(); ++i) {
    const QString name = QStringLiteral("kill%1").arg(i);
    installServer(name);
    children.push_back({name, faultEnvironment(kills[i].point.c_str(), kills[i].hit), {}});
  }
  runAll(children);
  for (size_t i = 0; i < kills.size(); ++i) {
    SCOPED_TRACE(kills[i].point + " " + std::to_string(kills[i].hit));
    EXPECT_EQ(children[i].status, QProcess::CrashExit);
    // A participant's stamp is in the database as soon as its run is over.
    if (kills[i].point == "participant-done" && kills[i].hit == 1) {
      EXPECT_NE(participantState(children[i].name, "K01"), QStringLiteral("nie|0"));
      EXPECT_EQ(participantState(children[i].name, "K02"), QStringLiteral("nie|0"));
    }
    children[i].env = programEnvironment();
  }
  runAll(children);
  for (size_t i = 0; i < kills.size(); ++i) {
    SCOPED_TRACE(kills[i].point + " " + std::to_string(kills[i].hit));
    EXPECT_EQ(children[i].exitCode, 0) << output.data();
    expectDelivered(children[i].name);
  }
}

// While one pass runs, a second process on the installation says so and
// ends with exit code 1, touching nothing; the first one delivers.
TEST_F(ProgramCrash, ASecondProcessWaitsForNothingAndTouchesNothing) {
  installServer(QStringLiteral("twice"));
  QProcess first;
  // The first pass halts where its archives lie staged, holding the lock.
  startProgram(first, QStringLiteral("twice"), faultEnvironment("stamp", 1, "stop"));
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(waitUntilHalted(first)) << "the first run never reached its stamp";
  const QString rows = QStringLiteral("select count(*) from kvd_d1722");
  const QString before = query(QStringLiteral("twice"), rows);
  EXPECT_EQ(runProgram(QStringLiteral("twice")), 1);
  EXPECT_TRUE(output.contains(QStringLiteral("Für diese Installation läuft bereits eine Replikation (Sperrdatei ")
                                  .toUtf8() +
                              path(QStringLiteral("twice/syncomat.lock")).toUtf8()))
      << output.data();
  EXPECT_EQ(query(QStringLiteral("twice"), rows), before);
  ::kill(pid_t(first.processId()), SIGCONT);
  EXPECT_EQ(finish(first, QStringLiteral("twice")), 0) << output.data();
  EXPECT_EQ(query(QStringLiteral("twice"), QStringLiteral("select count(*) from kvd_d1722 where bez = 'Programmstart'")),
            QStringLiteral("1"));
  expectDelivered(QStringLiteral("twice"));
}

// Whoever may make entries in an output folder swaps its Temp, or someone
// the output folder itself, for a link while the pass halts: after the
// first transport file is written, or after the first archive is packed.
// The pass goes on in the folders it opened and delivers everything; the
// link's target gets nothing.
TEST_F(ProgramCrash, AFolderSwappedForALinkMidPassTakesNothingThroughIt) {
  const struct {
    const char *point;
    const char *folder;
  } swaps[] = {{"export-sidecar", "out1/Temp"}, {"pack-archive", "out1"}};
  for (const auto &swap : swaps) {
    SCOPED_TRACE(swap.folder);
    const QString name = QStringLiteral("swap_") + QLatin1String(swap.point);
    installServer(name);
    const QString folder = path(name) + QLatin1Char('/') + QLatin1String(swap.folder);
    const QString victim = path(name) + QStringLiteral("/victim");
    ASSERT_TRUE(QDir().mkpath(victim));
    write(victim + QStringLiteral("/keep.txt"), "bleibt");
    QProcess run;
    startProgram(run, name, faultEnvironment(swap.point, 1, "stop"));
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(waitUntilHalted(run)) << "the run never reached " << swap.point;
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".held")));
    ASSERT_TRUE(QFile::link(victim, folder));
    ::kill(pid_t(run.processId()), SIGCONT);
    EXPECT_EQ(finish(run, name), 0) << output.data();
    EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.txt")});
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".held"), folder));
    expectDelivered(name);
  }
}

// A transport file that goes after the export named it: the run fails and
// says which, naming it in the participant's Temp, never by the descriptor
// the pass holds it by.
TEST_F(ProgramCrash, AMissingTransportFileFailsTheRunAndIsNamedInItsTempFolder) {
  const QString name = QStringLiteral("pack_gone");
  installServer(name);
  QProcess run;
  startProgram(run, name, faultEnvironment("pack-archive", 1, "stop"));
  ASSERT_TRUE(run.waitForStarted());
  ASSERT_TRUE(waitUntilHalted(run)) << "the run never packed an archive";
  const QString temp = runFolder(name, path(name) + QStringLiteral("/out1")) + QLatin1Char('/');
  const QStringList left = QDir(temp).entryList({QStringLiteral("*.trp")}, QDir::Files);
  ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
  ASSERT_TRUE(QFile::remove(temp + left.first()));
  ::kill(pid_t(run.processId()), SIGCONT);
  EXPECT_EQ(finish(run, name), 1);
  const QString prot =
      rowTexts(name, QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER'")).join(QLatin1Char('\n'));
  EXPECT_TRUE(prot.contains(QStringLiteral("Die Transport-Datei ") + temp + left.first() +
                            QStringLiteral(" wurde nicht gefunden.")))
      << prot.toStdString();
  EXPECT_FALSE(prot.contains(QStringLiteral("/proc/self/fd"))) << prot.toStdString();
  EXPECT_FALSE(output.contains("/proc/self/fd")) << output.data();
  EXPECT_EQ(participantState(name, "K01"), QStringLiteral("nie|2"));
}

// A fault that no kill reaches: how to make it on an installation (a copy
// of the template), what its child needs, how to mend it, and the start of
// its error row.
using Prepare = std::function<void(QProcess &)>;
using Step = std::function<void(ProgramCrash &, const QString &)>;
struct Fault {
  const char *name;
  std::function<Prepare(ProgramCrash &, const QString &)> make;
  Step mend;
  QString row;
  Step delivered;  // what the good run brought; by default each peer has every row once
};

// Runs each fault's installation into its fault, then mended again: the
// faulty run fails with exit code 1 and its error row, its participant
// keeps its last run and gets last_state 2, no archive goes out; the next
// run delivers everything.
void expectFaultsHeal(ProgramCrash &t, const std::vector<Fault> &faults) {
  std::vector<ProgramCrash::Child> children;
  for (const Fault &f : faults) {
    const QString name = QString::fromLatin1(f.name);
    t.installServer(name);
    children.push_back({name, t.programEnvironment(), f.make(t, name)});
  }
  t.runAll(children);
  for (size_t i = 0; i < faults.size(); ++i) {
    SCOPED_TRACE(faults[i].name);
    const QString &name = children[i].name;
    EXPECT_EQ(children[i].exitCode, 1) << t.output.data();
    const QStringList errors = t.errorRows(name);
    EXPECT_TRUE(!errors.isEmpty() && errors.first().startsWith(faults[i].row)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(t.participantState(name, "K01"), QStringLiteral("nie|2"));
    for (const char *out : {"/out1", "/out2"})
      EXPECT_EQ(QDir(t.path(name) + QLatin1String(out)).entryList({QStringLiteral("*.zip*")}, QDir::Files), QStringList());
    faults[i].mend(t, name);
    children[i].prepare = nullptr;
  }
  t.runAll(children);
  for (size_t i = 0; i < faults.size(); ++i) {
    SCOPED_TRACE(faults[i].name);
    EXPECT_EQ(children[i].exitCode, 0) << t.output.data();
    if (faults[i].delivered)
      faults[i].delivered(t, children[i].name);
    else
      t.expectDelivered(children[i].name);
  }
}

// A file-size limit below the first line's transport file, a database
// that refuses the stamp, and an archive from a peer that cannot be filed
// in "Archiv".
TEST_F(ProgramCrash, FaultsAKillCannotReachFailTheRunAndTheNextRunDelivers) {
  const std::vector<Fault> faults{
      {"full_disk",
       [](ProgramCrash &t, const QString &name) -> Prepare {
         // The first half of the rows makes a transport file (uuencoded) a
         // third larger than its values; the database holds them once and
         // is left room to grow.
         t.execute(name, QStringLiteral("update kvd_d20 set bem = hex(randomblob(30000)) where nr <= 20"));
         const qint64 limit = QFileInfo(t.database(name)).size() + 128 * 1024;
         return [limit](QProcess &process) {
           process.setChildProcessModifier([limit] {
             ::signal(SIGXFSZ, SIG_IGN);
             const struct rlimit size = {rlim_t(limit), rlim_t(limit)};
             ::setrlimit(RLIMIT_FSIZE, &size);
           });
         };
       },
       [](ProgramCrash &, const QString &) {}, QStringLiteral("Export für Filiale 1 - Export-Abfragen: 2, Sätze: 20, Dauer: "),
       nullptr},
      {"refused_stamp",
       [](ProgramCrash &t, const QString &name) -> Prepare {
         t.execute(name, QStringLiteral("create trigger stempel before update on kvd_s1722 when new.last_repli is not "
                                        "old.last_repli begin select raise(abort, 'gesperrt'); end"));
         return nullptr;
       },
       [](ProgramCrash &t, const QString &name) { t.execute(name, QStringLiteral("drop trigger stempel")); },
       QStringLiteral("Der Lauf des Teilnehmers K01 konnte nicht gespeichert werden, seine Dateien wurden verworfen."),
       nullptr},
      {"archive_not_filed",
       [](ProgramCrash &t, const QString &name) -> Prepare {
         // This installation only receives: its peer's archives wait in in1.
         const QString in = t.path(name) + QStringLiteral("/in1/");
         t.execute(name, QStringLiteral("delete from kvd_d20; update kvd_s1722 set in_path = '%1' where code = 'K01'").arg(in));
         const QStringList archives = t.templateArchives();
         QDir().mkpath(in);
         for (const QString &archive : archives) EXPECT_TRUE(QFile::copy(archive, in + QFileInfo(archive).fileName()));
         EXPECT_TRUE(QDir().mkpath(in + QStringLiteral("Archiv/") + QFileInfo(archives.value(0)).fileName()));
         return nullptr;
       },
       [](ProgramCrash &t, const QString &name) {
         for (const QString &archive : QDir(t.path(name) + QStringLiteral("/in1/Archiv")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
           QDir(t.path(name) + QStringLiteral("/in1/Archiv/") + archive).removeRecursively();
       },
       QStringLiteral("Import für Filiale 1 - Fehler"),
       [](ProgramCrash &t, const QString &name) {
         EXPECT_EQ(t.query(name, QStringLiteral("select name from kvd_d20 order by name")), customers().join(u','));
         EXPECT_EQ(QDir(t.path(name) + QStringLiteral("/in1")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                   QStringList{QStringLiteral("Archiv")});
         EXPECT_NE(t.participantState(name, "K01"), QStringLiteral("nie|0"));
       }},
  };
  expectFaultsHeal(*this, faults);
}

// A read-only output folder: for root too, whose run is started without
// its power to override file permissions.
TEST_F(ProgramCrash, AReadOnlyOutputFolderFailsTheRunAndTheNextRunDelivers) {
  const Prepare withoutOverride = [](QProcess &process) {
    process.setChildProcessModifier([] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); });
  };
  QDir().mkpath(path(QStringLiteral("probe")));
  QFile::setPermissions(path(QStringLiteral("probe")), QFile::ReadOwner | QFile::ExeOwner);
  QProcess probe;
  withoutOverride(probe);
  probe.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("touch ") + path(QStringLiteral("probe/x"))});
  probe.waitForFinished();
  if (probe.exitCode() == 0) GTEST_SKIP() << "a folder cannot be made read-only for this user here";
  const std::vector<Fault> faults{
      {"read_only",
       [withoutOverride](ProgramCrash &t, const QString &name) -> Prepare {
         QDir().mkpath(t.path(name) + QStringLiteral("/out1"));
         QFile::setPermissions(t.path(name) + QStringLiteral("/out1"), QFile::ReadOwner | QFile::ExeOwner);
         return withoutOverride;
       },
       [](ProgramCrash &t, const QString &name) {
         QFile::setPermissions(t.path(name) + QStringLiteral("/out1"),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
       },
       QStringLiteral("Das Verzeichnis ") + path(QStringLiteral("read_only/out1/Temp/")) +
           QStringLiteral(" konnte nicht angelegt werden."),
       nullptr},
  };
  expectFaultsHeal(*this, faults);
}

// An exception that leaves a pass: under "terminate" the run ends with exit
// code 1 and an error row, never by the signal of an uncaught exception;
// under autostart the next timer pass delivers.
TEST_F(ProgramCrash, AnExceptionLeavingAPassIsRecordedAndTheScheduleGoesOn) {
  installServer(QStringLiteral("thrown"));
  EXPECT_EQ(runProgram(QStringLiteral("thrown"), faultEnvironment("stamp", 1, "throw")), 1) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("thrown")), QStringList{QStringLiteral("Unerwarteter Fehler")});
  EXPECT_EQ(participantState(QStringLiteral("thrown"), "K01"), QStringLiteral("nie|0"));

  installServer(QStringLiteral("scheduled"));
  execute(QStringLiteral("scheduled"), QStringLiteral("insert into kvd_s172201 (id, sid, bez, params, deleted) values "
                                                      "('P', 1, 'x', 'time_int=1' || char(13, 10) || 'autostart=1', 0)"));
  QProcess process;
  startProgram(process, QStringLiteral("scheduled"), faultEnvironment("stamp", 1, "throw"), {});
  const QString unstamped = QStringLiteral("select count(*) from kvd_s1722 where last_repli is null");
  for (int i = 0; i < 2400 && query(QStringLiteral("scheduled"), unstamped) != QLatin1String("0") &&
                  process.state() != QProcess::NotRunning;
       ++i)
    QThread::msleep(50);
  process.terminate();
  EXPECT_EQ(finish(process, QStringLiteral("scheduled")), 1) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("scheduled")), QStringList{QStringLiteral("Unerwarteter Fehler")});
  expectDelivered(QStringLiteral("scheduled"));
}

}  // namespace
