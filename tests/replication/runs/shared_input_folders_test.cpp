// Which participants read one input folder: paths are compared as the
// folders they name, however written (a trailing separator, "\" for "/",
// "." segments, a link on the way or in its place, letter case as the file
// system treats it); another folder, an empty path and a missing folder
// share nothing.
#include "replication/runs/shared_input_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/own_folder.h"

namespace {

struct Spelling {
  const char *name;
  const char *path;  // below the test's folder; "~" stands for it
  bool shares;       // names the folder "in"
};
void PrintTo(const Spelling &s, std::ostream *out) { *out << s.name; }

class SharedInputFolders : public ::testing::TestWithParam<Spelling> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char *folder : {"in", "other", "deep/down"}) ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(folder)));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("deep")), dir.filePath(QStringLiteral("via"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("in")), dir.filePath(QStringLiteral("in_link"))));
  }
  QString spelled(const char *path) const { return QString::fromUtf8(path).replace(u'~', dir.path()); }

  QTemporaryDir dir;
};

TEST_P(SharedInputFolders, ASpellingOfTheSameFolderShares) {
  const Spelling &s = GetParam();
  const QList<TParticipantFolder> participants{{QStringLiteral("K01"), dir.filePath(QStringLiteral("in"))},
                                               {QStringLiteral("K02"), spelled(s.path)},
                                               {QStringLiteral("K03"), dir.filePath(QStringLiteral("other"))}};
  TOwnFolder input;
  ASSERT_TRUE(input.Open(dir.filePath(QStringLiteral("in"))));
  EXPECT_EQ(participantsReading(input, participants),
            s.shares ? QStringList({"K01", "K02"}) : QStringList({"K01"}));
  const QList<TSharedInputFolder> shared = sharedInputFolders(participants);
  ASSERT_EQ(shared.size(), s.shares ? 1 : 0);
  if (!s.shares) return;
  EXPECT_EQ(shared.first().codes, QStringList({"K01", "K02"}));
  EXPECT_EQ(shared.first().folder, dir.filePath(QStringLiteral("in")) + u'/');
}

const Spelling kSpellings[] = {
    {"TheSamePath", "~/in", true},
    {"ATrailingSeparator", "~/in/", true},
    {"Backslashes", "~\\in\\", true},
    {"DotSegments", "~/./other/../in/.", true},
    {"ALinkInItsPlace", "~/in_link", true},
    {"ALinkOnTheWay", "~/via/../in", true},  // the link's folder's parent holds "in"
    {"OtherLetterCase", "~/IN", false},      // a file system that tells case apart
    {"AnotherFolder", "~/deep/down", false},
    {"AMissingFolder", "~/gone", false},
    {"NoFolder", "", false},
};
INSTANTIATE_TEST_SUITE_P(Spellings, SharedInputFolders, ::testing::ValuesIn(kSpellings),
                         [](const auto &info) { return std::string(info.param.name); });

// A participant whose own path is a link is found through the one that
// opens; the folder is named as that one names it.
TEST(SharedInputFoldersGroups, EachSharedFolderOnceWithEveryReader) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char *folder : {"a", "b"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("a_link"))));
  const QList<TParticipantFolder> participants{{QStringLiteral("K01"), dir.filePath(QStringLiteral("a_link"))},
                                               {QStringLiteral("K02"), dir.filePath(QStringLiteral("b"))},
                                               {QStringLiteral("K03"), dir.filePath(QStringLiteral("a"))},
                                               {QStringLiteral("K04"), dir.filePath(QStringLiteral("b/"))},
                                               {QStringLiteral("K05"), dir.filePath(QStringLiteral("a/."))}};
  const QList<TSharedInputFolder> shared = sharedInputFolders(participants);
  ASSERT_EQ(shared.size(), 2);
  EXPECT_EQ(shared.at(0).codes, QStringList({"K02", "K04"}));
  EXPECT_EQ(shared.at(1).codes, QStringList({"K01", "K03", "K05"}));
  EXPECT_EQ(shared.at(1).folder, dir.filePath(QStringLiteral("a")) + u'/');
}

}  // namespace
