// The check before a delete and the removal of folder trees. Paths outside
// the test's own folder are only ever given to the check; every removal
// goes through a deleter that refuses to act outside that folder, so even
// a broken delete cannot reach anything else.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/file_routines.h"
#include "foundation/folder_routines.h"
#include "foundation/safe_delete.h"
#include "platform/ui_service.h"

namespace {

// Removes entries only inside one folder; records every other attempt.
class ConfinedDeleter : public EntryDeleter {
 public:
  // The root is kept in canonical form, so it compares equal to the resolved folders even when the
  // temporary path passes through a link.
  explicit ConfinedDeleter(const QString &root) : root_(QFileInfo(root).canonicalFilePath()) {}
  // An entry is removed only in the root or below it. The check against root plus "/" keeps a
  // sibling such as root + "2" out. Anything else is recorded as "folder : name" and fails with
  // EPERM and -1, as unlinkat itself would.
  int remove(int folderFd, const char *name, bool isFolder) const override {
    const QString folder = folderOf(folderFd, name);
    // An empty root, from a path that could not be resolved, refuses every removal.
    if (root_.isEmpty() || (folder != root_ && !folder.startsWith(root_ + QLatin1Char('/')))) {
      refused << folder + QStringLiteral(" : ") + QFile::decodeName(name);
      errno = EPERM;
      return -1;
    }
    // unlinkat removes a link itself, never its target, and AT_REMOVEDIR is needed for a folder.
    return ::unlinkat(folderFd, name, isFolder ? AT_REMOVEDIR : 0);
  }
  // Mutable because remove is const but still has to record refusals.
  mutable QStringList refused;

 private:
  // With AT_FDCWD the name is a path, resolved to its parent's canonical folder; otherwise the
  // folder comes from the descriptor's link under /proc/self/fd, which is only available on Linux.
  static QString folderOf(int folderFd, const char *name) {
    if (folderFd == AT_FDCWD)
      return QFileInfo(QFileInfo(QFile::decodeName(name)).absolutePath()).canonicalFilePath();
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(folderFd)).symLinkTarget();
  }
  QString root_;
};

class SafeDeleteTest : public ::testing::Test {
 protected:
  // dir_ is declared before deleter_, so the folder exists when the deleter takes its path; the
  // previous deleter is put back by the destructor.
  SafeDeleteTest() : deleter_(dir_.path()), previous_(installEntryDeleter(&deleter_)) {}
  ~SafeDeleteTest() override { installEntryDeleter(previous_); }

  // path is the folder as the temporary directory names it; real is its canonical form, as
  // checkDeleteTarget reports it.
  QString path(const QString &name) const { return dir_.path() + QLatin1Char('/') + name; }
  QString real(const QString &name) const { return QFileInfo(dir_.path()).canonicalFilePath() + '/' + name; }
  void write(const QString &name) const {
    QFile f(path(name));
    // ASSERT in a void helper only returns from the helper; the test itself goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
  }
  void mkpath(const QString &name) const { ASSERT_TRUE(QDir().mkpath(path(name))); }
  void link(const QString &target, const QString &name) const {
    ASSERT_TRUE(QFile::link(target, path(name))) << name.toStdString();
  }

  QTemporaryDir dir_;
  ConfinedDeleter deleter_;
  const EntryDeleter *previous_;
  ScriptedUiGuard ui_;
};

// Only the check sees these: nothing here is ever handed to a delete.
TEST_F(SafeDeleteTest, RootAndShortPathsAreRefusedByTheCheck) {
  // The link "root" points to "/", so paths through it resolve outside the test's folder without
  // anything being deleted.
  link(QStringLiteral("/"), QStringLiteral("root"));
  const struct {
    QString path;
    const char *reason;
  } cases[] = {
      {QStringLiteral("/"), "er führt zum Wurzelverzeichnis"},
      {QStringLiteral("/."), "er führt zum Wurzelverzeichnis"},
      {QStringLiteral("//"), "er führt zum Wurzelverzeichnis"},
      {QStringLiteral("\\"), "er führt zum Wurzelverzeichnis"},
      {QStringLiteral("/tmp/.."), "er führt zum Wurzelverzeichnis"},
      {QStringLiteral("/no/such/folder/../../.."), "er führt zum Wurzelverzeichnis"},
      {path(QStringLiteral("root/.")), "er führt zum Wurzelverzeichnis"},
      {path(QStringLiteral("root/")) + QStringLiteral(".."), "er führt zum Wurzelverzeichnis"},
      {QStringLiteral("/var"), "er hat weniger als zwei Ebenen"},
      {QStringLiteral("/usr/./"), "er hat weniger als zwei Ebenen"},
      {QStringLiteral("//etc//"), "er hat weniger als zwei Ebenen"},
      {path(QStringLiteral("root/usr")), "er hat weniger als zwei Ebenen"},
      {QStringLiteral("/no-such-folder"), "er hat weniger als zwei Ebenen"},
  };
  for (const auto &c : cases) {
    const DeleteTarget target = checkDeleteTarget(c.path);
    EXPECT_TRUE(target.refusal.endsWith(QStringLiteral(": ") + QString::fromUtf8(c.reason) + '.'))
        << c.path.toStdString() << " -> " << target.refusal.toStdString();
  }
  // When the resolved form differs from the given path, the message quotes both, as here; for "/"
  // itself only the path is quoted.
  EXPECT_EQ(checkDeleteTarget(QStringLiteral("/tmp/..")).refusal,
            QStringLiteral("Der Pfad '/tmp/..' (aufgelöst: '/') wird nicht gelöscht: "
                           "er führt zum Wurzelverzeichnis."));
  EXPECT_EQ(checkDeleteTarget(QStringLiteral("/")).refusal,
            QStringLiteral("Der Pfad '/' wird nicht gelöscht: er führt zum Wurzelverzeichnis."));
  // A blank path is refused too.
  EXPECT_FALSE(checkDeleteTarget(QStringLiteral(" ")).refusal.isEmpty());
  // The check alone never shows a dialog.
  EXPECT_TRUE(ui_->records().isEmpty());
}

// ".", "..", backslashes and links within the path are resolved. A link that is the last part
// stays itself, unless "/." follows it. A missing last part under an existing folder is kept, and
// a path with nothing there gives an empty target but no refusal.
TEST_F(SafeDeleteTest, PathsInsideAFolderResolveToWhatTheyName) {
  mkpath(QStringLiteral("a/b"));
  link(path(QStringLiteral("a")), QStringLiteral("toA"));
  const struct {
    QString path;
    QString target;
  } cases[] = {
      {path(QStringLiteral("a/./b/")), real(QStringLiteral("a/b"))},
      {path(QStringLiteral("a/b/..")), real(QStringLiteral("a"))},
      {path(QStringLiteral("a\\b\\..\\b")), real(QStringLiteral("a/b"))},
      {path(QStringLiteral("toA/b")), real(QStringLiteral("a/b"))},
      {path(QStringLiteral("toA")), real(QStringLiteral("toA"))},  // the link itself
      {path(QStringLiteral("toA/.")), real(QStringLiteral("a"))},
      {path(QStringLiteral("a/new")), real(QStringLiteral("a/new"))},
      {path(QStringLiteral("none/x")), QString()},  // nothing there
  };
  for (const auto &c : cases) {
    const DeleteTarget target = checkDeleteTarget(c.path);
    EXPECT_EQ(target.refusal, QString()) << c.path.toStdString();
    EXPECT_EQ(target.path, c.target) << c.path.toStdString();
  }
  const QString before = QDir::currentPath();
  // A relative path resolves against the current folder, which is put back afterwards.
  ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("a"))));
  EXPECT_EQ(checkDeleteTarget(QStringLiteral("b")).path, real(QStringLiteral("a/b")));
  QDir::setCurrent(before);
}

// deleteFolder removes the whole tree, including a hidden file, a read-only file and links to "/",
// to kept entries and to nothing. The links go without being followed, which the untouched
// keep/file and the empty refusal list confirm.
TEST_F(SafeDeleteTest, LinksInsideAreRemovedNeverFollowed) {
  mkpath(QStringLiteral("keep"));
  write(QStringLiteral("keep/file"));
  mkpath(QStringLiteral("victim/sub/deeper"));
  write(QStringLiteral("victim/sub/deeper/.hidden"));
  write(QStringLiteral("victim/file"));
  // Removing a file needs write access to its folder, not to the file, so the read-only file still
  // goes.
  QFile::setPermissions(path(QStringLiteral("victim/file")), QFileDevice::ReadOwner);
  link(QStringLiteral("/"), QStringLiteral("victim/root"));
  link(path(QStringLiteral("keep")), QStringLiteral("victim/sub/keep"));
  link(path(QStringLiteral("keep/file")), QStringLiteral("victim/keepfile"));
  link(path(QStringLiteral("nowhere")), QStringLiteral("victim/dangling"));
  EXPECT_TRUE(deleteFolder(path(QStringLiteral("victim"))));
  EXPECT_TRUE(deleter_.refused.isEmpty()) << deleter_.refused.join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("victim"))));
  EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("keep/file"))));
  EXPECT_TRUE(ui_->records().isEmpty());
}

TEST_F(SafeDeleteTest, ALinkNamedByThePathGoesAlone) {
  mkpath(QStringLiteral("keep"));
  write(QStringLiteral("keep/file"));
  link(path(QStringLiteral("keep")), QStringLiteral("folderLink"));
  link(path(QStringLiteral("keep/file")), QStringLiteral("fileLink"));
  // Even with a trailing backslash, a path that names a link removes only the link, never the
  // folder it points to.
  EXPECT_TRUE(deleteFolder(path(QStringLiteral("folderLink\\"))));
  EXPECT_TRUE(deleteFileQuiet(path(QStringLiteral("fileLink"))));
  EXPECT_FALSE(QFileInfo(path(QStringLiteral("folderLink"))).isSymLink());
  EXPECT_FALSE(QFileInfo(path(QStringLiteral("fileLink"))).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("keep/file"))));
  // The path is gone already, so the second delete reports failure.
  EXPECT_FALSE(deleteFolder(path(QStringLiteral("folderLink"))));  // gone already
  EXPECT_TRUE(deleter_.refused.isEmpty()) << deleter_.refused.join('\n').toStdString();
}

// The home folder lies in the test's folder here, so a delete that wrongly
// went ahead would only remove the test's own files.
TEST_F(SafeDeleteTest, HomeFolderAndItsParentsAreRefusedWithAMessage) {
  // HOME is restored before any assertion, so a failing ASSERT can't leave it changed for later
  // tests.
  mkpath(QStringLiteral("users/me/docs"));
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(path(QStringLiteral("users/me"))));
  const bool home = deleteFolder(path(QStringLiteral("users/me/")));
  const bool parent = deleteFolder(path(QStringLiteral("users/me/docs/../..")));
  const bool asFile = deleteFileMsg(path(QStringLiteral("users/me")));
  const bool inside = deleteFolder(path(QStringLiteral("users/me/docs")));
  qputenv("HOME", savedHome);
  EXPECT_FALSE(home);
  EXPECT_FALSE(parent);
  EXPECT_FALSE(asFile);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("users/me"))).isDir());
  // Each of the three refused calls gives one error message; the allowed delete inside the home
  // folder gives none.
  ASSERT_EQ(ui_->records().size(), 3);
  for (const auto &record : ui_->records()) EXPECT_EQ(record.message.kind, mtError);
  EXPECT_EQ(ui_->records()[0].message.text,
            QStringLiteral("Der Pfad '") + path(QStringLiteral("users/me/")) + QStringLiteral("' (aufgelöst: '") +
                real(QStringLiteral("users/me")) +
                QStringLiteral("') wird nicht gelöscht: er führt zum Benutzerverzeichnis."));
  EXPECT_TRUE(ui_->records()[1].message.text.endsWith(
      QStringLiteral("') wird nicht gelöscht: er enthält das Benutzerverzeichnis.")));
  EXPECT_TRUE(ui_->records()[2].message.text.endsWith(
      QStringLiteral("wird nicht gelöscht: er führt zum Benutzerverzeichnis.")));
  EXPECT_TRUE(deleter_.refused.isEmpty());
}

}  // namespace
