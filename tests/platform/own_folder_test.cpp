// Folders held open by descriptor: a link in place of a folder is refused
// with its reason, links in place of files are listed apart and never
// followed, and what is done in an open folder stays there when its name
// is swapped for a link afterwards: files are made, read and renamed only
// as themselves, and the held path goes on naming the folder.
#include "platform/own_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class OwnFolder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString &name) const { return dir.filePath(name); }
  void touch(const QString &name) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  QStringList entries(const QString &name) const {
    return QDir(path(name)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  QTemporaryDir dir;
};

TEST_F(OwnFolder, OpensAndMakesFoldersButNoLinkOrFileInTheirPlace) {
  ASSERT_TRUE(QDir().mkpath(path("victim")));
  touch("victim/keep.txt");
  ASSERT_TRUE(QFile::link(path("victim"), path("linked")));
  touch("file");
  const struct {
    const char *name;
    TFolderMake make;
    TFolderFault fault;
    const char *refusal;  // after "Das Verzeichnis <path>/"
  } cases[] = {
      {"made/deeper", TFolderMake::All, TFolderFault::None, ""},
      {"victim", TFolderMake::None, TFolderFault::None, ""},
      {"missing", TFolderMake::None, TFolderFault::Missing, " wurde nicht gefunden."},
      {"none/deeper", TFolderMake::Last, TFolderFault::NotMade, " konnte nicht angelegt werden."},
      {"linked", TFolderMake::All, TFolderFault::Link, " ist eine symbolische Verknüpfung und wird nicht verwendet."},
      {"file", TFolderMake::All, TFolderFault::NotAFolder, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TOwnFolder folder;
    EXPECT_EQ(folder.Open(path(QLatin1String(c.name)), c.make), c.fault == TFolderFault::None);
    EXPECT_EQ(folder.Fault(), c.fault);
    EXPECT_EQ(folder.Path(), path(QLatin1String(c.name)) + QLatin1Char('/'));
    if (*c.refusal) {
      EXPECT_EQ(folder.Refusal(), "Das Verzeichnis " + folder.Path() + QString::fromUtf8(c.refusal));
    }
  }
  EXPECT_EQ(entries("victim"), QStringList{"keep.txt"});
}

TEST_F(OwnFolder, ASubFolderIsOpenedThroughItsParentWithoutFollowingALink) {
  ASSERT_TRUE(QDir().mkpath(path("out")));
  ASSERT_TRUE(QDir().mkpath(path("victim")));
  ASSERT_TRUE(QFile::link(path("victim"), path("out/Temp")));
  TOwnFolder out, temp;
  ASSERT_TRUE(out.Open(path("out")));
  EXPECT_FALSE(temp.OpenSub(out, QStringLiteral("Temp"), true));
  EXPECT_EQ(temp.Fault(), TFolderFault::Link);
  EXPECT_EQ(temp.Refusal(), "Das Verzeichnis " + path("out/Temp/") +
                                " ist eine symbolische Verknüpfung und wird nicht verwendet.");
  ASSERT_TRUE(QFile::remove(path("out/Temp")));
  ASSERT_TRUE(temp.OpenSub(out, QStringLiteral("Temp"), true));
  EXPECT_EQ(temp.Path(), path("out/Temp/"));
  EXPECT_TRUE(QFileInfo(path("out/Temp")).isDir());
  // Swapped for a link after it was opened, the folder is still the one
  // that was opened.
  ASSERT_TRUE(QDir().rename(path("out/Temp"), path("out/Old")));
  ASSERT_TRUE(QFile::link(path("victim"), path("out/Temp")));
  touch("victim/keep.txt");
  touch("out/Old/left.trp");
  EXPECT_TRUE(temp.RemoveFiles());
  EXPECT_EQ(entries("out/Old"), QStringList());
  EXPECT_EQ(entries("victim"), QStringList{"keep.txt"});
}

TEST_F(OwnFolder, LinksInPlaceOfFilesAreListedApartAndRemovedThemselves) {
  ASSERT_TRUE(QDir().mkpath(path("in/sub.zip")));
  ASSERT_TRUE(QDir().mkpath(path("victim")));
  touch("victim/target.zip");
  for (const char *name : {"in/b.ZIP", "in/a.zip", "in/.hidden.zip", "in/c.trp"}) touch(QLatin1String(name));
  ASSERT_TRUE(QFile::link(path("victim/target.zip"), path("in/linked.zip")));
  TOwnFolder in, archive;
  ASSERT_TRUE(in.Open(path("in")));
  ASSERT_TRUE(archive.OpenSub(in, QStringLiteral("Archiv"), true));
  QStringList links;
  EXPECT_EQ(in.Files(QStringLiteral("*.zip"), &links), (QStringList{".hidden.zip", "a.zip", "b.ZIP"}));
  EXPECT_EQ(links, QStringList{"linked.zip"});
  EXPECT_TRUE(in.HoldsFile(QStringLiteral("a.zip")));
  EXPECT_FALSE(in.HoldsFile(QStringLiteral("linked.zip")));
  // A link is never moved as if it were the file.
  EXPECT_FALSE(in.MoveFile(QStringLiteral("linked.zip"), archive));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(in.MoveFile(QStringLiteral("a.zip"), archive));
  EXPECT_EQ(entries("in/Archiv"), QStringList{"a.zip"});
  EXPECT_FALSE(in.RemoveFile(QStringLiteral("sub.zip")));  // a folder stays
  // One that is not there is no success: who removes a file of its own
  // learns that it went.
  EXPECT_FALSE(in.RemoveFile(QStringLiteral("missing.zip")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(in.RemoveFiles());
  EXPECT_EQ(entries("in"), (QStringList{"Archiv", "sub.zip"}));
  EXPECT_EQ(in.Folders(), (QStringList{"Archiv", "sub.zip"}));
  EXPECT_EQ(entries("victim"), QStringList{"target.zip"});
}

// A file locked by one open file is not locked again until that closes;
// the lock and the open file go with the file's renames, and the name is
// checked to lead to it still.
TEST_F(OwnFolder, ALockedFileIsHeldByOneOpenFileWhereverItGoes) {
  ASSERT_TRUE(QDir().mkpath(path("in")));
  touch("in/a.trp");
  TOwnFolder in, taken;
  ASSERT_TRUE(in.Open(path("in")));
  ASSERT_TRUE(taken.OpenSub(in, QStringLiteral("Import"), true));
  TFileDescriptor held = in.LockFile(QStringLiteral("a.trp"));
  ASSERT_TRUE(held.valid());
  EXPECT_FALSE(in.LockFile(QStringLiteral("a.trp")).valid());
  EXPECT_EQ(errno, EWOULDBLOCK);
  ASSERT_TRUE(in.MoveFile(QStringLiteral("a.trp"), taken));
  EXPECT_FALSE(taken.LockFile(QStringLiteral("a.trp")).valid());
  EXPECT_TRUE(taken.HoldsOpenFile(QStringLiteral("a.trp"), held));
  EXPECT_FALSE(in.HoldsOpenFile(QStringLiteral("a.trp"), held));
  touch("in/a.trp");  // delivered anew: another file of that name
  EXPECT_FALSE(in.HoldsOpenFile(QStringLiteral("a.trp"), held));
  held.reset();
  EXPECT_TRUE(taken.LockFile(QStringLiteral("a.trp")).valid());
}

// What a run writes in its own folder goes into the folder it opened, also
// when the folder's name was swapped for a link meanwhile; no file is made,
// read or renamed through a link in its place.
TEST_F(OwnFolder, FilesAreMadeReadAndRenamedOnlyInTheOpenFolder) {
  ASSERT_TRUE(QDir().mkpath(path("out/Temp")));
  ASSERT_TRUE(QDir().mkpath(path("victim")));
  ASSERT_TRUE(QFile::setPermissions(path("out/Temp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther |
                                                          QFile::ExeOther));
  TOwnFolder out, temp;
  ASSERT_TRUE(out.Open(path("out")));
  ASSERT_TRUE(temp.OpenSub(out, QStringLiteral("Temp"), false));
  ASSERT_TRUE(temp.RequireOwn());
  // Others may no longer make entries in it; what else they had stays.
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(path("out/Temp")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0705u);
  // Another user's folder is not taken for one's own (where this user may
  // give a folder away).
  ASSERT_TRUE(QDir().mkpath(path("out/Fremd")));
  if (::geteuid() == 0 && ::chown(QFile::encodeName(path("out/Fremd")).constData(), 65534, 65534) == 0) {
    TOwnFolder foreign;
    ASSERT_TRUE(foreign.OpenSub(out, QStringLiteral("Fremd"), false));
    EXPECT_FALSE(foreign.RequireOwn());
    EXPECT_EQ(foreign.Refusal(), "Das Verzeichnis " + path("out/Fremd/") +
                                     " gehört einem anderen Benutzer oder ist für andere zugänglich und wird nicht "
                                     "verwendet.");
  }
  ASSERT_TRUE(QDir().rename(path("out/Temp"), path("out/Held")));
  ASSERT_TRUE(QFile::link(path("victim"), path("out/Temp")));

  QFile written(temp.HeldPath() + QStringLiteral("a.trp"));
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write("Zeilen");
  written.close();
  EXPECT_EQ(entries("out/Held"), QStringList{"a.trp"});
  EXPECT_EQ(temp.Path(), path("out/Temp/"));

  ASSERT_TRUE(QFile::link(path("victim/new.zip"), path("out/Held/dangling.zip")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("out/Held/pipe.zip")).constData(), 0600), 0);
  for (const char *taken : {"dangling.zip", "a.trp", "pipe.zip"}) {
    SCOPED_TRACE(taken);
    EXPECT_FALSE(temp.CreateFile(QLatin1String(taken)).valid());
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_FALSE(temp.ReadFile(QStringLiteral("dangling.zip")).valid());
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(temp.ReadFile(QStringLiteral("pipe.zip")).valid());
  EXPECT_TRUE(temp.ReadFile(QStringLiteral("a.trp")).valid());
  EXPECT_TRUE(temp.Holds(QStringLiteral("dangling.zip")));
  EXPECT_FALSE(temp.Holds(QStringLiteral("b.zip")));

  TFileDescriptor made = temp.CreateFile(QStringLiteral("b.zip.part"));
  ASSERT_TRUE(made.valid());
  ASSERT_TRUE(temp.RenameFile(QStringLiteral("b.zip.part"), temp, QStringLiteral("b.zip")));
  EXPECT_FALSE(temp.RenameFile(QStringLiteral("dangling.zip"), out, QStringLiteral("c.zip")));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(entries("out/Held"), (QStringList{"a.trp", "b.zip", "dangling.zip", "pipe.zip"}));
  EXPECT_EQ(entries("victim"), QStringList());
}

// A rename that must not replace leaves whatever holds the name, a file, a
// link (dangling too) or a folder, and the file it would have moved.
TEST_F(OwnFolder, ARenameWithoutReplacingNeverTakesANameThatIsTaken) {
  ASSERT_TRUE(QDir().mkpath(path("out/folder.zip")));
  touch("out/a.part");
  touch("out/file.zip");
  ASSERT_TRUE(QFile::link(path("victim/none.zip"), path("out/link.zip")));
  TOwnFolder out;
  ASSERT_TRUE(out.Open(path("out")));
  for (const char *taken : {"file.zip", "link.zip", "folder.zip"}) {
    SCOPED_TRACE(taken);
    EXPECT_FALSE(out.RenameFileNoReplace(QStringLiteral("a.part"), out, QLatin1String(taken)));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(entries("out"), (QStringList{"a.part", "file.zip", "folder.zip", "link.zip"}));
  EXPECT_TRUE(out.RenameFileNoReplace(QStringLiteral("a.part"), out, QStringLiteral("a.zip")));
  EXPECT_EQ(entries("out"), (QStringList{"a.zip", "file.zip", "folder.zip", "link.zip"}));
}

// A path names the held folder when it leads to the same folder, by
// whatever way; another folder of the same name elsewhere is another.
TEST_F(OwnFolder, APathNamesTheHeldFolderByDeviceAndInode) {
  ASSERT_TRUE(QDir().mkpath(path("in")));
  ASSERT_TRUE(QDir().mkpath(path("other/in")));
  ASSERT_TRUE(QFile::link(path("in"), path("alias")));
  TOwnFolder in;
  ASSERT_TRUE(in.Open(path("in")));
  for (const QString &same : {path("in"), path("in/"), path("./in").replace(u'/', u'\\'), path("other/../in"), path("alias")})
    EXPECT_TRUE(in.IsFolder(same)) << same.toStdString();
  for (const QString &other : {path("other/in"), path("missing"), QString()})
    EXPECT_FALSE(in.IsFolder(other)) << other.toStdString();
}

}  // namespace
