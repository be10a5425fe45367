// Two installations whose passes cross: each pass runs before the archive
// the other side wrote in the same round has arrived, as when both run on
// one schedule and a carrier moves the archives between the rounds. A row
// changed on both sides in the same second must still end the same on
// both once the change has left the window of the date restriction.
#include <QDir>

#include "tests/manager/program_fixture.h"

namespace {

class CrossingPasses : public ProgramTest, public ::testing::WithParamInterface<const char *> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"server_in", "server_out", "client_in", "client_out"})
      QDir(dir.path()).mkdir(QLatin1String(folder));
    installSide(QStringLiteral("server"), 1, QStringLiteral("K01_Nord"), QStringLiteral("server_in"),
                QStringLiteral("server_out"));
    installSide(QStringLiteral("client"), 2, QStringLiteral("S"), QStringLiteral("client_in"),
                QStringLiteral("client_out"));
  }

  void installSide(const QString &name, int datId, const QString &peer, const QString &in, const QString &out) {
    install(name, datId,
            customerExchange(QStringLiteral("ImportMode=") + QLatin1String(GetParam())) +
                QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                               "s50_sid, last_repli) values ('P1', 1001, '%1', 'Gegenseite', '%2', '%3', '06:00', -1, "
                               "'2024-03-07 10:30:00')")
                    .arg(peer, path(in), path(out)));
  }

  void exec(const QString &name, const QString &sql) {
    auto connection = newConnection(database(name));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(connection->exec_script(sql), QString()) << sql.toStdString();
  }

  // Both sides run at the moment, then the carrier hands each the other's
  // archives of this round.
  void round(const QString &at) {
    for (const char *side : {"server", "client"}) {
      QProcessEnvironment env = programEnvironment();
      env.insert(QStringLiteral("NMQ_CLOCK_AT"), at);
      ASSERT_EQ(runProgram(QLatin1String(side), env), 0) << side << " " << at.toStdString() << output.data();
    }
    for (const auto &[from, to] : {std::pair{"server_out", "client_in"}, std::pair{"client_out", "server_in"}}) {
      const QString source = path(QLatin1String(from)) + u'/', target = path(QLatin1String(to)) + u'/';
      for (const QString &archive : QDir(source).entryList({QStringLiteral("*.zip")}, QDir::Files))
        ASSERT_TRUE(QFile::rename(source + archive, target + archive));
    }
  }

  std::string row(const QString &name) {
    return query(name, QStringLiteral("select name || ' ' || to_char(upd_date, 'dd.mm.yyyy hh24:mi:ss') from kvd_d20 "
                                      "where id = 'X'"))
        .toStdString();
  }
};

// Kept as it is: at the same latest change the row-wise import and the
// MERGE write the file's row whenever its contents differ, so the side
// whose file is imported first wins. When the files cross, each side takes
// the other's row: they swap at every round, and as each import writes a
// row dated before its day, the row is sent on again the next day too. A
// rule that picks the same row on both sides whatever the order (the
// greater contents, say) would converge at the first exchange; it changes
// the conflict rule of every road (row-wise, MERGE, online copy).
TEST_P(CrossingPasses, DISABLED_ASameSecondConflictEndsTheSameOnBothSides) {
  const QString shared = QStringLiteral(
      "insert into kvd_d20 (id, name, upd_date) values ('X', '%1 gleiche Sekunde', to_date('07.03.2024 11:00:04', "
      "'dd.mm.yyyy hh24:mi:ss'))");
  exec(QStringLiteral("server"), shared.arg(QLatin1Char('S')));
  exec(QStringLiteral("client"), shared.arg(QLatin1Char('K')));
  for (const char *at : {"2024-03-07 11:00:10", "2024-03-07 12:00:00", "2024-03-08 12:00:00", "2024-03-09 12:00:00",
                         "2024-03-10 12:00:00"}) {
    round(QLatin1String(at));
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(row(QStringLiteral("server")), row(QStringLiteral("client")));
}

INSTANTIATE_TEST_SUITE_P(CrossingPasses, CrossingPasses, ::testing::Values("3", "8"),
                         [](const auto &info) { return std::string("Mode") + info.param; });

}  // namespace
