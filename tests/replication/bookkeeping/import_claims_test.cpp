// Taking a file into "Import" while another run that reads the same input
// folder removes that folder once it found it empty.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/own_folder.h"
#include "replication/bookkeeping/import_claims.h"

namespace {

// What stands at "Import" when the file is taken, after the other run
// removed the folder.
enum class Replaced { Nothing, Link, File };

TEST(ImportClaims, AFileIsTakenIntoTheFolderAnotherRunRemovedAfterThisOneOpenedIt) {
  const QString name = QStringLiteral("REPLI_240307_100000_S_001_006.trp");
  const struct {
    Replaced replaced;
    QString identity;
  } cases[] = {{Replaced::Nothing, QStringLiteral("0123456789abcdef")},
               {Replaced::Nothing, QString()},
               {Replaced::Link, QStringLiteral("0123456789abcdef")},
               {Replaced::File, QStringLiteral("0123456789abcdef")}};
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.replaced));
    SCOPED_TRACE(c.identity.toStdString());
    QTemporaryDir dir, elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    for (const QString &file : {name, name + QStringLiteral(".md5")}) {
      QFile f(dir.filePath(file));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Import")));
    TOwnFolder input;
    ASSERT_TRUE(input.Open(dir.path()));
    TImportClaims claims(input, c.identity);
    EXPECT_EQ(claims.Waiting(), 0);  // opens "Import"
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("Import")));  // the other run's end
    const QString folder = dir.filePath(QStringLiteral("Import"));
    QFile file(folder);
    if (c.replaced == Replaced::Link) {
      ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    } else if (c.replaced == Replaced::File) {
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString reason;
    ASSERT_EQ(claims.Lock(name, reason), TClaim::Taken) << reason.toStdString();
    const QString marked = c.identity.isEmpty() ? name : name + QLatin1Char('.') + c.identity;
    if (c.replaced == Replaced::Nothing) {
      ASSERT_TRUE(claims.Take(name, reason)) << reason.toStdString();
      EXPECT_TRUE(claims.Holds(name));
      EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{marked, marked + QStringLiteral(".md5")}));
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
      continue;
    }
    // Refused, as any link or file in its place: both stay where they were.
    EXPECT_FALSE(claims.Take(name, reason));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".trp")),
              (QStringList{name, name + QStringLiteral(".md5")}));
  }
}

}  // namespace
