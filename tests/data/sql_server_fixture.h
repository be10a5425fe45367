// A fixture for tests of the MS SQL connection's callers: a connected MS
// SQL connection on the recording driver, beside the fixture's globals.
#pragma once

#include "data/ado_connection.h"
#include "data/ado_statements.h"
#include "foundation/sys_dll_loader.h"
#include "platform/db/recording_driver.h"
#include "tests/data/connection_test_fixture.h"

// Logs an MS SQL connection in on a fresh recording driver for each test. db points to that
// driver, whose calls are cleared after the login.
class SqlServerTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    setSysDllFolder(QStringLiteral(NMQ21_LIBRARY_DIR));
    setAdoDriverFactory([this]() -> std::unique_ptr<DbConnection> {
      // No answer for the version query is scripted here.
      auto driver = std::make_unique<RecordingConnection>();
      db = driver.get();
      return driver;
    });
    const QString name = path(QStringLiteral("mssql.ini"));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    // The file has no [Options] or [Debug] section, so no timeout or log path is set.
    f.write("[login]\r\nuser=sa\r\nServer=srv01\r\nDatabase=kvd\r\n");
    f.close();
    mssql = std::make_unique<TnmqADOConnection>();
    mssql->LoadFromConnectionFile(name);
    ASSERT_TRUE(mssql->openConnection(true, false)) << mssql->LastErrorText().toStdString();
    db->clearCalls();
  }
  void TearDown() override {
    // The connection owns the driver, so it is destroyed before the factory is reset.
    mssql.reset();
    setAdoDriverFactory(nullptr);
    setSysDllFolder(QString());
  }

  RecordingConnection *db = nullptr;
  std::unique_ptr<TnmqADOConnection> mssql;
};

