// Which participants read one input folder: paths are compared as the
// folders they name, however written (a trailing separator, "\" for "/",
// "." segments, a link on the way or in its place, letter case as the file
// system treats it); another folder, an empty path and a missing folder
// share nothing. And when a participant's folder tells the sender.
#include "replication/runs/shared_input_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/own_folder.h"
#include "tests/manager/installation_database.h"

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

// Whether a participant's input folder tells the sender, run after run, on
// the embedded engine with the manager's schema. Each step is a run of K01:
// what lies in the folder, whether another participant reads it too, and
// what became of the folder before it; told is the answer before its
// import, and the run's import takes what lies there.
struct FolderStep {
  const char *before;  // "": nothing; "file": a transport file arrives; "share", "alone": another reads it, no
                       // longer; "meanwhile": a pass K01 did not run in found it shared; "repoint": the path
                       // names another folder; "swap": another folder under the name
  bool told;
};

class InputFolderTells : public InstallationDatabaseTest {
 protected:
  void SetUp() override {
    InstallationDatabaseTest::SetUp();
    for (const char *folder : {"in", "other"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
  }

  // The steps in turn; each step's answer as expected.
  void runSteps(const std::vector<FolderStep> &steps) {
    QString inPath = path(QStringLiteral("in")), error;
    bool shared = false;
    int step = 0;
    for (const FolderStep &s : steps) {
      SCOPED_TRACE(step++);
      const QString before = QLatin1String(s.before);
      if (before == u"file") {
        QFile file(inPath + QStringLiteral("/REPLI_K02_1.trp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      } else if (before == u"meanwhile") {
        ASSERT_TRUE(noteInputFolderShared(connection.get(), QStringLiteral("K01"), error)) << error.toStdString();
      } else if (before == u"share" || before == u"alone") {
        shared = before == u"share";
      } else if (before == u"repoint") {
        inPath = path(QStringLiteral("other"));
      } else if (before == u"swap") {
        ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("in"), QStringLiteral("old")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("in")));
      }
      TOwnFolder input;
      ASSERT_TRUE(input.Open(inPath));
      bool told = !s.told;
      ASSERT_TRUE(inputFolderTellsSender(connection.get(), QStringLiteral("K01"), input, shared, told, error))
          << error.toStdString();
      EXPECT_EQ(told, s.told);
      // The import: a file another reader left is imported only when the
      // folder is K01's alone.
      if (!shared) {
        for (const QString &name : input.Files(QStringLiteral("*.trp"))) ASSERT_TRUE(input.RemoveFile(name));
        ASSERT_TRUE(noteInputFolderEmptied(connection.get(), QStringLiteral("K01"), inPath, error))
            << error.toStdString();
      }
    }
  }
};

TEST_F(InputFolderTells, OnlyAfterItsOnlyReaderLeftItEmpty) {
  const struct {
    const char *name;
    std::vector<FolderStep> steps;
  } cases[] = {
      // No row yet, as after an earlier version: untold until emptied.
      {"FirstRunOrEarlierVersion", {{"file", false}, {"", true}, {"file", true}}},
      {"SharedThenAlone", {{"", false}, {"", true}, {"share", false}, {"file", false}, {"alone", false}, {"", true}}},
      {"SharedThenAloneWithAFileLeft",
       {{"", false}, {"share", false}, {"file", false}, {"alone", false}, {"", true}}},
      {"SharedWhileItDidNotRun", {{"", false}, {"", true}, {"meanwhile", false}, {"", true}}},
      {"RePointed", {{"", false}, {"", true}, {"repoint", false}, {"", true}}},
      {"Swapped", {{"", false}, {"", true}, {"swap", false}, {"", true}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(connection->exec_script(QStringLiteral("delete from kvd_d1728")), QString());
    runSteps(c.steps);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
