// A test's installation database in memory: the embedded engine with the
// manager's schema, for the tests of the installation's own tables.
#pragma once

#include <memory>

#include "tests/data/connection_test_fixture.h"
#include "tests/manager/installation_schema.h"

class InstallationDatabaseTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    connection = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(createManagerSchema(*connection, 1), QString());
  }

  std::unique_ptr<TnmqODACConnection> connection;
};
