// Two installations on the embedded engine exchange a record tree through
// files: a definition run exports on one side, the file travels packed with
// its sidecar into the other side's input folder, the folder import takes
// it in; then the other way after changes on both sides. Every column of
// every row that travels must arrive as it left, newer rows win on both
// sides, and another client's row stays home.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "data/ora_session.h"
#include "foundation/temp_folder.h"
#include "platform/db/db_value.h"
#include "platform/db/sqlite_driver.h"
#include "replication/file/archives.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/transport_import_dir.h"
#include "tests/replication/repli_fixture.h"
#include "tests/replication/round_trip_schema.h"
#include "tests/replication/table_rows.h"

namespace {

const QString kDefinition = QStringLiteral(
    "insert into kvd_s1711 (sid, id, bez, s17_sid, typ, tv_lvl, tv_pos) values (3, 'G3', 'Stamm', 30, 3, 1, 1);\r\n"
    "insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) values "
    "(1, 'Z1', 30, 1, 'select * from KVD_T10', 'md_filter=MANDANT', 'Stamm', 0, 0);\r\n");

class RoundTripTest : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    setTempFolder(path(QStringLiteral("tmp/")));
    nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("7"));
    QFile ini(path(QStringLiteral("trans_rep.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(kTreeSettings);
    ini.close();
    QFile empty(path(QStringLiteral("other.db")));  // an empty file is an empty database
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    other = newConnection(empty.fileName());
    ASSERT_TRUE(other->openConnection(true, false)) << other->LastErrorText().toStdString();
    run(kAppTables + kDefinition);
    ASSERT_EQ(other->exec_script(kAppTables + kDefinitionTables + kDefinition), QString());
    SetUnattendedImport(true);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    setTempFolder(QString());
    RepliTest::TearDown();
  }

  // Exports the definition on from, packs each file with its sidecar, hands
  // the archives to to's input folder and imports that folder.
  void travel(TnmqCustomConnection *from, TnmqCustomConnection *to, const QString &name, int fileCount = 1) {
    const QString out = path(name + QStringLiteral("_out/"));
    const QString in = path(name + QStringLiteral("_in/"));
    QDir().mkpath(out);
    QDir().mkpath(in);
    TDateTime last = 0.0;
    ASSERT_TRUE(transportExportRepliDef({.remoteServer = from,
                                         .sid = QStringLiteral("3"),
                                         .compareUpdDates = true,
                                         .outputFolder = out,
                                         .filePart = name,
                                         .defNumber = QStringLiteral("001")},
                                        last))
        << repliProtocolText.toStdString();
    const QStringList files = QDir(out).entryList({QStringLiteral("*.trp")}, QDir::Files);
    ASSERT_EQ(files.size(), fileCount);
    for (const QString &file : files) {
      QString packed = out + file;
      ASSERT_TRUE(zipFile(packed, false, true, false, true));
      ASSERT_TRUE(QFile::rename(packed, in + QFileInfo(packed).fileName()));
    }
    ASSERT_TRUE(
        transportImportDir(nullptr, to, in, nullptr, nullptr, nullptr, nullptr, false, false, TImportParticipant{}))
        << repliProtocolText.toStdString();
    EXPECT_EQ(repliResultText, QStringLiteral("Import-Dateien: %1, Dauer: 00:00:00 - Ok").arg(fileCount));
    EXPECT_EQ(QDir(in).entryList(QDir::Files), QStringList());
  }

  static QStringList without(QStringList rows, const QString &id) {
    rows.removeIf([&](const QString &row) { return row.startsWith(QStringLiteral("ID=") + id + QLatin1Char('|')); });
    return rows;
  }
  static QString rowWith(const QStringList &rows, const QString &id) {
    for (const QString &row : rows)
      if (row.startsWith(QStringLiteral("ID=") + id + QLatin1Char('|'))) return row;
    return {};
  }

  std::unique_ptr<TnmqODACConnection> other;
};

TEST_F(RoundTripTest, RowsTravelWholeBothWaysAndNewerRowsWin) {
  // A CLOB over 4,000 characters, BLOB bytes with 0x00, CR LF inside a
  // value, umlauts and the euro sign, dates at midnight and with time.
  const QString longText = QStringLiteral("Äöü€ß-").repeated(800);
  ASSERT_EQ(connection->exec_script(QStringLiteral(
                "insert into KVD_T10 (id, name, note, amount, born, upd_date, deleted, mandant) values "
                "('r1', 'Äpfel & Öl €', '%1', 1234.56, to_date('01.02.2024', 'dd.mm.yyyy'), "
                "to_date('05.03.2024 13:14:15', 'dd.mm.yyyy hh24:mi:ss'), 0, 7);\r\n"
                "insert into KVD_T10 (id, name, note, amount, upd_date, deleted, mandant) values "
                "('r2', 'Zeile', '', -0.5, "
                "to_date('05.03.2024 08:00:00', 'dd.mm.yyyy hh24:mi:ss'), 0, 7);\r\n"
                "insert into KVD_T10 (id, name, upd_date, del_date, deleted, mandant) values "
                "('r3', 'gelöscht', to_date('04.03.2024 10:00:00', 'dd.mm.yyyy hh24:mi:ss'), "
                "to_date('04.03.2024 10:00:00', 'dd.mm.yyyy hh24:mi:ss'), -2, 7);\r\n"
                "insert into KVD_T10 (id, name, upd_date, mandant) values "
                "('r4', 'A älter', to_date('01.03.2024 10:00:00', 'dd.mm.yyyy hh24:mi:ss'), 7);\r\n"
                "insert into KVD_T10 (id, name, upd_date, mandant) values "
                "('r9', 'anderer Mandant', to_date('05.03.2024 10:00:00', 'dd.mm.yyyy hh24:mi:ss'), 9);\r\n"
                "insert into KVD_T11 (id, t10_id, text, upd_date, mandant) values "
                "('d1', 'r1', 'Kind 1', to_date('05.03.2024 13:14:15', 'dd.mm.yyyy hh24:mi:ss'), 7);\r\n"
                "insert into KVD_T11 (id, t10_id, text, mandant) values ('d2', 'r1', null, 7);\r\n")
                                              .arg(longText)),
            QString());
  auto blob = connection->Session()->Connection().prepare(QStringLiteral("update KVD_T10 set pic = ? where id = 'r1'"));
  ASSERT_TRUE(blob && blob->bindValue(0, DbValue(QByteArray("\x00\x01\xff\x00" "Bild\r\n", 10))) && blob->execute());
  auto lines = connection->Session()->Connection().prepare(QStringLiteral("update KVD_T10 set name = ? where id = 'r2'"));
  ASSERT_TRUE(lines && lines->bindValue(0, DbValue(QStringLiteral("Zeile 1\r\nZeile 2"))) && lines->execute());
  ASSERT_EQ(other->exec_script(QStringLiteral(
                "insert into KVD_T10 (id, name, upd_date, mandant) values "
                "('r4', 'B neuer', to_date('02.03.2024 10:00:00', 'dd.mm.yyyy hh24:mi:ss'), 7);\r\n")),
            QString());

  travel(connection.get(), other.get(), QStringLiteral("hin"));
  const QStringList a1 = tableRows(connection.get(), QStringLiteral("KVD_T10"));
  const QStringList b1 = tableRows(other.get(), QStringLiteral("KVD_T10"));
  EXPECT_EQ(without(without(b1, QStringLiteral("r4")), QStringLiteral("r9")),
            without(without(a1, QStringLiteral("r4")), QStringLiteral("r9")));
  EXPECT_TRUE(rowWith(b1, QStringLiteral("r1")).contains(QStringLiteral("|NOTE=") + shownValue(longText) + QLatin1Char('|')));
  EXPECT_TRUE(rowWith(b1, QStringLiteral("r1")).contains(QStringLiteral("|PIC=0001ff0042696c640d0a|")));
  EXPECT_TRUE(rowWith(b1, QStringLiteral("r4")).contains(QStringLiteral("NAME=B neuer|")));  // newer stays
  EXPECT_EQ(rowWith(b1, QStringLiteral("r9")), QString());                                  // another client's
  EXPECT_EQ(tableRows(other.get(), QStringLiteral("KVD_T11")), tableRows(connection.get(), QStringLiteral("KVD_T11")));

  // Back again: r1 changed later on this side wins there, r2 changed
  // earlier here than there loses.
  ASSERT_EQ(other->exec_script(QStringLiteral(
                "update KVD_T10 set name = 'B geändert', upd_date = to_date('06.03.2024 09:00:00', "
                "'dd.mm.yyyy hh24:mi:ss') where id = 'r1';\r\n"
                "update KVD_T10 set name = 'B älter', upd_date = to_date('05.03.2024 09:00:00', "
                "'dd.mm.yyyy hh24:mi:ss') where id = 'r2';\r\n"
                "update KVD_T11 set text = 'Kind 2' where id = 'd2';\r\n")),
            QString());
  ASSERT_EQ(connection->exec_script(QStringLiteral(
                "update KVD_T10 set name = 'A neuer', upd_date = to_date('06.03.2024 10:00:00', "
                "'dd.mm.yyyy hh24:mi:ss') where id = 'r2';\r\n")),
            QString());
  travel(other.get(), connection.get(), QStringLiteral("her"));
  const QStringList a2 = tableRows(connection.get(), QStringLiteral("KVD_T10"));
  const QStringList b2 = tableRows(other.get(), QStringLiteral("KVD_T10"));
  EXPECT_EQ(rowWith(a2, QStringLiteral("r1")), rowWith(b2, QStringLiteral("r1")));
  EXPECT_TRUE(rowWith(a2, QStringLiteral("r1")).contains(QStringLiteral("NAME=B geändert|")));
  EXPECT_TRUE(rowWith(a2, QStringLiteral("r2")).contains(QStringLiteral("NAME=A neuer|")));
  EXPECT_EQ(rowWith(a2, QStringLiteral("r4")), rowWith(b2, QStringLiteral("r4")));
  EXPECT_EQ(rowWith(a2, QStringLiteral("r9")), rowWith(a1, QStringLiteral("r9")));
  EXPECT_EQ(tableRows(connection.get(), QStringLiteral("KVD_T11")), tableRows(other.get(), QStringLiteral("KVD_T11")));
}

// Every import mode that a definition line can name travels: the line's
// statement with its alias, the date and client conditions the export
// adds, as a record tree and as a single table, on the bulk road (Oracle
// 10 and 11 take modes 7 to 9 there) and the row-wise one. Where the
// header's WHERE runs (modes 2, 4 and 5) it selects on the other side the
// rows it selected here (a root block of a tree its one record, the
// delete block before a tree and a single table's block the line's rows):
// the row of this client changed in the window, never another client's.
class EveryModeRoundTrip : public RoundTripTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SqliteConnection::setReportedVersion(GetParam() ? QString() : QStringLiteral("12.1.0.2.0"));
    RoundTripTest::SetUp();
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));
  }
  void TearDown() override {
    RoundTripTest::TearDown();
    SqliteConnection::setReportedVersion(QString());
  }
  // The two lines of the definition, both in the mode.
  void linesInMode(int mode) {
    run(QStringLiteral("delete from kvd_s1710"));
    const QString params = QStringLiteral("ImportMode=%1\r\nADD_LAST_TRANS_REPLI_DATE=1\r\nmd_filter=MANDANT").arg(mode);
    const QString lines[] = {QStringLiteral("select * from KVD_T10 t10"),
                             QStringLiteral("select * from KVD_T11 t11 where t11.text is not null")};
    for (int n = 1; n <= 2; ++n) {
      auto line = connection->Session()->Connection().prepare(QStringLiteral(
          "insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) values "
          "(?, ?, 30, ?, ?, ?, 'Zeile', 0, 0)"));
      ASSERT_TRUE(line);
      for (const auto &[i, value] : {std::pair{0, DbValue(qint64(n))}, {1, DbValue(QStringLiteral("Z%1").arg(n))},
                                     {2, DbValue(qint64(n))}, {3, DbValue(lines[n - 1])}, {4, DbValue(params)}})
        ASSERT_TRUE(line->bindValue(i, value));
      ASSERT_TRUE(line->execute()) << line->lastError().text.toStdString();
    }
  }
  static QString ids(TnmqCustomConnection *connection, const QString &table) {
    QStringList rows;
    for (const QString &row : tableRows(connection, table)) {
      const QString id = row.section(QLatin1Char('|'), 0, 0).mid(3);
      const QString deleted = row.section(QStringLiteral("|DELETED="), 1).section(QLatin1Char('|'), 0, 0);
      rows << id + QLatin1Char(':') + deleted;
    }
    return rows.join(QLatin1Char(' '));
  }
};

TEST_P(EveryModeRoundTrip, EveryModeOfALineImports) {
  run(QStringLiteral(
      "insert into KVD_T10 (id, name, upd_date, deleted, mandant) values "
      "('r1', 'eins', to_date('05.03.2024 13:14:15', 'dd.mm.yyyy hh24:mi:ss'), 0, 7);\r\n"
      "insert into KVD_T10 (id, name, upd_date, deleted, mandant) values "
      "('r2', 'zwei', to_date('06.03.2024 08:00:00', 'dd.mm.yyyy hh24:mi:ss'), 0, 7);\r\n"
      "insert into KVD_T11 (id, t10_id, text, upd_date, deleted, mandant) values "
      "('d1', 'r1', 'Kind', to_date('05.03.2024 13:14:15', 'dd.mm.yyyy hh24:mi:ss'), 0, 7);\r\n"));
  const struct {
    int mode;
    const char *t10, *t11;  // id:deleted on the other side afterwards
  } cases[] = {
      {0, "<new>:0 <new>:0 x1:0 x9:0", "<new>:0 d1:0"},  // d1 arrives as a tree child
      {1, "r1:0 r2:0 x1:0 x9:0", "d1:0"},
      {2, "r1:0 r2:0 x1:0 x9:0", "d1:0"},  // a root block selects its one record
      {3, "r1:0 r2:0 x1:0 x9:0", "d1:0"},
      {4, "r1:0 r2:0 x1:-2 x9:0", "d1:0"},
      {5, "x1:0 x9:0", "d1:-2"},  // the tree brings d1, its own line's block marks it
      {6, "r1:0 r2:0 x1:0 x9:0", "d1:0"},
      {7, "r1:0 r2:0 x1:0 x9:0", "d1:0"},
      {8, "r1:0 r2:0 x1:0 x9:0", "d1:0"},
      {9, "r1:0 r2:0 x1:0 x9:0", "d1:0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    linesInMode(c.mode);
    // On the other side: a row of this client in the window, another
    // client's row.
    ASSERT_EQ(other->exec_script(QStringLiteral(
                  "delete from KVD_T10;\r\ndelete from KVD_T11;\r\n"
                  "insert into KVD_T10 (id, name, upd_date, deleted, mandant) values "
                  "('x1', 'dort', to_date('04.03.2024 10:00:00', 'dd.mm.yyyy hh24:mi:ss'), 0, 7);\r\n"
                  "insert into KVD_T10 (id, name, upd_date, deleted, mandant) values "
                  "('x9', 'fremd', to_date('04.03.2024 10:00:00', 'dd.mm.yyyy hh24:mi:ss'), 0, 9);\r\n")),
              QString());
    travel(connection.get(), other.get(), QStringLiteral("m%1").arg(c.mode), 2);
    QString t10 = ids(other.get(), QStringLiteral("KVD_T10")), t11 = ids(other.get(), QStringLiteral("KVD_T11"));
    // Mode 0 leaves the keys to the other side.
    static const QRegularExpression guid(QStringLiteral("\\b[0-9A-F]{32}\\b"));
    t10.replace(guid, QStringLiteral("<new>"));
    t11.replace(guid, QStringLiteral("<new>"));
    EXPECT_EQ(t10.toStdString(), c.t10);
    EXPECT_EQ(t11.toStdString(), c.t11);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, EveryModeRoundTrip, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Bulk" : "RowWise"); });

}  // namespace
