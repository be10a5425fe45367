// The framework's plug-in call: the library named in the lines, the lines
// the plug-in gets, the 0-byte library, and the missing-file messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/plugin_call.h"
#include "data/plugin_library.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/controls_services.h"
#include "foundation/global_params.h"
#include "foundation/path_routines.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

namespace {

// Each test gets a fresh context, a temporary folder holding the mark file the test plug-in writes
// its parameter text to, and a memo hook that records caption and text joined by "|".
class PluginCall : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    ASSERT_TRUE(dir.isValid());
    mark = dir.filePath(QStringLiteral("mark"));
    // The plug-in reads this variable while it runs, so it has to be set before any ExecPlugin
    // call.
    qputenv("NMQ_PLUGIN_MARK", mark.toLocal8Bit());
    setMemoDialogs([this](const QString &caption, const QString &text, bool) { memos << caption + "|" + text; },
                   nullptr);
  }
  // The memo hook captures this fixture and the mark lives in a folder that is about to be
  // removed, so both are cleared before the next test.
  void TearDown() override {
    qunsetenv("NMQ_PLUGIN_MARK");
    setMemoDialogs(nullptr, nullptr);
  }

  // The placeholder turns a plug-in that never ran into a readable mismatch rather than an empty
  // one.
  QByteArray marked() const {
    QFile f(mark);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nicht gelaufen>");
  }

  TnmqContextStorer storer;
  QTemporaryDir dir;
  QString mark;
  QStringList memos;
  ScriptedUiGuard ui;
};

// The exec_object and plugin_name lines and the empty line never reach the plug-in. ::GloUserSID::
// is expanded to 17, and batch mode appends exec_batch=1, with every line ended by CRLF.
TEST_F(PluginCall, RunsTheNamedLibraryWithTheRemainingLinesExpanded) {
  nmqContext()->SetGloParamStr(QStringLiteral("GloUserSID"), QStringLiteral("17"));
  TStringList lines;
  lines.Add(QStringLiteral("exec_object=X"));
  lines.Add(QStringLiteral("plugin_name=" NMQ_TEST_PLUGIN_DIR "/good_plugin.so"));
  lines.Add(QString());
  lines.Add(QStringLiteral("user=::GloUserSID::"));
  EXPECT_TRUE(ExecPlugin(lines, true));
  EXPECT_EQ(marked(), QByteArray("user=17\r\nexec_batch=1\r\n"));
  EXPECT_TRUE(ui->records().isEmpty());

  lines.Clear();
  // The key is still found with different case and spaces around "=". The plug-in's false answer
  // for fail=1 becomes ExecPlugin's result.
  lines.Add(QStringLiteral("Plugin_Name = " NMQ_TEST_PLUGIN_DIR "/good_plugin.so"));
  lines.Add(QStringLiteral("fail=1"));
  EXPECT_FALSE(ExecPlugin(lines, false));
}

// A relative name is taken in the plug-in folder, whatever folder the
// program was started in.
TEST_F(PluginCall, RelativeNameIsTakenInThePluginFolderNeverTheCurrentOne) {
  // Restores the working folder on every exit from the test, including an early return from a
  // failed ASSERT.
  struct CurrentFolder {
    QString before = QDir::currentPath();
    ~CurrentFolder() { QDir::setCurrent(before); }
  } restore;
  // With the current folder set to the plug-in folder, a lookup relative to it would find
  // good_plugin.so. The "leer" cases show that no such lookup happens.
  ASSERT_TRUE(QDir::setCurrent(QStringLiteral(NMQ_TEST_PLUGIN_DIR)));
  const QString empty = dir.filePath(QStringLiteral("leer"));
  ASSERT_TRUE(QDir().mkpath(empty));
  // A trailing slash on the plug-in path does not matter. An empty path means
  // applicationPath()+"Plugins/", and a relative path is put under applicationPath(). A backslash
  // name is turned into slashes and stays relative, and an absolute name ignores the path.
  const struct {
    QString plugPath, name, file;
  } cases[] = {
      {QStringLiteral(NMQ_TEST_PLUGIN_DIR "/"), QStringLiteral("good_plugin.so"),
       QStringLiteral(NMQ_TEST_PLUGIN_DIR "/good_plugin.so")},
      {QStringLiteral(NMQ_TEST_PLUGIN_DIR), QStringLiteral("good_plugin.so"),
       QStringLiteral(NMQ_TEST_PLUGIN_DIR "/good_plugin.so")},
      {empty, QStringLiteral("good_plugin.so"), empty + QStringLiteral("/good_plugin.so")},
      {empty, QStringLiteral("C:\\plug\\good_plugin.so"), empty + QStringLiteral("/C:/plug/good_plugin.so")},
      {QString(), QStringLiteral("good_plugin.so"), applicationPath() + QStringLiteral("Plugins/good_plugin.so")},
      {QStringLiteral("eigene"), QStringLiteral("good_plugin.so"),
       applicationPath() + QStringLiteral("eigene/good_plugin.so")},
      {empty, QStringLiteral(NMQ_TEST_PLUGIN_DIR "/good_plugin.so"),
       QStringLiteral(NMQ_TEST_PLUGIN_DIR "/good_plugin.so")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE((c.plugPath + QLatin1Char(' ') + c.name).toStdString());
    nmqContext()->SetGloParamStr(QStringLiteral("GloPlugPath"), c.plugPath);
    EXPECT_EQ(pluginLibraryFile(c.name), c.file);
    // Mark and UI records are reset for each case, so every case's checks see only its own run.
    QFile::remove(mark);
    ui->clear();
    TStringList lines;
    lines.Add(QStringLiteral("plugin_name=") + c.name);
    // The resolved file's existence decides the whole case: the result, the mark, and exactly one
    // not-found message naming the resolved path.
    const bool found = QFileInfo(c.file).isFile();
    EXPECT_EQ(ExecPlugin(lines, false), found);
    EXPECT_EQ(QFile::exists(mark), found);
    if (!found) {
      ASSERT_EQ(ui->records().size(), 1);
      EXPECT_EQ(ui->records()[0].message.text,
                QStringLiteral("Die Datei ") + c.file + QStringLiteral(" wurde nicht gefunden."));
    }
  }
  // The component itself resolves its file the same way.
  nmqContext()->SetGloParamStr(QStringLiteral("GloPlugPath"), empty);
  QFile::remove(mark);
  // The component uses the same resolution, so with the empty folder it throws instead of loading
  // good_plugin.so from the current folder.
  TnmqDLL dll;
  dll.FileName = QStringLiteral("good_plugin.so");
  EXPECT_THROW(dll.Execute(), EnmqDLLError);
  EXPECT_FALSE(QFile::exists(mark));
}

// A 0-byte library is never loaded. ExecPlugin answers false and shows a memo titled Exec_Plugin
// with the path, a blank line, then the lines the plug-in would have got.
TEST_F(PluginCall, EmptyLibraryShowsItsParametersInsteadOfRunning) {
  const QString empty = dir.filePath(QStringLiteral("leer.so"));
  QFile f(empty);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  TStringList lines;
  lines.Add(QStringLiteral("plugin_name=") + empty);
  lines.Add(QStringLiteral("a=1"));
  EXPECT_FALSE(ExecPlugin(lines, true));
  EXPECT_EQ(memos, QStringList{"Exec_Plugin|" + empty + "\r\n\r\na=1\r\nexec_batch=1\r\n"});
  EXPECT_FALSE(QFile::exists(mark));
}

// With no plugin_name line the user is asked for a file name; with a missing file the message
// names that file. Each case shows exactly one message.
TEST_F(PluginCall, MissingLibraryShowsTheFileMessage) {
  const struct {
    QString line;
    QString message;
  } cases[] = {
      {QStringLiteral("a=1"), QStringLiteral("Geben Sie bitte einen Dateinamen an.")},
      {QStringLiteral("plugin_name=/fehlt/x.so"), QStringLiteral("Die Datei /fehlt/x.so wurde nicht gefunden.")},
  };
  for (const auto &c : cases) {
    ui->clear();
    TStringList lines;
    lines.Add(c.line);
    EXPECT_FALSE(ExecPlugin(lines, false));
    ASSERT_EQ(ui->records().size(), 1);
    EXPECT_EQ(ui->records()[0].message.text, c.message);
  }
}

}  // namespace
