// Where the SQLite ODBC driver lies on this machine, for the tests that run
// the ODBC code against it.
#pragma once

#include <QString>

// The driver library's path: the one in the multiarch ODBC folder, else the
// one that the system's driver list (odbcinst) names for SQLite 3. Empty
// when neither is there.
QString sqliteOdbcDriver();

// True when a missing driver fails the tests instead of skipping them: on
// CI (the environment variable CI is set), where it must be installed.
bool missingDriverFails();

// Ends the current test or SetUp when the driver is missing: a failure on
// CI, a skip elsewhere.
#define NMQ_REQUIRE_SQLITE_ODBC_DRIVER()                                            \
  do {                                                                              \
    if (!sqliteOdbcDriver().isEmpty()) break;                                       \
    if (missingDriverFails()) FAIL() << "the SQLite ODBC driver is not installed";  \
    GTEST_SKIP() << "the SQLite ODBC driver is not installed";                      \
  } while (false)
