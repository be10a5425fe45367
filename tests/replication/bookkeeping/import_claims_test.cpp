// Taking a file into "Import" while another run that reads the same input
// folder removes that folder once it found it empty.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/own_folder.h"
#include "replication/bookkeeping/import_claims.h"

namespace {

TEST(ImportClaims, AFileIsTakenIntoTheFolderAnotherRunRemovedAfterThisOneOpenedIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = QStringLiteral("REPLI_240307_100000_S_001_006.trp");
  for (const QString &file : {name, name + QStringLiteral(".md5")}) {
    QFile f(dir.filePath(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Import")));
  TOwnFolder input;
  ASSERT_TRUE(input.Open(dir.path()));
  TImportClaims claims(input, QStringLiteral("0123456789abcdef"));
  EXPECT_EQ(claims.Waiting(), 0);  // opens "Import"
  ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("Import")));  // the other run's end
  QString reason;
  ASSERT_EQ(claims.Lock(name, reason), TClaim::Taken) << reason.toStdString();
  ASSERT_TRUE(claims.Take(name, reason)) << reason.toStdString();
  EXPECT_TRUE(claims.Holds(name));
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Import"))).entryList(QDir::Files),
            (QStringList{name + QStringLiteral(".0123456789abcdef"), name + QStringLiteral(".0123456789abcdef.md5")}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
