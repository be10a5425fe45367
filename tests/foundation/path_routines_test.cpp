// Program path, file-name parts and relative paths.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/path_routines.h"

namespace {

// Backslashes always come back as slashes. includeBackslash adds one trailing slash unless one is
// present and leaves an empty path empty. excludeBackslash strips every trailing separator, so a
// path of separators only becomes empty. joinPath with an empty directory returns the name alone.
TEST(PathRoutinesTest, SeparatorsAndJoining) {
  EXPECT_EQ(includeBackslash(QString()), QString());
  EXPECT_EQ(includeBackslash(QStringLiteral("a\\b")), QStringLiteral("a/b/"));
  EXPECT_EQ(includeBackslash(QStringLiteral("a/")), QStringLiteral("a/"));
  EXPECT_EQ(excludeBackslash(QStringLiteral("C:\\data\\\\")), QStringLiteral("C:/data"));
  EXPECT_EQ(excludeBackslash(QStringLiteral("\\\\")), QString());
  EXPECT_EQ(joinPath(QString(), QStringLiteral("x.txt")), QStringLiteral("x.txt"));
  EXPECT_EQ(joinPath(QStringLiteral("/t"), QStringLiteral("sub\\x.txt")), QStringLiteral("/t/sub/x.txt"));
}

// The test binary is named test_foundation. A leading separator with a blank base resolves against
// the program's own directory, with that separator dropped. Drive, UNC and absolute paths ignore
// the base and are only converted by unixPath.
TEST(PathRoutinesTest, ProgramAndRelativePaths) {
  EXPECT_TRUE(applicationPath().endsWith(QLatin1Char('/')));
  EXPECT_EQ(applicationName(), QStringLiteral("test_foundation"));
  EXPECT_EQ(applicationPath() + applicationName(), applicationFileName());
  EXPECT_EQ(expandRelativePath(QStringLiteral("\\sub\\a.txt"), QStringLiteral(" ")),
            applicationPath() + QStringLiteral("sub/a.txt"));
  EXPECT_EQ(expandRelativePath(QStringLiteral("sub/a.txt"), QStringLiteral("/base")),
            QStringLiteral("/base/sub/a.txt"));
  for (const char *kept : {"D:\\x", "\\\\srv\\share\\x", "/abs/x"})
    EXPECT_EQ(expandRelativePath(QString::fromLatin1(kept), QStringLiteral("/base")),
              unixPath(QString::fromLatin1(kept)))
        << kept;
}

// Columns: file name, directory with trailing slash, extension without its dot, path without
// extension. Only the last dot of the file name counts, so a dot in a directory name is not an
// extension. For "report." the extension is empty, yet removeFileExt still drops the dot.
TEST(PathRoutinesTest, FileNameParts) {
  struct Case { const char *file, *name, *path, *ext, *noExt; };
  const Case cases[] = {
      {"C:\\t\\a.txt", "a.txt", "C:/t/", "txt", "C:/t/a"},
      {"/x/archive.tar.gz", "archive.tar.gz", "/x/", "gz", "/x/archive.tar"},
      {"a.b.c", "a.b.c", "", "c", "a.b"},
      {"/dir.d/plain", "plain", "/dir.d/", "", "/dir.d/plain"},
      {"report.", "report.", "", "", "report"},
  };
  for (const Case &c : cases) {
    const QString file = QString::fromLatin1(c.file);
    EXPECT_EQ(getFileName(file), QString::fromLatin1(c.name)) << c.file;
    EXPECT_EQ(getFilePath(file), QString::fromLatin1(c.path)) << c.file;
    EXPECT_EQ(getFileExt(file), QString::fromLatin1(c.ext)) << c.file;
    EXPECT_EQ(removeFileExt(file), QString::fromLatin1(c.noExt)) << c.file;
  }
  EXPECT_EQ(getFileNameWithoutExt(QStringLiteral("/x/a.b.c")), QStringLiteral("a.b"));
  EXPECT_EQ(insertFileNameSuffix(QStringLiteral("C:\\t\\a.txt"), QStringLiteral("_1")),
            QStringLiteral("C:/t/a_1.txt"));
  EXPECT_EQ(insertFileNameSuffix(QStringLiteral("/t/a"), QStringLiteral("_1")), QStringLiteral("/t/a_1."));
  QString name = QStringLiteral("/t/a.trp"), ext;
  // splitFileExt works in place: name loses its extension and dot, and ext receives the extension
  // without the dot.
  splitFileExt(name, ext);
  EXPECT_EQ(name, QStringLiteral("/t/a"));
  EXPECT_EQ(ext, QStringLiteral("trp"));
}

// The extension may be given with or without its dot, and "report." gains no second dot. A
// matching extension is compared case-insensitively. When the name is kept, changed is set to
// empty. When the extension is appended, changed holds the new name. changed starts as "old" to
// prove it is overwritten in every case. A blank name is left alone.
TEST(PathRoutinesTest, EnsureFileExtension) {
  struct Case { const char *name, *ext, *after, *changed; };
  const Case cases[] = {
      {"report.", ".trp", "report.trp", "report.trp"},
      {"x.TRP", "trp", "x.TRP", ""},
      {"x.txt", "trp", "x.txt.trp", "x.txt.trp"},
      {" ", "trp", " ", ""},
  };
  for (const Case &c : cases) {
    QString name = QString::fromLatin1(c.name), changed = QStringLiteral("old");
    ensureFileExtension(name, QString::fromLatin1(c.ext), changed);
    EXPECT_EQ(name, QString::fromLatin1(c.after)) << c.name;
    EXPECT_EQ(changed, QString::fromLatin1(c.changed)) << c.name;
  }
}

// A quoted program may contain spaces. The parameters are trimmed at both ends, but their inner
// spacing is kept. An unclosed quote takes the rest of the line as the program. params2 always
// repeats params.
TEST(PathRoutinesTest, CommandLineSplitting) {
  struct Case { const char *line, *program, *params; };
  const Case cases[] = {
      {"  \"/opt/my prog\" -a  b ", "/opt/my prog", "-a  b"},
      {"prog x y", "prog", "x y"},
      {"prog", "prog", ""},
      {"\"unclosed x", "unclosed x", ""},
  };
  for (const Case &c : cases) {
    QString program, params, params2;
    splitCommandLine(QString::fromLatin1(c.line), program, params, params2);
    EXPECT_EQ(program, QString::fromLatin1(c.program)) << c.line;
    EXPECT_EQ(params, QString::fromLatin1(c.params)) << c.line;
    EXPECT_EQ(params2, params);
  }
}

// longPathName of an existing directory drops the trailing slash, and a missing one gives empty.
// splitFileName accepts backslashes and returns the folder with a trailing slash, and folder2
// repeats it.
TEST(PathRoutinesTest, LongNamesAndFileSearch) {
  QTemporaryDir dir;
  const QString real = dir.path() + QStringLiteral("/sub/");
  ASSERT_TRUE(QDir().mkpath(real));
  EXPECT_EQ(longPathName(real), dir.path() + QStringLiteral("/sub"));
  EXPECT_EQ(longPathName(dir.path() + QStringLiteral("/missing")), QString());
  QString name, folder, folder2;
  splitFileName(dir.path() + QStringLiteral("\\sub\\f.txt"), name, folder, folder2, true);
  EXPECT_EQ(name, QStringLiteral("f.txt"));
  EXPECT_EQ(folder, real);
  EXPECT_EQ(folder2, folder);

  QFile f(real + QStringLiteral("f.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The leading slash is replaced by a made-up drive "Q:". findFileOnAnyDrive rewrites path in
  // place to where the file really is. A name that is blank after its drive is not found.
  QString path = QStringLiteral("Q:") + real.mid(1) + QStringLiteral("f.txt");
  EXPECT_TRUE(findFileOnAnyDrive(path));
  EXPECT_EQ(path, real + QStringLiteral("f.txt"));
  QString blank = QStringLiteral("C: ");
  EXPECT_FALSE(findFileOnAnyDrive(blank));
}

}  // namespace
