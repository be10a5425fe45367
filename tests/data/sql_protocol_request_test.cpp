// The SQL protocol behind real data requests on the embedded engine: the
// request's comment and statement in the row, and a failed request whose
// error stays in GloReconcileText.
#include <QFile>

#include "data/default_connection.h"
#include "data/sql_protocol.h"
#include "tests/data/data_request_fixture.h"

namespace {

// SetUp creates the protocol table from the fixture DDL and makes c the default connection. It
// switches the protocol on, and the GUID G prefixes each row code.
class SqlProtocolRequest : public DataRequestTest {
 protected:
  void SetUp() override {
    DataRequestTest::SetUp();
    installSqlProtocol();
    QFile f(QStringLiteral(NMQ_FIXTURES "/sql_protocol/kvd_d92.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An empty string means exec_sql reported no error.
    ASSERT_EQ(s(c->exec_sql(QString::fromUtf8(f.readAll()).trimmed())), "");
    SetDefaultConnection(c.get());
    setGlo(QStringLiteral("GloSQLProt"), QStringLiteral("1"));
    setGlo(QStringLiteral("GloSGUID"), QStringLiteral("G"));
  }
  void TearDown() override {
    SetDefaultConnection(nullptr);
    DataRequestTest::TearDown();
  }
  QStringList rows(const QString &sql) {
    TnmqClientDataSet result;
    TnmqDatasource source;
    source.SetDataSet(&result);
    source.nmqStandardFieldParams()->Enabled = false;
    // The protocol is switched off while reading back, so this request adds no row of its own. It
    // is switched on again afterwards.
    setGlo(QStringLiteral("GloSQLProt"), QStringLiteral("0"));
    EXPECT_EQ(data_request(c.get(), &source, sql), 0);
    setGlo(QStringLiteral("GloSQLProt"), QStringLiteral("1"));
    QStringList out;
    for (result.First(); !result.Eof(); result.Next()) {
      QStringList values;
      for (int i = 0; i < result.FieldCount(); ++i) values << result.Fields().Fields(i)->AsString();
      out << values.join(QLatin1Char('|'));
    }
    return out;
  }
};

TEST_F(SqlProtocolRequest, RequestLeavesItsRowAndAFailureKeepsItsError) {
  // The number after the first "#" in the comment, 4711, becomes s1711_sid. The quote in O'Brien
  // must not break the insert.
  ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_K01"), QStringLiteral("Report - Abfrage#4711#O'Brien")), 0);
  EXPECT_EQ(rows(QStringLiteral("select code, s1711_sid, anzahl, sql_error from kvd_d92")),
            QStringList{"G.0000000001|4711|3|"});

  EXPECT_NE(data_request(c.get(), &ds, QStringLiteral("select * from fehlt"), QStringLiteral("Liste")), 0);
  const QString failure = glo(QStringLiteral("GloReconcileText"));
  EXPECT_TRUE(failure.contains(QStringLiteral("ORA-00942"))) << s(failure);
  const QStringList written = rows(QStringLiteral("select code, s1711_sid, sql_error from kvd_d92 order by code"));
  ASSERT_EQ(written.size(), 2);
  // The second row's counter is 0000000002. A comment without "#" gives s1711_sid -1, and
  // sql_error holds exactly the text of the failure.
  EXPECT_EQ(written[1], QStringLiteral("G.0000000002|-1|") + failure);
  // Writing the protocol row leaves GloReconcileText as the failed request set it.
  EXPECT_EQ(glo(QStringLiteral("GloReconcileText")), failure);
}

}  // namespace
