// The bulk transport import on the embedded engine: the statements it
// sends, the protocol, the modes' merge rules, LOBs through the blob
// table, the gate, the damaged or hostile files it refuses, and the
// temporary tables of killed runs it drops.
#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "foundation/temp_folder.h"
#include "foundation/txt_file.h"
#include "platform/ansi_codec.h"
#include <iostream>
#include "data/ora_session.h"
#include "platform/db/sqlite_driver.h"
#include "replication/file/transport_file.h"
#include "replication/import/transport_import.h"
#include "replication/import/transport_import_bulk.h"
#include "tests/replication/repli_fixture.h"

namespace {

// The rows of a block as bytes, for the row writer.
class ByteRows : public TTransportRecordSource {
 public:
  ByteRows(const QStringList &names, const QList<QList<QByteArray>> &rows) : names_(names), rows_(rows) {}
  bool Eof() const override { return at_ >= rows_.size(); }
  int FieldCount() const override { return int(names_.size()); }
  QString FieldName(int i) const override { return names_.at(i); }
  QByteArray FieldBytes(int i) const override { return rows_.at(at_).at(i); }
  void next() { ++at_; }

 private:
  QStringList names_;
  QList<QList<QByteArray>> rows_;
  int at_ = 0;
};

struct Block {
  QString sql;
  QStringList fields;
  int mode;
  QList<QList<QByteArray>> rows;
};

const QString crlf = QStringLiteral("\r\n");

class BulkImportTest : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    setTempFolder(dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));
    nmqContext()->SetGloParamStr(QStringLiteral("WKD_IMP_Count"), QString());
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
    run(QStringLiteral(
        "create table KVD_B01 (id varchar2(32) primary key, name varchar2(10), upd_date date, del_date date, "
        "doc clob, bild blob, nr number(5));\r\n"
        "insert into KVD_B01 (id, name, upd_date) values ('1', 'ziel', to_date('01.01.2024', 'dd.mm.yyyy'));\r\n"
        "insert into KVD_B01 (id, name, upd_date, del_date) values ('2', 'ziel', to_date('01.01.2024', 'dd.mm.yyyy'), "
        "to_date('01.06.2024', 'dd.mm.yyyy'));\r\n"));
  }
  void TearDown() override {
    setTempFolder(QString());
    SqliteConnection::setReportedVersion(QString());
    RepliTest::TearDown();
  }

  QString write(const QList<Block> &blocks, const QString &name = QStringLiteral("b.trp")) {
    const QString file = path(name);
    QFile::remove(file);
    TTxtFile out(file, true, false, false, false, false);
    for (const Block &b : blocks) {
      writeTransportBlockHeader(out, transportHeaderText(int(b.rows.size()) - 1, b.sql, b.fields.join(';'), b.mode,
                                                         false, QString(), QString(), QString()));
      ByteRows rows(b.fields, b.rows);
      for (int i = 0; i < b.rows.size(); ++i, rows.next())
        TransportExportRecord(rows, int(b.fields.size()) - 1, out, nullptr);
    }
    EXPECT_TRUE(out.Close());
    return file;
  }

  int execute(const QString &file, bool keep = false) {
    TnmqTransportImport import;
    import.SetConnection(connection.get());
    import.FileName = file;
    import.ProtocolFile = path(QStringLiteral("prot.txt"));
    import.KeepLoaderTables = keep;
    return import.Execute();
  }

  QString protocol() { return QString::fromLatin1(contents(path(QStringLiteral("prot.txt")))); }

  QString rows(const QString &sql = QStringLiteral("select id, name, to_char(del_date, 'dd.mm.yyyy') from KVD_B01 order by id"),
               TnmqODACConnection *on = nullptr) {
    QStringList out;
    auto st = (on ? on : connection.get())->Session()->Connection().prepare(sql);
    if (!st || !st->execute()) return QStringLiteral("<error>");
    while (st->next()) {
      QStringList row;
      for (int i = 0; i < st->columnCount(); ++i) row << (st->value(i).isNull() ? QStringLiteral("-") : st->value(i).toText());
      out << row.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char(' '));
  }

  QString tables() {
    return rows(QStringLiteral("select name from sqlite_master where type = 'table' and name like 'WKD%' order by name"));
  }
  // The connection's own tables and indexes of the import.
  QString sessionTables() {
    return rows(QStringLiteral("select name from sqlite_temp_master where name like 'WKD%' order by name"));
  }

  const QString sql = QStringLiteral("select * from KVD_B01 where 1 = 1");
  const QStringList fields{"ID", "NAME", "UPD_DATE", "DEL_DATE"};
};

TEST(BulkStatements, TextsAsSent) {
  EXPECT_EQ(bulkCreateTempTableSql("WKD_IMP_77_1", "KVD_B01", {"ID", "NAME"}),
            "CREATE TABLE WKD_IMP_77_1 ::ORA_TBS_KAVOR_TMP:: as \r\n  SELECT \r\n  ID\r\n  ,NAME\r\n  FROM KVD_B01\r\n"
            "  WHERE 1 = 2;\r\n");
  EXPECT_EQ(bulkPrimaryKeySql("WKD_IMP_77_1"),
            "ALTER TABLE WKD_IMP_77_1 ADD \r\nCONSTRAINT WKD_IMP_77_1_PK PRIMARY KEY (ID)\r\n");
  EXPECT_EQ(bulkCreateBlobTableSql("W_BLOB", {{"DOC", true}, {"BILD", false}}),
            "CREATE TABLE W_BLOB (\r\n ID  VARCHAR2  (32) NOT NULL \r\n ,DOC CLOB\r\n ,BILD BLOB\r\n );");
  // For a loader in this session: tables of the session's own.
  EXPECT_EQ(bulkCreateTempTableSql("WKD_IMP_77_1", "KVD_B01", {"ID"}, true),
            "CREATE GLOBAL TEMPORARY TABLE WKD_IMP_77_1 ON COMMIT PRESERVE ROWS as \r\n  SELECT \r\n  ID\r\n"
            "  FROM KVD_B01\r\n  WHERE 1 = 2;\r\n");
  EXPECT_EQ(bulkCreateBlobTableSql("W_BLOB", {{"DOC", true}}, true),
            "CREATE GLOBAL TEMPORARY TABLE W_BLOB (\r\n ID  VARCHAR2  (32) NOT NULL \r\n ,DOC CLOB\r\n ) ON COMMIT PRESERVE ROWS;");
  EXPECT_EQ(bulkBlobInsertSql("W_BLOB", {"DOC", "BILD"}),
            "insert into W_BLOB (\r\n  ID \r\n ,DOC  ,BILD  ) values ( \r\n :ID \r\n , :DOC  , :BILD  )");
  EXPECT_EQ(bulkBlobMergeSql("W", "W_BLOB", {"DOC", "BILD"}),
            "MERGE INTO W DEST \r\nUSING W_BLOB TEMP \r\nON ( DEST.ID = TEMP.ID ) \r\nWHEN MATCHED THEN \r\nUPDATE SET \r\n"
            "   DEST.DOC = TEMP.DOC\r\n , DEST.BILD = TEMP.BILD\r\n");

  const QString insert = "WHEN NOT MATCHED THEN \r\nINSERT ( \r\n  ID\r\n ,NAME\r\n ,DEL_DATE\r\n) values (\r\n  TEMP.ID\r\n"
                         " ,TEMP.NAME\r\n ,TEMP.DEL_DATE\r\n);";
  const QString update = "WHEN MATCHED THEN \r\nUPDATE SET \r\n   DEST.NAME = TEMP.NAME\r\n , DEST.DEL_DATE = TEMP.DEL_DATE\r\n";
  const QString head = "MERGE INTO T DEST \r\nUSING W TEMP \r\nON ( DEST.ID = TEMP.ID ) \r\n";
  const QStringList columns{"ID", "NAME", "DEL_DATE"}, target{"ID", "NAME", "UPD_DATE", "DEL_DATE"};
  EXPECT_EQ(bulkMergeSql("T", "W", {}, 7, columns, target), head + insert);
  EXPECT_EQ(bulkMergeSql("T", "W", {}, 9, columns, target), head + update + insert);
  // Mode 8: each side's latest change, of the dates it has; at the same
  // one, the greater contents: the columns in the order of their names,
  // the first that differs deciding, a NULL lowest (true or false, never
  // NULL, so the condition can be negated), LOBs through dbms_lob.compare.
  const QString destLatest = "greatest( nvl( DEST.UPD_DATE, '31.12.1920'), nvl( DEST.DEL_DATE, '31.12.1920') )";
  const auto greater = [](const QString &w, const QString &o, const QString &c, bool lob) {
    const QString wc = w + "." + c, oc = o + "." + c;
    return "(" + wc + " IS NOT NULL AND (" + oc + " IS NULL OR " +
           (lob ? "dbms_lob.compare( " + wc + ", " + oc + ") > 0" : wc + " > " + oc) + "))";
  };
  const auto when = [&](const QString &c, bool lob = false) {
    return " WHEN " + greater("TEMP", "DEST", c, lob) + " THEN 1\r\n     WHEN " + greater("DEST", "TEMP", c, lob) +
           " THEN 0\r\n    ";
  };
  EXPECT_EQ(bulkMergeSql("T", "W", {}, 8, columns, target),
            head + update + "WHERE " + destLatest + " < nvl( TEMP.DEL_DATE, '31.12.1920') \r\n   OR ( " + destLatest +
                " = nvl( TEMP.DEL_DATE, '31.12.1920')\r\n  AND CASE" + when("DEL_DATE") + when("NAME") +
                " ELSE 0 END = 1 ) \r\n" + insert);
  const QString tempLatest = "greatest( nvl( TEMP.UPD_DATE, '31.12.1920'), nvl( TEMP.DEL_DATE, '31.12.1920') )";
  EXPECT_EQ(bulkMergeSql("T", "W", "NAME desc", 8, {"ID", "NAME", "DOC", "UPD_DATE", "CHECKSUM"}, target, {"DOC"}),
            "MERGE INTO T DEST \r\nUSING (SELECT * FROM W order by NAME desc ) TEMP \r\nON ( DEST.ID = TEMP.ID ) \r\n"
            "WHEN MATCHED THEN \r\nUPDATE SET \r\n   DEST.NAME = TEMP.NAME\r\n , DEST.DOC = TEMP.DOC\r\n"
            " , DEST.UPD_DATE = TEMP.UPD_DATE\r\n , DEST.CHECKSUM = TEMP.CHECKSUM\r\nWHERE " + destLatest +
                " < nvl( TEMP.UPD_DATE, '31.12.1920') \r\n   OR ( " + destLatest +
                " = nvl( TEMP.UPD_DATE, '31.12.1920')\r\n  AND CASE" + when("DOC", true) + when("NAME") +
                when("UPD_DATE") + " ELSE 0 END = 1 ) \r\n"
            "WHEN NOT MATCHED THEN \r\nINSERT ( \r\n  ID\r\n ,NAME\r\n ,DOC\r\n ,UPD_DATE\r\n ,CHECKSUM\r\n) values (\r\n"
            "  TEMP.ID\r\n ,TEMP.NAME\r\n ,TEMP.DOC\r\n ,TEMP.UPD_DATE\r\n ,TEMP.CHECKSUM\r\n);");
  // Older Oracle servers take at most 255 arguments in a CASE: sixty
  // columns each, the next ones in its ELSE.
  QStringList wide{"ID", "UPD_DATE"};
  for (int i = 1; i <= 120; ++i) wide << QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
  const QString condition = bulkNewerCondition(wide, target);
  EXPECT_EQ(condition.count(QStringLiteral("CASE")), 3);
  EXPECT_EQ(condition.count(QStringLiteral(" WHEN ")), 242);
  EXPECT_TRUE(condition.endsWith(QStringLiteral("ELSE 0 END END END = 1 )"))) << condition.right(40).toStdString();
  EXPECT_TRUE(bulkMergeSql("T", "W", {}, 8, {"ID", "UPD_DATE", "DEL_DATE"}, target).contains(tempLatest));
  // Without dates on a side mode 8 updates as mode 9 does.
  EXPECT_EQ(bulkMergeSql("T", "W", {}, 8, {"ID", "NAME"}, target), bulkMergeSql("T", "W", {}, 9, {"ID", "NAME"}, target));
}

TEST_F(BulkImportTest, ProtocolOfABlock) {
  const QString file = write({{sql, {"ID", "NAME", "ALT"}, 9, {{"3", "neu", "x"}}}});
  ASSERT_EQ(execute(file), 0) << protocol().toStdString();
  const QString stamp = QStringLiteral("07.03.2024 14:05:09 ");
  QString expected;
  for (const QString &line :
       {QStringLiteral("Beginne TransportImport der Datei \"") + file + QLatin1Char('"'),
        QStringLiteral("Datenbank-Version: ") + connection->GetServerVersion(), QStringLiteral("Beginne Datei-Import"),
        QStringLiteral("Spalte ist nicht mehr in der Zieltabelle vorhanden und wird ignoriert: \"ALT\""),
        QStringLiteral("Lege Temp-Tabelle \"WKD_IMP_77_1\" an"), QStringLiteral("Erzeuge Primärkey für Temp-Tabelle"),
        QStringLiteral("Erzeuge Loader-Spalten"), QStringLiteral("Beginne Rohdatenimport"),
        QStringLiteral("Beende  Rohdatenimport-Import"),
        QStringLiteral("Merge Datensätze aus der Temp-Tabelle in die Zieltabelle"),
        QStringLiteral("Lösche Temp-Tabelle \"WKD_IMP_77_1\""), QStringLiteral("Beende Datei-Import"),
        QStringLiteral("Beende TransportImport der Datei \"") + file + QLatin1Char('"')})
    expected += stamp + line + crlf;
  // The pinned clock moves on with every reading: the times are compared apart.
  const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d "));
  // The closing empty line is written as a blank.
  EXPECT_EQ(protocol().replace(time, QStringLiteral("14:05:09 ")).split(crlf), QString(expected + " " + crlf).split(crlf));
  EXPECT_EQ(rows(), QStringLiteral("1:ziel:- 2:ziel:01.06.2024 3:neu:-"));
  EXPECT_EQ(tables(), QString());
}

struct ModeCase {
  int mode;
  QList<QByteArray> row;  // ID, NAME, UPD_DATE, DEL_DATE
  const char *expected;   // rows 1 and 2 afterwards
  const char *written;    // the ids the MERGE updated
};

TEST_F(BulkImportTest, ModesMergeByTheirRules) {
  const ModeCase cases[] = {
      // 7 inserts only.
      {7, {"1", "datei", "01.01.2025 00:00:00", ""}, "1:ziel:- 2:ziel:01.06.2024", ""},
      // 8: the later of UPD_DATE and DEL_DATE is each side's latest change
      // (NULL counting as 31.12.1920); a newer one in the file wins, and so
      // does an equal one whose contents are the greater. An equal row is
      // left unwritten.
      {8, {"1", "ziel", "01.01.2024 00:00:00", ""}, "1:ziel:- 2:ziel:01.06.2024", ""},
      {8, {"1", "datei", "01.01.2024 00:00:00", ""}, "1:ziel:- 2:ziel:01.06.2024", ""},
      {8, {"1", "zu", "01.01.2024 00:00:00", ""}, "1:zu:- 2:ziel:01.06.2024", "1"},
      {8, {"1", "ziel", "01.01.2024 00:00:00", "01.01.1921 00:00:00"}, "1:ziel:01.01.1921 2:ziel:01.06.2024", "1"},
      {8, {"1", "datei", "01.01.2024 00:00:00", "01.02.2024 00:00:00"}, "1:datei:01.02.2024 2:ziel:01.06.2024", "1"},
      {8, {"1", "datei", "31.12.2023 23:59:59", ""}, "1:ziel:- 2:ziel:01.06.2024", ""},
      {8, {"2", "datei", "01.01.2024 00:00:00", "01.01.2024 00:00:00"}, "1:ziel:- 2:ziel:01.06.2024", ""},
      // Row 2 was deleted on 01.06.2024: an older update never undoes that.
      {8, {"2", "datei", "02.01.2024 00:00:00", ""}, "1:ziel:- 2:ziel:01.06.2024", ""},
      {8, {"2", "datei", "02.06.2024 00:00:00", ""}, "1:ziel:- 2:datei:-", "2"},
      // 9 always updates.
      {9, {"2", "datei", "01.01.2000 00:00:00", ""}, "1:ziel:- 2:datei:-", "2"},
  };
  run(QStringLiteral("create table KVD_B01_LOG (id varchar2(32))"));
  ASSERT_TRUE(connection->Session()->Connection().execute(QStringLiteral(
      "create trigger KVD_B01_WRITTEN after update on KVD_B01 begin insert into KVD_B01_LOG values (new.id); end")));
  for (const ModeCase &c : cases) {
    run(QStringLiteral("update KVD_B01 set name = 'ziel', del_date = null where id = '1';\r\n"
                       "update KVD_B01 set name = 'ziel', del_date = to_date('01.06.2024', 'dd.mm.yyyy') where id = '2';\r\n"
                       "delete from KVD_B01_LOG"));
    const QString file = write({{sql, fields, c.mode, {c.row}}});
    ASSERT_EQ(execute(file), 0) << c.mode << protocol().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select id, name, to_char(del_date, 'dd.mm.yyyy') from KVD_B01 where id < '3' order by id")),
              QString::fromLatin1(c.expected))
        << c.mode << " " << c.row.join(' ').constData();
    EXPECT_EQ(rows(QStringLiteral("select id from KVD_B01_LOG")), QString::fromLatin1(c.written))
        << c.mode << " " << c.row.join(' ').constData();
  }
  // Mode 7 twice changes nothing the second time.
  const QString file = write({{sql, fields, 7, {{"5", "neu", "", ""}}}});
  ASSERT_EQ(execute(file), 0);
  ASSERT_EQ(execute(file), 0);
  EXPECT_EQ(rows(QStringLiteral("select count(*) from KVD_B01 where id = '5'")), QStringLiteral("1"));
}

// Mode 8 at the same latest change: the greater contents win, by the
// first column in name order (BILD, DOC, ID, NR, UPD_DATE) that differs: a
// NULL lowest, numbers as numbers, CLOBs (also one through the blob table)
// and BLOBs by their bytes; the same values leave the row unwritten.
TEST_F(BulkImportTest, AtTheSameChangeTheGreaterContentsWin) {
  const struct {
    QList<QByteArray> row;  // ID, UPD_DATE, NR, DOC, BILD
    const char *expected;   // nr:length(doc):bild of row 1
    const char *written;
  } cases[] = {
      {{"1", "01.01.2024 00:00:00", "5", "text", ""}, "5:4:-", ""},
      {{"1", "01.01.2024 00:00:00", "", "text", ""}, "5:4:-", ""},
      {{"1", "01.01.2024 00:00:00", "10", "text", ""}, "10:4:-", "1"},
      {{"1", "01.01.2024 00:00:00", "4", "text", ""}, "5:4:-", ""},
      {{"1", "01.01.2024 00:00:00", "5", "anders", ""}, "5:4:-", ""},
      {{"1", "01.01.2024 00:00:00", "1", "zweite", ""}, "1:6:-", "1"},
      {{"1", "01.01.2024 00:00:00", "5", QByteArray(4001, 'd'), ""}, "5:4:-", ""},
      {{"1", "01.01.2024 00:00:00", "5", QByteArray(4001, 'u'), ""}, "5:4001:-", "1"},
      {{"1", "01.01.2024 00:00:00", "1", "a", QByteArray("\x00\x01", 2)}, "1:1:0001", "1"},
  };
  run(QStringLiteral("create table KVD_B01_LOG (id varchar2(32))"));
  ASSERT_TRUE(connection->Session()->Connection().execute(QStringLiteral(
      "create trigger KVD_B01_WRITTEN after update on KVD_B01 begin insert into KVD_B01_LOG values (new.id); end")));
  for (const auto &c : cases) {
    run(QStringLiteral("update KVD_B01 set nr = 5, doc = 'text', bild = null where id = '1';\r\ndelete from KVD_B01_LOG"));
    ASSERT_EQ(execute(write({{sql, {"ID", "UPD_DATE", "NR", "DOC", "BILD"}, 8, {c.row}}})), 0) << protocol().toStdString();
    const std::string row = c.row.join(' ').left(40).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select nr, length(doc), rawtohex(bild) from KVD_B01 where id = '1'")),
              QString::fromLatin1(c.expected))
        << row;
    EXPECT_EQ(rows(QStringLiteral("select id from KVD_B01_LOG")), QString::fromLatin1(c.written)) << row;
  }
}

TEST_F(BulkImportTest, LobsUpTo4000GoThroughTheLoaderLongerOnesAndBlobsThroughTheBlobTable) {
  const QByteArray clob4000(4000, 'c'), clob4001(4001, 'd'), blob("\x00\x01\x00\xff", 4);
  const QString file = write({{sql, {"ID", "DOC", "BILD"}, 9, {{"7", clob4000, ""}, {"8", clob4001, blob}}}});
  ASSERT_EQ(execute(file, true), 0) << protocol().toStdString();
  EXPECT_EQ(rows(QStringLiteral("select id, length(doc), rawtohex(bild) from KVD_B01 where id in ('7', '8') order by id")),
            QStringLiteral("7:4000:- 8:4001:0001") + QStringLiteral("00FF"));
  // The blob table holds only the row that needed it.
  EXPECT_EQ(rows(QStringLiteral("select id from WKD_IMP_77_1_BLOB")), QStringLiteral("8"));
  EXPECT_EQ(tables(), QStringLiteral("WKD_IMP_77_1 WKD_IMP_77_1_BLOB"));
  EXPECT_TRUE(protocol().contains(QStringLiteral("Merge Datens\xe4tze aus der Blob-Tabelle in die Temp-Tabelle")));
}

// On the embedded engine the loader tables and their keys are the
// connection's own: during the load and at the merge they and their rows
// are in its temporary schema, none in the database, and the target ends as
// it would. Kept tables, and those a loader program of its own session
// fills, are ordinary ones.
TEST_F(BulkImportTest, LoaderTablesOfTheSessionNeverReachTheDatabase) {
  QString table;
  // Per step: the database's loader tables / the session's / the loader table's rows.
  QStringList seen;
  setProgressViewFactory(
      [&](TfrmProgressDlg &) {
        return std::make_unique<TProgressHeadlessView>([&](const QString &line) {
          if (!line.endsWith(QStringLiteral("Rohdatenimport")) && !line.endsWith(QStringLiteral("Führe Merge-Befehl aus")))
            return;
          seen << rows(QStringLiteral("select name from sqlite_master where name like 'WKD%' order by name")) + '/' +
                      sessionTables() + '/' + rows(QStringLiteral("select count(*) from ") + table);
        });
      },
      true);
  const auto names = [](int n) {
    return QStringLiteral("WKD_IMP_77_%1 WKD_IMP_77_%1_BLOB WKD_IMP_77_%1_BLOB_PK WKD_IMP_77_%1_PK").arg(n);
  };
  const QString file = write({{sql, {"ID", "NAME", "DOC"}, 9, {{"2", "neu", QByteArray(4001, 'd')}, {"3", "neu", ""}}}});
  const QString result = QStringLiteral("1:ziel:- 2:neu:4001 3:neu:-");
  table = QStringLiteral("WKD_IMP_77_1");
  ASSERT_EQ(execute(file), 0) << protocol().toStdString();
  EXPECT_EQ(rows(QStringLiteral("select id, name, length(doc) from KVD_B01 order by id")), result);
  EXPECT_EQ(tables() + sessionTables(), QString());
  run(QStringLiteral("delete from KVD_B01 where id = '3';\r\nupdate KVD_B01 set name = 'ziel', doc = null where id = '2'"));
  table = QStringLiteral("WKD_IMP_77_2");
  ASSERT_EQ(execute(file, true), 0) << protocol().toStdString();
  EXPECT_EQ(rows(QStringLiteral("select id, name, length(doc) from KVD_B01 order by id")), result);
  EXPECT_EQ(tables(), QStringLiteral("WKD_IMP_77_2 WKD_IMP_77_2_BLOB"));
  // A loader program that fails: its table stood in the database, and is gone.
  table = QStringLiteral("WKD_IMP_77_3");
  TnmqTransportImport import;
  import.SetConnection(connection.get());
  import.FileName = file;
  import.KeepLoaderTables = false;
  import.LoaderProgram = QStringLiteral("false");
  EXPECT_EQ(import.Execute(), 1);
  setProgressViewFactory({});
  EXPECT_EQ(seen, QStringList({"/" + names(1) + "/0", "/" + names(1) + "/2", names(2) + "//0", names(2) + "//2",
                               names(2) + ' ' + names(3) + "//0"}));
  EXPECT_EQ(tables(), QStringLiteral("WKD_IMP_77_2 WKD_IMP_77_2_BLOB"));
  EXPECT_EQ(sessionTables(), QString());
}

TEST_F(BulkImportTest, SeveralBlocksUseARisingCounterThatRestartsBeforeThirtyCharacters) {
  const QString file = write({{sql, fields, 9, {{"3", "a", "", ""}}}, {sql, fields, 9, {{"4", "b", "", ""}}}});
  ASSERT_EQ(execute(file, true), 0) << protocol().toStdString();
  EXPECT_EQ(tables(), QStringLiteral("WKD_IMP_77_1 WKD_IMP_77_2"));
  // "WKD_IMP_1234567890_999_BLOB_PK" has 30 characters; the next counter
  // restarts at 1, and the leftover table of that name is dropped first.
  nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("1234567890"));
  nmqContext()->SetGloParamInt(QStringLiteral("WKD_IMP_Count"), 998);
  run(QStringLiteral("create table WKD_IMP_1234567890_1 (x number)"));
  ASSERT_EQ(execute(write({{sql, fields, 9, {{"5", "c", "", ""}}}, {sql, fields, 9, {{"6", "d", "", ""}}}})), 0)
      << protocol().toStdString();
  EXPECT_EQ(nmqContext()->GetGloParamInt(QStringLiteral("WKD_IMP_Count"), 0), 1);
  EXPECT_TRUE(protocol().contains(QStringLiteral("Lege Temp-Tabelle \"WKD_IMP_1234567890_999\" an")));
  EXPECT_TRUE(protocol().contains(QStringLiteral("L\xf6sche verbliebene Temp-Tabelle \"WKD_IMP_1234567890_1\"")));
  EXPECT_EQ(tables(), QStringLiteral("WKD_IMP_77_1 WKD_IMP_77_2"));
  EXPECT_EQ(rows(QStringLiteral("select name from KVD_B01 where id > '2' order by id")), QStringLiteral("a b c d"));
}

TEST_F(BulkImportTest, FailuresEndTheFileAndLeaveTheTargetAsItWas) {
  struct FailCase {
    QList<Block> blocks;
    const char *protocolText;
    int result;
  };
  const QList<FailCase> cases = {
      // Too long for NAME varchar2(10): loaded as NULL it would overwrite the target.
      {{{sql, fields, 9, {{"1", "elf Zeichen", "", ""}}}},
       "Wert zu lang f\xfcr das Feld, Zeile: 1 Feld: NAME geles. Laenge: 11", 1},
      {{{QStringLiteral("select * from KVD_NONE"), fields, 9, {{"1", "x", "", ""}}}}, "Fehler: Ung\xfcltiger Tabellenname", -1},
      {{{sql + QStringLiteral(" order by NAME; drop table KVD_B01"), fields, 9, {{"1", "x", "", ""}}}},
       "Fehler: Ung\xfcltige SQL-Anweisung im Kopf der Transportdatei: Unzul\xe4ssiges Zeichen", -1},
      {{{sql + QStringLiteral(" order by nvl(NAME, 'x')"), fields, 9, {{"1", "x", "", ""}}}},
       "Fehler: Ung\xfcltige SQL-Anweisung im Kopf der Transportdatei: Ung\xfcltige Sortierung", -1},
      {{{sql, fields, 9, {{"1", "x", "kein Datum", ""}}}}, "Fehler beim Rohdaten-Import: ", 1},
      // The loader's row named as the file counts it, the rows without key included.
      {{{sql, fields, 9, {{"", "a", "", ""}, {"-1", "b", "", ""}, {"5", "c", "", ""}, {"", "d", "", ""}, {"6", "e", "", ""},
                          {"5", "f", "", ""}}}},
       "Fehler beim Rohdaten-Import (Zeile:6 Spalte: ", 1},
  };
  for (const FailCase &c : cases) {
    QFile::remove(path(QStringLiteral("prot.txt")));
    EXPECT_EQ(execute(write(c.blocks)), c.result) << c.protocolText;
    EXPECT_TRUE(protocol().contains(QString::fromLatin1(c.protocolText))) << protocol().toStdString();
    EXPECT_EQ(rows(), QStringLiteral("1:ziel:- 2:ziel:01.06.2024"));
    EXPECT_EQ(tables(), QString()) << c.protocolText;
    EXPECT_EQ(sessionTables(), QString()) << c.protocolText;
  }
  // A sort by the block's columns passes.
  EXPECT_EQ(execute(write({{sql + QStringLiteral(" order by NAME DESC, id"), fields, 9, {{"1", "x", "", ""}}}})), 0)
      << protocol().toStdString();
}

TEST_F(BulkImportTest, ALaterBlockWithoutMagicIsDamage) {
  const QString file = write({{sql, fields, 9, {{"3", "a", "", ""}}}, {sql, fields, 9, {{"4", "b", "", ""}}}});
  // The second block's header length "0000000..." damaged: its prefix no longer reads.
  QByteArray bytes = contents(file);
  const qsizetype second = bytes.indexOf("KAVOR TRP ", 10);
  ASSERT_GT(second, 0);
  bytes[second] = 'X';
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  EXPECT_FALSE(transportImportUsesBulk(connection.get(), file));
  EXPECT_EQ(execute(file), -1);
  EXPECT_TRUE(protocol().contains(QStringLiteral("Fehler: Die Datei ist keine g\xfcltige Transportdatei.")));
}

TEST_F(BulkImportTest, EmptySessionIdAndKeepLoaderTables) {
  nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QString());
  EXPECT_EQ(execute(write({{sql, fields, 9, {{"3", "a", "", ""}}}})), -1);
  EXPECT_TRUE(protocol().contains(QStringLiteral("Fehler: SessionID ist leer")));
  nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));
  EXPECT_EQ(execute(write({{sql, fields, 9, {{"3", "a", "", ""}}}}), true), 0);
  EXPECT_EQ(tables(), QStringLiteral("WKD_IMP_77_1"));
  // The switch comes from the configuration ini.
  QFile ini(path(QStringLiteral("app.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Options]\r\nKeepLoaderTables=1\r\n");
  ini.close();
  EXPECT_FALSE(TnmqTransportImport().KeepLoaderTables);
  nmqContext()->SetGloParamStr(QStringLiteral("GloInifile"), ini.fileName());
  EXPECT_TRUE(TnmqTransportImport().KeepLoaderTables);
}

// The same file rows through both roads: the bulk road (Oracle 11) and the
// row-wise one (a newer server, where the gate stays shut). Both must leave
// the same rows and count the same: newer wins by each row's latest change,
// rows without key are skipped and counted, empty values are stored as
// NULL, not as the columns' defaults.
TEST_F(BulkImportTest, BothRoadsTreatEveryRowAlike) {
  SetUnattendedImport(true);
  const QString setup = QStringLiteral(
      "create table KVD_R01 (id varchar2(32) primary key, name varchar2(10), deleted number(3) default 0, "
      "mandant number(10) default -1, upd_date date, del_date date);\r\n"
      "insert into KVD_R01 values ('a', 'alt', 0, 1, to_date('01.02.2024', 'dd.mm.yyyy'), null);\r\n"
      // Soft-deleted on 01.05.2024, its update date left as it was.
      "insert into KVD_R01 values ('sd', 'alt', -2, 1, to_date('01.02.2024', 'dd.mm.yyyy'), "
      "to_date('01.05.2024', 'dd.mm.yyyy'));\r\n"
      "insert into KVD_R01 values ('n', 'alt', 0, 1, to_date('01.06.2024', 'dd.mm.yyyy'), null);\r\n");
  const QStringList names{"ID", "NAME", "DELETED", "MANDANT", "UPD_DATE", "DEL_DATE"};
  const QList<QList<QByteArray>> fileRows = {{"a", "neu", "0", "1", "15.03.2024 00:00:00", ""},
                                             {"sd", "neu", "0", "1", "15.03.2024 00:00:00", ""},
                                             {"n", "neu", "0", "1", "01.03.2024 00:00:00", ""},
                                             {"x", "neu", "", "", "01.01.2024 00:00:00", ""},
                                             {"", "ohne", "0", "1", "", ""},
                                             {"", "ohne", "0", "1", "", ""},
                                             {"-1", "minus", "0", "1", "", ""},
                                             // One key twice: the rows count one after the other.
                                             {"d", "eins", "0", "1", "16.03.2024 00:00:00", ""},
                                             {"d", "zwei", "0", "1", "17.03.2024 00:00:00", ""}};
  const struct {
    int mode;
    const char *rows;  // id:name:deleted:mandant:del_date
  } cases[] = {
      {8, "a:neu:0:1:- d:zwei:0:1:- n:alt:0:1:- sd:alt:-2:1:01.05.2024 x:neu:-:-:-"},
      // Mode 3 goes row by row on either server, by the same rule as 8.
      {3, "a:neu:0:1:- d:zwei:0:1:- n:alt:0:1:- sd:alt:-2:1:01.05.2024 x:neu:-:-:-"},
      {9, "a:neu:0:1:- d:zwei:0:1:- n:neu:0:1:- sd:neu:0:1:- x:neu:-:-:-"},
  };
  // The rows without key, as the protocol counts them.
  const auto counts = [&](const QString &file) {
    const QString text = QString::fromLatin1(contents(file));
    static const QRegularExpression count(QStringLiteral("Prim\u00e4rkey leer \\(-1\\) : (\\d+)"));
    QStringList out;
    for (auto it = count.globalMatch(text); it.hasNext();) out << it.next().captured(1);
    return out.join(QLatin1Char(' '));
  };
  for (const auto &c : cases) {
    for (const bool bulk : {true, false}) {
      const QString road = QStringLiteral("%1 %2").arg(c.mode).arg(bulk ? "bulk" : "row-wise");
      SqliteConnection::setReportedVersion(bulk ? QString() : QStringLiteral("12.1.0.2.0"));
      auto db = newConnection(QStringLiteral(":memory:"));
      ASSERT_TRUE(db->openConnection(true, false));
      ASSERT_EQ(db->exec_script(setup), QString());
      const QString file = write({{QStringLiteral("select * from KVD_R01 where 1 = 1"), names, c.mode, fileRows}});
      EXPECT_EQ(transportImportUsesBulk(db.get(), file), bulk && c.mode != 3) << road.toStdString();
      TTransportImportArgs args;
      args.connection = db.get();
      args.fileName = file;
      args.withProtocol = true;
      args.protocolFile = path(QStringLiteral("prot %1.txt").arg(road));
      ASSERT_TRUE(transportImport(args)) << road.toStdString()
                                         << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
      EXPECT_EQ(rows(QStringLiteral("select id, name, deleted, mandant, to_char(del_date, 'dd.mm.yyyy') from KVD_R01 "
                                    "order by id"),
                     db.get()),
                QString::fromLatin1(c.rows))
          << road.toStdString();
      EXPECT_EQ(counts(args.protocolFile), QStringLiteral("3")) << road.toStdString();
    }
  }
  SetUnattendedImport(false);
}

// Keys that differ only in letter case or trailing blanks are keys of
// their own, long texts with line breaks and characters of the whole code
// page arrive whole, and a key twice in a block counts in file order: on
// both roads, in each of the MERGE's modes, the same rows end in the target.
TEST_F(BulkImportTest, BothRoadsTakeKeysAndLongTextsAlike) {
  SetUnattendedImport(true);
  const QString setup = QStringLiteral(
      "create table KVD_R02 (id varchar2(32) primary key, name varchar2(10), upd_date date, doc clob);\r\n"
      "insert into KVD_R02 values ('a', 'alt', to_date('01.02.2024', 'dd.mm.yyyy'), null);\r\n"
      "insert into KVD_R02 values ('b ', 'alt', to_date('01.02.2024', 'dd.mm.yyyy'), null);\r\n");
  QByteArray longText;
  for (int i = 0; longText.size() < 200 * 1024; ++i) longText += "Zeile " + QByteArray::number(i) + " \x80\xe4\x9f\r\n";
  const QByteArray otherText = QByteArray(70 * 1024, 'z') + "\r\n\xfc";
  const QStringList names{"ID", "NAME", "UPD_DATE", "DOC"};
  const QList<QList<QByteArray>> fileRows = {{"A", "gross", "15.03.2024 00:00:00", longText},
                                             {"a ", "blank", "15.03.2024 00:00:00", "kurz"},
                                             {"a", "neu", "15.03.2024 00:00:00", longText},
                                             {"b", "ohne", "15.03.2024 00:00:00", otherText},
                                             {" ", "leer", "15.03.2024 00:00:00", ""},
                                             {"d", "eins", "16.03.2024 00:00:00", otherText},
                                             {"d", "zwei", "16.03.2024 00:00:00", longText}};
  const QString sum = QStringLiteral("select id || '/', name, length(doc) from KVD_R02 order by id");
  for (const int mode : {7, 8, 9}) {
    QString first;
    for (const bool bulk : {true, false}) {
      const std::string road = QStringLiteral("%1 %2").arg(mode).arg(bulk ? "bulk" : "row-wise").toStdString();
      SqliteConnection::setReportedVersion(bulk ? QString() : QStringLiteral("12.1.0.2.0"));
      auto db = newConnection(QStringLiteral(":memory:"));
      ASSERT_TRUE(db->openConnection(true, false));
      ASSERT_EQ(db->exec_script(setup), QString());
      TTransportImportArgs args;
      args.connection = db.get();
      args.fileName = write({{QStringLiteral("select * from KVD_R02 where 1 = 1"), names, mode, fileRows}});
      ASSERT_TRUE(transportImport(args)) << road << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
      const QString now = rows(sum, db.get());
      EXPECT_EQ(rows(QStringLiteral("select count(*) from KVD_R02 where doc = '") + fromAnsi(longText) + "'", db.get()),
                mode == 9 ? "3" : mode == 8 ? "2" : "1") << road;
      if (bulk) first = now;
      else EXPECT_EQ(now, first) << road;
    }
  }
  SetUnattendedImport(false);
}

// Temporary tables that imports of killed runs left are dropped: those of
// sessions no longer connected, of a process that ended or of this process
// but closed. Tables of live sessions, other names and, with
// KeepLoaderTables, all of them stay.
TEST_F(BulkImportTest, TablesOfGoneSessionsAreDropped) {
  QProcess ended;
  ended.start(QStringLiteral("true"), QStringList());
  ASSERT_TRUE(ended.waitForStarted());
  const qint64 endedPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished());
  const auto hex = [](qint64 id) { return QStringLiteral("%1").arg(quint32(id), 8, 16, QLatin1Char('0')).toUpper(); };
  const QString gone = QStringLiteral("WKD_IMP_") + hex(endedPid * 1000 + 1);
  const QString closed = QStringLiteral("WKD_IMP_") + hex(QCoreApplication::applicationPid() * 1000 + 999);
  const QString live = QStringLiteral("WKD_IMP_") + hex(connection->Session()->Connection().sessionId());
  for (const QString &table : {gone + "_1", gone + "_1_BLOB", closed + "_3", live + "_2", QString("WKD_IMP_ANDERS")})
    run(QStringLiteral("create table ") + table + QStringLiteral(" (x number)"));
  const QString file = write({{sql, fields, 9, {{"3", "a", "", ""}}}});
  ASSERT_EQ(execute(file, true), 0);
  for (const QString &table : {gone + "_1", gone + "_1_BLOB", closed + "_3"})
    EXPECT_TRUE(tables().split(' ').contains(table)) << table.toStdString();
  ASSERT_EQ(execute(file), 0) << protocol().toStdString();
  QStringList left{live + "_2", "WKD_IMP_77_1", "WKD_IMP_ANDERS"};
  left.sort();
  EXPECT_EQ(tables(), left.join(' '));
  EXPECT_TRUE(protocol().contains(QStringLiteral("Lösche Temp-Tabelle einer beendeten Sitzung \"") + gone +
                                  QStringLiteral("_1_BLOB\"")));
}

TEST_F(BulkImportTest, GateTakesOnlyVersion2FilesOfMerges) {
  const QString mode8 = write({{sql, fields, 8, {{"3", "a", "", ""}}}, {sql, fields, 7, {}}}, "m8.trp");
  const QString tree = write({{sql, fields, 8, {{"3", "a", "", ""}}}, {sql, fields, 4, {{"4", "b", "", ""}}}}, "tree.trp");
  // The MERGE joins on ID: a block without it goes row by row.
  const QString noId = write({{sql, {"NAME"}, 8, {{"a"}}}}, "noid.trp");
  const QString version1 = QStringLiteral(NMQ_FIXTURES "/transport/version1.trp");
  EXPECT_TRUE(transportImportUsesBulk(connection.get(), mode8));
  EXPECT_FALSE(transportImportUsesBulk(connection.get(), tree));
  EXPECT_FALSE(transportImportUsesBulk(connection.get(), noId));
  EXPECT_FALSE(transportImportUsesBulk(connection.get(), version1));
  EXPECT_FALSE(transportImportUsesBulk(nullptr, mode8));
  auto other = newConnection(QStringLiteral(":memory:"));  // not connected
  EXPECT_FALSE(transportImportUsesBulk(other.get(), mode8));

  SqliteConnection::setReportedVersion(QStringLiteral("12.1.0.2.0"));
  auto newer = newConnection(QStringLiteral(":memory:"));
  ASSERT_TRUE(newer->openConnection(true, false));
  EXPECT_FALSE(transportImportUsesBulk(newer.get(), mode8));
}

TEST_F(BulkImportTest, TransportImportTakesTheBulkRoadOnlyWhereTheGateOpens) {
  const QString file = write({{sql, fields, 8, {{"3", "a", "", ""}}}});
  TTransportImportArgs args;
  args.connection = connection.get();
  args.fileName = file;
  args.withProtocol = true;
  args.protocolFile = path(QStringLiteral("prot.txt"));
  ASSERT_TRUE(transportImport(args)) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  EXPECT_TRUE(protocol().contains(QStringLiteral("Beende  Rohdatenimport-Import")));
  EXPECT_EQ(rows(QStringLiteral("select name from KVD_B01 where id = '3'")), QStringLiteral("a"));

  // A failing bulk import reports and leaves GloError set.
  args.fileName = write({{sql, fields, 8, {{"4", "viel zu lang", "", ""}}}}, "long.trp");
  SetUnattendedImport(true);
  EXPECT_FALSE(transportImport(args));
  SetUnattendedImport(false);
  EXPECT_TRUE(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).startsWith(
      QStringLiteral("Der Import konnte nicht durchgef\u00fchrt werden.")));
  EXPECT_EQ(rows(QStringLiteral("select count(*) from KVD_B01 where id = '4'")), QStringLiteral("0"));
}

}  // namespace
