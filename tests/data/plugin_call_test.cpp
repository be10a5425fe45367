// The framework's plug-in call: the library named in the lines, the lines
// the plug-in gets, the 0-byte library, and the missing-file messages.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/plugin_call.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/controls_services.h"
#include "foundation/global_params.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

namespace {

class PluginCall : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    ASSERT_TRUE(dir.isValid());
    mark = dir.filePath(QStringLiteral("mark"));
    qputenv("NMQ_PLUGIN_MARK", mark.toLocal8Bit());
    setMemoDialogs([this](const QString &caption, const QString &text, bool) { memos << caption + "|" + text; },
                   nullptr);
  }
  void TearDown() override {
    qunsetenv("NMQ_PLUGIN_MARK");
    setMemoDialogs(nullptr, nullptr);
  }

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
  lines.Add(QStringLiteral("Plugin_Name = " NMQ_TEST_PLUGIN_DIR "/good_plugin.so"));
  lines.Add(QStringLiteral("fail=1"));
  EXPECT_FALSE(ExecPlugin(lines, false));
}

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
