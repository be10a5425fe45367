// The SQL protocol of data requests: the INSERT text, when a row is due,
// the row's values on the embedded engine (bound, so quotes stay as they
// are), the caller's transaction and error state left alone, the plan, and
// the converted statement on MS SQL.
#include <QFile>

#include "connection_test_fixture.h"
#include "data/ado_connection.h"
#include "data/ado_statements.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/ora_session.h"
#include "data/sql_protocol.h"
#include "foundation/sys_dll_loader.h"
#include "platform/db/recording_driver.h"

namespace {

// Turns a QString into a std::string for gtest comparisons and failure messages.
std::string s(const QString &text) { return text.toStdString(); }

// The protocol table as the application database defines it.
QString protocolTableDdl() {
  QFile f(QStringLiteral(NMQ_FIXTURES "/sql_protocol/kvd_d92.sql"));
  // If the fixture is missing, the text is empty and the execute in SetUp fails.
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

class SqlProtocol : public ConnectionTest {
 protected:
  // Opens an in-memory connection, creates the protocol table and makes the connection the
  // default. The session ABC/4711, user 17 and mandant 5 reappear in the stored rows.
  void SetUp() override {
    ConnectionTest::SetUp();
    connection = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection->openConnection(true, false)) << s(connection->LastErrorText());
    ASSERT_TRUE(db().execute(protocolTableDdl()));
    SetDefaultConnection(connection.get());
    setGlo("GloSQLProt", QStringLiteral("1"));
    setGlo("GloSGUID", QStringLiteral("ABC"));
    setGlo("GloSSID", QStringLiteral("4711"));
    setGlo("GloUserSID", QStringLiteral("17"));
    setGlo("GloMandantSID", QStringLiteral("5"));
  }
  void TearDown() override { SetDefaultConnection(nullptr); }

  // Reaches the driver under TOraSession so setup and checks run SQL directly, without writing
  // protocol rows.
  DbConnection &db() { return qobject_cast<TOraSession *>(connection->GetDBConnection())->Connection(); }
  void setGlo(const char *name, const QString &value) { nmqContext()->SetGloParamStr(QLatin1String(name), value); }
  QString glo(const char *name) { return nmqContext()->GetGloParam(QLatin1String(name), QString()); }

  // The fixed "1".."4" and the total end up in dauer_before and dauer, as the expected rows at 555
  // show.
  int write(const QString &comment, const QString &total = QStringLiteral("120"), const QString &rows = QStringLiteral("3")) {
    return writeSqlProtocol(connection.get(), nullptr, comment, QStringLiteral("1"), QStringLiteral("2"),
                            QStringLiteral("3"), QStringLiteral("4"), total, rows);
  }

  QStringList rows(const QString &sql) {
    auto st = db().prepare(sql);
    // A failed query yields the single entry "<Fehler>", so the comparison fails visibly instead
    // of matching an empty list.
    if (!st || !st->execute()) return {QStringLiteral("<Fehler>")};
    QStringList out;
    while (st->next()) {
      QStringList values;
      for (int i = 0; i < st->columnCount(); ++i) values << st->value(i).toText();
      out << values.join(QLatin1Char('|'));
    }
    return out;
  }

  std::unique_ptr<TnmqODACConnection> connection;
};

TEST_F(SqlProtocol, InsertTextKeepsTheColumnLayoutWithBoundValues) {
  QFile golden(QStringLiteral(NMQ_FIXTURES "/sql_protocol/kvd_d92_insert.sql"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(sqlProtocolInsert().toUtf8(), golden.readAll());
}

// Return -1 means no row is due and -2 means the connection is not the default. In the due case
// 120 ms is at least the 100 ms minimum and 3 rows meet the minimum of 3. The earlier cases fail
// with 500 > 120 or 10 > 3.
TEST_F(SqlProtocol, RowsAreWrittenOnlyWhenDue) {
  auto other = newConnection(QStringLiteral(":memory:"));
  const struct {
    const char *what;
    const char *prot, *minTime, *minRows;
    bool otherConnection;
    int result;
  } cases[] = {
      {"protocol off", "0", "0", "0", false, -1},
      {"not the default connection", "1", "0", "0", true, -2},
      {"faster than the minimum time", "1", "500", "0", false, -1},
      {"fewer rows than the minimum", "1", "0", "10", false, -1},
      {"due", "1", "100", "3", false, 0},
  };
  for (const auto &c : cases) {
    setGlo("GloSQLProt", QLatin1String(c.prot));
    setGlo("GloSQLProtMinTime", QLatin1String(c.minTime));
    setGlo("GloSQLProtMinAnz", QLatin1String(c.minRows));
    EXPECT_EQ(writeSqlProtocol(c.otherConnection ? other.get() : connection.get(), nullptr, QStringLiteral("x"),
                               "1", "2", "3", "4", "120", "3"),
              c.result)
        << c.what;
  }
  // Only the due row counted.
  EXPECT_EQ(glo("GloDatarequestNum"), QStringLiteral("1"));
  EXPECT_EQ(rows(QStringLiteral("select count(*) from kvd_d92")), QStringList{"1"});
}

TEST_F(SqlProtocol, ValuesAreStoredAsTheyAreAndTheErrorStateStays) {
  setGlo("GloReconcileText", QStringLiteral("ORA-00942: table or view does not exist"));
  setGlo("GloError", QStringLiteral("log"));
  EXPECT_EQ(write(QStringLiteral("Liste")), 0);
  EXPECT_EQ(write(QStringLiteral("Report - Abfrage#abc#x")), 0);
  // "abc" after the first "#" is not a number, so s1711_sid is -1, while "4711" is taken.
  // ::GloUserSID:: is stored literally because the values are bound, not substituted.
  EXPECT_EQ(write(QStringLiteral("Report - Abfrage#4711#O'Brien's ::GloUserSID::")), 0);
  EXPECT_EQ(rows(QStringLiteral("select code, bez, s1711_sid, session_id, mandant, ins_user, upd_user, sql_error, "
                                "dauer_before, dauer, anzahl, bem from kvd_d92 order by code")),
            (QStringList{
                "ABC.0000000001|Liste|-1|4711|5|17|17|ORA-00942: table or view does not exist|1|120|-1|"
                "Erzeugt aus data_request",
                "ABC.0000000002|Report - Abfrage#abc#x|-1|4711|5|17|17|ORA-00942: table or view does not exist|1|120|-1|"
                "Erzeugt aus data_request",
                "ABC.0000000003|Report - Abfrage#4711#O'Brien's ::GloUserSID::|4711|4711|5|17|17|"
                "ORA-00942: table or view does not exist|1|120|-1|Erzeugt aus data_request",
            }));
  // The insert itself fills the 32-character id and ins_date.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from kvd_d92 where length(id) = 32 and ins_date is not null")),
            QStringList{"3"});
  EXPECT_EQ(glo("GloReconcileText"), QStringLiteral("ORA-00942: table or view does not exist"));
  EXPECT_EQ(glo("GloError"), QStringLiteral("log"));
}

TEST_F(SqlProtocol, ACallersTransactionIsNotCommittedAndAFailureChangesNothing) {
  ASSERT_EQ(connection->startTransaction(), 0);
  // The row is written inside the caller's transaction without committing it, so the rollback
  // removes it.
  EXPECT_EQ(write(QStringLiteral("x")), 0);
  ASSERT_EQ(connection->rollback(), 0);
  EXPECT_EQ(rows(QStringLiteral("select count(*) from kvd_d92")), QStringList{"0"});

  // With the table gone, the insert fails. write returns 1, the reconcile globals keep their
  // values and no UI record appears.
  ASSERT_TRUE(db().execute(QStringLiteral("drop table kvd_d92")));
  setGlo("GloReconcileText", QString());
  setGlo("GloReconcileCode", QStringLiteral("0"));
  EXPECT_EQ(write(QStringLiteral("x")), 1);
  EXPECT_EQ(glo("GloReconcileText"), QString());
  EXPECT_EQ(glo("GloReconcileCode"), QStringLiteral("0"));
  EXPECT_TRUE(ui.ui().records().isEmpty());
}

TEST_F(SqlProtocol, StatementOfTheDatasourceWithItsPlan) {
  ASSERT_TRUE(db().execute(QStringLiteral("create table kvd_t01 (id varchar2(32) primary key, name varchar2(40))")));
  TnmqClientDataSet cds;
  TnmqDatasource ds;
  ds.SetDataSet(&cds);
  // The expected sql_text keeps the hint and the quoted literal, but drops the "-- alle" comment
  // and the trailing blank lines.
  ds.SetInternLastSQL(QStringLiteral("select /*+ rule */ * from kvd_t01 -- alle\r\nwhere id = 'O''K'\r\n\r\n"));
  setGlo("GloSQLProtExplainPlan", QStringLiteral("1"));
  setGlo("Obj_Code", QStringLiteral("D0101"));
  EXPECT_EQ(writeSqlProtocol(connection.get(), &ds, QStringLiteral("x"), "1", "2", "3", "4", "120", "3"), 0);
  EXPECT_EQ(rows(QStringLiteral("select sql_text, anzahl, obj_code, cost, explain_plan from kvd_d92")),
            QStringList{"select /*+ rule */ * from kvd_t01 \r\nwhere id = 'O''K'|-1|D0101|0|\r\n"
                        "   (SEARCH USING INDEX sqlite_autoindex_kvd_t01_1 (id=?)) of 'KVD_T01'"});
}

TEST_F(SqlProtocol, PlanOfAStatementOnTheEmbeddedEngine) {
  ASSERT_TRUE(db().execute(QStringLiteral("create table kvd_t01 (id varchar2(32) primary key, name varchar2(40))")));
  ASSERT_TRUE(explainPlan(connection.get(), QStringLiteral("select * from kvd_t01 where name = 'a'")));
  ASSERT_TRUE(explainPlan(connection.get(), QStringLiteral("select * from kvd_t01 where id = '1'")));
  // The plan rows are read back for session 4711. The scan by name leaves an empty plan text, and
  // the lookup by id shows the primary-key index search.
  QString plan = planTableSql();
  EXPECT_EQ(rows(plan.replace(QStringLiteral("::SSID::"), QStringLiteral("4711"))),
            (QStringList{"0|", "1|   (SEARCH USING INDEX sqlite_autoindex_kvd_t01_1 (id=?)) of 'KVD_T01'"}));
  // A statement on a missing table yields no plan and returns false.
  EXPECT_FALSE(explainPlan(connection.get(), QStringLiteral("select * from fehlt")));
}

}  // namespace

namespace {

// Loads the conversion library and makes ADO connections use a recording driver that reports SQL
// Server. TearDown undoes the default connection, the factory and the folder.
class SqlProtocolMsSql : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    setSysDllFolder(QStringLiteral(NMQ21_LIBRARY_DIR));
    setAdoDriverFactory([this]() -> std::unique_ptr<DbConnection> {
      auto driver = std::make_unique<RecordingConnection>();
      driver->addAnswer(QStringLiteral("@@version"),
                        DbScriptAnswer::withRows({QStringLiteral("V")}, {{DbValue(QStringLiteral("SQL Server"))}}), -1);
      recorder = driver.get();
      return driver;
    });
  }
  void TearDown() override {
    SetDefaultConnection(nullptr);
    setAdoDriverFactory(nullptr);
    setSysDllFolder(QString());
  }
  RecordingConnection *recorder = nullptr;
};

TEST_F(SqlProtocolMsSql, InsertIsConvertedAndNoPlanIsMade) {
  const QString name = path(QStringLiteral("mssql.ini"));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[login]\r\nuser=sa\r\nServer=srv01\r\nDatabase=kvd\r\n");
  f.close();
  TnmqADOConnection connection;
  connection.LoadFromConnectionFile(name);
  ASSERT_TRUE(connection.openConnection(true, false)) << s(connection.LastErrorText());
  SetDefaultConnection(&connection);
  nmqContext()->SetGloParamStr(QStringLiteral("GloSQLProt"), QStringLiteral("1"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloSQLProtExplainPlan"), QStringLiteral("1"));
  // Drops the opening statements, so only what the protocol sends is counted.
  recorder->clearCalls();
  EXPECT_EQ(writeSqlProtocol(&connection, nullptr, QStringLiteral("x"), "1", "2", "3", "4", "120", "3"), 0);
  const QStringList sent = recorder->statements();
  // Exactly one statement is sent, so no plan is requested on MS SQL even with
  // GloSQLProtExplainPlan set.
  ASSERT_EQ(sent.size(), 1) << s(sent.join(QStringLiteral("\n----\n")));
  EXPECT_TRUE(sent[0].startsWith(QStringLiteral("INSERT INTO KVD_D92 ( \r\n  ID \r\n"))) << s(sent[0]);
  // The Oracle expressions are converted, newID without dashes for the id and getdate for the
  // date, while the values stay bind placeholders such as :SQL_ERROR.
  EXPECT_TRUE(sent[0].contains(QStringLiteral("replace( newID(), '-', '' )"))) << s(sent[0]);
  EXPECT_TRUE(sent[0].contains(QStringLiteral("getdate()"))) << s(sent[0]);
  EXPECT_FALSE(sent[0].contains(QStringLiteral("sysdate"))) << s(sent[0]);
  EXPECT_TRUE(sent[0].contains(QStringLiteral(", :SQL_ERROR\r\n"))) << s(sent[0]);
}

}  // namespace
