// Listing a folder by a wildcard mask gives what QDir's own name filter
// gives, also when the mask comes again for another folder.
#include "platform/file_listing.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(FileListing, MatchesAsQDirsNameFilters) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char *name : {"a.part", "B.PART", "a.part.md5", ".x.part", "$1.tmp", "x$1.tmp", "$2.TMP", "c[1].trp",
                           "REPLI_1_K1_001.trp", "repli_1_k1_002.TRP", "none"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d.part")));
  const QDir folder(dir.path());
  const QDir::Filters filters[] = {QDir::Files, QDir::Files | QDir::Hidden, QDir::Files | QDir::Hidden | QDir::System};
  for (const char *mask : {"*.part", "$*.tmp", "*", "REPLI_1_K1_*.trp", "?.part", "c[1].trp", "c?1?.trp", "none"}) {
    for (const QDir::Filters filter : filters) {
      SCOPED_TRACE(std::string(mask) + " " + std::to_string(int(filter)));
      const QString m = QString::fromLatin1(mask);
      const QStringList expected = folder.entryList({m}, filter, QDir::Name | QDir::IgnoreCase);
      EXPECT_EQ(filesMatching(folder, m, filter, QDir::Name | QDir::IgnoreCase), expected);
    }
  }
  // The mask kept from the first folder serves another.
  QTemporaryDir other;
  QFile(other.filePath(QStringLiteral("z.PART"))).open(QIODevice::WriteOnly);
  EXPECT_EQ(filesMatching(QDir(other.path()), QStringLiteral("*.part"), QDir::Files), QStringList{"z.PART"});
}

}  // namespace
