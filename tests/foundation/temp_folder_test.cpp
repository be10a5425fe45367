// The temporary working folder in the user's own folder, its lock against
// other instances, and temporary file names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/path_routines.h"
#include "foundation/temp_folder.h"
#include "platform/ui_service.h"
#include "platform/user_folders.h"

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
  // The user's folder below the temporary path, which holds the working
  // folders.
  QString userFolder() const { return dir_.path() + QStringLiteral("/nmq-") + QString::number(::geteuid()); }
  QString numbered(const char *n) const {
    return userFolder() + QLatin1Char('/') + applicationName() + QLatin1Char('.') + QLatin1String(n);
  }
  void makeLeftover(const char *n) const {
    ::mkdir(QFile::encodeName(userFolder()).constData(), 0700);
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
  EXPECT_EQ(QFile::permissions(userFolder()) & others, 0);
  EXPECT_TRUE(QFile::permissions(folder) & QFileDevice::WriteOwner);
  const QString temp = getTempFileName();
  EXPECT_TRUE(temp.startsWith(folder + QStringLiteral("$")));
  EXPECT_TRUE(temp.endsWith(QStringLiteral(".tmp")));
  EXPECT_EQ(QFileInfo(temp).size(), 0);
}

// Spools of the platform (the deflate's) lie in the working folder, and
// without one in the user's own folder, never in the shared temporary path.
TEST_F(TempFolderTest, ScratchFilesFollowTheWorkingFolder) {
  EXPECT_EQ(scratchFolder(), userFolder() + QLatin1Char('/'));
  const QString folder = CreateTempWorkFolder();
  EXPECT_EQ(scratchFolder(), folder);
  releaseTempWorkFolder();
  EXPECT_EQ(scratchFolder(), userFolder() + QLatin1Char('/'));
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

// Every name taken (here by files, as by another instance's folders) and
// no user folder to be had end alike: no working folder, and the error.
TEST_F(TempFolderTest, NoFolderPossibleShowsTheError) {
  const QString missing = dir_.path() + QStringLiteral("/missing");
  const QString taken = userFolder() + QLatin1Char('/') + applicationName();
  const struct {
    const char *what;
    QString tempPath;
    QString base;  // as the error names it
    int boxes;     // the user folder's refusal comes first
  } cases[] = {
      {"every name taken", dir_.path(), taken, 1},
      {"no temporary path", missing, missing + QStringLiteral("/nmq-") + QString::number(::geteuid()) +
                                         QLatin1Char('/') + applicationName(), 2},
  };
  ::mkdir(QFile::encodeName(userFolder()).constData(), 0700);
  for (int n = 0; n < 1000; ++n) {
    QFile name(taken + QLatin1Char('.') + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
    ASSERT_TRUE(name.open(QIODevice::WriteOnly));
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUiGuard ui;
    qputenv("TMPDIR", c.tempPath.toLocal8Bit());
    EXPECT_EQ(CreateTempWorkFolder(), QString());
    ASSERT_EQ(ui->records().size(), c.boxes);
    EXPECT_EQ(ui->records().last().message.kind, mtError);
    EXPECT_EQ(ui->records().last().message.text.toUtf8(),
              (QStringLiteral("Es konnte kein temporärer Ordner angelegt werden:\r\n\r\n") + c.base +
               QStringLiteral(".000 .. 999\r\n\r\nDas Programm wird beendet."))
                  .toUtf8());
    EXPECT_EQ(getTempPath(), c.tempPath + QLatin1Char('/'));
  }
}

// A user folder that others may enter, that is a link, or (where the test
// may give it away) that belongs to another user is not used: another user
// could have taken its names or could reach the working folder.
TEST_F(TempFolderTest, AUserFolderNotTheUsersAloneIsNotUsed) {
  const QByteArray userName = QFile::encodeName(userFolder());
  const QByteArray ownName = QFile::encodeName(dir_.path() + QStringLiteral("/own"));
  const char *user = userName.constData();
  const char *own = ownName.constData();
  const char *notAlone = " gehört einem anderen Benutzer oder ist für andere zugänglich und wird nicht verwendet.";
  const struct {
    const char *what;
    std::function<bool()> make;
    const char *reason;
  } cases[] = {
      {"open to others", [&] { return ::mkdir(user, 0755) == 0 && ::chmod(user, 0755) == 0; }, notAlone},
      {"a link", [&] { return ::mkdir(own, 0700) == 0 && ::symlink(own, user) == 0; },
       " ist eine symbolische Verknüpfung und wird nicht verwendet."},
      {"another user's", [&] { return ::geteuid() == 0 && ::mkdir(user, 0700) == 0 && ::chown(user, 65534, 65534) == 0; },
       notAlone},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(userFolder()).removeRecursively();
    QFile::remove(userFolder());
    QDir(dir_.path() + QStringLiteral("/own")).removeRecursively();
    if (!c.make()) continue;  // not possible for this user
    ScriptedUiGuard ui;
    EXPECT_EQ(CreateTempWorkFolder(), QString());
    ASSERT_EQ(ui->records().size(), 2);
    EXPECT_EQ(ui->records()[0].message.text, QStringLiteral("Das Verzeichnis ") + userFolder() + QLatin1Char('/') +
                                                 QString::fromUtf8(c.reason));
    EXPECT_TRUE(QDir(userFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  }
}

}  // namespace
