// Two installations whose passes cross: each pass runs before the archive
// the other side wrote in the same round has arrived, as when both run on
// one schedule and a carrier moves the archives between the rounds. Rows
// changed on both sides in the same second end the same on both at the
// first exchange, on the row-wise road and through the MERGE, and are not
// sent again once their day has passed.
#include <QDir>
#include <QRegularExpression>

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

  std::string rows(const QString &name) {
    return query(name, QStringLiteral("select id || ':' || name || ':' || mandant || ':' || "
                                      "to_char(upd_date, 'dd.mm.yyyy hh24:mi:ss') from kvd_d20 order by id"))
        .toStdString();
  }

  // The rows the side's last export carried, as its protocol row counts them.
  std::string lastExportCount(const QString &name) {
    const QStringList exports =
        rowTexts(name, QStringLiteral("select bez from kvd_d1722 where bez like 'Export für%' order by rowid"));
    static const QRegularExpression count(QStringLiteral("Sätze: (\\d+)"));
    return (exports.isEmpty() ? QStringLiteral("<keiner>") : count.match(exports.last()).captured(1)).toStdString();
  }
};

// Each side changes the same rows in the same second, each its own way,
// and a row of its own. At the first exchange both take the greater
// contents (the first column in name order that differs decides: NAME
// for X and Z, with letter case, MANDANT as a number for Y); the next
// day's passes write nothing, so nothing is noted to be sent again, and
// the day after nothing travels.
TEST_P(CrossingPasses, ASameSecondConflictEndsTheSameOnBothSides) {
  const QString changes = QStringLiteral(
      "insert into kvd_d20 (id, name, mandant, upd_date) values ('X', '%1 gleiche Sekunde', 1, %2);\r\n"
      "insert into kvd_d20 (id, name, mandant, upd_date) values ('Y', 'Mandant', %3, %2);\r\n"
      "insert into kvd_d20 (id, name, mandant, upd_date) values ('Z', '%4', 1, %2);\r\n"
      "insert into kvd_d20 (id, name, mandant, upd_date) values ('%1', 'nur %1', 1, %2)");
  const QString second = QStringLiteral("to_date('07.03.2024 11:00:04', 'dd.mm.yyyy hh24:mi:ss')");
  exec(QStringLiteral("server"), changes.arg(QStringLiteral("S"), second, QStringLiteral("10"), QStringLiteral("zeile")));
  exec(QStringLiteral("client"), changes.arg(QStringLiteral("K"), second, QStringLiteral("2"), QStringLiteral("Zeile")));
  for (const char *at : {"2024-03-07 11:00:10", "2024-03-07 12:00:00", "2024-03-08 12:00:00", "2024-03-09 12:00:00"}) {
    round(QLatin1String(at));
    if (HasFatalFailure()) return;
  }
  const std::string expected =
      "K:nur K:1:07.03.2024 11:00:04,S:nur S:1:07.03.2024 11:00:04,X:S gleiche Sekunde:1:07.03.2024 11:00:04,"
      "Y:Mandant:10:07.03.2024 11:00:04,Z:zeile:1:07.03.2024 11:00:04";
  for (const char *side : {"server", "client"}) {
    EXPECT_EQ(rows(QLatin1String(side)), expected) << side;
    EXPECT_EQ(lastExportCount(QLatin1String(side)), "0") << side;
    EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
  }
}

INSTANTIATE_TEST_SUITE_P(CrossingPasses, CrossingPasses, ::testing::Values("3", "8"),
                         [](const auto &info) { return std::string("Mode") + info.param; });

}  // namespace
