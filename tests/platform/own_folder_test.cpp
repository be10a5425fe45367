// Folders held open by descriptor: a link in place of a folder is refused
// with its reason, links in place of files are listed apart and never
// followed, and what is done in an open folder stays there when its name
// is swapped for a link afterwards.
#include "platform/own_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
  EXPECT_TRUE(in.RemoveFile(QStringLiteral("missing.zip")));
  EXPECT_TRUE(in.RemoveFiles());
  EXPECT_EQ(entries("in"), (QStringList{"Archiv", "sub.zip"}));
  EXPECT_EQ(entries("victim"), QStringList{"target.zip"});
}

}  // namespace
