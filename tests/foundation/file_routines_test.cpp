// Copying, moving, renaming, deleting and listing files in real folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include "foundation/file_routines.h"
#include "foundation/folder_routines.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

namespace {

// Each test works in its own temporary folder. read returns a marker text when the file cannot be
// opened, so a missing file shows up in the comparison. leftovers lists files whose names begin
// with "$", hidden ones included, so tests can check that a failed copy left none behind.
class FileRoutinesTest : public ::testing::Test {
 protected:
  QString path(const QString &name) const { return dir_.path() + QLatin1Char('/') + name; }
  void write(const QString &name, const QByteArray &bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray read(const QString &name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QStringList leftovers() const {
    return QDir(dir_.path()).entryList({QStringLiteral("$*")}, QDir::Files | QDir::Hidden);
  }
  QTemporaryDir dir_;
  ScriptedUiGuard ui_;
};

TEST_F(FileRoutinesTest, CopyIntoFolderReplacesReadOnlyCopy) {
  write(QStringLiteral("a.txt"), "new");
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("out")));
  write(QStringLiteral("out/a.txt"), "old");
  QFile::setPermissions(path(QStringLiteral("out/a.txt")), QFileDevice::ReadOwner);
  // A target ending in a backslash names a folder, so the file is copied under its own name. The
  // last argument true lets it replace the read-only copy there, and no box appears on success.
  EXPECT_TRUE(copyFile(path(QStringLiteral("a.txt")), path(QStringLiteral("out\\")), true));
  EXPECT_EQ(read(QStringLiteral("out/a.txt")), QByteArray("new"));
  EXPECT_TRUE(ui_->records().isEmpty());
}

TEST_F(FileRoutinesTest, CopyOntoItselfThroughTwoSpellingsKeepsTheFile) {
  write(QStringLiteral("a.txt"), "data");
  // The "sub" folder must exist for "sub/.." to resolve, so both spellings point to a.txt. Copy
  // and move onto the file itself succeed and keep the data, as does copying through a symbolic
  // link.
  const QString other = dir_.path() + QStringLiteral("/./sub/../a.txt");
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
  EXPECT_TRUE(copyFile(path(QStringLiteral("a.txt")), other, true));
  EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("data"));
  EXPECT_TRUE(moveFile(path(QStringLiteral("a.txt")), other, true));
  EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("data"));
  ASSERT_TRUE(QFile::link(path(QStringLiteral("a.txt")), path(QStringLiteral("link.txt"))));
  EXPECT_TRUE(copyFile(path(QStringLiteral("link.txt")), path(QStringLiteral("a.txt")), false));
  EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("data"));
}

TEST_F(FileRoutinesTest, FailedReadLeavesOldTargetIntact) {
  write(QStringLiteral("t.txt"), "old");
  // Opens fine, but every read of it fails.
  const QString unreadable = QStringLiteral("/proc/self/mem");
  EXPECT_FALSE(copyFile(unreadable, path(QStringLiteral("t.txt")), true));
  EXPECT_EQ(read(QStringLiteral("t.txt")), QByteArray("old"));
  EXPECT_TRUE(leftovers().isEmpty());
  ASSERT_EQ(ui_->records().size(), 1);
  EXPECT_EQ(ui_->records()[0].message.kind, mtWarning);
  EXPECT_EQ(ui_->records()[0].message.text,
            QStringLiteral("Die Datei /proc/self/mem konnte nicht nach ") + path(QStringLiteral("t.txt")) +
                QStringLiteral(" kopiert werden. (Lesefehler von Diskette/Platte)"));
}

// A 100 KiB file size limit makes the write fail partway through the 256 KiB copy. SIGXFSZ is
// ignored so the process gets a write error instead of being killed. Limit and signal are restored
// right after the copy, before any assertion can leave the test. With the last argument false the
// failure shows no box.
TEST_F(FileRoutinesTest, WriteFailingHalfwayLeavesOldTargetIntact) {
  write(QStringLiteral("big.bin"), QByteArray(256 * 1024, 'x'));
  write(QStringLiteral("t.bin"), "old");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool copied = copyFile(path(QStringLiteral("big.bin")), path(QStringLiteral("t.bin")), false);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(copied);
  EXPECT_EQ(read(QStringLiteral("t.bin")), QByteArray("old"));
  EXPECT_TRUE(leftovers().isEmpty());
  EXPECT_TRUE(ui_->records().isEmpty());
}

// A missing source fails quietly with the flag false and shows an error box with it true. A blank
// name asks for a file name, and a given text replaces the default one.
TEST_F(FileRoutinesTest, MissingSourceAndBlankNames) {
  const QString missing = path(QStringLiteral("none.txt"));
  EXPECT_FALSE(copyFile(missing, path(QStringLiteral("x.txt")), false));
  EXPECT_TRUE(ui_->records().isEmpty());
  EXPECT_FALSE(copyFile(missing, path(QStringLiteral("x.txt")), true));
  EXPECT_FALSE(checkFileExists(QStringLiteral(" ")));
  EXPECT_FALSE(checkFileExists(QString(), QStringLiteral("Datei fehlt")));
  ASSERT_EQ(ui_->records().size(), 3);
  EXPECT_EQ(ui_->records()[0].message.kind, mtError);
  EXPECT_EQ(ui_->records()[0].message.text,
            QStringLiteral("Die Datei ") + missing + QStringLiteral(" wurde nicht gefunden."));
  EXPECT_EQ(ui_->records()[1].message.text.toUtf8(), QByteArray("Geben Sie bitte einen Dateinamen an."));
  EXPECT_EQ(ui_->records()[2].message.text, QStringLiteral("Datei fehlt"));
}

TEST_F(FileRoutinesTest, MoveKeepsTimeAndRemovesSource) {
  write(QStringLiteral("a.txt"), "data");
  const QDateTime old = QDateTime::currentDateTime().addDays(-3);
  QFile f(path(QStringLiteral("a.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  f.close();
  EXPECT_TRUE(moveFile(path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt")), false));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.txt"))));
  EXPECT_EQ(read(QStringLiteral("b.txt")), QByteArray("data"));
  // The move keeps the modification time three days back, compared in whole seconds.
  EXPECT_EQ(QFileInfo(path(QStringLiteral("b.txt"))).lastModified().toSecsSinceEpoch(),
            old.toSecsSinceEpoch());
}

TEST_F(FileRoutinesTest, RenameCaseOnlyAndOverExistingTarget) {
  write(QStringLiteral("name.txt"), "one");
  // A rename that only changes case works, leaving exactly the new spelling.
  EXPECT_TRUE(renameFile(path(QStringLiteral("name.txt")), path(QStringLiteral("Name.txt"))));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("Name.txt")});
  write(QStringLiteral("other.txt"), "two");
  QFile::setPermissions(path(QStringLiteral("other.txt")), QFileDevice::ReadOwner);
  // A read-only file already at the target is replaced.
  EXPECT_TRUE(renameFile(path(QStringLiteral("Name.txt")), path(QStringLiteral("other.txt"))));
  EXPECT_EQ(read(QStringLiteral("other.txt")), QByteArray("one"));
  // A missing source counts as success and creates nothing, while a missing target folder fails.
  EXPECT_TRUE(renameFile(path(QStringLiteral("gone.txt")), path(QStringLiteral("x.txt"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.txt"))));
  EXPECT_FALSE(renameFile(path(QStringLiteral("other.txt")), path(QStringLiteral("no/such/x.txt"))));
}

TEST_F(FileRoutinesTest, DeleteReportsTheRealResult) {
  write(QStringLiteral("ro.txt"), "x");
  QFile::setPermissions(path(QStringLiteral("ro.txt")), QFileDevice::ReadOwner);
  // The read-only file is deleted, and deleting it again, once it is gone, still reports success.
  EXPECT_TRUE(deleteFileQuiet(path(QStringLiteral("ro.txt"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("ro.txt"))));
  EXPECT_TRUE(deleteFileMsg(path(QStringLiteral("ro.txt"))));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
  // A folder is not deleted: the quiet form just returns false, the other shows an access-denied
  // warning.
  EXPECT_FALSE(deleteFileQuiet(path(QStringLiteral("folder"))));
  EXPECT_FALSE(deleteFileMsg(path(QStringLiteral("folder"))));
  ASSERT_EQ(ui_->records().size(), 1);
  EXPECT_EQ(ui_->records()[0].message.kind, mtWarning);
  EXPECT_EQ(ui_->records()[0].message.text.toUtf8(),
            (QStringLiteral("Die Datei ") + path(QStringLiteral("folder")) +
             QStringLiteral(" konnte nicht gelöscht werden. (Zugriff auf Datei verweigert)"))
                .toUtf8());
}

TEST_F(FileRoutinesTest, ListingIgnoresCaseSortsAndSkipsFolders) {
  for (const char *name : {"b.TRP", "a.trp", ".hidden.trp", "c.txt", "noext"})
    write(QString::fromLatin1(name), "x");
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("d.trp")));
  TStringList list;
  list.Add(QStringLiteral("before"));
  QString joined;
  // Matching ignores case and includes hidden files. Folders are skipped, the names are sorted and
  // appended after the existing entries, and the count covers only new finds. The joined text uses
  // semicolons.
  EXPECT_EQ(listFiles(QStringLiteral("*.trp"), dir_.path(), list, false, joined), 3);
  EXPECT_EQ(joined, QStringLiteral("before;.hidden.trp;a.trp;b.TRP"));
  // With the flag true the list is cleared first, so no match leaves both the list and the text
  // empty.
  EXPECT_EQ(listFiles(QStringLiteral("*.xyz"), dir_.path(), list, true, joined), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(joined, QString());
  // "*.*" also counts the name without an extension, giving all five files and not the d.trp
  // folder. A full path in the pattern works with an empty folder argument.
  EXPECT_EQ(countFiles(QStringLiteral("*.*"), dir_.path()), 5);
  EXPECT_EQ(countFiles(path(QStringLiteral("*.TXT")), QString()), 1);
  // The excepted name is matched without regard to case, leaving two of the three .trp files.
  EXPECT_EQ(countFilesExcept(QStringLiteral("*.trp"), dir_.path(), QStringLiteral("A.TRP")), 2);
  QFile::setPermissions(path(QStringLiteral("a.trp")), QFileDevice::ReadOwner);
  // Deleting by pattern also removes the read-only match, leaving c.txt and noext.
  EXPECT_TRUE(deleteFiles(dir_.path(), QStringLiteral("*.trp")));
  EXPECT_EQ(countFiles(QStringLiteral("*"), dir_.path()), 2);
}

TEST_F(FileRoutinesTest, FoldersCreatedAskedAndDeleted) {
  // Backslashes in the path are taken as separators, and every missing level is created.
  const QString deep = path(QStringLiteral("a\\b\\c"));
  EXPECT_TRUE(ensureDirectory(deep));
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("a/b/c"))).isDir());
  // The queued answer No declines the question, so the folder is not created and false is
  // returned.
  ui_->queueAnswer(mrNo);
  EXPECT_FALSE(ensureDirectoryEx(path(QStringLiteral("x")), true, true));
  ASSERT_EQ(ui_->records().size(), 1);
  EXPECT_EQ(ui_->records()[0].message.text,
            QStringLiteral("Das Verzeichnis '") + path(QStringLiteral("x")) +
                QStringLiteral("' existiert nicht. Wollen Sie es anlegen?"));
  write(QStringLiteral("file"), "x");
  // A folder cannot be made below a plain file, and the failure is reported in a box.
  EXPECT_FALSE(ensureDirectoryEx(path(QStringLiteral("file/sub")), false, true));
  ASSERT_EQ(ui_->records().size(), 2);
  EXPECT_EQ(ui_->records()[1].message.text,
            QStringLiteral("Verzeichnis '") + path(QStringLiteral("file/sub")) +
                QStringLiteral("' kann nicht erstellt werden."));
  write(QStringLiteral("a/b/f.txt"), "x");
  // The folder is removed together with its subfolder and file, and a trailing backslash is
  // accepted. A blank name fails.
  EXPECT_TRUE(deleteFolder(path(QStringLiteral("a\\"))));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a"))));
  EXPECT_FALSE(deleteFolder(QStringLiteral(" ")));
}

}  // namespace
