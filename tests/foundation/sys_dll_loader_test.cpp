// Tests of the system-library loader against stand-in libraries that each
// disagree with the program in one answer.
#include "foundation/sys_dll_loader.h"
#include "platform/exceptions.h"
#include "platform/shared_library.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kFakeDir = QStringLiteral(NMQ_FAKE_SYSDLL_DIR);

// Points the loader at a folder for one scope. The empty folder restored at the end makes the
// loader fall back to the application folder.
struct FakeDirScope {
  explicit FakeDirScope(const QString &folder) { setSysDllFolder(folder); }
  ~FakeDirScope() { setSysDllFolder(QString()); }
};

// The message of the exception that GetSysDllProc raises, or "no exception".
QString loaderError(int index, const QString &name = QStringLiteral("theAnswer")) {
  // Class name and message are joined so that a test checks both in one comparison.
  try {
    GetSysDllProc(index, name);
  } catch (const Exception &e) {
    return QString::fromLatin1(e.ClassName()) + QStringLiteral(": ") + e.Message();
  }
  return QStringLiteral("no exception");
}

// Valid only for an export that takes no arguments and returns int.
int callIntExport(void *address) { return reinterpret_cast<int (*)()>(address)(); }

}  // namespace

TEST(CompileInfoTest, AnswersTheBuildFacts) {
  EXPECT_EQ(CompileInfo(21), 1);
  EXPECT_EQ(CompileInfo(22), 2006);
  EXPECT_EQ(CompileInfo(23), 2);
  EXPECT_EQ(CompileInfo(0), 65535);
  EXPECT_EQ(CompileInfo(24), 65535);
  EXPECT_EQ(programCompVersion(123), QStringLiteral("6.20.0.11"));
  EXPECT_EQ(programCompVersion(124), QStringLiteral("1.0"));
  EXPECT_EQ(programCompVersion(125), QString());
}

TEST(SysDllLoaderTest, FileNameIsTwoDigitIndexInTheProgramFolder) {
  FakeDirScope scope(QStringLiteral("/opt/prog"));
  EXPECT_EQ(sysDllFileName(5), QStringLiteral("/opt/prog/libnmq05.so"));
  EXPECT_EQ(sysDllFileName(21), QStringLiteral("/opt/prog/libnmq21.so"));
  setSysDllFolder(QString());
  EXPECT_EQ(sysDllFileName(21), QCoreApplication::applicationDirPath() + "/libnmq21.so");
}

// Both 100 and -1 are refused, and the message names the index.
TEST(SysDllLoaderTest, IndexOutOfRange) {
  EXPECT_EQ(loaderError(100), QStringLiteral("Exception: nmqSys-DLL-Index out of range: 100"));
  EXPECT_EQ(loaderError(-1), QStringLiteral("Exception: nmqSys-DLL-Index out of range: -1"));
}

TEST(SysDllLoaderTest, MissingFile) {
  FakeDirScope scope(kFakeDir);
  EXPECT_EQ(loaderError(37),
            QStringLiteral("Exception: nmqSys-DLL wurde nicht gefunden: ") + kFakeDir +
                "/libnmq37.so");
}

// A failed load is not remembered. After the file is replaced by the compatible variant, the same
// index loads and answers 42.
TEST(SysDllLoaderTest, FailedLoadIsTriedAgainLater) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  FakeDirScope scope(dir.path());
  const QString file = dir.filePath(QStringLiteral("libnmq38.so"));
  QFile garbage(file);
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("no library");
  garbage.close();
  EXPECT_EQ(loaderError(38), QStringLiteral("Exception: Fehler beim Laden der nmqSys-DLL: ") + file);

  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::copy(kFakeDir + "/libnmq36.so", file));
  void *answer = GetSysDllProc(38, QStringLiteral("theAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(callIntExport(answer), 42);
}

// Each variant differs in one answer and must be refused with its own message.
TEST(SysDllLoaderTest, IncompatibleLibrariesAreRefusedWithTheirMessage) {
  FakeDirScope scope(kFakeDir);
  const QString prefix = QStringLiteral("Exception: nmqSys-DLL nicht kompatibel zum Programm: ");
  const struct {
    int index;
    const char *message;
  } cases[] = {
      {30, "Kompatibilitätsfunktionen \"CompileInfo\" / \"VersionStr\"  wurden nicht gefunden"},
      {31, "Der verwendete Speichermanager stimmt nicht überein"},
      {32, "Die verwendete Compilerversion stimmt nicht überein"},
      {33, "Die Version der Connection-Komponente stimmt nicht überein: 1.0 <> 1.0 "},
      {34, "Die verwendete ORACLE-Zugriffskomponente stimmt nicht überein ( DOA / ODAC )"},
      {35, "Die Versionen der ORACLE-Zugriffskomponente stimmten nicht überein, EXE: 6.20.0.11 "
           "DLL: 6.20.0.12"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    const QString expected = prefix + QString::fromUtf8(c.message);
    EXPECT_EQ(loaderError(c.index), expected);
    // A refused library stays refused: never handed out unchecked.
    EXPECT_EQ(loaderError(c.index), expected);
  }
}

// Calls the check directly: -1 for missing functions, 401 to 405 for each mismatch, 0 for a match.
// The message starts as stale, so the test proves it is cleared on a match and set otherwise.
TEST(SysDllLoaderTest, CheckCodesAndOrder) {
  const struct {
    int index;
    int code;
  } cases[] = {{30, -1}, {31, 401}, {32, 402}, {33, 403}, {34, 404}, {35, 405}, {36, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    TModuleHandle module =
        loadSharedLibrary(kFakeDir + QStringLiteral("/libnmq%1.so").arg(c.index));
    ASSERT_NE(module, nullptr) << lastSharedLibraryError().toStdString();
    QString message = QStringLiteral("stale");
    EXPECT_EQ(CheckSysDllCompatibility(module, message), c.code);
    EXPECT_EQ(message.isEmpty(), c.code == 0);
    if (c.index == 31) {
      // The memory manager is compared before any version text is asked.
      auto versionQuestions = sharedLibrarySymbol(module, "versionQuestionCount");
      EXPECT_EQ(callIntExport(versionQuestions), 0);
    }
    freeSharedLibrary(module);
  }
}

TEST(SysDllLoaderTest, CompatibleLibraryIsCheckedOnceAndKept) {
  FakeDirScope scope(kFakeDir);
  void *answer = GetSysDllProc(36, QStringLiteral("theAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(callIntExport(answer), 42);
  void *questions = GetSysDllProc(36, QStringLiteral("questionCount"));
  const int asked = callIntExport(questions);
  EXPECT_GT(asked, 0);
  EXPECT_EQ(GetSysDllProc(36, QStringLiteral("theAnswer")), answer);
  EXPECT_EQ(callIntExport(questions), asked);
  // An unknown export is no error of the loader.
  EXPECT_EQ(GetSysDllProc(36, QStringLiteral("noSuchExport")), nullptr);
}
