// Form tests on the embedded engine: a connection over a connection file
// in a temporary folder, set as the default connection with the data
// layer's macro services, and the test's tables created on it.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "data/client_dataset.h"
#include "data/data_macro_services.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/odac_connection.h"
#include "tests/forms/forms_fixture.h"

class FormsDbTest : public FormsTest {
 protected:
  void openDatabase(const QString &schema) {
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("conn.ini"));
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[login]\r\nuser=nmq\r\nalias=:memory:\r\n[Debug]\r\nProtPath=" + dir.path().toUtf8() + "\r\n");
    ini.close();
    connection = std::make_unique<TnmqODACConnection>();
    connection->setObjectName(QStringLiteral("conn"));
    connection->LoadFromConnectionFile(file);
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(connection->exec_script(schema).toStdString(), "");
    SetDefaultConnection(connection.get());
    installDataMacroServices();
  }
  // The datasource over its client dataset on the connection, the
  // standard field parameters off, filled by sql.
  void openRows(TnmqDatasource &ds, TnmqClientDataSet &cds, const QString &sql) {
    ds.SetDataSet(&cds);
    ds.nmqStandardFieldParams()->Enabled = false;
    cds.SetRemoteServer(connection.get());
    ASSERT_EQ(data_request(connection.get(), &ds, sql), 0);
  }
  void TearDown() override {
    SetDefaultConnection(nullptr);
    FormsTest::TearDown();
  }

  QTemporaryDir dir;
  std::unique_ptr<TnmqODACConnection> connection;
};
