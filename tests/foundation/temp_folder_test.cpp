// The temporary working folder, its lock against other instances, and
// temporary file names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include "foundation/path_routines.h"
#include "foundation/temp_folder.h"
#include "platform/ui_service.h"

namespace {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTmp_ = qgetenv("TMPDIR");
    savedSession_ = qgetenv("SESSIONNAME");
    qputenv("TMPDIR", dir_.path().toLocal8Bit());
    qunsetenv("SESSIONNAME");
    releaseTempWorkFolder();
  }
  void TearDown() override {
    releaseTempWorkFolder();
    qputenv("TMPDIR", savedTmp_);
    if (savedSession_.isEmpty()) qunsetenv("SESSIONNAME");
    else qputenv("SESSIONNAME", savedSession_);
  }
  QString numbered(const char *n) const {
    return dir_.path() + QLatin1Char('/') + applicationName() + QLatin1Char('.') + QLatin1String(n);
  }
  void makeLeftover(const char *n) const {
    ASSERT_TRUE(QDir().mkpath(numbered(n)));
    QFile f(numbered(n) + QStringLiteral("/$1.tmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QTemporaryDir dir_;
  QByteArray savedTmp_, savedSession_;
};

TEST_F(TempFolderTest, SystemPathUntilTheWorkingFolderExists) {
  EXPECT_EQ(getTempPath(), dir_.path() + QLatin1Char('/'));
  const QString folder = CreateTempWorkFolder();
  EXPECT_EQ(folder, numbered("000") + QLatin1Char('/'));
  EXPECT_EQ(getTempPath(), folder);
  EXPECT_EQ(getTempPath(true), dir_.path() + QLatin1Char('/'));
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFile::permissions(folder) & others, 0);
  EXPECT_TRUE(QFile::permissions(folder) & QFileDevice::WriteOwner);
  const QString temp = getTempFileName();
  EXPECT_TRUE(temp.startsWith(folder + QStringLiteral("$")));
  EXPECT_TRUE(temp.endsWith(QStringLiteral(".tmp")));
  EXPECT_EQ(QFileInfo(temp).size(), 0);
}

TEST_F(TempFolderTest, ConsoleCleanUpSparesFoldersOfRunningInstances) {
  // Another running instance holds .000; .001 and .002 are leftovers.
  makeLeftover("000");
  QLockFile other(numbered("000") + QStringLiteral(".lock"));
  ASSERT_TRUE(other.tryLock(0));
  makeLeftover("001");
  makeLeftover("002");
  EXPECT_EQ(CreateTempWorkFolder(), numbered("001") + QLatin1Char('/'));
  EXPECT_TRUE(QFile::exists(numbered("000") + QStringLiteral("/$1.tmp")));
  EXPECT_FALSE(QFile::exists(numbered("001") + QStringLiteral("/$1.tmp")));
  EXPECT_FALSE(QFileInfo::exists(numbered("002")));
}

TEST_F(TempFolderTest, TwoInstancesEachKeepTheirFolder) {
  const QString first = CreateTempWorkFolder();
  QFile f(first + QStringLiteral("work.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The second start sees the first one's lock: its folder survives the
  // clean-up and the second gets the next number.
  QLockFile firstLock(numbered("000") + QStringLiteral(".lock"));
  EXPECT_FALSE(firstLock.tryLock(0));
  setTempFolder(QString());
  const QString second = CreateTempWorkFolder();
  EXPECT_EQ(second, numbered("001") + QLatin1Char('/'));
  EXPECT_TRUE(QFile::exists(first + QStringLiteral("work.txt")));
}

TEST_F(TempFolderTest, LockOfAnEndedInstanceIsTakenOverAtTheConsole) {
  // A crashed instance leaves its folder and its lock file behind; the lock
  // names a process that no longer runs.
  QProcess ended;
  ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
  ASSERT_TRUE(ended.waitForFinished());
  const QByteArray pid = ended.readAllStandardOutput().trimmed();
  makeLeftover("000");
  QFile lock(numbered("000") + QStringLiteral(".lock"));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(pid + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
             QSysInfo::machineHostName().toUtf8() + '\n');
  lock.close();
  EXPECT_EQ(CreateTempWorkFolder(), numbered("000") + QLatin1Char('/'));
  EXPECT_FALSE(QFile::exists(numbered("000") + QStringLiteral("/$1.tmp")));
}

TEST_F(TempFolderTest, RemoteLogonLeavesLeftoversAlone) {
  qputenv("SESSIONNAME", "RDP-Tcp#3");
  makeLeftover("000");
  makeLeftover("001");
  EXPECT_EQ(CreateTempWorkFolder(), numbered("002") + QLatin1Char('/'));
  EXPECT_TRUE(QFile::exists(numbered("000") + QStringLiteral("/$1.tmp")));
}

TEST_F(TempFolderTest, NoFolderPossibleShowsTheError) {
  ScriptedUiGuard ui;
  qputenv("TMPDIR", (dir_.path() + QStringLiteral("/missing")).toLocal8Bit());
  EXPECT_EQ(CreateTempWorkFolder(), QString());
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].message.kind, mtError);
  EXPECT_EQ(ui->records()[0].message.text.toUtf8(),
            (QStringLiteral("Es konnte kein temporärer Ordner angelegt werden:\r\n\r\n") + dir_.path() +
             QStringLiteral("/missing/") + applicationName() +
             QStringLiteral(".000 .. 999\r\n\r\nDas Programm wird beendet."))
                .toUtf8());
  EXPECT_EQ(getTempPath(), dir_.path() + QStringLiteral("/missing/"));
}

}  // namespace
