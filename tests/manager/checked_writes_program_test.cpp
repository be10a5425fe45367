// Every file a pass writes is on the disk before it counts: one system
// call fails in a real "syncomat terminate" (the write of a checksum
// sidecar, the write of an archive, the rename that publishes an archive),
// made to fail by the preloaded library. The pass exits 1 and says the
// system's reason on the error channel and in the run protocol; the
// participant is not stamped and nothing of its run reaches the output
// folder; so is a sidecar emptied before its file is packed. The next
// pass, with the fault gone, delivers every row once and leaves nothing
// waiting. A damaged file at the receiver is mended as its error row's
// page says.
#include <signal.h>

#include "tests/fail_calls.h"
#include "tests/manager/customer_installation.h"

namespace {

const QString kFullDisk = QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
const QString kIoError = QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");

// The call to fail: the first of those whose path holds pathPart.
FailCall failing(const char *call, const QString &pathPart, const char *error) {
  FailCall fail;
  fail.call = QLatin1String(call);
  fail.pathPart = pathPart;
  fail.error = QLatin1String(error);
  return fail;
}

struct WriteFault {
  const char *name;
  FailCall call;
  QString reason;  // the system's, as the pass says it
};
void PrintTo(const WriteFault &fault, std::ostream *out) { *out << fault.name; }

class WriteFaults : public CustomerProgramTest {
 protected:
  // A pass of the installation with the call made to fail (none when
  // call.call is empty): its exit code; what it said on the error channel
  // goes to errors.
  int runPass(const QString &name, const FailCall &call, QString &errors) {
    QProcessEnvironment env = programEnvironment();
    if (!call.call.isEmpty()) addFailCall(env, call);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(path(name));
    process.start(program, {QStringLiteral("terminate"), QStringLiteral("inipath=") + path(name)});
    if (!process.waitForFinished(runHangsAfterMs())) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "the pass did not end";
      return -1;
    }
    errors = QString::fromUtf8(process.readAllStandardError());
    output += process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  // The bez and prot of the installation's error rows, one text.
  QString errorProtocol(const QString &name) {
    return rowTexts(name, QStringLiteral("select bez || char(10) || ifnull(prot, '') from kvd_d1722 "
                                         "where code = 'FEHLER'"))
        .join(u'\n');
  }
};

class CheckedWrites : public WriteFaults, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(CheckedWrites, AFailedWriteFailsThePassAndTheNextPassDelivers) {
  const WriteFault &fault = GetParam();
  const QString name = QLatin1String(fault.name);
  installServer(name);
  QString errors;
  EXPECT_EQ(runPass(name, fault.call, errors), 1) << errors.toStdString();
  EXPECT_TRUE(errors.contains(fault.reason)) << errors.toStdString();
  const QString rows = errorProtocol(name);
  EXPECT_TRUE(rows.contains(fault.reason)) << rows.toStdString();
  // The first participant's run met the fault: not stamped, nothing of it
  // published, nothing of it staged.
  EXPECT_EQ(participantState(name, QStringLiteral("K01")), QStringLiteral("nie|2"));
  EXPECT_EQ(QDir(path(name) + QStringLiteral("/out1")).entryList({QStringLiteral("*.zip*")}, QDir::Files),
            QStringList());
  EXPECT_EQ(runPass(name, FailCall(), errors), 0) << errors.toStdString() << output.data();
  expectDelivered(name);
}

// The sidecar's temporary name starts with its own; the archive library
// writes the archive under a name that starts with the archive's and
// renames it (its writes go through the C library's buffers, which the
// preloaded library does not see), and the run syncs it; the staged copy
// of an archive ends ".part" until its rename.
INSTANTIATE_TEST_SUITE_P(
    OneCall, CheckedWrites,
    ::testing::Values(WriteFault{"sidecar_full", failing("write", QStringLiteral(".trp.md5"), "ENOSPC"), kFullDisk},
                      WriteFault{"sidecar_io", failing("write", QStringLiteral(".trp.md5"), "EIO"), kIoError},
                      WriteFault{"archive_sync", failing("fsync", QStringLiteral("_trp.zip"), "EIO"), kIoError},
                      WriteFault{"archive_rename", failing("rename", QStringLiteral("_trp.zip"), "ENOSPC"), kFullDisk},
                      WriteFault{"publish_rename", failing("rename", QStringLiteral(".part"), "EIO"), kIoError}),
    [](const ::testing::TestParamInfo<WriteFault> &info) { return std::string(info.param.name); });

// A sidecar emptied after it was written, before the run packs it: the
// run packs nothing, publishes nothing and is not stamped; the next pass
// writes the file and its sidecar anew and delivers.
TEST_F(WriteFaults, AnEmptiedSidecarIsNeitherPackedNorPublished) {
  const QString name = QStringLiteral("emptied");
  installServer(name);
  QProcess halted;
  startProgram(halted, name, faultEnvironment("export-done", 1, "stop"));
  ASSERT_TRUE(waitUntilHalted(halted));
  const QString folder = runFolder(name, path(name) + QStringLiteral("/out1"));
  const QStringList sidecars = QDir(folder).entryList({QStringLiteral("*.trp.md5")}, QDir::Files);
  ASSERT_EQ(sidecars.size(), 1);
  write(folder + QLatin1Char('/') + sidecars.first(), QByteArray());
  ::kill(pid_t(halted.processId()), SIGCONT);
  EXPECT_EQ(finish(halted, name), 1) << output.data();
  const QString said = QStringLiteral("Die Prüfsummendatei zur Datei ") + folder + QLatin1Char('/');
  EXPECT_TRUE(QString::fromUtf8(output).contains(said)) << output.data();
  EXPECT_TRUE(errorProtocol(name).contains(said)) << errorProtocol(name).toStdString();
  EXPECT_EQ(participantState(name, QStringLiteral("K01")), QStringLiteral("nie|2"));
  EXPECT_EQ(QDir(path(name) + QStringLiteral("/out1")).entryList({QStringLiteral("*.zip*")}, QDir::Files),
            QStringList());
  QString errors;
  EXPECT_EQ(runPass(name, FailCall(), errors), 0) << errors.toStdString() << output.data();
  expectDelivered(name);
}

// A file that does not match its sidecar waits in the receiver's input
// folder at every pass; the action its error row's page gives mends it:
// the file and its sidecar removed there, the sender's stamp of the
// receiver emptied, and the sender's next pass brings the rows.
class DamagedFile : public ProgramTest {
 protected:
  void install(const QString &name, int datId, const QString &peer, const QString &in, const QString &out,
               const QString &row) {
    ProgramTest::install(
        name, datId,
        customerExchange() +
            QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                           "s50_sid) values ('P1', 1001, '%1', 'Gegenseite', '%2', '%3', '06:00', -1);\r\n"
                           "insert into kvd_d20 (id, name, upd_date) values ('%4', 'Kunde %4', "
                           "to_date('07.03.2024 10:00', 'dd.mm.yyyy hh24:mi'))")
                .arg(peer, path(in), path(out), row));
  }
};

TEST_F(DamagedFile, TheActionThePageGivesMendsIt) {
  for (const char *folder : {"to_server", "to_client"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
  install(QStringLiteral("server"), 1, QStringLiteral("K01"), QStringLiteral("to_server"), QStringLiteral("to_client"),
          QStringLiteral("A1"));
  install(QStringLiteral("client"), 2, QStringLiteral("S"), QStringLiteral("to_client"), QStringLiteral("to_server"),
          QStringLiteral("B1"));
  ASSERT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  // The server's archive, unpacked as the receiver would, with a sidecar
  // that does not speak for its file.
  const QString in = path(QStringLiteral("to_client/"));
  const QStringList archives = QDir(in).entryList({QStringLiteral("*.zip")}, QDir::Files);
  ASSERT_EQ(archives.size(), 1);
  ASSERT_TRUE(unzipToFolder(in, in + archives.first(), false, false));
  ASSERT_TRUE(QFile::remove(in + archives.first()));
  const QStringList sidecars = QDir(in).entryList({QStringLiteral("*.md5")}, QDir::Files);
  ASSERT_EQ(sidecars.size(), 1);
  write(in + sidecars.first(), QByteArray(32, '0'));
  for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER' and "
                                                           "prot like '%Die Datei ist beschädigt.%'")),
            QStringLiteral("2"));
  // The action.
  QString file = sidecars.first();
  file.chop(4);
  ASSERT_TRUE(QFile::remove(in + file) && QFile::remove(in + sidecars.first()));
  execute(QStringLiteral("server"), QStringLiteral("update kvd_s1722 set last_repli = null where code = 'K01'"));
  for (const char *name : {"server", "client"}) EXPECT_EQ(runProgram(QLatin1String(name)), 0) << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select id from kvd_d20 order by id")), "A1,B1");
  EXPECT_EQ(QDir(in).entryList(QDir::Files), QStringList());
}

}  // namespace
