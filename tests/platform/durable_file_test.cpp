// Writing a whole file: the old file stands until the new one is on the
// disk, and a write, sync or rename that fails leaves it so, with nothing
// beside it and the system's reason. The failures are made by the
// preloaded library in a worker process of this program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "platform/durable_file.h"
#include "tests/fail_calls.h"
#include "tests/file_size_limit.h"
#include "tests/worker_process.h"

namespace {

QByteArray readAll(const QString &name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

void writePlain(const QString &name, const QByteArray &bytes) {
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
// The owner's, group's and others' bits, without the user's that mirror
// the owner's.
const QFile::Permissions kModeBits = QFile::Permissions::fromInt(0x7077);

// A new file, and one that replaces an old one: the old one's permissions
// go to the new one, and no other name is left in the folder.
TEST(DurableFile, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("verbindung.ini"));
  QString reason;
  ASSERT_TRUE(writeFileDurably(name, "erst", reason)) << reason.toStdString();
  EXPECT_EQ(readAll(name), "erst");
  ASSERT_TRUE(QFile::setPermissions(name, kOwnerOnly));
  ASSERT_TRUE(writeFileDurably(name, QByteArray(300000, 'x'), reason)) << reason.toStdString();
  EXPECT_EQ(readAll(name), QByteArray(300000, 'x'));
  EXPECT_EQ(QFile::permissions(name) & kModeBits, kOwnerOnly);
  ASSERT_TRUE(writeFileDurably(name, QByteArray(), reason)) << reason.toStdString();
  EXPECT_EQ(QFileInfo(name).size(), 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"verbindung.ini"});
  // A name as long as a name may be: the temporary one beside it is cut.
  const QString longest = dir.filePath(QString(251, u'x') + QStringLiteral(".md5"));
  ASSERT_TRUE(writeFileDurably(longest, "lang", reason)) << reason.toStdString();
  EXPECT_EQ(readAll(longest), "lang");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
}

// A link under the name is replaced by the file; what it led to stays.
TEST(DurableFile, ALinkUnderTheNameIsReplacedNotWrittenThrough) {
  QTemporaryDir dir;
  const QString elsewhere = dir.filePath(QStringLiteral("anderswo"));
  writePlain(elsewhere, "fremd");
  const QString name = dir.filePath(QStringLiteral("summe.md5"));
  ASSERT_TRUE(QFile::link(elsewhere, name));
  QString reason;
  ASSERT_TRUE(writeFileDurably(name, "eigen", reason)) << reason.toStdString();
  EXPECT_FALSE(QFileInfo(name).isSymLink());
  EXPECT_EQ(readAll(name), "eigen");
  EXPECT_EQ(readAll(elsewhere), "fremd");
}

// A device is written where it stands, never replaced by a file.
TEST(DurableFile, ADeviceIsWrittenNotReplaced) {
  QString reason;
  EXPECT_TRUE(writeFileDurably(QStringLiteral("/dev/null"), "nichts", reason)) << reason.toStdString();
  EXPECT_FALSE(writeFileDurably(QStringLiteral("/dev/full"), "voll", reason));
  EXPECT_EQ(reason, QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar"));
  for (const char *device : {"/dev/null", "/dev/full"}) EXPECT_FALSE(QFileInfo(QLatin1String(device)).isFile()) << device;
}

// The worker: writes the file NMQ_DURABLE_FILE names (in place where the
// folder takes no new file, with NMQ_DURABLE_IN_PLACE; on a disk that
// holds NMQ_DURABLE_DISK bytes a file) and prints "ok" or the reason.
TEST(DurableFile, Worker) {
  const QString name = qEnvironmentVariable("NMQ_DURABLE_FILE");
  if (name.isEmpty()) GTEST_SKIP() << "runs only as the worker of the tests below";
  std::optional<FileSizeLimit> fullDisk;
  if (qEnvironmentVariableIsSet("NMQ_DURABLE_DISK")) fullDisk.emplace(qEnvironmentVariableIntValue("NMQ_DURABLE_DISK"));
  QString reason;
  const bool written =
      writeFileDurably(name, QByteArray(100000, 'n'), reason, qEnvironmentVariableIsSet("NMQ_DURABLE_IN_PLACE"));
  std::printf("\nergebnis=%s\n", written ? "ok" : reason.toUtf8().constData());
  std::fflush(stdout);
}

// The call to fail: the hit-th of those whose path holds pathPart.
FailCall failing(const char *call, const QString &pathPart, const char *error, int hit = 1) {
  FailCall fail;
  fail.call = QLatin1String(call);
  fail.pathPart = pathPart;
  fail.error = QLatin1String(error);
  fail.hit = hit;
  return fail;
}

// What the worker said of its write of name, with the failure call (and
// the in-place fallback when inPlace).
QString runWorker(const QString &name, const FailCall &call, bool inPlace = false, int diskBytes = 0) {
  QProcessEnvironment env = workerEnvironment();
  env.insert(QStringLiteral("NMQ_DURABLE_FILE"), name);
  if (inPlace) env.insert(QStringLiteral("NMQ_DURABLE_IN_PLACE"), QStringLiteral("1"));
  if (diskBytes > 0) env.insert(QStringLiteral("NMQ_DURABLE_DISK"), QString::number(diskBytes));
  addFailCall(env, call);
  QProcess worker;
  startWorker(worker, env, QStringLiteral("DurableFile.Worker"));
  if (!worker.waitForFinished(120000)) return QStringLiteral("<läuft noch>");
  const QString said = QString::fromUtf8(worker.readAllStandardOutput());
  const QString mark = QStringLiteral("\nergebnis=");
  const qsizetype at = said.lastIndexOf(mark);
  return at < 0 ? said : said.mid(at + mark.size()).section(QLatin1Char('\n'), 0, 0);
}

TEST(DurableFile, AFailedStepLeavesTheOldFileAndNoDebris) {
  const struct {
    const char *call;
    const char *error;
    const char *reason;
  } cases[] = {
      {"open", "EACCES", "Keine Berechtigung"},
      {"write", "ENOSPC", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
      {"write", "EIO", "Ein- oder Ausgabefehler des Datenträgers"},
      {"fsync", "EIO", "Ein- oder Ausgabefehler des Datenträgers"},
      {"close", "EIO", "Ein- oder Ausgabefehler des Datenträgers"},
      {"rename", "ENOSPC", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.error);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("daten.trp.md5"));
    writePlain(name, "alt");
    EXPECT_EQ(runWorker(name, failing(c.call, QStringLiteral("daten.trp.md5"), c.error)), QString::fromUtf8(c.reason));
    EXPECT_EQ(readAll(name), "alt");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"daten.trp.md5"});
  }
}

// The folder's sync fails after the rename: the new file has the name, and
// the failure is said all the same.
TEST(DurableFile, AFailedSyncOfTheFolderIsSaid) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("ordner"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString name = folder + QStringLiteral("/daten.ini");
  // The file's sync is the first under that folder, the folder's the second.
  EXPECT_EQ(runWorker(name, failing("fsync", QStringLiteral("/ordner"), "EIO", 2)),
            QStringLiteral("Ein- oder Ausgabefehler des Datenträgers"));
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"daten.ini"});
}

// A folder that takes no new file: with the fallback, a file that may be
// written is written where it stands.
TEST(DurableFile, AFolderThatTakesNoNewFileHasTheFileWrittenInPlace) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("programm.ini"));
  writePlain(name, "alt");
  EXPECT_EQ(runWorker(name, failing("open", QStringLiteral("programm.ini"), "EACCES"), true), QStringLiteral("ok"));
  EXPECT_EQ(readAll(name), QByteArray(100000, 'n'));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"programm.ini"});
}

// A settings file written in place on a disk without room for its new
// length stays as it was, whole, with the reason.
TEST(DurableFile, AFileWrittenInPlaceOnAFullDiskStaysWhole) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("programm.ini"));
  QByteArray old;
  for (int i = 0; old.size() < 20000; ++i) old += "[Abschnitt" + QByteArray::number(i) + "]\nSchluessel=Wert\n";
  writePlain(name, old);
  EXPECT_EQ(runWorker(name, failing("open", QStringLiteral("programm.ini"), "EACCES"), true, 60000),
            QStringLiteral("Die Datei überschreitet die zulässige Größe"));
  EXPECT_EQ(readAll(name), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"programm.ini"});
}

}  // namespace
