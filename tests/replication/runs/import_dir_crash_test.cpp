// The folder import killed at any point: a child process imports a folder
// of archives and kills itself (SIGKILL) when one of its progress bars is
// given its k-th position, for a spread of k from the unpacking through the
// rows to the moment between a file's import and its removal, or at the
// fault points after a file was taken and after its import was committed;
// a clean run follows. Every row must then be in the target exactly once
// with the source's values, every file imported once (one entry each in
// the import log) and removed, every archive once in "Archiv".
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "data/db_utils.h"
#include "data/ora_session.h"
#include "foundation/temp_folder.h"
#include "platform/db/db_value.h"
#include "replication/file/archives.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/transport_import_dir.h"
#include "tests/replication/import_log_table.h"
#include "tests/replication/repli_fixture.h"
#include "tests/replication/round_trip_schema.h"
#include "tests/replication/table_rows.h"
#include "tests/replication/test_progress_controls.h"
#include "tests/worker_process.h"

namespace {

constexpr int kRoots = 60;  // each with three children
constexpr int kLooseChildren = 600;
// Every run is this installation's: a file it marked as its own before
// its import, the next run puts back when the import log does not list it.
const QString kIdentity = QStringLiteral("0123456789abcdef");

class ImportDirCrash : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    setTempFolder(path(QStringLiteral("tmp/")));
  }
  void TearDown() override {
    setTempFolder(QString());
    RepliTest::TearDown();
  }

  // Source rows, exported by three lines (two halves of the tree and the
  // children without parent), each file packed with its sidecar.
  void makeArchives(const QString &folder) {
    QFile ini(path(QStringLiteral("trans_rep.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(kTreeSettings);
    ini.close();
    run(kAppTables + QStringLiteral(
        "insert into kvd_s1711 (sid, id, bez, s17_sid, typ, tv_lvl, tv_pos) values (3, 'G3', 'Alles', 30, 3, 1, 1);\r\n"
        "insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) values "
        "(1, 'Z1', 30, 1, 'select * from KVD_T10 where id < ''r030''', '', 'Eins', 0, 0);\r\n"
        "insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) values "
        "(2, 'Z2', 30, 2, 'select * from KVD_T10 where id >= ''r030''', '', 'Zwei', 0, 0);\r\n"
        "insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) values "
        "(3, 'Z3', 30, 3, 'select * from KVD_T11 where t10_id is null', '', 'Drei', 0, 0);\r\n"));
    auto &db = connection->Session()->Connection();
    auto root = db.prepare(QStringLiteral(
        "insert into KVD_T10 (id, name, amount, upd_date, mandant) values (?, ?, ?, "
        "to_date('05.03.2024 13:14:15', 'dd.mm.yyyy hh24:mi:ss'), 7)"));
    auto child = db.prepare(QStringLiteral("insert into KVD_T11 (id, t10_id, text, mandant) values (?, ?, ?, 7)"));
    ASSERT_TRUE(root && child);
    for (int r = 0; r < kRoots; ++r) {
      const QString id = QStringLiteral("r%1").arg(r, 3, 10, QLatin1Char('0'));
      ASSERT_TRUE(root->bindValue(0, DbValue(id)) && root->bindValue(1, DbValue(QStringLiteral("Wurzel ü ") + id)) &&
                  root->bindValue(2, DbValue(r + 0.25)) && root->execute());
      for (int c = 0; c < 3; ++c)
        ASSERT_TRUE(child->bindValue(0, DbValue(id + QLatin1Char('c') + QString::number(c))) &&
                    child->bindValue(1, DbValue(id)) && child->bindValue(2, DbValue(QStringLiteral("Kind €"))) &&
                    child->execute());
    }
    for (int c = 0; c < kLooseChildren; ++c)
      ASSERT_TRUE(child->bindValue(0, DbValue(QStringLiteral("x%1").arg(c, 5, 10, QLatin1Char('0')))) &&
                  child->bindValue(1, DbValue()) && child->bindValue(2, DbValue(QStringLiteral("lose"))) &&
                  child->execute());
    const QString out = path(QStringLiteral("out/"));
    QDir().mkpath(out);
    TDateTime last = 0.0;
    ASSERT_TRUE(transportExportRepliDef({.remoteServer = connection.get(),
                                         .sid = QStringLiteral("3"),
                                         .compareUpdDates = true,
                                         .outputFolder = out,
                                         .filePart = QStringLiteral("crash"),
                                         .defNumber = QStringLiteral("001")},
                                        last));
    QDir().mkpath(folder);
    for (const QString &file : QDir(out).entryList({QStringLiteral("*.trp")}, QDir::Files)) {
      QString packed = out + file;
      ASSERT_TRUE(zipFile(packed, false, true, false, true));
      archives << QFileInfo(packed).fileName();
      ASSERT_TRUE(QFile::copy(packed, folder + QFileInfo(packed).fileName()));
    }
    ASSERT_EQ(archives.size(), 3);
  }

  // A fresh run folder: an empty target with the tables, and the archives.
  QString freshRun(const QString &name) {
    const QString run = path(name);
    QDir().mkpath(run + QStringLiteral("/prot"));
    QDir().mkpath(run + QStringLiteral("/in"));
    for (const QString &archive : archives)
      QFile::copy(path(QStringLiteral("archives/")) + archive, run + QStringLiteral("/in/") + archive);
    QFile empty(run + QStringLiteral("/target.db"));  // an empty file is an empty database
    EXPECT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    auto target = newConnection(run + QStringLiteral("/target.db"));
    EXPECT_TRUE(target->openConnection(true, false));
    EXPECT_EQ(target->exec_script(kAppTables), QString());
    EXPECT_EQ(target->exec_sql(kImportLogTable), QString());
    return run;
  }

  // Imports the folder NMQ_CRASH_RUN/in into NMQ_CRASH_RUN/target.db; dies at
  // the position NMQ_CRASH_AT of the bar NMQ_CRASH_BAR ("file" or "record").
  // Without being killed it writes the positions both bars were given.
  bool importRunFolder(const QString &run, const QString &bar, int killAt,
                       std::unique_ptr<TnmqODACConnection> &target) {
    target = newConnection(run + QStringLiteral("/target.db"));
    if (!target->openConnection(true, false)) return false;
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), run + QStringLiteral("/prot/"));
    // As a program sets it at login: single-table files take the bulk road.
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), GetSessionID(target.get()));
    SetUnattendedImport(true);
    TestBar fileBar, recordBar;
    const auto killAtPosition = [killAt](int given) {
      if (given == killAt) ::raise(SIGKILL);
    };
    if (bar == QLatin1String("file")) fileBar.onPosition = killAtPosition;
    if (bar == QLatin1String("record")) recordBar.onPosition = killAtPosition;
    const bool ok = transportImportDir(nullptr, target.get(), run + QStringLiteral("/in/"), &fileBar, &recordBar,
                                       nullptr, nullptr, false, false, TImportParticipant{}, kIdentity);
    SetUnattendedImport(false);
    QFile given(run + QStringLiteral("/given.txt"));
    if (given.open(QIODevice::WriteOnly))
      given.write(QByteArray::number(fileBar.given) + ' ' + QByteArray::number(recordBar.given));
    return ok;
  }

  // Runs the import in a child process; True when it was killed. A fault
  // point, when named, kills it at its hit killAt.
  static bool killedChild(const QString &run, const QString &bar, int killAt, const QString &point = QString()) {
    QProcess child;
    QProcessEnvironment env = workerEnvironment();
    env.insert(QStringLiteral("NMQ_CRASH_RUN"), run);
    env.insert(QStringLiteral("NMQ_CRASH_BAR"), bar);
    env.insert(QStringLiteral("NMQ_CRASH_AT"), QString::number(killAt));
    if (!point.isEmpty()) {
      env.insert(QStringLiteral("NMQ_FAULT_POINT"), point);
      env.insert(QStringLiteral("NMQ_FAULT_HIT"), QString::number(killAt));
    }
    startWorker(child, env, QStringLiteral("ImportDirCrash.Worker"), run + QStringLiteral("/tmp"));
    child.waitForFinished(120000);
    return child.exitStatus() == QProcess::CrashExit;
  }

  // After the clean run: the source's rows, each file once in the import
  // log, nothing left but "Archiv" with every archive.
  void expectImportedOnce(const QString &run, TnmqODACConnection *target) {
    EXPECT_EQ(tableRows(target, QStringLiteral("KVD_T10")), tableRows(connection.get(), QStringLiteral("KVD_T10")));
    EXPECT_EQ(tableRows(target, QStringLiteral("KVD_T11")), tableRows(connection.get(), QStringLiteral("KVD_T11")));
    auto logged = target->Session()->Connection().prepare(
        QStringLiteral("select count(*), count(distinct INFO_1) from KVD_D91 where CODE = 'TRANSIMP_OK'"));
    ASSERT_TRUE(logged && logged->execute() && logged->next());
    EXPECT_EQ(logged->value(0).toText(), QString::number(archives.size()));
    EXPECT_EQ(logged->value(1).toText(), QString::number(archives.size()));
    EXPECT_EQ(QDir(run + QStringLiteral("/in")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"Archiv"}));
    QStringList filed = archives;
    filed.sort();
    EXPECT_EQ(QDir(run + QStringLiteral("/in/Archiv")).entryList(QDir::Files, QDir::Name), filed);
  }

  QStringList archives;
};

TEST_F(ImportDirCrash, Worker) {
  const QString run = qEnvironmentVariable("NMQ_CRASH_RUN");
  if (run.isEmpty()) GTEST_SKIP() << "runs only as the child of EveryRowOnceAfterAKillAnywhere";
  std::unique_ptr<TnmqODACConnection> target;
  importRunFolder(run, qEnvironmentVariable("NMQ_CRASH_BAR"), qEnvironmentVariableIntValue("NMQ_CRASH_AT"),
                  target);
}

TEST_F(ImportDirCrash, EveryRowOnceAfterAKillAnywhere) {
  makeArchives(path(QStringLiteral("archives/")));
  // A run without kill tells how many positions each bar is given.
  const QString calibration = freshRun(QStringLiteral("calibration"));
  ASSERT_FALSE(killedChild(calibration, QStringLiteral("none"), 0));
  QFile given(calibration + QStringLiteral("/given.txt"));
  ASSERT_TRUE(given.open(QIODevice::ReadOnly));
  const QList<QByteArray> counts = given.readAll().split(' ');
  ASSERT_EQ(counts.size(), 2);
  const int filePositions = counts[0].toInt();
  const int recordPositions = counts[1].toInt();
  ASSERT_GT(recordPositions, 10);
  struct Kill {
    QString bar;
    int at;
  };
  // File bar: 1 is the start of the import, 2 and on each file imported but
  // not yet removed. Record bar: the archives unpacked and filed, then the
  // rows of each file from the first to the last.
  QList<Kill> kills;
  for (int at = 1; at <= filePositions; ++at) kills.append({QStringLiteral("file"), at});
  for (const int at : {1, 3, 6, recordPositions / 3, recordPositions / 2, recordPositions * 2 / 3, recordPositions - 2})
    kills.append({QStringLiteral("record"), at});
  int number = 0;
  for (const Kill &kill : kills) {
    SCOPED_TRACE((kill.bar + QLatin1Char(' ') + QString::number(kill.at)).toStdString());
    const QString run = freshRun(QStringLiteral("run%1").arg(++number));
    ASSERT_TRUE(killedChild(run, kill.bar, kill.at));
    std::unique_ptr<TnmqODACConnection> target;
    ASSERT_TRUE(importRunFolder(run, QStringLiteral("none"), 0, target)) << repliProtocolText.toStdString();
    expectImportedOnce(run, target.get());
  }
}

// Killed as a file is taken under its marked name (its sidecar taken, the
// file not yet), once it is taken (before its import) or after its import
// was committed (before its removal), at the first and the last file: the
// next run imports what was taken, and what was committed never again.
TEST_F(ImportDirCrash, AFileTakenOrCommittedWhenKilledIsImportedOnce) {
  makeArchives(path(QStringLiteral("archives/")));
  int number = 0;
  for (const char *point : {"import-sidecar-taken", "import-taken", "import-committed"}) {
    for (const int hit : {1, 3}) {
      SCOPED_TRACE((QLatin1String(point) + QLatin1Char(' ') + QString::number(hit)).toStdString());
      const QString run = freshRun(QStringLiteral("fault%1").arg(++number));
      ASSERT_TRUE(killedChild(run, QStringLiteral("none"), hit, QLatin1String(point)));
      std::unique_ptr<TnmqODACConnection> target;
      ASSERT_TRUE(importRunFolder(run, QStringLiteral("none"), 0, target)) << repliProtocolText.toStdString();
      expectImportedOnce(run, target.get());
    }
  }
}

// Killed at the commit that ends a block of a tree file (a root, its
// details) or with a file's last rows written but before their commit: the
// next run ends with every row once, as if no run had been killed.
TEST_F(ImportDirCrash, AFileKilledAtABlockEndOrBeforeItsLastCommitEndsWhole) {
  makeArchives(path(QStringLiteral("archives/")));
  int number = 0;
  const struct {
    const char *point;
    int hit;
  } kills[] = {{"import-rows-committed", 1}, {"import-rows-committed", 2}, {"import-rows-committed", 3},
               {"import-rows-committed", 7}, {"import-last-rows", 1},      {"import-last-rows", 2}};
  for (const auto &kill : kills) {
    SCOPED_TRACE((QLatin1String(kill.point) + QLatin1Char(' ') + QString::number(kill.hit)).toStdString());
    const QString run = freshRun(QStringLiteral("block%1").arg(++number));
    ASSERT_TRUE(killedChild(run, QStringLiteral("none"), kill.hit, QLatin1String(kill.point)));
    std::unique_ptr<TnmqODACConnection> target;
    ASSERT_TRUE(importRunFolder(run, QStringLiteral("none"), 0, target)) << repliProtocolText.toStdString();
    expectImportedOnce(run, target.get());
  }
}

}  // namespace
