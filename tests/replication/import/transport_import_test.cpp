// The row-wise transport import on the embedded engine: the update rules,
// the append modes, soft delete and record trees, preview, the sidecar,
// damaged files, cancels and save errors with nobody to answer, and header
// items that must not change what the SQL does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/data/data_request_fixture.h"
#include "data/datasource.h"
#include "data/db_logger.h"
#include "data/odac_connection.h"
#include "data/ora_session.h"
#include "data/temp_datasource.h"
#include "foundation/ui/choice_dialog.h"
#include "foundation/md5_hex.h"
#include "foundation/txt_file.h"
#include "replication/file/md5_sidecar.h"
#include "platform/ansi_codec.h"
#include "foundation/message_output.h"
#include "foundation/progress_dialog.h"
#include "foundation/progress_headless_view.h"
#include "replication/runs/transport_batch.h"
#include "replication/file/transport_file.h"
#include "replication/import/transport_import.h"
#include "tests/replication/block_file.h"
#include "tests/replication/written_file.h"
#include "tests/slowdown.h"
#include "replication/import/transport_import_bulk.h"

namespace {

class TransportImportTest : public DataRequestTest {
 protected:
  void SetUp() override {
    DataRequestTest::SetUp();
    ASSERT_EQ(s(c->exec_script(QStringLiteral(
                  "create table KVD_T01 (id varchar2(32) primary key, name varchar2(40) not null, "
                  "upd_date date, deleted number(2), del_date date, del_user varchar2(10), "
                  "parent_id varchar2(32));\r\n"
                  "insert into KVD_T01 (id, name, upd_date) values ('1', 'neuer', to_date('02.01.2024', 'dd.mm.yyyy'));\r\n"
                  "insert into KVD_T01 (id, name, upd_date) values ('2', 'alt', to_date('01.01.2020', 'dd.mm.yyyy'));\r\n"))),
              "");
    SetUnattendedImport(false);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    DataRequestTest::TearDown();
  }

  QString write(const QList<BlockSpec> &blocks, const QString &name = QStringLiteral("t.trp")) {
    return writeBlocks(path(name), blocks);
  }

  bool import(const QString &file, int mode = -2, bool progress = false) {
    TTransportImportArgs args;
    args.showProgress = progress;
    args.connection = c.get();
    args.fileName = file;
    args.modeOverride = mode;
    args.preview = &ds;
    return optimized ? transportImportOptimized(args) : transportImport(args);
  }

  QString rows() {
    const QString sql = QStringLiteral("select id, name, deleted from KVD_T01 order by id");
    QStringList out;
    TempDatasource q(c.get());
    EXPECT_EQ(data_request(c.get(), q.get(), sql), 0) << s(glo("GloReconcileText"));
    EXPECT_GT(q->RecordCount(), 0);
    for (q->first(); !q->eof(); q->next())
      out << q->asString("ID") + ':' + q->asString("NAME") + ':' + q->asString("DELETED");
    return out.join(' ');
  }

  // 1200 rows named "x" but the 1101st, whose empty name cannot be saved.
  static QList<QStringList> manyRowsFailingAt1101() {
    QList<QStringList> many;
    for (int i = 0; i < 1200; ++i)
      many << QStringList{QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')), i == 1100 ? "" : "x", ""};
    return many;
  }

  const QStringList fields{"ID", "NAME", "UPD_DATE"};
  const QString all = QStringLiteral("select * from KVD_T01 where 1 = 1");
  bool optimized = false;  // through transportImportOptimized
};

// The same cases through the row-wise and the optimized import: both must
// leave the same rows.
class TransportImportPathsTest : public TransportImportTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TransportImportTest::SetUp();
    optimized = GetParam();
  }
};

INSTANTIATE_TEST_SUITE_P(RowWiseAndOptimized, TransportImportPathsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return std::string(info.param ? "Optimized" : "RowWise");
                         });

TEST(TransportImportModeText, EveryModeAndAnUnknownOne) {
  EXPECT_EQ(importModeText(-1), "Vorschau");
  EXPECT_EQ(importModeText(4), importModeText(2));
  EXPECT_EQ(importModeText(6), "Vorhandene aktualisieren (immer), restliche anhängen");
  EXPECT_EQ(importModeText(9), "unbekannter Import-Modus: 9");
}

TEST_P(TransportImportPathsTest, UpdateKeepsNewerTargetsWritesOlderAppendsNewAndSkipsEmptyKeys) {
  const QString file = write({{all, fields, 3,
                               {{"1", "datei", "01.01.2024 00:00:00"},
                                {"2", "datei", "01.01.2024 00:00:00"},
                                {"3", "neu", "01.01.2024 00:00:00"},
                                {"", "ohne", ""},
                                {"-5", "negativ", ""}}}});
  ASSERT_TRUE(import(file)) << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 2:datei: 3:neu:");
}

// Each row of the update path counts once in the protocol, by what it did
// to the target.
TEST_P(TransportImportPathsTest, TheProtocolCountsEachRowByWhatItDid) {
  // Row 1 holds a column the file lacks, which tells nothing apart: at its
  // own change with the file's values it is left; a block that writes
  // always writes it again, and that changes nothing.
  ASSERT_EQ(s(c->exec_script(QStringLiteral("update KVD_T01 set parent_id = 'p' where id = '1';\r\n"))), "");
  TTransportImportArgs args;
  args.connection = c.get();
  args.fileName = write({{all, fields, 3,
                          {{"1", "datei", "01.01.2024 00:00:00"},   // not newer
                           {"1", "neuer", "02.01.2024 00:00:00"},   // not newer: the same
                           {"2", "datei", "01.01.2024 00:00:00"},   // edited
                           {"3", "neu", "01.01.2024 00:00:00"},     // appended
                           {"", "ohne", ""}}},                      // without key
                         {all, fields, 6, {{"1", "neuer", "02.01.2024 00:00:00"}}}});  // unchanged
  args.withProtocol = true;
  args.protocolFile = path(QStringLiteral("prot.txt"));
  ASSERT_TRUE(optimized ? transportImportOptimized(args) : transportImport(args)) << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 2:datei: 3:neu:");
  QFile protocol(args.protocolFile);
  ASSERT_TRUE(protocol.open(QIODevice::ReadOnly));
  const QString text = fromAnsi(protocol.readAll());
  for (const char *line : {"Zeilen verarbeitet  : 6", "Zeilen angehängt    : 1", "Zeilen bearbeitet   : 1",
                           "Zeilen ignoriert    : 4", "Zeilen nicht neuer  : 2", "Zeilen unverändert  : 1",
                           "Primärkey leer (-1) : 1"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << s(text);
}

TEST_P(TransportImportPathsTest, AppendModes) {
  // Mode 1 passes over a key that exists; mode 2 empties what its SQL selects.
  ASSERT_TRUE(import(write({{all, fields, 1, {{"1", "doppelt", ""}, {"4", "vier", ""}}}})))
      << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 2:alt: 4:vier:");
  ASSERT_TRUE(import(write({{QStringLiteral("select * from KVD_T01 where id <> '1'"), fields, 2,
                             {{"7", "sieben", ""}}}})))
      << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 7:sieben:");
}

// Mode 2 of a line restricted to a window of change dates: the block
// replaces the rows of its window; a row whose key the receiver holds
// outside the window takes the file's row unless it is the newer one, and
// no such key stops the file.
TEST_P(TransportImportPathsTest, ModeTwoTakesRowsWhoseKeyLiesOutsideTheWindow) {
  ASSERT_EQ(s(c->exec_script(QStringLiteral(
                "insert into KVD_T01 (id, name, upd_date) values ('3', 'drei', to_date('15.06.2023', 'dd.mm.yyyy'));\r\n"
                "insert into KVD_T01 (id, name, upd_date) values ('4', 'vier', to_date('01.07.2023', 'dd.mm.yyyy'));\r\n"))),
            "");
  const QString window = QStringLiteral("select * from KVD_T01 where upd_date between to_date('01.01.2023', "
                                        "'dd.mm.yyyy') and to_date('31.12.2023', 'dd.mm.yyyy')");
  ASSERT_TRUE(import(write({{window, fields, 2,
                             {{"1", "datei", "01.06.2023 00:00:00"},    // the receiver's is newer
                              {"2", "datei", "01.06.2023 00:00:00"},    // the receiver's is older
                              {"3", "datei", "01.06.2023 00:00:00"},    // in the window
                              {"5", "neu", "01.06.2023 00:00:00"}}}})))  // new
      << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 2:datei: 3:datei: 5:neu:");
}

// Mode 1 ignores save errors: a row the table refuses (NOT NULL) is passed
// over without a question, and the rows after it are stored.
TEST_P(TransportImportPathsTest, ModeOnePassesOverRowsTheTableRefuses) {
  SetUnattendedImport(true);
  EXPECT_TRUE(import(write({{all, fields, 1, {{"5", "", ""}, {"6", "sechs", ""}}}}))) << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 2:alt: 6:sechs:");
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_P(TransportImportPathsTest, SoftDeleteBlockThenTreeChildren) {
  ASSERT_EQ(s(c->exec_script(QStringLiteral(
                "insert into KVD_T01 (id, name, parent_id) values ('c1', 'kind1', 'p''1');\r\n"
                "insert into KVD_T01 (id, name, parent_id) values ('c2', 'kind2', 'p''1');\r\n"))),
            "");
  const QString file =
      write({{QStringLiteral("select * from KVD_T01 where id = '2'"), fields, 5, {}},
             {QStringLiteral("select * from KVD_T01 where parent_id = 'p''1'"), {"ID", "NAME", "PARENT_ID"}, 4,
              {{"c1", "kind1neu", "p'1"}}, "ID", "PARENT_ID", "p'1"}});
  ASSERT_TRUE(import(file)) << s(glo("GloError"));
  // The child in the file is written; without a root row in the file
  // nothing says that the sender knew the child it lacks, so that one
  // stays.
  EXPECT_EQ(rows(), "1:neuer: 2:alt:-2 c1:kind1neu: c2:kind2:");
}

// A table that keeps its rows by key alone (WITHOUT ROWID) takes a mode 5
// and a mode 2 block as any table does.
TEST_P(TransportImportPathsTest, ModesFiveAndTwoWriteATableWithoutRowid) {
  ASSERT_EQ(s(c->exec_script(QStringLiteral(
                "create table KVD_T09 (id varchar2(32) primary key, name varchar2(40) not null, upd_date date, "
                "deleted number(2), del_date date, del_user varchar2(10)) without rowid;\r\n"
                "insert into KVD_T09 (id, name) values ('1', 'eins');\r\n"
                "insert into KVD_T09 (id, name) values ('2', 'zwei');\r\n"
                "insert into KVD_T09 (id, name) values ('3', 'drei');\r\n"))),
            "");
  const QString file = write({{QStringLiteral("select * from KVD_T09 where id = '2'"), fields, 5, {}},
                              {QStringLiteral("select * from KVD_T09 where id = '3'"), fields, 2, {{"4", "vier", ""}}}});
  ASSERT_TRUE(import(file)) << s(glo("GloError")) << s(glo("GloReconcileText"));
  TempDatasource q(c.get());
  ASSERT_EQ(data_request(c.get(), q.get(),
                         QStringLiteral("select id || ':' || nvl(deleted, 0) as r from KVD_T09 order by id")),
            0);
  QStringList out;
  for (q->first(); !q->eof(); q->next()) out << q->asString("R");
  EXPECT_EQ(out.join(' '), "1:0 2:-2 4:0");
}

TEST_P(TransportImportPathsTest, PreviewReadsOnlyTheFirstBlock) {
  const QString file = write({{all, fields, 3, {{"8", "acht", ""}}}, {all, fields, 3, {{"9", "neun", ""}}}});
  ASSERT_TRUE(import(file, -1)) << s(glo("GloError"));
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.asString("NAME"), "acht");
  EXPECT_EQ(rows(), "1:neuer: 2:alt:");
}

TEST_F(TransportImportTest, DamagedFilesFailAndKeepTheTargetAsItWas) {
  SetUnattendedImport(true);
  const QString good = write({{all, fields, 3, {{"3", "drei", ""}}}});
  QFile f(good);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  struct Case {
    const char *what;
    QByteArray contents;
    QByteArray sidecar;  // empty: none
    QString error;
  };
  const QByteArray flipped = QByteArray(bytes).replace("1 = 1", "1 = 2");
  const Case cases[] = {
      {"flipped byte", flipped, Md5FileHex(good).toLatin1(), "Die Datei ist beschädigt"},
      {"sidecar with CR LF", bytes, Md5FileHex(good).toLatin1() + "\r\n", "Die Datei ist beschädigt"},
      {"sidecar upper case", bytes, Md5FileHex(good).toUpper().toLatin1(), "Die Datei ist beschädigt"},
      {"no magic", bytes.mid(20), {}, ""},
      {"later block without magic", bytes + bytes.mid(20), {}, "Die Datei ist keine gültige Transportdatei."},
      {"damaged first header", "KAVOR TRP 02.00.000#00000000xx", {}, "Die Datei ist keine gültige Transportdatei."},
  };
  for (const Case &c : cases) {
    const QString name = path(QStringLiteral("d.trp"));
    QFile::remove(md5FileName(name));
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.contents);
    out.close();
    if (!c.sidecar.isEmpty()) {
      QFile side(md5FileName(name));
      ASSERT_TRUE(side.open(QIODevice::WriteOnly));
      side.write(c.sidecar);
    }
    const bool ok = import(name);
    if (c.error.isEmpty()) {
      EXPECT_TRUE(ok) << c.what << s(glo("GloError"));  // a version-1 file on its own is fine
      continue;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(glo("GloError").contains(c.error)) << c.what << s(glo("GloError"));
    EXPECT_TRUE(QFile::exists(name)) << c.what;
  }
  EXPECT_EQ(rows(), "1:neuer: 2:alt: 3:drei:");
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_P(TransportImportPathsTest, SaveErrorWithNobodyToAnswerEndsTheFile) {
  // A person-less choice dialog never means "Wiederholen": no endless loop.
  SetUnattendedImport(true);
  EXPECT_FALSE(import(write({{all, fields, 3, {{"6", "", ""}, {"7", "sieben", ""}}}})));
  EXPECT_TRUE(glo("GloError").contains("Record 1/2")) << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 2:alt:");
}

// A write the statement budget stopped undid the rows of the open
// transaction with it: nobody is asked whether to go on, and the file
// fails, so that its next import writes those rows.
TEST_F(TransportImportTest, AnAppendTheBudgetStoppedEndsTheFileWithoutAQuestion) {
  setGlo(QStringLiteral("GloInifile"), writtenFile(path(QStringLiteral("syncomat.ini")),
                                                   "[Options]\r\nImportStatementTimeout=" +
                                                       QByteArray::number(testSlowdown()) + "\r\n"));
  ASSERT_EQ(s(c->exec_script(QStringLiteral("create table KVD_T02 (id varchar2(32) primary key, notiz clob, "
                                            "bem varchar2(4000), check (notiz not like bem))"))),
            "");
  // The last row's CHECK reads for seconds.
  const QString slow = QString(300000, QLatin1Char('a'));
  const QString pattern = QLatin1Char('%') + QString(3000, QLatin1Char('a')) + QStringLiteral("b%");
  ScriptedUiGuard ui;
  ui->queueAnswer(mrYes);
  EXPECT_FALSE(import(write({{QStringLiteral("select * from KVD_T02"), {"ID", "NOTIZ", "BEM"}, 1,
                              {{"a", "kurz", "x"}, {"b", "kurz", "x"}, {"c", slow, pattern}}}})));
  for (const ScriptedUiService::Record &r : ui->records())
    EXPECT_FALSE(r.message.text.contains(QStringLiteral("Wollen Sie den Import fortsetzen?")));
  EXPECT_TRUE(glo("GloError").contains(QStringLiteral("ORA-01013"))) << s(glo("GloError"));
}

TEST_P(TransportImportPathsTest, HeaderItemsCannotChangeTheStatements) {
  SetUnattendedImport(true);
  const struct {
    BlockSpec block;
    const char *error;
  } cases[] = {
      {{QStringLiteral("select * from KVD_T01 where 1 = 1; delete from KVD_T01"), fields, 3, {{"3", "x", ""}}},
       "Ungültige SQL-Anweisung im Kopf der Transportdatei: "},
      {{QStringLiteral("select * from KVD_T01 a, KVD_K01 b where 1 = 1"), fields, 5, {}},
       "Ungültige SQL-Anweisung im Kopf der Transportdatei: "},
      {{all, fields, 4, {{"3", "x", ""}}, "ID", "PARENT_ID = PARENT_ID OR 1", "1"},
       "Ungültiger Spaltenname im Kopf der Transportdatei: "},
  };
  for (const auto &c : cases) {
    EXPECT_FALSE(import(write({c.block})));
    EXPECT_TRUE(glo("GloError").contains(c.error)) << s(glo("GloError"));
  }
  EXPECT_EQ(rows(), "1:neuer: 2:alt:");
}

TEST_P(TransportImportPathsTest, MainIdKeyLooksTheTargetUpById) {
  const QString file = write({{all, {"MAIN_ID", "NAME", "UPD_DATE"}, 3,
                               {{"2", "datei", "01.01.2024 00:00:00"}, {"9", "neun", ""}}}});
  ASSERT_TRUE(import(file)) << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 2:datei: 9:neun:");
}

TEST_P(TransportImportPathsTest, AKeySharedByTargetsUpdatesTheOneWithTheSourcesId) {
  ASSERT_EQ(s(c->exec_script(QStringLiteral(
                "insert into KVD_T01 (id, name, upd_date) values ('a', 'x', to_date('01.01.2020', 'dd.mm.yyyy'));\r\n"
                "insert into KVD_T01 (id, name, upd_date) values ('b', 'x', to_date('01.01.2020', 'dd.mm.yyyy'));\r\n"))),
            "");
  ASSERT_TRUE(import(write({{all, {"ID", "NAME", "UPD_DATE", "DELETED"}, 3,
                             {{"b", "x", "01.01.2024 00:00:00", "-2"}}, "NAME"}})))
      << s(glo("GloError"));
  EXPECT_EQ(rows(), "1:neuer: 2:alt: a:x: b:x:-2");
}

TEST_P(TransportImportPathsTest, ModeZeroAppendsEveryRowUnderANewKey) {
  ASSERT_TRUE(import(write({{all, fields, 0, {{"1", "kopie", ""}}}}))) << s(glo("GloError"));
  // The new key is a GUID, so the row may sort anywhere.
  const QStringList now = rows().split(' ');
  EXPECT_TRUE(now.contains("1:neuer:")) << s(now.join(' '));
  EXPECT_EQ(now.filter(":kopie:").size(), 1) << s(now.join(' '));
  EXPECT_FALSE(now.contains("1:kopie:")) << s(now.join(' '));
}

TEST_P(TransportImportPathsTest, KeyModeAndHeaderFaultsEndTheFileWithTheirTexts) {
  SetUnattendedImport(true);
  ASSERT_EQ(s(c->exec_script(QStringLiteral(
                "create table KVD_T02 (id varchar2(32), sid number(10) primary key, name varchar2(40), "
                "upd_date date);\r\n"
                "insert into KVD_T02 (id, sid, name) values ('a', 5, 'fuenf');\r\n"))),
            "");
  const QString t02 = QStringLiteral("select * from KVD_T02 where 1 = 1");
  const struct {
    BlockSpec block;
    const char *error;
  } cases[] = {
      {{all, {"NAME"}, 3, {{"x"}}},
       "In der Transportdatei wurde kein Schlüsselfeld (ID, MAIN_ID) gefunden: \r\nselect * from KVD_T01 where 1 = "
       "1\r\nNAME"},
      {{all, fields, 10, {{"3", "x", ""}}}, "ungültiger TransportImport-Modus: 10"},
      {{t02, {"ID", "SID", "NAME"}, 3, {{"b", "5", "x"}}, "SID"},
       "Die Schlüssel ID/SID sind nicht synchron. Der Import kann nicht fortgesetzt werden. \r\nQuell-ID/SID: b "
       "5\r\nZiel -ID/SID: a 5"},
      // An identifier, but no column of the target.
      {{all, fields, 4, {{"3", "x", ""}}, "ID", "NOPE", "1"}, "Ungültiger Spaltenname im Kopf der Transportdatei: NOPE"},
  };
  for (const auto &c : cases) {
    EXPECT_FALSE(import(write({c.block})));
    EXPECT_TRUE(glo("GloError").contains(QString::fromUtf8(c.error))) << s(glo("GloError"));
  }
  EXPECT_EQ(rows(), "1:neuer: 2:alt:");
}

TEST_P(TransportImportPathsTest, RowsBeforeAFailureStayCommittedAndNoTransactionIsLeftOpen) {
  SetUnattendedImport(true);
  EXPECT_FALSE(import(write({{all, fields, 3, manyRowsFailingAt1101()}})));
  EXPECT_TRUE(glo("GloError").contains("Record 1101/1200")) << s(glo("GloError"));
  EXPECT_EQ(rows().count(":x:"), 1100);
  EXPECT_FALSE(c->Session()->InTransaction());
}

TEST_F(TransportImportTest, AFailedModeTwoBlockLeavesItsTableAsBefore) {
  SetUnattendedImport(true);
  EXPECT_FALSE(import(write({{all, fields, 2, manyRowsFailingAt1101()}})));
  EXPECT_EQ(rows(), "1:neuer: 2:alt:");
  EXPECT_FALSE(c->Session()->InTransaction());
}

// Both roads write the import log's entry, so a file that either of them
// took is skipped the next time: mode 3 goes row by row, mode 8 in bulk.
TEST_F(TransportImportTest, ImportLogSkipsAKnownNameAndMd5OnBothRoads) {
  ASSERT_EQ(s(c->exec_script(QStringLiteral(
                "create table KVD_D91 (ID varchar2(32) primary key, TV_OWN varchar2(32), TV_POS number(10), "
                "TV_LVL number(10), CODE varchar2(40), BEZ varchar2(255) not null, BEM varchar2(255), "
                "MLEVEL number(5), REF_CODE varchar2(80), REF_CODE0 varchar2(80), REF_LFDNR number(10), "
                "PROT_STEP number(10), CLASSNAME varchar2(80), NAME varchar2(80), INFO_1 varchar2(255), "
                "INFO_2 varchar2(255), INFO_3 varchar2(255), INFO_4 varchar2(255), COUNT_1 number(10), "
                "COUNT_2 number(10), COUNT_3 number(10), COUNT_4 number(10), INS_DATE date, UPD_DATE date);\r\n"))),
            "");
  setGlo("GloSSID", "77");
  TempDatasource logRows(c.get());
  TnmqExProtokoll prot;
  prot.AddDBLogger(c.get(), logRows.get(), -1);
  prot.Open(QStringLiteral("Import"));
  const auto importLogged = [&](const QString &file) {
    TTransportImportArgs args;
    args.connection = c.get();
    args.logger = &prot;
    args.fileName = file;
    args.checksumInsteadOfLog = false;
    return transportImport(args);
  };
  const auto logged = [&] {
    QStringList out;
    TempDatasource q(c.get());
    EXPECT_EQ(data_request(c.get(), q.get(), QStringLiteral("select * from KVD_D91 order by REF_LFDNR")), 0);
    for (q->first(); !q->eof(); q->next())
      out << q->asString("CODE") + '|' + q->asString("INFO_1") + '|' + q->asString("INFO_4");
    return out;
  };
  QStringList expected;
  for (const int mode : {3, 8}) {
    // A quote or a ";" in the name reaches the log query and the log row as a value.
    const QString name = mode == 3 ? QStringLiteral("o'k;1") : QStringLiteral("b'ulk;1");
    const QString file = write({{all, fields, mode, {{"3", "drei", ""}}}}, name + QStringLiteral(".trp"));
    EXPECT_EQ(transportImportUsesBulk(c.get(), file), mode == 8);
    const QString md5 = Md5FileHex(file);
    ASSERT_TRUE(importLogged(file)) << mode << s(glo("GloError"));
    ASSERT_EQ(s(c->exec_script(QStringLiteral("delete from KVD_T01 where id = '3';\r\n"))), "");
    EXPECT_TRUE(importLogged(file)) << mode << s(glo("GloError"));
    EXPECT_EQ(glo("GloError"), "");
    EXPECT_EQ(rows(), "1:neuer: 2:alt:") << mode;
    // The same name with other contents is imported again.
    write({{all, fields, mode, {{"4", "vier", ""}}}}, name + QStringLiteral(".trp"));
    ASSERT_TRUE(importLogged(file)) << mode << s(glo("GloError"));
    EXPECT_EQ(rows(), "1:neuer: 2:alt: 4:vier:") << mode;
    expected << "TRANSIMP_OK|" + name + '|' + md5 << "TRANSIMP_FILE_SKIPPED|" + file + "|"
             << "TRANSIMP_OK|" + name + '|' + Md5FileHex(file);
    ASSERT_EQ(s(c->exec_script(QStringLiteral("delete from KVD_T01 where id = '4';\r\n"))), "");
  }
  prot.Close();
  EXPECT_EQ(logged(), expected);
}

}  // namespace

namespace {

class TransportBatchTest : public TransportImportTest {
 protected:
  QString batch(const QByteArray &files, const QString &fileName = QStringLiteral("b.trs")) {
    const QString name = path(fileName);
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Files]\r\n" + files);
    return name;
  }
  bool run(const QString &file, QString &sql) {
    return transportBatchCheck({.connection = c.get(), .datasource = &ds, .batchFile = file, .defaultMode = 3}, sql);
  }
  bool exportBatch(const QString &file, QString &sql, bool keepFiles = false) {
    return transportBatchCheck({.connection = c.get(),
                                .datasource = &ds,
                                .batchFile = file,
                                .import = false,
                                .keepFiles = keepFiles,
                                .defaultMode = 3},
                               sql);
  }
};

TEST_F(TransportBatchTest, EachFileOnceWithCommentsAndRelativeNames) {
  write({{QStringLiteral("select * from KVD_T01 where 1 = 1"), {"ID", "NAME"}, 0, {{"5", "neu"}}}},
        QStringLiteral("a.trp"));
  QString sql;
  // The file part stops at "--" and the first ";", in the pre-check as in the loop.
  ASSERT_TRUE(run(batch("1 = a.trp -- erste\r\n2 = a.trp;KVD_T01\r\n"), sql)) << s(glo("GloError"));
  EXPECT_EQ(sql, "select * from KVD_T01 where 1 = 1");
  EXPECT_EQ(rows().count(":neu:"), 1);
}

// The wait cursor each entry switches stays as it was while the batch runs.
class CursorNotingView : public TProgressHeadlessView {
 public:
  explicit CursorNotingView(QList<TCursor> &seen) : TProgressHeadlessView([](const QString &) {}), seen_(seen) {}
  void Refresh(const TfrmProgressDlg &) override {
    THourGlass entry;
    seen_ << screenCursor();
  }

 private:
  QList<TCursor> &seen_;
};

TEST_F(TransportBatchTest, TheWaitCursorStaysSteadyOverTheEntries) {
  write({{QStringLiteral("select * from KVD_T01 where 1 = 1"), {"ID", "NAME"}, 1, {{"9", "neu"}}}},
        QStringLiteral("a.trp"));
  hourGlassReset();
  QList<TCursor> seen;
  setProgressViewFactory([&seen](TfrmProgressDlg &) { return std::make_unique<CursorNotingView>(seen); }, true);
  QString sql;
  EXPECT_TRUE(transportBatchCheck(
      {.connection = c.get(), .datasource = &ds, .batchFile = batch("1 = a.trp\r\n"), .defaultMode = 3, .showProgress = true},
      sql))
      << s(glo("GloError"));
  setProgressViewFactory({});
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.last(), crDefault);
  EXPECT_EQ(screenCursor(), crDefault);
}

TEST_F(TransportBatchTest, ExportJoinsNumberedSqlLinesOrTakesTheWholeTable) {
  QString sql;
  // Rows as they are, from "Sql#1" and "Sql#2" joined.
  const QString rowsBatch = batch(
      "1 = eins.trp;KVD_T01 -- Zeile 2\r\n[KVD_T01]\r\nSql#1 = select * from KVD_T01\r\nSql#2 = where id = '2'\r\n"
      "[options]\r\nNoTransReplicaDef=1\r\n");
  ASSERT_TRUE(exportBatch(rowsBatch, sql)) << s(glo("GloError"));
  TTxtFile in(path(QStringLiteral("eins.trp")), false, true, false, false, false);
  QString header, error, headerSql;
  ASSERT_TRUE(readTransportBlockHeader(in, header, error)) << s(error);
  EXPECT_TRUE(in.Close());
  getTransportHeaderItem(header, 1, headerSql);
  EXPECT_EQ(headerSql.trimmed(), "select * from KVD_T01\r\nwhere id = '2'");
  EXPECT_TRUE(QFile::exists(md5FileName(path(QStringLiteral("eins.trp")))));
  // Without a section: the whole table, through its record tree.
  ASSERT_TRUE(exportBatch(batch("1 = alle.trp;KVD_K01\r\n", QStringLiteral("alle.trs")), sql)) << s(glo("GloError"));
  ASSERT_TRUE(import(path(QStringLiteral("alle.trp")), -1)) << s(glo("GloError"));
  EXPECT_EQ(names(), (QStringList{"Anna", "Bernd", "Carla"}));
  // The exported row comes back through an import of the same batch.
  ASSERT_EQ(s(c->exec_script(QStringLiteral("delete from KVD_T01 where id = '2';\r\n"))), "");
  ASSERT_TRUE(run(rowsBatch, sql)) << s(glo("GloError"));
  EXPECT_EQ(sql.trimmed(), "select * from KVD_T01\r\nwhere id = '2'");
  EXPECT_EQ(rows(), "1:neuer: 2:alt:");
}

TEST_F(TransportBatchTest, ExportStartsNewFilesUnlessTheyAreKept) {
  const QString b = batch("1 = k.trp;KVD_K01\r\n[options]\r\nNoTransReplicaDef=1\r\n");
  const auto blocks = [&] {
    QFile f(path(QStringLiteral("k.trp")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    return bytes.count(bytes.left(9));  // each block opens with the magic
  };
  QString sql;
  ASSERT_TRUE(exportBatch(b, sql)) << s(glo("GloError"));
  ASSERT_TRUE(exportBatch(b, sql, true)) << s(glo("GloError"));
  EXPECT_EQ(blocks(), 2);
  ASSERT_TRUE(exportBatch(b, sql)) << s(glo("GloError"));
  EXPECT_EQ(blocks(), 1);
}

// A batch names files in its own folder only: an entry that names one
// elsewhere is neither imported, nor deleted and written by an export; a
// table or skz that is no plain name or number never reaches a statement.
TEST_F(TransportBatchTest, EntriesOutsideTheBatchFolderOrWithSqlAreRefused) {
  SetUnattendedImport(true);
  const QString outside = write({{all, fields, 3, {{"8", "draussen", ""}}}}, QStringLiteral("x.trp"));
  QDir().mkpath(path(QStringLiteral("stapel/sub")));
  QFile::copy(outside, path(QStringLiteral("stapel/sub/x.trp")));
  QFile::copy(outside, path(QStringLiteral("stapel/x.trp")));
  const QByteArray names[] = {"../x.trp", "./x.trp", "sub/x.trp", "sub\\x.trp", "..", "C:x.trp",
                              outside.toUtf8()};
  QString sql;
  for (const QByteArray &name : names) {
    SCOPED_TRACE(name.constData());
    EXPECT_FALSE(run(batch("1 = " + name + "\r\n", QStringLiteral("stapel/b.trs")), sql));
    EXPECT_FALSE(run(batch("1 = " + name + "\r\n2 = x.trp\r\n", QStringLiteral("stapel/b.trs")), sql));
    EXPECT_TRUE(glo("GloError").contains("\" der Stapeldatei ")) << s(glo("GloError"));
    EXPECT_TRUE(glo("GloError").contains(" ist kein Dateiname in ihrem Ordner und wird nicht bearbeitet."));
    EXPECT_FALSE(exportBatch(batch("1 = " + name + ";KVD_K01\r\n", QStringLiteral("stapel/e.trs")), sql));
    for (const char *copy : {"stapel/x.trp", "stapel/sub/x.trp"})
      EXPECT_EQ(QFile(path(QLatin1String(copy))).size(), QFile(outside).size()) << copy;
  }
  EXPECT_EQ(rows(), "1:neuer: 2:alt:");
  for (const QByteArray &entry : {QByteArray("k.trp;KVD_K01 k"), QByteArray("k.trp;(select * from KVD_K01)"),
                                  QByteArray("k.trp;KVD_K01;1 or 1 = 1"), QByteArray("k.trp;::GloUser::")}) {
    SCOPED_TRACE(entry.constData());
    EXPECT_FALSE(exportBatch(batch("1 = " + entry + "\r\n", QStringLiteral("stapel/e.trs")), sql));
    EXPECT_TRUE(glo("GloError").startsWith("Ungültige")) << s(glo("GloError"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("stapel/k.trp"))));
  }
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(TransportBatchTest, WithoutValidEntriesNothingRuns) {
  SetUnattendedImport(true);
  QString sql;
  EXPECT_FALSE(run(batch("1 = fehlt.trp\r\n"), sql));
  EXPECT_FALSE(run(batch(""), sql));
  EXPECT_TRUE(boxes().isEmpty());
}

}  // namespace

namespace {

// Presses Cancel once the first row has been stepped.
class CancellingView : public TProgressView {
 public:
  void LevelOpened(const TfrmProgressDlg &) override {}
  void LevelClosed(const TfrmProgressDlg &) override {}
  void Refresh(const TfrmProgressDlg &dialog) override {
    if (!pressed && dialog.Current().position >= 1 && frmProgressDlg) {
      pressed = true;
      frmProgressDlg->RequestCancel();
    }
  }
  void MessageChanged(const TfrmProgressDlg &) override {}
  void SetCancelEnabled(bool) override {}
  void ProcessMessages() override {}
  bool ConfirmCancel() override { return true; }
  bool pressed = false;
};

TEST_F(TransportImportTest, CancelChoicesEndTheFileAsFailed) {
  setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<CancellingView>(); }, true);
  const QString file = write({{all, fields, 3, {{"3", "drei", ""}, {"4", "vier", ""}, {"5", "fuenf", ""}}},
                              {all, fields, 3, {{"6", "sechs", ""}}}});
  // "Importblock beenden": the block's rows go in, the next block does not,
  // and the file is not counted as imported.
  ui->queueDialog([](QDialog &dialog) {
    static_cast<TfrmAbfrageDlg &>(dialog).checkOption(2);
    return int(QDialog::Accepted);
  });
  EXPECT_FALSE(import(file, -2, true));
  EXPECT_EQ(glo("GloError"), "Der Import konnte nicht durchgeführt werden.\r\n(Abbruch durch Benutzer)");
  EXPECT_EQ(rows(), "1:neuer: 2:alt: 3:drei: 4:vier: 5:fuenf:");
  // Nobody to ask: the cancel stops at once.
  SetUnattendedImport(true);
  ASSERT_EQ(s(c->exec_script(QStringLiteral("delete from KVD_T01 where id in ('3', '4', '5');\r\n"))), "");
  EXPECT_FALSE(import(file, -2, true));
  EXPECT_EQ(glo("GloError"), "Der Import konnte nicht durchgeführt werden.\r\n(Abbruch durch Benutzer)");
  EXPECT_LT(rows().count(':'), 10);
  setProgressViewFactory({});
}

}  // namespace
