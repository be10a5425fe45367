// The import of an input folder "in" on the embedded engine, unattended,
// with a statement budget of one second, timed and measured: for tests of
// what a participant's file may cost.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <sys/resource.h>

#include "foundation/temp_folder.h"
#include "platform/db/sqlite_driver.h"
#include "replication/repli_def.h"
#include "replication/transport_import.h"
#include "replication/transport_import_dir.h"
#include "tests/data/data_request_fixture.h"
#include "tests/replication/written_file.h"

class FolderImportTest : public DataRequestTest {
 protected:
  void SetUp() override {
    // The row-wise road, where a header's WHERE runs.
    SqliteConnection::setReportedVersion(QStringLiteral("12.1.0.2.0"));
    DataRequestTest::SetUp();
    QDir().mkpath(in);
    QDir().mkpath(path(QStringLiteral("prot")));
    setGlo(QStringLiteral("GloProtPath"), path(QStringLiteral("prot/")));
    setGlo(QStringLiteral("GloSSID"), QStringLiteral("77"));
    setTempFolder(path(QStringLiteral("tmp/")));
    SetUnattendedImport(true);
    setGlo(QStringLiteral("GloInifile"),
           writtenFile(path(QStringLiteral("syncomat.ini")), "[Options]\r\nImportStatementTimeout=1\r\n"));
  }
  void TearDown() override {
    SetUnattendedImport(false);
    setTempFolder(QString());
    DataRequestTest::TearDown();
    SqliteConnection::setReportedVersion(QString());
  }

  // Imports the folder: its time in ms, and the growth of the process's
  // peak memory in KB (0 when an earlier peak was higher).
  bool importFolder(qint64 &ms, long &grownKb) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer took;
    took.start();
    repliProtocolText.clear();
    const bool imported =
        transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr, false, false);
    ms = took.elapsed();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    grownKb = after.ru_maxrss - before.ru_maxrss;
    return imported;
  }

  const QString in = path(QStringLiteral("in"));
};
