// The import of an input folder "in" on the embedded engine, unattended,
// with the program's default budgets (a test of a budget sets its own),
// measured in processor time and memory: for tests of what a
// participant's file may cost. The tests' table is KVD_T01 (ID, NAME and
// the deletion columns), made by each test.
#pragma once

#include <QDir>
#include <sys/resource.h>

#include "foundation/temp_folder.h"
#include "platform/db/sqlite_driver.h"
#include "replication/file/md5_sidecar.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/transport_import_dir.h"
#include "tests/data/data_request_fixture.h"
#include "tests/processor_time.h"
#include "tests/replication/block_file.h"
#include "tests/replication/import_log_table.h"
#include "tests/replication/written_file.h"
#include "tests/slowdown.h"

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
    writeOptions({});
  }
  void TearDown() override {
    SetUnattendedImport(false);
    setTempFolder(QString());
    DataRequestTest::TearDown();
    SqliteConnection::setReportedVersion(QString());
  }

  // The program ini of the import: section Options with the lines given
  // ("key=value\r\n"), none for the defaults.
  void writeOptions(const QByteArray &options) {
    setGlo(QStringLiteral("GloInifile"), writtenFile(path(QStringLiteral("syncomat.ini")), "[Options]\r\n" + options));
  }

  // The budget of a statement carrying the file's WHERE, in seconds: for
  // the tests of that budget only, as a busy machine may need more than a
  // small one for what is merely long.
  void setStatementBudget(int seconds) {
    writeOptions("ImportStatementTimeout=" + QByteArray::number(seconds) + "\r\n");
  }

  // Imports the folder: the processor time it took in ms, and the growth
  // of the process's peak memory in KB (0 when an earlier peak was higher).
  bool importFolder(qint64 &cpuMs, long &grownKb) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const qint64 started = processorMs();
    repliProtocolText.clear();
    const bool imported =
        transportImportDir(nullptr, c.get(), in + QLatin1Char('/'), nullptr, nullptr, nullptr, nullptr, false, false);
    cpuMs = processorMs() - started;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    grownKb = after.ru_maxrss - before.ru_maxrss;
    return imported;
  }

  // The file "cost.trp" of the folder, with its sidecar: one block that
  // marks deleted (mode 5) the rows of KVD_T01 its WHERE selects. Its
  // name, empty when it could not be written.
  QString softDeleteFile(const QString &where) {
    const QString file = writeBlocks(in + QStringLiteral("/cost.trp"),
                                     {{QStringLiteral("select * from KVD_T01 where ") + where,
                                       {QStringLiteral("ID"), QStringLiteral("NAME")}, 5, {}}});
    return !file.isEmpty() && writeMd5File(file) ? file : QString();
  }

  // KVD_T01 of two text columns and the deletion columns, beside the
  // import log KVD_D91: empty when both were made, else the reason.
  QString makeTableAndLog() {
    QString error = c->exec_sql(kImportLogTable);
    if (error.isEmpty())
      error = c->exec_sql(QStringLiteral("create table KVD_T01 (ID varchar2(32) primary key, NAME varchar2(40), "
                                         "DELETED number(2), DEL_USER number(10), DEL_DATE date)"));
    return error;
  }

  // The ids of the rows of KVD_T01 a soft delete marked, in order.
  QString softDeleted() {
    auto st = c->Session()->Connection().prepare(QStringLiteral("select id from KVD_T01 where deleted = -2 order by id"));
    QStringList ids;
    if (st && st->execute())
      while (st->next()) ids << st->value(0).toText();
    return ids.join(QLatin1Char(','));
  }

  const QString in = path(QStringLiteral("in"));
};
