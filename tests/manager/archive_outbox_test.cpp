// The archives of a run on their way into the output folder: staging that
// never overwrites, publishing by name, and what the next run makes of the
// staged copies a killed run left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "manager/archive_outbox.h"

namespace {

class ArchiveOutbox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + QLatin1Char('/');
  }
  void touch(const QString &name) {
    QFile f(root + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
  }
  QStringList files(const QString &folder) const { return QDir(root + folder).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir;
  QString root;
};

TEST_F(ArchiveOutbox, StagedCopiesTakeTheirNamesOnlyWhenPublished) {
  QDir(root).mkpath(QStringLiteral("temp"));
  QDir(root).mkpath(QStringLiteral("out"));
  touch(QStringLiteral("temp/a.zip"));
  touch(QStringLiteral("temp/b.zip"));
  touch(QStringLiteral("out/b.zip"));  // not yet fetched by the peer
  TArchiveOutbox outbox;
  EXPECT_FALSE(outbox.Stage({root + QStringLiteral("temp/a.zip"), root + QStringLiteral("temp/b.zip")}, root + "out"));
  EXPECT_EQ(outbox.Error(), QStringLiteral("Die Datei ") + root +
                                QStringLiteral("out/b.zip ist im Ausgangsverzeichnis schon vorhanden."));
  EXPECT_EQ(files(QStringLiteral("out")), QStringList{QStringLiteral("b.zip")});
  ASSERT_TRUE(outbox.Stage({root + QStringLiteral("temp/a.zip")}, root + "out"));
  EXPECT_EQ(files(QStringLiteral("out")), (QStringList{"a.zip.part", "b.zip"}));
  ASSERT_TRUE(outbox.Publish());
  EXPECT_EQ(files(QStringLiteral("out")), (QStringList{"a.zip", "b.zip"}));
}

// A staged copy of a stamped run goes out; one of a run whose stamp never
// reached the database goes, since that run's rows are exported again.
TEST_F(ArchiveOutbox, AKilledRunsCopiesAreSettledByTheStamp) {
  const QString stamped = QStringLiteral("REPLI_240307_140509_K01_Nord_001_001_trp.zip");
  const QString later = QStringLiteral("REPLI_240307_150000_K01_Nord_001_002_trp.zip");
  const QString other = QStringLiteral("REPLI_240307_150000_K01_Nord_2_001_001_trp.zip");  // participant "K01 Nord 2"
  const struct {
    const char *name;
    TDateTime lastRepli;
    QStringList left;
  } cases[] = {
      {"stamped", EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0),
       {stamped, other + ".part", "x.part"}},
      {"never stamped", 0.0, {other + ".part", "x.part"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root + QStringLiteral("out")).removeRecursively();
    QDir(root).mkpath(QStringLiteral("out"));
    for (const QString &name : {stamped, later, other, QStringLiteral("x")}) touch("out/" + TArchiveOutbox::StagedName(name));
    QString error;
    EXPECT_TRUE(TArchiveOutbox::Settle(root + QStringLiteral("out"), QStringLiteral("K01.Nord"), c.lastRepli, error));
    EXPECT_EQ(files(QStringLiteral("out")), c.left);
  }
}

}  // namespace
