// The unpack bound through the program as a scheduler starts it: with
// UnpackMaxEntryMB=1 on both sides, a server whose changed customers make
// a transport file of more than 1 MB sends them in several files, each
// within the bound, and its client takes every row in one pass; a
// customer that alone makes a file beyond the bound fails the server's run
// with an error row naming the participant, the table and the bound, and
// the participant is not stamped and nothing is published.
#include <QDir>

#include "foundation/system_information.h"
#include "tests/manager/program_fixture.h"

namespace {

// Customers changed on 1 March 2024: count of them, each name of length
// letters and its number.
QString customers(int count, int length) {
  return QStringLiteral(
             "insert into kvd_d20 (id, name, upd_date) with recursive n (x) as (select 1 from dual union all "
             "select x + 1 from n where x < %1) select 'C' || x, lpad('x', %2, 'x') || x, "
             "to_date('01.03.2024', 'dd.mm.yyyy') from n")
      .arg(count)
      .arg(length);
}

class ExportBoundProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("to_client")));
  }

  // The customer table with names of any length, and its definition.
  static QString exchange() {
    return customerExchange().replace(QStringLiteral("name varchar2(80)"), QStringLiteral("name clob"));
  }

  // The server with its client K01, whose input folder is to_client, and
  // the customers of script; the client with its server S.
  void installBoth(const QString &script) {
    install(QStringLiteral("server"), 1,
            exchange() + QStringLiteral(";\r\n") + script +
                QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                               "s50_sid) values ('P1', 1001, 'K01', 'Filiale', '', '%1', '06:00', -1)")
                    .arg(path(QStringLiteral("to_client"))));
    install(QStringLiteral("client"), 2,
            exchange() +
                QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                               "s50_sid) values ('P1', 1001, 'S', 'Zentrale', '%1', '', '06:00', -1)")
                    .arg(path(QStringLiteral("to_client"))));
    // The options the program reads are its user's copy of its ini.
    for (const char *name : {"server", "client"}) {
      const QString user = path(QLatin1String(name) + QStringLiteral("/user/")) + getUserName();
      ASSERT_TRUE(QDir().mkpath(user));
      write(user + QStringLiteral("/syncomat.ini"), "[Options]\nUnpackMaxEntryMB=1\nUnpackMaxArchiveMB=1\n");
    }
  }

  QStringList archives() {
    return QDir(path(QStringLiteral("to_client"))).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
  }
};

TEST_F(ExportBoundProgram, RowsBeyondTheBoundArriveWholeInSeveralFiles) {
  // About 2.5 MB once encoded: three files of at most 1 MB.
  installBoth(customers(4000, 400));
  EXPECT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  const QStringList sent = archives();
  EXPECT_GE(sent.size(), 3) << sent.join(u' ').toStdString();
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("server")), QStringList());
  EXPECT_EQ(errorRows(QStringLiteral("client")), QStringList())
      << rowTexts(QStringLiteral("client"), QStringLiteral("select prot from kvd_d1722")).join(u'\n').toStdString();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) || ':' || sum(length(name)) from kvd_d20")),
            query(QStringLiteral("server"), QStringLiteral("select count(*) || ':' || sum(length(name)) from kvd_d20")));
  // Each file was taken on its own, under its own name.
  EXPECT_EQ(query(QStringLiteral("client"),
                  QStringLiteral("select count(distinct info_1) from KVD_D91 where code = 'TRANSIMP_OK'")),
            QString::number(sent.size()));
}

TEST_F(ExportBoundProgram, ARowBeyondTheBoundFailsTheSenderWithoutAStamp) {
  installBoth(customers(5, 20) + QStringLiteral(";\r\n") +
              QStringLiteral("insert into kvd_d20 (id, name, upd_date) values ('GROSS', 'x', "
                             "to_date('01.03.2024', 'dd.mm.yyyy'))"));
  // A name of 1.2 MB, beyond what the engine's text functions build.
  execute(QStringLiteral("server"),
          QStringLiteral("update kvd_d20 set name = replace(hex(zeroblob(600000)), '00', 'xy') where id = 'GROSS'"));
  EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
  const QString failure = query(QStringLiteral("server"),
                                QStringLiteral("select bez || '|' || prot from kvd_d1722 where code = 'FEHLER'"));
  EXPECT_TRUE(failure.startsWith(QStringLiteral("Export für Filiale"))) << failure.toStdString();
  for (const QString &part : {QStringLiteral("Tabelle kvd_d20"), QStringLiteral("Schlüssel GROSS"),
                              QStringLiteral("mehr als 1 MB"), QStringLiteral("Teilnehmer K01")})
    EXPECT_TRUE(failure.contains(part)) << part.toStdString() << "\n" << failure.toStdString();
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_s1722 where last_repli is null")),
            QStringLiteral("1"));
  EXPECT_EQ(QDir(path(QStringLiteral("to_client"))).entryList(QDir::Files), QStringList());
}

// Killed while its numbered archives were staged, once its stamp was
// saved, or after the first of them took its name: the next run settles
// the staged copies, the numbered ones too (publishes those of the stamped
// run, removes the others and sends their rows again), so the client gets
// every row, and the run's own folder below Temp keeps nothing of the
// killed run.
class ExportBoundKill : public ExportBoundProgram, public ::testing::WithParamInterface<std::pair<const char *, int>> {
 protected:
  // What the runs' own folders below Temp hold.
  QStringList runFolderFiles() {
    QStringList files;
    const QString temp = path(QStringLiteral("to_client/Temp/"));
    for (const QString &identity : QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      files += QDir(temp + identity).entryList(QDir::Files);
    return files;
  }
};

TEST_P(ExportBoundKill, NumberedArchivesAreSettledByTheNextRun) {
  installBoth(customers(4000, 400));
  EXPECT_EQ(runProgram(QStringLiteral("server"), faultEnvironment(GetParam().first, GetParam().second)), -1)
      << output.data();
  const QStringList killedRuns = runFolderFiles();
  ASSERT_GE(killedRuns.size(), 3);
  EXPECT_EQ(runProgram(QStringLiteral("server")), 0) << output.data();
  const QStringList staged =
      QDir(path(QStringLiteral("to_client"))).entryList({QStringLiteral("*.part")}, QDir::Files, QDir::Name);
  EXPECT_EQ(staged.join(u' ').toStdString(), "");
  EXPECT_GE(archives().size(), 3) << archives().join(u' ').toStdString();
  for (const QString &name : runFolderFiles()) EXPECT_FALSE(killedRuns.contains(name)) << name.toStdString();
  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) || ':' || sum(length(name)) from kvd_d20"))
                .toStdString(),
            query(QStringLiteral("server"), QStringLiteral("select count(*) || ':' || sum(length(name)) from kvd_d20"))
                .toStdString());
}

INSTANTIATE_TEST_SUITE_P(Points, ExportBoundKill,
                         ::testing::Values(std::pair{"stage-done", 2}, std::pair{"stamp-saved", 1},
                                           std::pair{"publish", 1}),
                         [](const auto &info) {
                           std::string name = info.param.first;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
