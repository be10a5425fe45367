// Connection settings file: the connection file with an enciphered password,
// the server settings file, the "..." convention and the info text.
#include "foundation/connect_ini.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/path_routines.h"

// Lets gtest print QString values as quoted text.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Returns only the path; TnmqConnectIni opens the file itself.
QString fixture(const QString &name) { return QStringLiteral(NMQ_FIXTURES) + "/connect_ini/" + name; }

// Always writes conn.ini in the given directory, overwriting it, so each loop case reads only its
// own text.
QString writeFile(const QTemporaryDir &dir, const QByteArray &text) {
  const QString name = dir.filePath("conn.ini");
  QFile f(name);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return name;
}

}  // namespace

// With false the file is read as a connection file. Login and server values are read, but
// server-file keys keep their defaults, such as ConvertMode 1 and ReadBuffer 100. The log path
// then defaults to Logs under the application path.
TEST(ConnectIni, ConnectionFileReadsLoginAndIgnoresServerKeys) {
  const TnmqConnectIni ini(fixture("connection.ini"), false);
  EXPECT_EQ(ini.IniUser, "REPLI");
  EXPECT_EQ(ini.IniPassw, "geheim");
  EXPECT_EQ(ini.Server, "dbhost");
  EXPECT_EQ(ini.Database, "KAVOR");
  EXPECT_EQ(ini.IniFile, fixture("connection.ini"));
  EXPECT_EQ(ini.ConvertMode, 1);       // only the server settings file sets it
  EXPECT_FALSE(ini.AutoLogin);
  EXPECT_FALSE(ini.ReadOnly);
  EXPECT_EQ(ini.ReadBuffer, 100);
  EXPECT_EQ(ini.CommandTimeout, 30);
  EXPECT_FALSE(ini.ShowAfterOpenSql);  // "true" is not "1"
  EXPECT_EQ(ini.Provider, "SQLOLEDB.1");
  EXPECT_EQ(ini.ProtPath, applicationPath() + "Logs/");
  EXPECT_EQ(ini.ProtFile, applicationPath() + "Logs/Pondo ");
}

// With true every key is read, including ConvertMode, ReadOnly and ReadBuffer, and the log path
// and file come from the file.
TEST(ConnectIni, ServerSettingsFileReadsEverything) {
  const TnmqConnectIni ini(fixture("PondoSrv.ini"), true);
  EXPECT_EQ(ini.IniUser, "SRV");
  EXPECT_EQ(ini.IniPassw, "");
  EXPECT_EQ(ini.IniAlias, "");
  EXPECT_TRUE(ini.AutoLogin);
  EXPECT_EQ(ini.UdlFile, "x.udl");
  EXPECT_EQ(ini.Splashtime, 0);
  EXPECT_TRUE(ini.ProtUse);
  EXPECT_EQ(ini.CommandTimeout, 90);
  EXPECT_EQ(ini.ConvertMode, 0);
  EXPECT_TRUE(ini.ReadOnly);
  EXPECT_EQ(ini.ReadBuffer, 7);
  EXPECT_TRUE(ini.Ora_UseOCI7);
  EXPECT_TRUE(ini.DebugUpdateChanges);
  EXPECT_EQ(ini.ProtPath, "C:/Prot/");
  EXPECT_EQ(ini.ProtFile, "C:/Prot/Srv ");
}

// "..." stands for no value, for both password and alias. An empty password, and an enciphered
// text that differs from the accepted one in one character, also give an empty password.
TEST(ConnectIni, PasswordAndAliasConventions) {
  QTemporaryDir dir;
  struct Case { QByteArray passw; QString expected; };
  for (const Case &c : {Case{"...", ""}, Case{"", ""}, Case{"4D30386G696F3839", ""},
                        Case{"4D303862696F3839", "geheim"}}) {
    const TnmqConnectIni ini(writeFile(dir, "[login]\r\npassw=" + c.passw + "\r\nalias=...\r\n"), false);
    EXPECT_EQ(ini.IniPassw, c.expected) << c.passw.constData();
    EXPECT_EQ(ini.IniAlias, "");
  }
}

// An empty name builds the object without loading. A blank name loads successfully, while a
// missing file fails and leaves the defaults. CheckFileName turns a backslash path into one under
// the application path with forward slashes, and returns whether that file exists.
TEST(ConnectIni, LoadAndFileNames) {
  TnmqConnectIni ini(QString(), false);
  EXPECT_TRUE(ini.LoadFromIni("  "));
  EXPECT_FALSE(ini.LoadFromIni("/no/such/file.ini"));
  EXPECT_EQ(ini.CommandTimeout, 30);
  QString name = "\\sub\\conn.ini";
  EXPECT_FALSE(TnmqConnectIni::CheckFileName(name));
  EXPECT_EQ(name, applicationPath() + "sub/conn.ini");
  name = fixture("connection.ini");
  EXPECT_TRUE(TnmqConnectIni::CheckFileName(name));
  name = "";
  EXPECT_FALSE(TnmqConnectIni::CheckFileName(name));
}

// The info text starts with a line break and holds one "name : value" line per setting, with names
// padded to a fixed width and each line ended by CRLF. The password and server values must not
// appear.
TEST(ConnectIni, InfoTextListsNoSecrets) {
  const TnmqConnectIni ini(fixture("connection.ini"), false);
  const QString text = ini.GetInfoText();
  EXPECT_TRUE(text.startsWith("\r\nConnectBeep             : False\r\nProtMaxLines            : 0\r\n"));
  EXPECT_TRUE(text.endsWith("\r\nMDACVersion             : \r\n"));
  EXPECT_EQ(text.count("\r\n"), 40);
  EXPECT_FALSE(text.contains("geheim"));
  EXPECT_FALSE(text.contains("dbhost"));
  EXPECT_TRUE(text.contains("IniUser                 : REPLI\r\n"));
}

TEST(ConnectIni, InfoTextMatchesTheGoldenFile) {
  const QString name = fixture("PondoSrv.ini");
  const TnmqConnectIni ini(name, true);
  QFile f(fixture("info_text.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The fixture holds the placeholder <ini> in place of the file path, which depends on where the
  // tests run.
  const QString expected = QString::fromUtf8(f.readAll()).replace("<ini>", name);
  EXPECT_EQ(ini.GetInfoText(), expected);
}
