// The SQL log file of a connection against a golden file (pinned clock):
// login, a script, a failing statement, settings by name, and a data
// request with two parameters through the provider; the file's folder.
#include <QDir>
#include <QFile>

#include "platform/dataset/client_dataset.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/warning_lines.h"

namespace {

QByteArray golden(const QString &name) {
  QFile f(QStringLiteral(NMQ_FIXTURES "/connection/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(ConnectionTest, SqlLogFileLines) {
  auto c = newConnection(QStringLiteral(":memory:"),
                         "ProtUse=1\r\nProt2File=1\r\nshowDatarequestSql=1\r\nshowBeforeOpenSql=1\r\n"
                         "showAfterOpenSql=1\r\n");
  ASSERT_TRUE(c->openConnection(true, false));
  ASSERT_EQ(c->exec_script(QStringLiteral("create table KVD_T01 (id varchar2(32), name varchar2(40), menge number(5));\r\n"
                                          "insert into KVD_T01 values ('1', 'eins', 1)")),
            QString());
  c->exec_sql(QStringLiteral("insert into nix values (1)"));
  c->setAppParam(QStringLiteral("CommandTimeout"), QStringLiteral("60"));
  c->setAppParam(QStringLiteral("nosuch"), QStringLiteral("1"));
  c->logSql(QString(), false);

  c->AddRequestParam(QString(), QString());
  c->AddRequestParam(QStringLiteral("A"), QStringLiteral("eins"));
  c->AddRequestParam(QStringLiteral("B"), QStringLiteral("1"));
  TClientDataSet cds;
  cds.setObjectName(QStringLiteral("cdsKunden"));
  cds.SetRemoteServer(c.get());
  cds.SetProviderName(QStringLiteral("p0"));
  const Variant sql = cds.DataRequest(Variant(QStringLiteral("select * from KVD_T01 where name = :a and menge = :b\r\n")));
  EXPECT_EQ(sql.ToString(), QStringLiteral("select * from KVD_T01 where name = :a and menge = :b"));
  cds.SetCommandText(sql.ToString());
  cds.Open();
  EXPECT_EQ(cds.RecordCount(), 1);

  const QByteArray written = logFile();
  const QByteArray expected = golden(QStringLiteral("sql_log.txt"));
  EXPECT_EQ(written.toStdString(), expected.toStdString());
}

TEST_F(ConnectionTest, SqlLogIsSilentWithoutProtUse) {
  auto c = newConnection(QStringLiteral(":memory:"), "Prot2File=1\r\n");
  ASSERT_TRUE(c->openConnection(true, false));
  c->exec_sql(QStringLiteral("insert into nix values (1)"));
  c->reportError(QStringLiteral("kaputt"));  // shown, not raised
  EXPECT_EQ(ui->records().size(), 1);
  EXPECT_TRUE(logFile().isEmpty());
}

// The log file's folder: a missing one is made for the user alone; a link
// in its place is not written through and is said once. The statements
// succeed either way.
TEST_F(ConnectionTest, SqlLogFolderIsMadeOrSaidOnce) {
  const QString missing = dir.filePath(QStringLiteral("log/deeper"));
  const QString linked = dir.filePath(QStringLiteral("linked"));
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("victim"))));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("victim")), linked));
  for (const QString &folder : {missing, linked}) {
    SCOPED_TRACE(folder.toStdString());
    auto c = newConnection(QStringLiteral(":memory:"), "ProtUse=1\r\nProt2File=1\r\n");
    c->Settings()->ProtFile = folder + QStringLiteral("/Pondo ");
    WarningLines warnings;
    ASSERT_TRUE(c->openConnection(true, false));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c->exec_sql(QStringLiteral("select 1 from dual")), QString());
    if (folder == missing) {
      EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
      EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Pondo 2024_03_07.txt")));
      EXPECT_EQ(warnings.lines, QStringList());
    } else {
      EXPECT_EQ(warnings.lines, QStringList{QStringLiteral("Das Verzeichnis ") + linked +
                                            QStringLiteral("/ ist eine symbolische Verknüpfung und wird nicht "
                                                           "verwendet. Das SQL-Protokoll wird nur an das "
                                                           "SQL-Log-Fenster gesendet.")});
      EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("victim"))).isEmpty());
    }
  }
}

// The folder is held from the first line on: a link put in its place
// afterwards, or in place of the day's file, is not written through.
TEST_F(ConnectionTest, SqlLogNeverWritesThroughALinkPutThereLater) {
  const QString folder = dir.filePath(QStringLiteral("log"));
  const QString victim = dir.filePath(QStringLiteral("victim"));
  const QString day = QStringLiteral("/Pondo 2024_03_07.txt");
  ASSERT_TRUE(QDir().mkpath(victim));
  auto c = newConnection(QStringLiteral(":memory:"), "ProtUse=1\r\nProt2File=1\r\n");
  c->Settings()->ProtFile = folder + QStringLiteral("/Pondo ");
  WarningLines warnings;
  ASSERT_TRUE(c->openConnection(true, false));
  ASSERT_TRUE(QFile::exists(folder + day));

  // The day's file replaced by a link in the held folder.
  ASSERT_TRUE(QFile::remove(folder + day));
  ASSERT_TRUE(QFile::link(victim + day, folder + day));
  EXPECT_EQ(c->exec_sql(QStringLiteral("select 1 from dual")), QString());
  EXPECT_FALSE(QFile::exists(victim + day));

  // The folder itself replaced by a link.
  ASSERT_TRUE(QFile::remove(folder + day));
  ASSERT_TRUE(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
  ASSERT_TRUE(QFile::link(victim, folder));
  EXPECT_EQ(c->exec_sql(QStringLiteral("select 1 from dual")), QString());
  EXPECT_TRUE(QDir(victim).isEmpty());
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("moved")) + day));
  EXPECT_EQ(warnings.lines, QStringList{QStringLiteral("Die Datei ") + folder + day +
                                        QStringLiteral(" konnte nicht geschrieben werden. Das SQL-Protokoll wird "
                                                       "nur an das SQL-Log-Fenster gesendet.")});
}
