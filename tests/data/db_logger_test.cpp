// The table logger of the run protocol on KVD_D91 of the embedded engine:
// the rows it writes, when it saves them, and its failures.
#include <QPlainTextEdit>

#include "connection_test_fixture.h"
#include "data/datasource.h"
#include "data/db_logger.h"
#include "data/ora_session.h"
#include "data/temp_datasource.h"
#include "foundation/ui/debug_window.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"

namespace {

// The fixture gives each test an in-memory connection and a TempDatasource built on it. TearDown
// frees the IO objects and the debug window so that warnings from one test don't show in the next.
class DBLoggerTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    CreateWinIO();
    conn = newConnection(QStringLiteral(":memory:"));
    ASSERT_EQ(conn->connect(QStringLiteral("nmq"), QString(), QStringLiteral(":memory:")), 0);
    ds = std::make_unique<TempDatasource>(conn.get());  // KVD_D91 has no DELETED
  }
  void TearDown() override {
    ds.reset();
    FreeWinIO();
    FreeDebugWindow();
  }
  // BEZ is the only not-null column besides the key, and the failed-save test relies on that.
  void createTable() {
    ASSERT_EQ(conn->exec_sql(QStringLiteral(
                  "create table KVD_D91 (ID varchar2(32) primary key, TV_OWN varchar2(32), TV_POS number(10), "
                  "TV_LVL number(10), CODE varchar2(40), BEZ varchar2(255) not null, BEM varchar2(255), "
                  "MLEVEL number(5), REF_CODE varchar2(80), REF_CODE0 varchar2(80), REF_LFDNR number(10), "
                  "PROT_STEP number(10), CLASSNAME varchar2(80), NAME varchar2(80), REF_ID varchar2(32), "
                  "REF_OBJ varchar2(80), REF_TABLE varchar2(80), INFO_1 varchar2(255), INFO_2 varchar2(255), "
                  "INFO_3 varchar2(255), INFO_4 varchar2(255), COUNT_1 number(10), COUNT_2 number(10), "
                  "COUNT_3 number(10), COUNT_4 number(10), INS_DATE date, UPD_DATE date)")),
              QString());
  }
  // Answers -1 when the query fails, so a failure can't pass as zero rows.
  qint64 rowCount() {
    auto st = conn->Session()->Connection().prepare(QStringLiteral("select count(*) from KVD_D91"));
    if (!st || !st->execute() || !st->next()) return -1;
    return st->value(0).toInt();
  }
  // Logger warnings land in the debug window's memo. With no window yet created, the text is
  // empty.
  QString memo() const { return debugWindow() ? debugWindow()->Memo1->toPlainText() : QString(); }

  std::unique_ptr<TnmqODACConnection> conn;
  std::unique_ptr<TempDatasource> ds;
};

// With a batch size of 30, rows reach the table only when 30 are pending, on FlushAll, or when the
// last section closes.
TEST_F(DBLoggerTest, SavesEveryThirtiethEntryAndAtFlush) {
  createTable();
  TnmqExProtokoll prot;
  // The third argument is the batch size. The next test's -1 saves each row at once.
  prot.AddDBLogger(conn.get(), ds->get(), 30);
  prot.Open(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
  for (int i = 1; i <= 29; ++i) prot.Log(1, QStringLiteral("C"), QStringLiteral("Zeile ") + QString::number(i));
  EXPECT_EQ(rowCount(), 0);
  prot.Log(1, QStringLiteral("C"), QStringLiteral("Zeile 30"));
  EXPECT_EQ(rowCount(), 30);
  prot.Log(1, QStringLiteral("C"), QStringLiteral("Zeile 31"));
  EXPECT_EQ(rowCount(), 30);
  prot.FlushAll();
  EXPECT_EQ(rowCount(), 31);
  prot.Log(1, QStringLiteral("C"), QStringLiteral("Zeile 32"));
  prot.Close();  // the last section's close saves too
  EXPECT_EQ(rowCount(), 32);
  EXPECT_EQ(memo(), QString());
}

// Each row carries its place in the tree. The inner row's TV_OWN is the outer row's ID, REF_CODE
// and REF_CODE0 hold the inner and outer section names, and CLASSNAME and NAME come from the
// sender.
TEST_F(DBLoggerTest, RowsCarryTheEntryTree) {
  createTable();
  QObject sender;
  sender.setObjectName(QStringLiteral("frmImport"));
  {
    TnmqExProtokoll prot;
    prot.AddDBLogger(conn.get(), ds->get(), -1);
    prot.Open(QStringLiteral("Lauf"));
    prot.Log(2, QStringLiteral("A"), QStringLiteral("aussen"));
    prot.Open(QStringLiteral("Block"));
    prot.Log(4, QStringLiteral("IMP"), QStringLiteral("innen"), &sender, {}, QStringLiteral("i1"),
             QStringLiteral("i2"), QStringLiteral("i3"), QStringLiteral("O'Brien"), 1, 2, 3, 4,
             QStringLiteral("Bem"));
  }
  EXPECT_EQ(rowCount(), 2);  // saved after every row
  auto st = conn->Session()->Connection().prepare(QStringLiteral(
      "select ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, BEM, MLEVEL, REF_CODE, REF_CODE0, REF_LFDNR, PROT_STEP, "
      "CLASSNAME, NAME, REF_ID, INFO_1, INFO_4, COUNT_1, COUNT_4, to_char(INS_DATE, 'dd.mm.yyyy hh24:mi:ss') "
      "from KVD_D91 order by REF_LFDNR"));
  ASSERT_TRUE(st && st->execute());
  ASSERT_TRUE(st->next());
  const QString outerId = st->value(0).toText();
  EXPECT_EQ(outerId.size(), 32);
  // A top-level row has TV_OWN "-1".
  EXPECT_EQ(st->value(1).toText(), QStringLiteral("-1"));
  EXPECT_EQ(st->value(5).toText(), QStringLiteral("aussen"));
  EXPECT_TRUE(st->value(12).isNull());  // no sender
  ASSERT_TRUE(st->next());
  // The loop starts at 1 because the inner ID is generated and only its owner link can be checked.
  // The quote in "O'Brien" must come back intact.
  const QStringList want = {QString(),        outerId,          "1",       "1",  "IMP", "innen", "Bem", "4",
                            "Block",          "Lauf",           "2",       "0",  "QObject", "frmImport",
                            "<null>",         "i1",             "O'Brien", "1",  "4", "07.03.2024 14:05:09"};
  for (int i = 1; i < want.size(); ++i) {
    const DbValue v = st->value(i);
    EXPECT_EQ(v.isNull() ? QStringLiteral("<null>") : v.toText(), want[i]) << i;
  }
}

// Without the table, Open first shows a box and then raises the same text.
TEST_F(DBLoggerTest, MissingTableRaisesAfterTheBox) {
  TnmqExProtokoll prot;
  prot.AddDBLogger(conn.get(), ds->get(), 30);
  try {
    prot.Open(QStringLiteral("Lauf"));
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Fehler beim Oeffnen der Protokoll-Tabelle"));
  }
  bool boxShown = false;
  for (const auto &r : ui->records())
    boxShown |= r.message.text == QStringLiteral("Fehler beim Oeffnen der Protokoll-Tabelle");
  EXPECT_TRUE(boxShown);
}

// A logger without a datasource only warns, once on Log and once on Save, and never raises. A row
// with an empty BEZ breaks the not-null rule, so its save fails with just a warning.
TEST_F(DBLoggerTest, ClosedDatasourceAndFailedSavesOnlyWarn) {
  createTable();
  TnmqDBLogger closed(conn.get(), nullptr, 30);
  closed.Log(TnmqProtEntry{});
  closed.Save();
  EXPECT_EQ(memo(), QStringLiteral("TnmqDBLogger.Log: DataSource nicht offen\n"
                                   "TnmqDBLogger.Log: DataSource nicht offen"));
  // Freeing the window empties the memo, so the later check sees only new lines.
  FreeDebugWindow();

  TnmqExProtokoll prot;
  prot.AddDBLogger(conn.get(), ds->get(), 30);
  prot.Open(QStringLiteral("Lauf"));
  prot.Log(1, QStringLiteral("C"), QString());  // BEZ is required
  prot.FlushAll();
  EXPECT_EQ(rowCount(), 0);
  EXPECT_TRUE(memo().contains(QStringLiteral("TnmqDBLogger.Log: Fehler beim apply_update"))) << memo().toStdString();
}

// In data mode 2 with a remote server, each row is written as it is posted, despite the batch size
// of 30.
TEST_F(DBLoggerTest, DirectModeWritesOnPost) {
  createTable();
  TnmqDatasource direct;
  direct.nmqStandardFieldParams()->Enabled = false;
  direct.SetRemoteServer(conn.get());
  direct.SetDataMode(2);
  TnmqExProtokoll prot;
  prot.AddDBLogger(conn.get(), &direct, 30);
  prot.Open(QStringLiteral("Lauf"));
  prot.Log(1, QStringLiteral("C"), QStringLiteral("eins"));
  prot.Log(1, QStringLiteral("C"), QStringLiteral("zwei"));
  EXPECT_EQ(rowCount(), 2);
  prot.Close();
  EXPECT_EQ(memo(), QString());
}

}  // namespace
