// Changes on two installations through passes of "syncomat terminate" run
// as child processes: a row changed on both sides in the same second ends
// the same on both, whichever side runs first and whichever road imports
// it; and the application saves with its own connection while a long
// row-wise import runs, without a save failing.
#include <QElapsedTimer>

#include "data/apply_updates.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "platform/exceptions.h"
#include "tests/manager/program_fixture.h"
#include "tests/slowdown.h"

namespace {

class ChangeConvergence : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"to_server", "to_client"}) QDir(dir.path()).mkdir(QLatin1String(folder));
  }

  // The server and its client, each with the other as its participant,
  // last replicated at lastRepli.
  void installBoth(const QString &importMode, const QString &lastRepli) {
    install(QStringLiteral("server"), 1, QStringLiteral("K01_Nord"), QStringLiteral("to_server"),
            QStringLiteral("to_client"), importMode, lastRepli);
    install(QStringLiteral("client"), 2, QStringLiteral("S"), QStringLiteral("to_client"), QStringLiteral("to_server"),
            importMode, lastRepli);
  }

  void install(const QString &name, int datId, const QString &peer, const QString &in, const QString &out,
               const QString &importMode, const QString &lastRepli) {
    ProgramTest::install(
        name, datId,
        customerExchange(QStringLiteral("ImportMode=") + importMode) +
            QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid, "
                           "last_repli) values ('P1', 1001, '%1', 'Gegenseite', '%2', '%3', '06:00', -1, '%4')")
                .arg(peer, path(in), path(out), lastRepli));
  }

  void exec(const QString &name, const QString &sql) {
    auto connection = newConnection(database(name));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(connection->exec_script(sql), QString()) << sql.toStdString();
  }

  // A pass of the installation with the program's clock started at a moment.
  int pass(const QString &name, const QString &clockAt) {
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), clockAt);
    return runProgram(name, env);
  }

  QString customers(const QString &name) {
    return query(name, QStringLiteral("select id || ':' || name || ':' || to_char(upd_date, 'hh24:mi:ss') from "
                                      "kvd_d20 order by id"));
  }

  // The server's pass, then the client's while the application saves its
  // row every 100 ms: no save fails, and the client ends with count rows
  // and the application's last save.
  void savesDuringTheClientsImport(const QString &count) {
    exec(QStringLiteral("client"), QStringLiteral("insert into kvd_d20 (id, name) values ('APP', 'Anwendung')"));
    ASSERT_EQ(pass(QStringLiteral("server"), QStringLiteral("2024-03-07 11:00:10")), 0) << output.data();

    auto app = newConnection(database(QStringLiteral("client")));
    ASSERT_TRUE(app->openConnection(true, false));
    QProcess client;
    // The saves are counted over the whole run, the program's pause included.
    pauseAfterImportMs = 1000;
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), QStringLiteral("2024-03-07 11:00:20"));
    startProgram(client, QStringLiteral("client"), env);
    ASSERT_TRUE(client.waitForStarted());
    int saves = 0;
    qint64 longest = 0;
    QStringList failures;
    QElapsedTimer running;
    running.start();
    for (bool ended = false; !ended && running.elapsed() < 600000; ended = client.waitForFinished(100)) {
      TempDatasource row(app.get());
      ASSERT_EQ(data_request(app.get(), row.get(), QStringLiteral("select * from kvd_d20 where id = 'APP'")), 0);
      row->edit();
      row->asString(QStringLiteral("name"), QStringLiteral("Anwendung %1").arg(++saves));
      QElapsedTimer waited;
      waited.start();
      try {
        if (apply_updates_ds(app.get(), row.get(), false) != 0) failures << gloParamStr("GloReconcileText");
      } catch (const Exception &e) {
        failures << e.Message();
      }
      longest = std::max(longest, waited.elapsed());
    }
    // The loop has seen the run end, or finish waits for it and ends it.
    int exitCode = -1;
    if (client.state() != QProcess::NotRunning) exitCode = finish(client, QStringLiteral("client"));
    else if (client.exitStatus() == QProcess::NormalExit) exitCode = client.exitCode();
    output += client.readAll();
    EXPECT_EQ(exitCode, 0) << output.data();
    EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d20")), count);
    EXPECT_EQ(failures.join(QLatin1Char('|')).toStdString(), "")
        << saves << " saves, the longest waited " << longest << " ms";
    EXPECT_GT(saves, 10);
    EXPECT_EQ(query(QStringLiteral("client"),
                    QStringLiteral("select name from kvd_d20 where id = 'APP' and upd_date is not null")),
              QStringLiteral("Anwendung %1").arg(saves));
  }
};

struct Conflict {
  const char *name;
  const char *importMode;
  bool serverFirst;
  const char *rows;  // both sides afterwards
};
void PrintTo(const Conflict &c, std::ostream *out) { *out << c.name; }

class SameSecondConflict : public ChangeConvergence, public ::testing::WithParamInterface<Conflict> {};

// Both sides change the row shared since 10:00 at 11:00:04, each its own
// way, and one of them also a row of its own. After the passes that follow
// both sides hold the same rows: the change that travelled first wins the
// conflict on both, whichever road imports it (mode 3 row by row, mode 8
// through the MERGE).
TEST_P(SameSecondConflict, BothSidesEndWithTheSameRow) {
  const Conflict &c = GetParam();
  installBoth(QString::fromLatin1(c.importMode), QStringLiteral("2024-03-07 10:30:00"));
  const QString shared = QStringLiteral(
      "insert into kvd_d20 (id, name, upd_date) values ('X', 'gemeinsam', to_date('07.03.2024 10:00:00', "
      "'dd.mm.yyyy hh24:mi:ss'));\r\n"
      "update kvd_d20 set name = '%1 gleiche Sekunde', upd_date = to_date('07.03.2024 11:00:04', "
      "'dd.mm.yyyy hh24:mi:ss') where id = 'X';\r\n"
      "insert into kvd_d20 (id, name, upd_date) values ('%1', 'nur %1', to_date('07.03.2024 11:00:04', "
      "'dd.mm.yyyy hh24:mi:ss'))");
  exec(QStringLiteral("server"), shared.arg(QLatin1Char('S')));
  exec(QStringLiteral("client"), shared.arg(QLatin1Char('K')));
  const QStringList order = c.serverFirst ? QStringList{"server", "client", "server"}
                                          : QStringList{"client", "server", "client"};
  const QStringList clocks{"2024-03-07 11:00:10", "2024-03-07 11:00:20", "2024-03-07 11:00:30"};
  for (int i = 0; i < order.size(); ++i) ASSERT_EQ(pass(order[i], clocks[i]), 0) << output.data();
  EXPECT_EQ(customers(QStringLiteral("server")).toStdString(), c.rows);
  EXPECT_EQ(customers(QStringLiteral("client")).toStdString(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    ChangeConvergence, SameSecondConflict,
    ::testing::Values(
        Conflict{"RowWiseServerFirst", "3", true, "K:nur K:11:00:04,S:nur S:11:00:04,X:S gleiche Sekunde:11:00:04"},
        Conflict{"RowWiseClientFirst", "3", false, "K:nur K:11:00:04,S:nur S:11:00:04,X:K gleiche Sekunde:11:00:04"},
        Conflict{"MergeServerFirst", "8", true, "K:nur K:11:00:04,S:nur S:11:00:04,X:S gleiche Sekunde:11:00:04"},
        Conflict{"MergeClientFirst", "8", false, "K:nur K:11:00:04,S:nur S:11:00:04,X:K gleiche Sekunde:11:00:04"}),
    [](const auto &info) { return std::string(info.param.name); });

// The application saves one row every 100 ms with its own connection, as
// the framework saves (the update hook stamps it), while the client
// imports 60,000 rows row by row: the import lets it in between its
// batches, so no save waits out its 5 s and fails.
TEST_F(ChangeConvergence, TheApplicationSavesDuringALongRowWiseImport) {
  // A batch of the instrumented build may outlast the save's 5 s by itself.
  if (testSlowdown() > 1) GTEST_SKIP() << "a timing test, without meaning under the sanitizers";
  installBoth(QStringLiteral("3"), QStringLiteral("2024-03-07 10:30:00"));
  exec(QStringLiteral("server"),
       QStringLiteral("insert into kvd_d20 (id, name, upd_date) with recursive n(i) as (select 1 union all select i + 1 "
                      "from n where i < 60000) select 'R' || i, 'Zeile ' || i, to_date('07.03.2024 11:00:00', "
                      "'dd.mm.yyyy hh24:mi:ss') from n"));
  savesDuringTheClientsImport(QStringLiteral("60001"));
}

// The same with a file of many blocks, each smaller than a batch (a
// definition of sixty lines; a record tree's blocks are alike): the import
// lets the writers in after each block too.
TEST_F(ChangeConvergence, TheApplicationSavesDuringAnImportOfManySmallBlocks) {
  if (testSlowdown() > 1) GTEST_SKIP() << "a timing test, without meaning under the sanitizers";
  installBoth(QStringLiteral("3"), QStringLiteral("2024-03-07 10:30:00"));
  // Line k sends the rows "Bkk-...", 900 of them.
  QString lines = QStringLiteral("update kvd_s1710 set inhalt = 'select * from kvd_d20 d20 where substr(d20.id, 1, 3) "
                                 "= ''B00''';");
  for (int line = 1; line < 60; ++line)
    lines += QStringLiteral("insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) select "
                            "'L%1', %2, s17_sid, %2, bez, 'select * from kvd_d20 d20 where substr(d20.id, 1, 3) = "
                            "''B%1''', params, 0 from kvd_s1710 where id = 'S1710';")
                 .arg(line, 2, 10, QLatin1Char('0'))
                 .arg(100 + line);
  execute(QStringLiteral("client"), lines);
  execute(QStringLiteral("server"),
          lines + QStringLiteral("insert into kvd_d20 (id, name, upd_date) with recursive n(i) as (select 0 union all "
                                 "select i + 1 from n where i < 53999) select 'B' || substr('0' || (i / 900), -2) || "
                                 "'-' || i, 'Zeile ' || i, '2024-03-07 11:00:00' from n"));
  savesDuringTheClientsImport(QStringLiteral("54001"));
}

// Kept as it is: the bulk road writes a block with one MERGE, which
// holds the embedded engine's write lock for as long as it runs; a block
// of two million rows takes longer than the application's 5 s, and its
// save fails. Letting the writers in within a block means a MERGE in
// parts (by ranges of the loaded rows), other statements than the bulk
// road sends now.
TEST_F(ChangeConvergence, DISABLED_TheApplicationSavesDuringAMergeOfOneLargeBlock) {
  installBoth(QStringLiteral("8"), QStringLiteral("2024-03-07 10:30:00"));
  execute(QStringLiteral("server"),
          QStringLiteral("insert into kvd_d20 (id, name, upd_date) with recursive n(i) as (select 1 union all select "
                         "i + 1 from n where i < 2000000) select 'R' || i, 'Zeile ' || i, '2024-03-07 11:00:00' from n"));
  savesDuringTheClientsImport(QStringLiteral("2000001"));
}

}  // namespace
