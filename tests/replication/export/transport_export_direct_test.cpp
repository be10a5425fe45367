// The transport export of a datasource in direct mode 1 (forward-only, as
// the replication reads single tables): every row once, counted in the
// header.
#include "data/datasource.h"
#include "foundation/txt_file.h"
#include "replication/export/transport_export.h"
#include "replication/file/transport_file.h"
#include "tests/data/connection_test_fixture.h"

namespace {

class DirectExport : public ConnectionTest {
 protected:
  // Exports 5000 rows read forward-only; answers the header and the rows read.
  int exportRows(TnmqTransImpHeader &header, QString &error);
};

int DirectExport::exportRows(TnmqTransImpHeader &header, QString &error) {
  auto connection = newConnection(QStringLiteral(":memory:"));
  if (!connection->openConnection(true, false)) return -1;
  EXPECT_EQ(connection->exec_script(QStringLiteral(
                "create table kvd_s1711 (sid number(10), name varchar2(20));\r\n"
                "insert into kvd_s1711 values (1, 'eins');\r\n"
                "insert into kvd_s1711 values (2, 'zwei');\r\n"
                "insert into kvd_s1711 values (3, 'drei')")),
            QString());
  // More rows than one fetch holds.
  EXPECT_EQ(connection->exec_script(QStringLiteral(
                "insert into kvd_s1711 with n (i) as (select 4 from dual union all "
                "select i + 1 from n where i < 5000) select i, 'x' from n")),
            QString());
  TnmqDatasource ds;
  ds.nmqStandardFieldParams()->Enabled = false;
  ds.SetRemoteServer(connection.get());
  ds.SetDataMode(1);
  ds.setSQL(QStringLiteral("select * from kvd_s1711 order by sid"));
  ds.open();
  const QString name = path(QStringLiteral("direct.TRP"));
  if (!transportExport({.datasource = &ds, .fileName = name, .mode = 3, .keyField = QStringLiteral("sid")}))
    return -1;
  TTxtFile file(name, false, true, false, true, false);
  readTransportHeader(file, header);
  QList<QByteArray> values;
  int rows = 0;
  while (!file.Eof() && readTransportValues(file, 2, values, error)) ++rows;
  return rows;
}

TEST_F(DirectExport, ForwardOnlyRowsAreWrittenOnce) {
  TnmqTransImpHeader header;
  QString error;
  EXPECT_EQ(exportRows(header, error), 5000) << error.toStdString();
}

// A forward-only read holds a batch at a time; the header must carry the
// size of the whole result.
TEST_F(DirectExport, ForwardOnlyRowsAreCountedInTheHeader) {
  TnmqTransImpHeader header;
  QString error;
  exportRows(header, error);
  EXPECT_EQ(header.RecordCount, 5000);
}

}  // namespace
