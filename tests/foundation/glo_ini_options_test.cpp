// Loading the application ini into global parameters and folders.
#include "foundation/glo_ini_options.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/controls_services.h"
#include "foundation/global_params.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/path_routines.h"
#include "foundation/system_information.h"
#include "foundation/temp_folder.h"
#include "platform/command_line_args.h"
#include "platform/registry_store.h"
#include "platform/ui_service.h"

// gtest shows a value in a failure message through a PrintTo overload for its type; this one
// prints the QString as quoted UTF-8 text, from toStdString, instead of raw bytes.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The system's temporary path pointed at a folder of the test, so the
// working folder that loading creates is made there and released after.
class ScopedTempPath {
 public:
  // The previous TMPDIR value is kept so that the destructor can put it back once the test ends.
  explicit ScopedTempPath(const QString &path) : saved_(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", path.toLocal8Bit());
  }
  ~ScopedTempPath() {
    // Releasing comes before TMPDIR is restored. Because this guard is declared after the
    // temporary folders, it is destroyed before them, so the working folder is gone before its
    // parent folder is removed.
    releaseTempWorkFolder();
    qputenv("TMPDIR", saved_);
  }

 private:
  QByteArray saved_;
};

// The registry store of a test, naming Word as installed (StarOffice not),
// so word-processor detection does not depend on the machine.
class ScopedWordOnlyMachine {
 public:
  // Writes a registry store file with one class key and its current version, then points registry
  // lookups at that file.
  explicit ScopedWordOnlyMachine(const QTemporaryDir &dir) {
    const QString store = dir.filePath("registry.ini");
    QFile f(store);
    f.open(QIODevice::WriteOnly);
    f.write("[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\r\n@=sz:Word.Application.11\r\n");
    f.close();
    setRegistryStoreFile(store);
  }
  // Clears the store path, so that lookups made after this guard no longer read the test's file.
  ~ScopedWordOnlyMachine() { setRegistryStoreFile(QString()); }
};

}  // namespace

TEST(GloIniOptions, ReadsKeysFoldersAndColours) {
  ScriptedUiGuard ui;
  // dir holds the ini file and the user folders. temp stands in for the system temporary path and
  // also holds the registry store file.
  QTemporaryDir dir, temp;
  ScopedTempPath tempPath(temp.path());
  ScopedWordOnlyMachine wordOnly(temp);
  QFile f(dir.filePath("syncomat.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Each entry tests one rule: an invalid WordApplication, an empty HITBezSep, a link that uses an
  // environment variable, and an Env entry that refers to an earlier one in the same section.
  f.write(("[userini]\r\ninipath=" + dir.path() + "/user\r\nuserfolder=1\r\n"
           "[Options]\r\nGridRecordcountWarning=500\r\nUseActionListUpdateAction=1\r\nSQLProt=1\r\n"
           "HITBezSep=\r\nStdExternalLink=%NMQ_LINK_TEST%/x\r\nWordApplication=5\r\n"
           "[Colors]\r\nUseGloColors=1\r\nCtrl_Active_Back=255\r\n"
           "[run_db]\r\n1=begin x\r\n2=y;\r\n"
           "[Env]\r\nNMQ_ENV_A=a\r\nNMQ_ENV_B=%NMQ_ENV_A%b\r\n").toUtf8());
  f.close();
  setEnvVar("NMQ_LINK_TEST", "http://h");
  TnmqContextStorer storer;
  TnmqContext *ctx = CreateNmqContext(&storer);
  // Defaults are registered before loading, so that keys missing from the ini, such as
  // AlwaysWaitAndClose, keep their registered values.
  initGloVars();
  // inipath= names the folder in which loading looks for the ini file named in the call.
  ScopedCommandLine cmd({"prog", "inipath=" + dir.path()});
  QString userIni;
  loadGloIniOptions("syncomat.ini", true, false, userIni);

  // With userfolder=1 the user folder is one level deeper, per user: inipath "<dir>/user" gives
  // "<dir>/user/<user name>/".
  const QString user = dir.path() + "/user/" + getUserName() + "/";
  EXPECT_EQ(userIni, user + "syncomat.ini");
  EXPECT_EQ(ctx->GetGloParam("GloUserPath", ""), user);
  EXPECT_EQ(ctx->GetGloParam("GloProtPath", ""), user + "Protokolle/");
  // The working folder is made under TMPDIR as nmq-<effective uid>/<application>.000/. For
  // example, uid 1000 gives ".../nmq-1000/<application>.000/" as the first working folder.
  const QString work = temp.path() + "/nmq-" + QString::number(::geteuid()) + "/" + applicationName() + ".000/";
  EXPECT_EQ(ctx->GetGloParam("GloTempPath", ""), work);
  EXPECT_EQ(getTempPath(), work);
  EXPECT_TRUE(QFileInfo(work).isDir());
  EXPECT_TRUE(QFileInfo(user + "Dateien").isDir());
  EXPECT_EQ(ctx->GetGloParamInt("GloGridRecordcountWarning", 0), 500);
  EXPECT_TRUE(ctx->GetGloParamBool("GloSQLProt", false));
  EXPECT_TRUE(ctx->GetGloParamBool("AlwaysWaitAndClose", false));   // missing key: its default
  EXPECT_EQ(ctx->GetGloParam("GloHITBezSep", ""), "#");             // empty value: its default
  EXPECT_EQ(ctx->GetGloParam("GloStdExternalLink", ""), "http://h/x");
  EXPECT_EQ(ctx->GetGloParamInt("WordApplication", -1), 0);         // 5: no valid choice
  EXPECT_TRUE(UseActionListUpdateAction());
  // With UseGloColors=1 the ini colour is stored both under its plain name and under the "_0"
  // name. A colour absent from the ini keeps its registered value.
  EXPECT_EQ(ctx->GetGloParamInt("GloColor_Ctrl_Active_Back", 0), 255);
  EXPECT_EQ(ctx->GetGloParamInt("GloColor_Ctrl_Active_Back_0", 0), 255);
  EXPECT_EQ(ctx->GetGloParamInt("GloColor_Grid_RowEven_Back", 0), 8454143);
  // run_db lines are joined with CRLF, and each gets a trailing ";" unless it already has one:
  // "begin x" becomes "begin x;", while "y;" stays as it is.
  EXPECT_EQ(ctx->GetGloParam("GloRunDB", ""), "begin x;\r\ny;\r\n");
  // Env entries are set in file order, so %NMQ_ENV_A% already holds "a" when NMQ_ENV_B is expanded
  // to "ab".
  EXPECT_EQ(getEnvVar("NMQ_ENV_B"), "ab");
  EXPECT_EQ(ctx->GetGloParamInt("GloConnSequence", -1), 0);
  // A clean load shows no message box.
  EXPECT_TRUE(ui->records().isEmpty());
  // The ini turned this process-wide flag on, so it is reset here to keep later tests from seeing
  // it.
  setUseActionListUpdateAction(false);
}

// wordApplicationParam(value, first installed, second installed). Value 1 prefers the first
// processor and falls back to the second, and value 2 does the reverse. Any other value gives 0,
// as does a machine with neither. For example, value 1 with only the second installed gives 2.
TEST(GloIniOptions, WordApplicationChecksOnlyAChosenWordProcessor) {
  const struct {
    int value;
    int none, word, star, both;  // result on a machine with these installed
  } cases[] = {
      {1, 0, 1, 2, 1}, {2, 0, 1, 2, 2}, {0, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(wordApplicationParam(c.value, false, false), c.none) << c.value;
    EXPECT_EQ(wordApplicationParam(c.value, true, false), c.word) << c.value;
    EXPECT_EQ(wordApplicationParam(c.value, false, true), c.star) << c.value;
    EXPECT_EQ(wordApplicationParam(c.value, true, true), c.both) << c.value;
  }
}

TEST(GloIniOptions, WordApplicationOnAWordOnlyMachine) {
  ScriptedUiGuard ui;
  QTemporaryDir dir;
  ScopedTempPath tempPath(dir.path());
  ScopedWordOnlyMachine wordOnly(dir);
  TnmqContextStorer storer;
  TnmqContext *ctx = CreateNmqContext(&storer);
  initGloVars();
  ScopedCommandLine cmd({"prog", "inipath=" + dir.path()});
  // On this machine only the first processor is installed. So "2" falls back to 1, "5" and "0"
  // give 0, and an empty value takes a default that resolves to 1.
  for (const auto &[text, expected] : {std::pair{"2", 1}, {"5", 0}, {"0", 0}, {"", 1}}) {
    QFile f(dir.filePath("syncomat.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[userini]\r\ninipath=" + dir.path().toUtf8() + "/user\r\n[Options]\r\nWordApplication=" +
            text + "\r\n");
    f.close();
    QString userIni;
    loadGloIniOptions("syncomat.ini", true, false, userIni);
    EXPECT_EQ(ctx->GetGloParamInt("WordApplication", -1), expected) << text;
    // Each load then starts without a working folder, just as the first one did.
    releaseTempWorkFolder();
  }
}

// initGloVars is not called, so an ini key's parameter stays unregistered. The folders, the user
// ini name and the colour defaults are still set by loading itself.
TEST(GloIniOptions, MissingIniWithOnlyIfExistsSetsOnlyFolders) {
  ScriptedUiGuard ui;
  QTemporaryDir dir;
  ScopedTempPath tempPath(dir.path());
  TnmqContextStorer storer;
  TnmqContext *ctx = CreateNmqContext(&storer);
  // inifile= names the ini file directly, unlike inipath=, which names a folder.
  ScopedCommandLine cmd({"prog", "inifile=" + dir.filePath("none.ini")});
  QString userIni;
  loadGloIniOptions("syncomat.ini", true, false, userIni);
  EXPECT_EQ(ctx->GetGloParam("GloSQLProt", "unset"), "unset");
  EXPECT_FALSE(ctx->GetGloParam("GloUserPath", "").isEmpty());
  EXPECT_TRUE(userIni.endsWith("/none.ini"));
  EXPECT_EQ(ctx->GetGloParamInt("GloColor_Ctrl_Active_Back", 0), 16776960);
}

// Without a working folder the start ends: nothing further is read, and
// the program must not run on.
TEST(GloIniOptions, NoWorkingFolderEndsTheStartAndNoIniFolderStopsReading) {
  ScriptedUiGuard ui;
  QTemporaryDir dir;
  TnmqContextStorer storer;
  TnmqContext *ctx = CreateNmqContext(&storer);
  initGloVars();
  // userIni starts non-empty to show that the call clears it even when the call throws.
  QString userIni = "x";
  {
    // TMPDIR points two levels below a folder that does not exist, so the working folder cannot be
    // made. Leaving the scope restores TMPDIR before the second part runs.
    ScopedTempPath tempPath(dir.filePath("missing/deeper"));
    EXPECT_THROW(loadGloIniOptions("syncomat.ini", false, false, userIni), EnmqStartUp);
  }
  EXPECT_TRUE(userIni.isEmpty());
  EXPECT_EQ(ctx->GetGloParam("GloUserPath", "unset"), "unset");
  // The first box gives the reason about the user's temporary folder, and the second announces the
  // end of the start.
  ASSERT_EQ(ui->records().size(), 2);  // why the user's temporary folder is missing, then the end
  EXPECT_TRUE(ui->records()[1].message.text.startsWith("Es konnte kein temporärer Ordner angelegt werden:"));

  // A file where the ini folder should be: the folder cannot be made.
  QFile blocker(dir.filePath("blocker"));
  // An ordinary file named "blocker" makes "blocker/sub" impossible to create, because a part of
  // its path is not a folder.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // TMPDIR now exists, so making the working folder succeeds and loading gets as far as the ini
  // folder.
  ScopedTempPath tempPath(dir.path());
  ScopedCommandLine cmd({"prog", "inipath=" + dir.filePath("blocker/sub")});
  // Unlike a missing working folder, an ini folder that cannot be made does not throw. A box is
  // shown and nothing is read.
  loadGloIniOptions("syncomat.ini", false, false, userIni);
  EXPECT_TRUE(userIni.isEmpty());
  EXPECT_EQ(ctx->GetGloParam("GloUserPath", "unset"), "unset");
  ASSERT_EQ(ui->records().size(), 3);
  EXPECT_EQ(ui->records()[2].message.text, "Verzeichnis '" + dir.filePath("blocker/sub") + "' kann nicht erstellt werden.");
}

// A symbolic link in place of a folder below the user folder ends the
// start with the reason; nothing is made or written through it.
TEST(GloIniOptions, ALinkInPlaceOfAUserFolderEndsTheStart) {
  ScriptedUiGuard ui;
  QTemporaryDir dir, temp;
  ScopedTempPath tempPath(temp.path());
  QFile f(dir.filePath("syncomat.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // userfolder=0 makes "<dir>/user/" itself the user folder, so the log folder below it is the
  // linked "user/Protokolle".
  f.write("[userini]\r\ninipath=" + dir.path().toUtf8() + "/user\r\nuserfolder=0\r\n");
  f.close();
  ASSERT_TRUE(QDir().mkpath(dir.filePath("user")));
  ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
  ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), dir.filePath("user/Protokolle")));
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  initGloVars();
  ScopedCommandLine cmd({"prog", "inipath=" + dir.path()});
  QString userIni;
  EXPECT_THROW(loadGloIniOptions("syncomat.ini", true, false, userIni), EnmqStartUp);
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].message.text, "Das Verzeichnis " + dir.filePath("user/Protokolle/") +
                                               " ist eine symbolische Verknüpfung und wird nicht verwendet.");
  // The link's target stays empty, which shows that nothing was created or written through the
  // link before the start ended.
  EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
}
