// The plug-in library component against the test plug-ins: results, the
// host interface, each refusal, and the library unloaded after every call.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/odac_connection.h"
#include "data/plugin_library.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "platform/plugin_host.h"
#include "platform/shared_library.h"

namespace {

// Full path of a test plug-in built into NMQ_TEST_PLUGIN_DIR, e.g. "good_plugin" gives
// ".../good_plugin.so".
QString plugin(const char *name) { return QStringLiteral(NMQ_TEST_PLUGIN_DIR "/") + QLatin1String(name) + ".so"; }

// Matches loaded modules by the end of their path only, which is enough to tell whether a test
// plug-in stayed loaded.
bool isLoaded(const QString &file) {
  for (const QString &path : loadedModulePaths())
    if (path.endsWith(QFileInfo(file).fileName())) return true;
  return false;
}

// Returns the component's error text. The placeholder stands for a call that did not throw, and
// other exception types pass through.
QString errorOf(TnmqDLL &dll) {
  try {
    dll.Execute();
  } catch (const EnmqDLLError &e) {
    return e.Message();
  }
  return QStringLiteral("<kein Fehler>");
}

class PluginLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    mark = dir.filePath(QStringLiteral("mark"));
    qputenv("NMQ_PLUGIN_MARK", mark.toLocal8Bit());
    // This object name is the prefix of several error texts in the refusal test.
    dll.setObjectName(QStringLiteral("nmqDLL1"));
  }
  void TearDown() override { qunsetenv("NMQ_PLUGIN_MARK"); }

  QTemporaryDir dir;
  QString mark;
  TnmqDLL dll;
};

// Each parameter line comes back as "Zeile ..." in order, with non-ASCII text intact. "Host ok"
// shows QueryInterface answered with the host itself, and no connection was set. After the call
// the component is inactive and the library unloaded.
TEST_F(PluginLibrary, GoodPluginGetsItsLinesAndTheHostAndIsUnloaded) {
  dll.FileName = plugin("good_plugin");
  dll.Params.Add(QStringLiteral("a=1"));
  dll.Params.Add(QStringLiteral("Größe=ä"));
  EXPECT_TRUE(dll.Execute());
  EXPECT_EQ(dll.Results(), (QStringList{"Zeile a=1", "Zeile Größe=ä", "Host ok", "keine Verbindung", "Anwendung da"}));
  EXPECT_FALSE(dll.Active());
  EXPECT_FALSE(isLoaded(dll.FileName));

  // A second call starts with an empty result list; the plug-in's false
  // answer is the component's answer.
  dll.Params.Clear();
  dll.Params.Add(QStringLiteral("fail=1"));
  EXPECT_FALSE(dll.Execute());
  EXPECT_EQ(dll.Results().first(), QStringLiteral("Zeile fail=1"));
}

// Pointers are compared after casting to InmqContextGlobals, because with multiple inheritance
// that base can sit at a different address than the storer itself. Both spellings of the IID must
// give it; an unknown GUID and non-GUID text give null.
TEST_F(PluginLibrary, QueryReachesTheContextInterfaces) {
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  EXPECT_EQ(dll.QueryInterface(QStringLiteral(NMQ_IID_CONTEXT_GLOBALS)),
            static_cast<void *>(static_cast<InmqContextGlobals *>(&storer)));
  EXPECT_EQ(dll.QueryInterface(QStringLiteral("4e8dbb3a-1849-457b-a8e2-249d7dc548d1")),
            static_cast<void *>(static_cast<InmqContextGlobals *>(&storer)));
  EXPECT_EQ(dll.QueryInterface(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), nullptr);
  EXPECT_EQ(dll.QueryInterface(QStringLiteral("kein GUID")), nullptr);
}

// Cases in order: a missing file, an empty name, a folder, a file that is not ELF, a library
// without an Execute export, and an incompatible plug-in. None may leave the component active or
// the library loaded.
TEST_F(PluginLibrary, EachRefusalHasItsTextAndLeavesNothingLoaded) {
  QFile text(dir.filePath(QStringLiteral("kaputt.so")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("kein ELF");
  text.close();
  struct Case {
    QString file;
    QString error;
  } cases[] = {
      {dir.filePath(QStringLiteral("plug/x.so")), "Die Funktionsbibliothek x.so konnte nicht gefunden werden."},
      {QString(), "Die Funktionsbibliothek  konnte nicht gefunden werden."},
      {dir.path(), "Die Funktionsbibliothek " + QFileInfo(dir.path()).fileName() + " konnte nicht gefunden werden."},
      {text.fileName(), "nmqDLL1 ist nicht aktiv."},
      {plugin("plugin_without_execute"), "nmqDLL1: Einstiegspunkt Execute nicht gefunden."},
      {plugin("incompatible_plugin"),
       "Ungültige DLL: nmqDLL1\r\nFehler: Der verwendete Speichermanager stimmt nicht überein"},
  };
  for (const Case &c : cases) {
    dll.FileName = c.file;
    EXPECT_EQ(errorOf(dll), c.error) << c.file.toStdString();
    EXPECT_FALSE(dll.Active());
    // An empty name has an empty file name, and every path ends with "", so isLoaded would always
    // say true.
    if (!c.file.isEmpty()) {
      EXPECT_FALSE(isLoaded(c.file)) << c.file.toStdString();
    }
  }
  // The incompatible plug-in's Execute never ran.
  EXPECT_FALSE(QFile::exists(mark));
}

// The plug-in sees the connection, and GetConnection hands out the address of the stored pointer.
// Deleting the connection must clear that reference, so neither accessor is left dangling.
TEST_F(PluginLibrary, ConnectionReferenceClearsWhenTheConnectionGoes) {
  auto *connection = new TnmqODACConnection;
  dll.SetConnection(connection);
  dll.FileName = plugin("good_plugin");
  EXPECT_TRUE(dll.Execute());
  EXPECT_TRUE(dll.Results().contains(QStringLiteral("Verbindung da")));
  EXPECT_EQ(*dll.GetConnection(), static_cast<void *>(connection));
  delete connection;
  EXPECT_EQ(dll.Connection(), nullptr);
  EXPECT_EQ(*dll.GetConnection(), nullptr);
}

}  // namespace
