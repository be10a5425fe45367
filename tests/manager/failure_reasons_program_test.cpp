// What "syncomat terminate" tells its operator when something fails: a
// start without the installation's data id ends with the start's exit code
// and one error row, and makes one settings row that later starts read; a
// row of the run protocol that the database refuses ends the pass with
// exit code 1, said on the error channel and in the program's protocol
// file; a full output folder or user folder fails the export with the
// system's reason in its row, on the error channel and, where it can be
// written, in the protocol file; a file-size limit fails the export alike,
// and a full user folder fails an import that cannot write its protocol
// file. The full folders are small file systems
// that the child mounts for itself in a namespace of its own, gone with it.
#include <QDir>
#include <QDirIterator>
#include <signal.h>
#include <sys/resource.h>

#include "foundation/system_information.h"
#include "tests/manager/program_fixture.h"

namespace {

const QString kFullDisk = QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar");

class FailureReasons : public ProgramTest {
 protected:
  void installServer() { installCustomerServer(kServer); }
  QString protocolFiles() const { return ProgramTest::protocolFiles(kServer); }

  // Whether the child can mount a file system in a namespace of its own
  // (root can; another user where the kernel lets it).
  bool namespacesAvailable() {
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("sh"),
                 QStringLiteral("-c"), QStringLiteral("mount -t tmpfs tmpfs \"$1\""), QStringLiteral("sh"), dir.path()});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
  }

  // "syncomat terminate" with a full file system of 128 KB on folder, made
  // for the child alone: the folder holds nothing else while it runs but
  // the files of the folder seed, when one is given.
  int runWithFullFolder(const QString &folder, const QString &seed = QString()) {
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    process.setWorkingDirectory(path(kServer));
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=128k,mode=0700 tmpfs \"$1\" || exit 99; "
        "[ -z \"$4\" ] || cp \"$4\"/* \"$1\"/ || exit 99; "
        "dd if=/dev/zero of=\"$1/voll\" bs=4k 2>/dev/null; exec \"$2\" terminate \"inipath=$3\"");
    process.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                              QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                              QStringLiteral("sh"), folder, program, path(kServer), seed});
    return finish(process, kServer);
  }

  // Moves the archive of the server's first run from "out" into folder,
  // and deletes the customer it carries.
  void sendBack(const QString &folder) {
    ASSERT_EQ(runProgram(kServer), 0) << output.data();
    ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    for (const QString &archive : QDir(path(QStringLiteral("out"))).entryList({QStringLiteral("*.zip")}))
      ASSERT_TRUE(QFile::rename(path(QStringLiteral("out/")) + archive, path(folder + QLatin1Char('/')) + archive));
    execute(kServer, QStringLiteral("delete from kvd_d20"));
  }

  const QString kServer = QStringLiteral("server");
};

// Without its kvd_S00 row, or with two, the start fails as a set-up fault
// does (exit code 2) with one error row, and passes nothing. The settings
// row the first start makes has no number; the next start finds it, so
// that two starts leave one row and a setting written into it by SQL takes
// effect once the data id is there.
TEST_F(FailureReasons, AStartWithoutItsDataIdEndsWithTheStartsExitCode) {
  installServer();
  const struct {
    const char *rows;
    const char *error;
  } cases[] = {{"", "Fehler: kein Datensatz in Tabelle S00 gefunden."},
               {"insert into kvd_S00 (id, sid, dat_id) values ('S00B', 2, 2)",
                "Fehler: zu viele Datensaetze in Tabelle S00 gefunden."}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error);
    execute(kServer, QStringLiteral("delete from kvd_d1722; delete from kvd_s172201; delete from kvd_S00"));
    if (*c.rows) {
      execute(kServer, QStringLiteral("insert into kvd_S00 (id, sid, dat_id) values ('S00A', 1, 1)"));
      execute(kServer, QLatin1String(c.rows));
    }
    output.clear();
    for (int start = 0; start < 2; ++start) EXPECT_EQ(runProgram(kServer), 2) << output.data();
    EXPECT_EQ(errorRows(kServer), QStringList(2, QLatin1String(c.error)));
    EXPECT_EQ(output.count(c.error), 2) << output.data();
    EXPECT_EQ(rowTexts(kServer, QStringLiteral("select count(*) || '|' || ifnull(max(sid), 'ohne') from kvd_s172201")),
              QStringList{"1|ohne"});
    EXPECT_EQ(participantState(kServer, QStringLiteral("K01")), QStringLiteral("nie|0"));
  }
  execute(kServer, QStringLiteral("delete from kvd_S00 where id = 'S00B'"));
  execute(kServer, QStringLiteral("update kvd_s172201 set params = params || char(13, 10) || 'terminate=1'"));
  QProcess process;
  startProgram(process, kServer, programEnvironment(), {});
  EXPECT_EQ(finish(process, kServer), 0) << output.data();
  EXPECT_EQ(rowTexts(kServer, QStringLiteral("select count(*) from kvd_s172201")), QStringList{"1"});
  EXPECT_NE(participantState(kServer, QStringLiteral("K01")), QStringLiteral("nie|0"));
}

// The database refuses the import's row: the pass exits 1, and the row's
// text goes with the database's reason to the error channel and into the
// program's protocol file of the day. The rows after it are saved, and
// only the lost one is said.
TEST_F(FailureReasons, ARowOfTheRunProtocolThatIsNotSavedEndsThePassWithExitCode1) {
  installServer();
  execute(kServer, QStringLiteral("create trigger voll before insert on kvd_d1722 when new.bez like 'Import%' "
                                  "begin select raise(abort, 'kein Platz'); end"));
  EXPECT_EQ(runProgram(kServer), 1) << output.data();
  const QString said = QStringLiteral("Die Protokollzeile konnte nicht gespeichert werden: Import für Gegenseite");
  EXPECT_TRUE(QString::fromUtf8(output).contains(said)) << output.data();
  EXPECT_EQ(output.count("Die Protokollzeile konnte nicht"), 1) << output.data();
  EXPECT_EQ(rowTexts(kServer, QStringLiteral("select bez from kvd_d1722 where bez like 'Export%Ok' or bez in "
                                             "('Programmende', 'Import für Gegenseite') order by rowid"))
                .size(),
            2);
  const QString files = protocolFiles();
  const qsizetype at = files.indexOf(QStringLiteral("/Protokolle/syncomat Protokoll "));
  ASSERT_GE(at, 0) << files.toStdString();
  EXPECT_TRUE(files.mid(at).contains(said + QStringLiteral(" - Import-Dateien: 0")) &&
              files.mid(at).contains(QStringLiteral("kein Platz")))
      << files.toStdString();
}

// A file-size limit (ulimit -f) fails the export's write with the system's
// reason, as a full disk does: an error row and exit code 1, never the
// end of the process by its signal.
TEST_F(FailureReasons, AFileSizeLimitFailsTheExportWithAnErrorRow) {
  installServer();
  // The transport file holds the value a third larger than the database
  // does, which is left room to grow.
  execute(kServer, QStringLiteral("update kvd_d20 set name = hex(randomblob(1500000))"));
  const rlim_t limit = rlim_t(QFileInfo(database(kServer)).size() + 128 * 1024);
  QProcess process;
  process.setChildProcessModifier([limit] {
    ::signal(SIGXFSZ, SIG_DFL);
    const struct rlimit size = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
  });
  startProgram(process, kServer, programEnvironment());
  EXPECT_EQ(finish(process, kServer), 1) << output.data();
  const QString tooLarge = QStringLiteral("Die Datei überschreitet die zulässige Größe");
  EXPECT_TRUE(QString::fromUtf8(output).contains(tooLarge)) << output.data();
  const QStringList prot = rowTexts(kServer, QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER' and bez "
                                                            "like 'Export für Gegenseite - %Fehler'"));
  ASSERT_EQ(prot.size(), 1) << errorRows(kServer).join(u'\n').toStdString();
  EXPECT_TRUE(prot.first().contains(tooLarge)) << prot.first().toStdString();
  EXPECT_EQ(participantState(kServer, QStringLiteral("K01")), QStringLiteral("nie|2"));
}

struct FullFolder {
  const char *name;
  const char *folder;  // below the test's folder; the user's below the installation's
  bool protocolFile;   // the reason also stands in the run's protocol file
};
void PrintTo(const FullFolder &full, std::ostream *out) { *out << full.name; }

class FullFolderRun : public FailureReasons, public ::testing::WithParamInterface<FullFolder> {};

// The export fails; its row's prot names the folder's file and the
// system's reason, which the error channel says too.
TEST_P(FullFolderRun, FailsTheExportWithTheSystemsReason) {
  installServer();
  if (!namespacesAvailable()) GTEST_SKIP() << "no mount namespace for the child: the kernel refuses it here";
  const QString folder = GetParam().folder[0] == 'o'
                             ? path(QLatin1String(GetParam().folder))
                             : path(kServer) + QStringLiteral("/user/") + getUserName() + QStringLiteral("/Protokolle");
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_EQ(runWithFullFolder(folder), 1) << output.data();
  const QStringList prot = rowTexts(kServer, QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER' and bez "
                                                            "like 'Export für Gegenseite - %Fehler'"));
  ASSERT_EQ(prot.size(), 1) << errorRows(kServer).join(u'\n').toStdString() << output.data();
  const qsizetype at = prot.first().indexOf(folder + QLatin1Char('/'));
  EXPECT_GE(at, 0) << prot.first().toStdString();
  EXPECT_GT(prot.first().indexOf(kFullDisk, at), at) << prot.first().toStdString();
  EXPECT_TRUE(QString::fromUtf8(output).contains(kFullDisk)) << output.data();
  if (GetParam().protocolFile) {
    EXPECT_TRUE(protocolFiles().contains(kFullDisk)) << protocolFiles().toStdString();
  }
  EXPECT_EQ(participantState(kServer, QStringLiteral("K01")), QStringLiteral("nie|2"));
}

// An import whose protocol file cannot be written fails its run, with the
// reason in its row and on the error channel; the file's rows stay
// imported and the file is gone, so that it is not imported again.
TEST_F(FailureReasons, AnImportWithAFullUserFolderFailsWithTheReason) {
  installServer();
  if (!namespacesAvailable()) GTEST_SKIP() << "no mount namespace for the child: the kernel refuses it here";
  // The archive it sent comes back, and brings the customer deleted since.
  sendBack(QStringLiteral("in"));
  writeProgramFiles(kServer, QStringLiteral("-9999"));
  const QString folder = path(kServer) + QStringLiteral("/user/") + getUserName() + QStringLiteral("/Protokolle");
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_EQ(runWithFullFolder(folder), 1) << output.data();
  const QStringList prot = rowTexts(kServer, QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER' and bez "
                                                            "like 'Import für Gegenseite - %Fehler'"));
  ASSERT_EQ(prot.size(), 1) << errorRows(kServer).join(u'\n').toStdString() << output.data();
  const QString fault = QStringLiteral("Die Protokolldatei ") + folder + QLatin1Char('/');
  EXPECT_TRUE(prot.first().contains(fault) && prot.first().contains(kFullDisk)) << prot.first().toStdString();
  EXPECT_TRUE(QString::fromUtf8(output).contains(fault)) << output.data();
  EXPECT_EQ(rowTexts(kServer, QStringLiteral("select id from kvd_d20")), QStringList{"C1"});
  EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList({QStringLiteral("*.trp")}, QDir::Files), QStringList());
}

// An archive that cannot be unpacked into a full input folder fails the
// import with the system's reason in its row, on the error channel and in
// the run's protocol file; the customer it carries waits with it.
TEST_F(FailureReasons, AFullInputFolderFailsTheImportWithTheSystemsReason) {
  installServer();
  if (!namespacesAvailable()) GTEST_SKIP() << "no mount namespace for the child: the kernel refuses it here";
  sendBack(QStringLiteral("waiting"));
  EXPECT_EQ(runWithFullFolder(path(QStringLiteral("in")), path(QStringLiteral("waiting"))), 1) << output.data();
  const QStringList prot = rowTexts(kServer, QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER' and bez "
                                                            "= 'Import für Gegenseite - Fehler'"));
  ASSERT_EQ(prot.size(), 1) << errorRows(kServer).join(u'\n').toStdString() << output.data();
  EXPECT_TRUE(prot.first().contains(kFullDisk)) << prot.first().toStdString();
  EXPECT_TRUE(QString::fromUtf8(output).contains(kFullDisk)) << output.data();
  EXPECT_TRUE(protocolFiles().contains(kFullDisk)) << protocolFiles().toStdString();
  EXPECT_EQ(rowTexts(kServer, QStringLiteral("select count(*) from kvd_d20")), QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(FailureReasons, FullFolderRun,
                         ::testing::Values(FullFolder{"OutputFolder", "out", true},
                                           FullFolder{"UserFolder", "Protokolle", false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
