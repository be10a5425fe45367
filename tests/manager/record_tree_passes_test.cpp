// A record tree (kvd_d40 with its details in kvd_d41, named in each
// installation's trans_rep.ini) travelling between a server and a client
// through "syncomat terminate" on a set clock: changes of details under an
// unchanged root, a detail added while the other side changed the root, and
// a detail changed on both sides. After the passes both sides hold the same
// rows, with every change and the newer one where they conflict, and
// further passes change nothing.
#include <QDir>
#include <QTime>
#include <functional>
#include <tuple>

#include "foundation/system_information.h"
#include "tests/manager/program_fixture.h"

namespace {

// The tree's tables, one root with two details, and a definition whose
// one line sends the roots changed since the last replication, both ways.
const QString kTree = QStringLiteral(
    "create table kvd_d40 (id varchar2(32) primary key, name varchar2(80), deleted number(3) default 0, "
    "mandant number(10) default -1, upd_date date, del_user number(10), del_date date);\r\n"
    "create table kvd_d41 (id varchar2(32) primary key, d40_id varchar2(32), text varchar2(80), "
    "deleted number(3) default 0, upd_date date, del_user number(10), del_date date);\r\n"
    "insert into kvd_d40 (id, name, upd_date) values ('R1', 'Wurzel', to_date('09.03.2031 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"
    "insert into kvd_d41 (id, d40_id, text, upd_date) values "
    "('D1', 'R1', 'eins', to_date('09.03.2031 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"
    "insert into kvd_d41 (id, d40_id, text, upd_date) values "
    "('D2', 'R1', 'zwei', to_date('09.03.2031 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"
    "insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Bäume');\r\n"
    "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) "
    "values ('S1711', 21, 'Bäume', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);\r\n"
    "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710', 22, 20, 1, "
    "'Wurzeln', 'select * from kvd_d40 d40', 'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1', 0)");

struct TreeCase {
  const char *name;
  const char *server, *client;  // statements on each side between the passes
  const char *roots, *details;  // both sides' rows afterwards
};
void PrintTo(const TreeCase &c, std::ostream *out) { *out << c.name; }

// Installations holding the tree, each with its peers; passes of one on a
// set clock, statements on one, and the rows one holds.
class RecordTreeInstallations : public ProgramTest {
 protected:
  // A peer of an installation: its code and the folders the installation
  // reads its files from and writes its files to.
  struct Peer {
    QString code, in, out;
  };

  void installSide(const QString &name, int datId, const QList<Peer> &peers) {
    QString script = kTree;
    int sid = 1001;
    for (const Peer &peer : peers) {
      for (const QString &folder : {peer.in, peer.out}) QDir(dir.path()).mkdir(folder);
      script += QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                               "s50_sid) values ('P%1', %1, '%2', 'Gegenseite', '%3', '%4', '06:00', -1)")
                    .arg(sid++)
                    .arg(peer.code, path(peer.in), path(peer.out));
    }
    install(name, datId, script);
    // The program's user folder: the ini's one and the user's name.
    const QString user = path(name) + QStringLiteral("/user/") + getUserName();
    ASSERT_TRUE(QDir().mkpath(user));
    write(user + QStringLiteral("/trans_rep.ini"), "[kvd_d40]\n1=kvd_d40 id\n2=kvd_d41 id d40_id=kvd_d40.id\n");
  }

  // A pass of one side with its clock started at the given moment.
  int pass(const QString &name, const QString &clock) { return pass(name, clock, programEnvironment()); }
  int pass(const QString &name, const QString &clock, QProcessEnvironment env) {
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), clock);
    return runProgram(name, env);
  }

  void exec(const QString &name, const QString &script) {
    if (script.isEmpty()) return;
    auto connection = newConnection(database(name));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(connection->exec_script(script), QString());
  }

  std::string roots(const QString &name) {
    return query(name, QStringLiteral("select id || ':' || name || ':' || deleted || ':' || upd_date from kvd_d40 "
                                      "order by id")).toStdString();
  }
  std::string details(const QString &name) {
    return query(name, QStringLiteral("select id || ':' || d40_id || ':' || text || ':' || deleted || ':' || "
                                      "upd_date || ':' || del_date from kvd_d41 order by id")).toStdString();
  }
};

// A server and a client, each holding the tree and the other as its peer.
class RecordTreeSides : public RecordTreeInstallations {
 protected:
  void SetUp() override {
    RecordTreeInstallations::SetUp();
    installSide(QStringLiteral("server"), 1, {{QStringLiteral("K01_Nord"), QStringLiteral("to_server"),
                                               QStringLiteral("to_client")}});
    installSide(QStringLiteral("client"), 2, {{QStringLiteral("S"), QStringLiteral("to_client"),
                                               QStringLiteral("to_server")}});
  }
};

class RecordTreePasses : public RecordTreeSides, public ::testing::WithParamInterface<TreeCase> {
 protected:
  // Both sides alike and each knowing the other's last replication, the
  // case's statements, passes of both sides in turn: both sides hold the
  // case's rows, and the trees sent again change nothing.
  void runCase(const TreeCase &c) {
    int second = 0;
    const auto at = [&](const char *time) {
      return QStringLiteral("2031-03-10 %1:%2").arg(QLatin1String(time)).arg(second++, 2, 10, QLatin1Char('0'));
    };
    for (const char *side : {"server", "client"}) ASSERT_EQ(pass(QLatin1String(side), at("08:00")), 0) << output.data();
    const std::string rootsBefore = roots(QStringLiteral("server")), detailsBefore = details(QStringLiteral("server"));
    ASSERT_EQ(roots(QStringLiteral("client")), rootsBefore);
    ASSERT_EQ(details(QStringLiteral("client")), detailsBefore);

    exec(QStringLiteral("server"), QString::fromUtf8(c.server));
    exec(QStringLiteral("client"), QString::fromUtf8(c.client));
    for (const char *side : {"server", "client", "server", "client"})
      ASSERT_EQ(pass(QLatin1String(side), at("10:00")), 0) << output.data();
    for (const char *side : {"server", "client"}) {
      EXPECT_EQ(roots(QLatin1String(side)), c.roots) << side;
      EXPECT_EQ(details(QLatin1String(side)), c.details) << side;
    }

    for (const char *side : {"server", "client"}) ASSERT_EQ(pass(QLatin1String(side), at("10:00")), 0) << output.data();
    for (const char *side : {"server", "client"})
      EXPECT_EQ(roots(QLatin1String(side)) + " " + details(QLatin1String(side)), std::string(c.roots) + " " + c.details)
          << side;
  }
};

TEST_P(RecordTreePasses, BothSidesEndWithEveryChangeTheNewerWinning) { runCase(GetParam()); }

const char *const kRoot = "R1:Wurzel:0:2031-03-09 10:00:00";

INSTANTIATE_TEST_SUITE_P(
    RecordTreePasses, RecordTreePasses,
    ::testing::Values(
        TreeCase{"DetailChangedUnderAnUnchangedRoot",
                 "update kvd_d41 set text = 'eins S', upd_date = to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi') "
                 "where id = 'D1'",
                 "", kRoot,
                 "D1:R1:eins S:0:2031-03-10 09:00:00:,D2:R1:zwei:0:2031-03-09 10:00:00:"},
        TreeCase{"DetailSoftDeletedUnderAnUnchangedRoot", "",
                 "update kvd_d41 set deleted = -2, del_user = 7, del_date = to_date('10.03.2031 09:00', "
                 "'dd.mm.yyyy hh24:mi') where id = 'D2'",
                 kRoot,
                 "D1:R1:eins:0:2031-03-09 10:00:00:,D2:R1:zwei:-2:2031-03-09 10:00:00:2031-03-10 09:00:00"},
        TreeCase{"DetailAddedWhileTheOtherSideChangedTheRootEarlier",
                 "update kvd_d40 set name = 'Wurzel S', upd_date = to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi') "
                 "where id = 'R1'",
                 "insert into kvd_d41 (id, d40_id, text, upd_date) values "
                 "('D3', 'R1', 'drei K', to_date('10.03.2031 09:05', 'dd.mm.yyyy hh24:mi'))",
                 "R1:Wurzel S:0:2031-03-10 09:00:00",
                 "D1:R1:eins:0:2031-03-09 10:00:00:,D2:R1:zwei:0:2031-03-09 10:00:00:,"
                 "D3:R1:drei K:0:2031-03-10 09:05:00:"},
        TreeCase{"TheNewerOfTwoChangesOfADetailWins",
                 "update kvd_d41 set text = 'S älter', upd_date = to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi') "
                 "where id = 'D1'",
                 "update kvd_d41 set text = 'K neuer', upd_date = to_date('10.03.2031 09:05', 'dd.mm.yyyy hh24:mi') "
                 "where id = 'D1'",
                 kRoot, "D1:R1:K neuer:0:2031-03-10 09:05:00:,D2:R1:zwei:0:2031-03-09 10:00:00:"},
        // The server moves D2 from R1 to a new root R2 and changes R1 with
        // it: R1's block, read first, lacks D2, and R2's block carries it.
        TreeCase{"DetailMovedToAnotherRoot",
                 "insert into kvd_d40 (id, name, upd_date) values ('R2', 'Zweite', "
                 "to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi'));\r\n"
                 "update kvd_d40 set name = 'Wurzel S', upd_date = to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi') "
                 "where id = 'R1';\r\n"
                 "update kvd_d41 set d40_id = 'R2', upd_date = to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi') "
                 "where id = 'D2'",
                 "", "R1:Wurzel S:0:2031-03-10 09:00:00,R2:Zweite:0:2031-03-10 09:00:00",
                 "D1:R1:eins:0:2031-03-09 10:00:00:,D2:R2:zwei:0:2031-03-10 09:00:00:"}),
    [](const auto &info) { return std::string(info.param.name); });

// A detail the client added after its last pass, before the server
// changed the root: the server runs first, and its file, which lacks the
// detail, is the client's first news of the root's change. The detail is
// older than the root's change, yet it changed after the client last
// exported to the server, so the server cannot have had it: it stays, and
// the client's export takes it to the server.
class RecordTreeLostDetails : public RecordTreePasses {};

TEST_P(RecordTreeLostDetails, BothSidesEndWithEveryChangeTheNewerWinning) { runCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    RecordTreePasses, RecordTreeLostDetails,
    ::testing::Values(
        TreeCase{"DetailAddedBeforeTheOtherSideChangedTheRoot",
                 "update kvd_d40 set name = 'Wurzel S', upd_date = to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi') "
                 "where id = 'R1'",
                 "insert into kvd_d41 (id, d40_id, text, upd_date) values "
                 "('D3', 'R1', 'drei K', to_date('10.03.2031 08:55', 'dd.mm.yyyy hh24:mi'))",
                 "R1:Wurzel S:0:2031-03-10 09:00:00",
                 "D1:R1:eins:0:2031-03-09 10:00:00:,D2:R1:zwei:0:2031-03-09 10:00:00:,"
                 "D3:R1:drei K:0:2031-03-10 08:55:00:"}),
    [](const auto &info) { return std::string(info.param.name); });

// The server deletes a detail of a root with many details and changes the
// root; the client's import of the server's file is killed at a point of
// the case (none: it runs whole), then both sides pass twice. The file's
// details commit in batches after the root's block: killed after the
// root's block, amid the details, at the last batch or just before the
// file's last rows commit, the client ends as the uninterrupted import
// does, the detail marked deleted and every other one there once and live.
// The client passes first, so the server holds no older file of the
// client's when it deletes: nothing marks a detail deleted outright, and
// such a file would bring it back.
struct KilledTreeImport {
  const char *name;
  const char *point;  // empty: not killed
  int hit;
  const char *deletion;
};
void PrintTo(const KilledTreeImport &c, std::ostream *out) { *out << c.name; }

class RecordTreeKilledImport : public RecordTreeSides, public ::testing::WithParamInterface<KilledTreeImport> {};

constexpr int kDetails = 2500;

TEST_P(RecordTreeKilledImport, RunAgainEndsAsUninterrupted) {
  const KilledTreeImport &c = GetParam();
  for (const char *side : {"server", "client"})
    execute(QLatin1String(side),
            QStringLiteral("insert into kvd_d41 (id, d40_id, text, upd_date) with recursive n(i) as (select 3 union "
                           "all select i + 1 from n where i < %1) select 'D' || i, 'R1', 'Position ' || i, "
                           "'2031-03-09 10:00:00' from n").arg(kDetails));
  for (const auto &[side, at] :
       {std::pair{"client", "08:00:00"}, std::pair{"server", "08:00:01"}, std::pair{"client", "08:00:02"}})
    ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 ") + QLatin1String(at)), 0) << output.data();
  exec(QStringLiteral("server"),
       QString::fromUtf8(c.deletion) +
           QStringLiteral(";\r\nupdate kvd_d40 set name = 'Wurzel S', upd_date = to_date('10.03.2031 09:00', "
                          "'dd.mm.yyyy hh24:mi') where id = 'R1'"));
  ASSERT_EQ(pass(QStringLiteral("server"), QStringLiteral("2031-03-10 10:00:00")), 0) << output.data();
  if (*c.point) {
    ASSERT_EQ(pass(QStringLiteral("client"), QStringLiteral("2031-03-10 10:00:01"), faultEnvironment(c.point, c.hit)),
              -1)
        << "the import never reached " << c.point << " " << c.hit;
  }
  int second = 2;
  for (const char *side : {"client", "server", "client", "server"})
    ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 10:00:%1").arg(second++, 2, 10, QLatin1Char('0'))),
              0)
        << side << output.data() << errorRows(QLatin1String(side)).join(u'\n').toStdString();
  const QString client = QStringLiteral("client");
  EXPECT_EQ(roots(client), "R1:Wurzel S:0:2031-03-10 09:00:00");
  EXPECT_EQ(query(client, QStringLiteral("select id || ':' || deleted from kvd_d41 where deleted <> 0")),
            QStringLiteral("D2:-2"));
  EXPECT_EQ(query(client, QStringLiteral("select count(*) || ':' || count(distinct id) || ':' || "
                                         "sum(deleted = 0 and d40_id = 'R1') from kvd_d41")),
            QStringLiteral("%1:%1:%2").arg(kDetails).arg(kDetails - 1));
  EXPECT_EQ(errorRows(client), QStringList());
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d41 where deleted = 0")),
            QString::number(kDetails - 1));
}

const char *const kHardDeletion = "delete from kvd_d41 where id = 'D2'";
const char *const kSoftDeletion =
    "update kvd_d41 set deleted = -2, del_user = 7, del_date = to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi') "
    "where id = 'D2'";

// The client's import commits its rows after the root's block (the first
// hit), after each batch of details (two batches of a thousand in the
// file; more, and sooner, on a slow machine), and its last rows with the
// file's end.
INSTANTIATE_TEST_SUITE_P(
    RecordTreePasses, RecordTreeKilledImport,
    ::testing::Values(KilledTreeImport{"Uninterrupted", "", 0, kHardDeletion},
                      KilledTreeImport{"AfterTheRootsBlock", "import-rows-committed", 1, kHardDeletion},
                      KilledTreeImport{"AmidTheDetails", "import-rows-committed", 2, kHardDeletion},
                      KilledTreeImport{"AtTheLastBatch", "import-rows-committed", 3, kHardDeletion},
                      KilledTreeImport{"BeforeTheLastRowsCommit", "import-last-rows", 1, kHardDeletion},
                      KilledTreeImport{"SoftDeletedUninterrupted", "", 0, kSoftDeletion},
                      KilledTreeImport{"SoftDeletedAfterTheRootsBlock", "import-rows-committed", 1, kSoftDeletion}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// Both sides run once a day at the same hour, each before the other's
// archive of that day has arrived; a carrier moves the archives between
// the days. The server adds a detail the day after their first exchange;
// the client, the next morning before its pass, changes the root. The
// client's file of that day lacks the detail, as the client never had
// it: the server's archive that carries it is on its way. The detail is
// older than the start of the server's next export to the client (the
// day of its last pass), yet the client could not have had it: it stays
// on both sides.
class RecordTreeCrossingDays : public RecordTreePasses {
 protected:
  void SetUp() override {
    RecordTreePasses::SetUp();
    for (const char *folder : {"server_in", "client_in"}) QDir(dir.path()).mkdir(QLatin1String(folder));
    execute(QStringLiteral("server"), QStringLiteral("update kvd_s1722 set in_path = '%1'").arg(path("server_in")));
    execute(QStringLiteral("client"), QStringLiteral("update kvd_s1722 set in_path = '%1'").arg(path("client_in")));
  }

  // Both sides' passes at the moment, then the carrier; one that holds
  // the client's archives back leaves them in its output folder.
  void day(const QString &at, bool toServer = true) {
    for (const char *side : {"server", "client"}) ASSERT_EQ(pass(QLatin1String(side), at), 0) << side << output.data();
    for (const auto &[from, to] : {std::pair{"to_client", "client_in"}, std::pair{"to_server", "server_in"}}) {
      if (!toServer && QLatin1String(to) == QLatin1String("server_in")) continue;
      const QString source = path(QLatin1String(from)) + u'/', target = path(QLatin1String(to)) + u'/';
      for (const QString &archive : QDir(source).entryList({QStringLiteral("*.zip")}, QDir::Files))
        ASSERT_TRUE(QFile::rename(source + archive, target + archive));
    }
  }

  // After a first exchange the server adds D3 on the 10th; the client
  // changes the root early on the 11th, before its pass.
  void serverAddsAndClientChangesTheRoot() {
    ASSERT_NO_FATAL_FAILURE(day(QStringLiteral("2031-03-10 06:00:00")));
    exec(QStringLiteral("server"), QStringLiteral("insert into kvd_d41 (id, d40_id, text, upd_date) values ('D3', "
                                                  "'R1', 'drei S', to_date('10.03.2031 10:00', 'dd.mm.yyyy hh24:mi'))"));
    exec(QStringLiteral("client"), QStringLiteral("update kvd_d40 set name = 'Wurzel K', upd_date = "
                                                  "to_date('11.03.2031 05:00', 'dd.mm.yyyy hh24:mi') where id = 'R1'"));
  }

  // Both sides end with the client's root and every detail live.
  void expectBothHoldTheRootAndTheDetail() {
    for (const char *side : {"server", "client"}) {
      EXPECT_EQ(roots(QLatin1String(side)), "R1:Wurzel K:0:2031-03-11 05:00:00") << side;
      EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select id || ':' || text || ':' || deleted from kvd_d41 "
                                                          "order by id")).toStdString(),
                "D1:eins:0,D2:zwei:0,D3:drei S:0")
          << side;
      EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
    }
  }
};

TEST_F(RecordTreeCrossingDays, ADetailOnItsWayToTheOtherSideIsNotMarkedDeletedByItsFile) {
  ASSERT_NO_FATAL_FAILURE(serverAddsAndClientChangesTheRoot());
  for (const char *at : {"2031-03-11 06:00:00", "2031-03-12 06:00:00", "2031-03-13 06:00:00", "2031-03-14 06:00:00"})
    ASSERT_NO_FATAL_FAILURE(day(QLatin1String(at)));
  expectBothHoldTheRootAndTheDetail();
}

// The server changes D2 on the morning of the 10th and both sides pass at
// 08:30, so both hold it. Days later the client deletes D2 and changes
// the root at 09:50, and the sides pass in turn from 10:00. The client's
// file lacks D2, which the server had sent it before that root change: D2
// is marked deleted on the server, and the server's next file takes the
// mark to the client, whatever the days between.
class RecordTreeDeletedDetail : public RecordTreeSides {
 protected:
  QString at(int day, const char *time) { return QStringLiteral("2031-03-%1 %2").arg(day).arg(QLatin1String(time)); }
  QString date(int day, const char *time) {
    return QStringLiteral("to_date('%1.03.2031 %2', 'dd.mm.yyyy hh24:mi')").arg(day).arg(QLatin1String(time));
  }
  std::string marks(const QString &side) {
    return query(side, QStringLiteral("select id || ':' || deleted from kvd_d41 order by id")).toStdString();
  }

  void exchangeOnThe10th() {
    exec(QStringLiteral("server"),
         QStringLiteral("update kvd_d41 set text = 'zwei S', upd_date = %1 where id = 'D2'").arg(date(10, "08:00")));
    for (const auto &[side, time] : {std::pair{"server", "08:30:00"}, std::pair{"client", "08:30:30"}})
      ASSERT_EQ(pass(QLatin1String(side), at(10, time)), 0) << output.data();
    ASSERT_EQ(marks(QStringLiteral("client")), "D1:0,D2:0");
  }

  // The client deletes D2 (a statement) and changes the root on that day;
  // the server may pass before the client's next pass.
  void deleteOnTheClient(int day, const QString &deletion, int serverPasses = 0) {
    exec(QStringLiteral("client"), deletion + QStringLiteral(";\r\nupdate kvd_d40 set name = 'Wurzel K', upd_date = %1 "
                                                            "where id = 'R1'").arg(date(day, "09:50")));
    for (int n = 0; n < serverPasses; ++n)
      ASSERT_EQ(pass(QStringLiteral("server"), at(day, qPrintable(QTime(9, 51).addSecs(15 * n).toString()))), 0)
          << output.data();
    for (const auto &[side, time] : {std::pair{"client", "10:00:00"}, std::pair{"server", "10:05:00"},
                                     std::pair{"client", "10:10:00"}, std::pair{"server", "10:15:00"},
                                     std::pair{"client", "10:20:00"}})
      ASSERT_EQ(pass(QLatin1String(side), at(day, time)), 0) << side << output.data();
    for (const char *side : {"server", "client"}) {
      EXPECT_EQ(roots(QLatin1String(side)), "R1:Wurzel K:0:" + at(day, "09:50:00").toStdString()) << side;
      EXPECT_EQ(marks(QLatin1String(side)), "D1:0,D2:-2") << side;
      EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
    }
  }
};

const QString kHardDelete = QStringLiteral("delete from kvd_d41 where id = 'D2'");

TEST_F(RecordTreeDeletedDetail, OnTheDayOfTheExchangeStaysDeletedOnBothSides) {
  ASSERT_NO_FATAL_FAILURE(exchangeOnThe10th());
  deleteOnTheClient(10, kHardDelete);
}

TEST_F(RecordTreeDeletedDetail, ADayLaterStaysDeletedOnBothSides) {
  ASSERT_NO_FATAL_FAILURE(exchangeOnThe10th());
  deleteOnTheClient(11, kHardDelete);
}

TEST_F(RecordTreeDeletedDetail, AWeekLaterStaysDeletedOnBothSides) {
  ASSERT_NO_FATAL_FAILURE(exchangeOnThe10th());
  deleteOnTheClient(17, kHardDelete);
}

// The server passes between the client's deletion and the client's pass,
// as a server on a shorter schedule does: every run it keeps started after
// the root's change, yet the run that carried D2 lies before, and counts.
struct ServerPassesCase {
  const char *name;
  int day, serverPasses;
};
void PrintTo(const ServerPassesCase &c, std::ostream *out) { *out << c.name; }

class RecordTreeDeletedDetailServerPasses : public RecordTreeDeletedDetail,
                                            public ::testing::WithParamInterface<ServerPassesCase> {};

TEST_P(RecordTreeDeletedDetailServerPasses, StaysDeletedOnBothSides) {
  ASSERT_NO_FATAL_FAILURE(exchangeOnThe10th());
  deleteOnTheClient(GetParam().day, kHardDelete, GetParam().serverPasses);
}

INSTANTIATE_TEST_SUITE_P(RecordTreePasses, RecordTreeDeletedDetailServerPasses,
                         ::testing::Values(ServerPassesCase{"SameDayOnce", 10, 1},
                                           ServerPassesCase{"SameDayThrice", 10, 3},
                                           ServerPassesCase{"SameDayFiveTimes", 10, 5},
                                           ServerPassesCase{"SameDayTenTimes", 10, 10},
                                           ServerPassesCase{"AWeekLaterOnce", 17, 1},
                                           ServerPassesCase{"AWeekLaterThrice", 17, 3},
                                           ServerPassesCase{"AWeekLaterFiveTimes", 17, 5},
                                           ServerPassesCase{"AWeekLaterTenTimes", 17, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecordTreeDeletedDetail, SoftDeletedOnTheDayOfTheExchangeStaysDeletedOnBothSides) {
  ASSERT_NO_FATAL_FAILURE(exchangeOnThe10th());
  deleteOnTheClient(10, QStringLiteral("update kvd_d41 set deleted = -2, del_user = 7, del_date = %1 where id = 'D2'")
                            .arg(date(10, "09:50")));
}

// As above, but the carrier holds the client's archives back for days
// while the server passes every day: the client's file that lacks the
// detail reaches the server after more runs than the server keeps. The
// client never had the detail when it changed the root; it stays.
TEST_F(RecordTreeCrossingDays, ADetailTheLateFileOfTheOtherSideNeverHadIsNotMarkedDeleted) {
  ASSERT_NO_FATAL_FAILURE(serverAddsAndClientChangesTheRoot());
  for (const char *at : {"2031-03-11 06:00:00", "2031-03-12 06:00:00", "2031-03-13 06:00:00", "2031-03-14 06:00:00"})
    ASSERT_NO_FATAL_FAILURE(day(QLatin1String(at), false));
  for (const char *at : {"2031-03-15 06:00:00", "2031-03-16 06:00:00", "2031-03-17 06:00:00"})
    ASSERT_NO_FATAL_FAILURE(day(QLatin1String(at)));
  expectBothHoldTheRootAndTheDetail();
}

// A server with two clients, K01_Nord and K02_Sued, each client with the
// server as its peer. A detail one client adds reaches the other through
// the server; its change date is the client's, the moment the server had it
// is later. The other client's file that changes the root without it,
// written before the server could send it on, leaves it live on all three.
class RecordTreeRelay : public RecordTreeInstallations {
 protected:
  void SetUp() override {
    RecordTreeInstallations::SetUp();
    installSide(QStringLiteral("server"), 1,
                {{QStringLiteral("K01_Nord"), QStringLiteral("nord_to_server"), QStringLiteral("server_to_nord")},
                 {QStringLiteral("K02_Sued"), suedToServer(), QStringLiteral("server_to_sued")}});
    installSide(QStringLiteral("nord"), 2,
                {{QStringLiteral("S"), QStringLiteral("server_to_nord"), QStringLiteral("nord_to_server")}});
    installSide(QStringLiteral("sued"), 3, {{QStringLiteral("S"), QStringLiteral("server_to_sued"), suedToServer()}});
    ASSERT_NO_FATAL_FAILURE(beforeTheFirstRounds());
    // Two rounds, so that each side knows the others' last replication.
    for (int round = 0; round < 2; ++round)
      for (const char *side : kSides)
        ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 08:0%1:00").arg(round)), 0) << output.data();
  }

  // What every side's set-up gets besides the tree's line.
  virtual void beforeTheFirstRounds() {}
  // The folder through which K02_Sued's files reach the server.
  virtual QString suedToServer() const { return QStringLiteral("sued_to_server"); }

  void passAt(const char *side, const char *time) {
    ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 ") + QLatin1String(time)), 0)
        << side << output.data();
  }

  // Every side twice, from the minute on; then each holds the root's name
  // and the details, every one live.
  void expectEverySideAfterTwoRounds(int minute, const char *rootName, const char *details) {
    for (int round = 0; round < 2; ++round)
      for (const char *side : kSides)
        ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 10:%1:%2").arg(minute).arg(round * 10 + 10)), 0)
            << side << output.data();
    for (const char *side : kSides) {
      EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select name from kvd_d40")).toStdString(), rootName) << side;
      EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select id || ':' || deleted from kvd_d41 order by id"))
                    .toStdString(),
                details)
          << side;
      EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
    }
  }

  // A side adds a detail under R1 at 09:50, or changes R1's name at a time.
  void addDetail(const char *side, const char *id, const char *text) {
    exec(QLatin1String(side), QStringLiteral("insert into kvd_d41 (id, d40_id, text, upd_date) values ('%1', 'R1', "
                                             "'%2', to_date('10.03.2031 09:50', 'dd.mm.yyyy hh24:mi'))")
                                  .arg(QLatin1String(id), QString::fromUtf8(text)));
  }
  // K02_Sued adds D5; the server's pass at 10:05 sends to K01_Nord first
  // and then takes D5 (then afterServer runs); K01_Nord changes the root
  // without D5 and passes; the server passes at 10:10.
  void relayD5AfterTheRunToNord(const std::function<void()> &afterServer) {
    addDetail("sued", "D5", "fünf S");
    passAt("sued", "10:00:00");
    passAt("server", "10:05:00");
    if (afterServer) afterServer();
    changeRoot("nord", "Wurzel Nord", "10:07");
    passAt("nord", "10:08:00");
    passAt("server", "10:10:00");
  }
  // K01_Nord adds D3; the server passes before and after K01_Nord's file
  // comes in; K02_Sued, which never had D3, changes the root meanwhile. D3
  // ends live on every side.
  void nordsD3StaysWhereSuedChangedTheRootMeanwhile() {
    addDetail("nord", "D3", "drei N");
    passAt("server", "09:55:00");
    passAt("nord", "10:00:00");
    changeRoot("sued", "Wurzel Süd", "10:02");
    passAt("sued", "10:03:00");
    passAt("server", "10:05:00");
    expectEverySideAfterTwoRounds(20, "Wurzel Süd", "D1:0,D2:0,D3:0");
  }
  void changeRoot(const char *side, const char *name, const char *time) {
    exec(QLatin1String(side), QStringLiteral("update kvd_d40 set name = '%1', upd_date = to_date('10.03.2031 %2', "
                                             "'dd.mm.yyyy hh24:mi') where id = 'R1'")
                                  .arg(QString::fromUtf8(name), QLatin1String(time)));
  }

  static constexpr const char *kSides[] = {"server", "nord", "sued"};
};

// K01_Nord adds D3; the server passes before and after K01_Nord's file
// comes in; K02_Sued, which never had D3, changes the root meanwhile.
TEST_F(RecordTreeRelay, ADetailTheServerPassesOnAfterTheOtherClientChangedTheRootStays) {
  nordsD3StaysWhereSuedChangedTheRootMeanwhile();
}

// K02_Sued adds D5; the server's pass sends to K01_Nord first and then
// takes K02_Sued's file with D5; K01_Nord changes the root before the
// server's next run to it.
TEST_F(RecordTreeRelay, ADetailTheServerTookAfterItsRunToTheOtherClientStays) {
  ASSERT_NO_FATAL_FAILURE(relayD5AfterTheRunToNord(nullptr));
  expectEverySideAfterTwoRounds(20, "Wurzel Nord", "D1:0,D2:0,D5:0");
}

// The server relays D3 to K02_Sued in the very pass that imported it from
// K01_Nord (its import comes first in the pass). K02_Sued deletes it
// outright and changes the root: the server sent it before that change,
// so it ends deleted everywhere.
TEST_F(RecordTreeRelay, ADetailRelayedInThePassThatImportedItAndDeletedOutrightStaysDeleted) {
  addDetail("nord", "D3", "drei N");
  passAt("nord", "10:00:00");
  passAt("server", "10:05:00");
  passAt("sued", "10:06:00");
  ASSERT_EQ(query(QStringLiteral("sued"), QStringLiteral("select count(*) from kvd_d41 where id = 'D3'")),
            QStringLiteral("1"));
  exec(QStringLiteral("sued"), QStringLiteral("delete from kvd_d41 where id = 'D3'"));
  changeRoot("sued", "Wurzel Süd", "10:07");
  passAt("sued", "10:08:00");
  passAt("server", "10:10:00");
  expectEverySideAfterTwoRounds(20, "Wurzel Süd", "D1:0,D2:0,D3:-2");
}

// The server took D5 from K02_Sued after its run to K01_Nord as an earlier
// version did, noting nothing; this version's first start makes the
// notes' table. K01_Nord's file that changes the root without D5 leaves it.
TEST_F(RecordTreeRelay, ADetailAnEarlierVersionTookStaysAfterTheUpgrade) {
  ASSERT_NO_FATAL_FAILURE(relayD5AfterTheRunToNord([this] {
    execute(QStringLiteral("server"), QStringLiteral("drop table kvd_d1725"));
  }));
  expectEverySideAfterTwoRounds(20, "Wurzel Nord", "D1:0,D2:0,D5:0");
}

// The same with three days kept: K01_Nord's file reaches the server five
// days later, when the note of D5 is gone and the runs of that day are
// still kept (the last three are). D5 stays.
TEST_F(RecordTreeRelay, ADetailWhoseNoteWasPrunedStays) {
  for (const char *side : kSides) {
    QFile ini(path(QLatin1String(side)) + QStringLiteral("/syncomat.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\n[Options]\nImportLogDays=3\n");
  }
  addDetail("sued", "D5", "fünf S");
  passAt("sued", "10:00:00");
  passAt("server", "10:05:00");
  changeRoot("nord", "Wurzel Nord", "10:07");
  passAt("nord", "10:08:00");
  ASSERT_EQ(pass(QStringLiteral("server"), QStringLiteral("2031-03-15 10:10:00")), 0) << output.data();
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select id || ':' || deleted from kvd_d41 order by id"))
                .toStdString(),
            "D1:0,D2:0,D5:0");
  EXPECT_EQ(errorRows(QStringLiteral("server")), QStringList());
}

// The server's run that carries D3 is killed after its stamp is saved and
// before its archive takes its name; the archive goes out with the next
// pass. The client, never having had D3, changes the root in between: D3
// stays on both sides.
TEST_F(RecordTreeSides, ARunKilledBeforeItsArchiveWentOutSendsItsRowsWithTheNextPass) {
  const auto at = [](const char *time) { return QStringLiteral("2031-03-10 ") + QLatin1String(time); };
  const auto passAt = [&](const char *side, const char *time) {
    ASSERT_EQ(pass(QLatin1String(side), at(time)), 0) << side << output.data();
  };
  for (const char *time : {"08:00:00", "08:01:00"}) {
    passAt("server", time);
    passAt("client", time);
  }
  exec(QStringLiteral("server"), QStringLiteral("insert into kvd_d41 (id, d40_id, text, upd_date) values ('D3', 'R1', "
                                                "'drei S', to_date('10.03.2031 09:00', 'dd.mm.yyyy hh24:mi'))"));
  ASSERT_EQ(pass(QStringLiteral("server"), at("10:00:00"), faultEnvironment("stamp-saved", 1)), -1);
  ASSERT_EQ(QDir(path(QStringLiteral("to_client"))).entryList({QStringLiteral("*.zip")}, QDir::Files), QStringList());
  exec(QStringLiteral("client"), QStringLiteral("update kvd_d40 set name = 'Wurzel K', upd_date = "
                                                "to_date('10.03.2031 10:30', 'dd.mm.yyyy hh24:mi') where id = 'R1'"));
  passAt("client", "11:00:00");
  for (const char *time : {"11:30:00", "12:00:00"}) {
    passAt("server", time);
    passAt("client", time);
  }
  for (const char *side : {"server", "client"})
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select id || ':' || deleted from kvd_d41 order by id"))
                  .toStdString(),
              "D1:0,D2:0,D3:0")
        << side;
}

// K02_Sued marks D2 deleted and passes a day later; the server takes its
// file another day later, in the pass whose run to K01_Nord came first.
// The mark, older than that run's day, reaches K01_Nord with the next one.
TEST_F(RecordTreeRelay, AMarkTheServerTookADayLateReachesTheOtherClient) {
  exec(QStringLiteral("sued"), QStringLiteral("update kvd_d41 set deleted = -2, del_user = 7, del_date = "
                                              "to_date('10.03.2031 09:50', 'dd.mm.yyyy hh24:mi') where id = 'D2'"));
  ASSERT_EQ(pass(QStringLiteral("sued"), QStringLiteral("2031-03-11 09:00:00")), 0) << output.data();
  for (const char *time : {"09:00:00", "09:10:00", "09:20:00"})
    for (const char *side : kSides)
      ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-12 ") + QLatin1String(time)), 0) << output.data();
  for (const char *side : kSides)
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select id || ':' || deleted from kvd_d41 order by id"))
                  .toStdString(),
              "D1:0,D2:-2")
        << side;
}

// K01_Nord and K02_Sued deliver into one input folder of the server, which
// its participants' rows name in two ways. K01_Nord adds D3; K02_Sued,
// which never had D3, changes the root, and the server's run to K01_Nord
// imports both clients' files: the folder tells no sender, so the file
// that lacks D3 drops nothing, and D3 stays live on all three. Each pass
// of the server says so once.
class RecordTreeSharedFolder : public RecordTreeRelay {
 protected:
  QString suedToServer() const override { return QStringLiteral("nord_to_server"); }
  void beforeTheFirstRounds() override {
    // The clients name their archives after their code for the server.
    execute(QStringLiteral("sued"), QStringLiteral("update kvd_s1722 set code = 'S_Sued' where code = 'S'"));
    const QString otherwise = QString(path(QStringLiteral("nord_to_server")) + QStringLiteral("/./"))
                                  .replace(u'/', u'\\');
    execute(QStringLiteral("server"),
            QStringLiteral("update kvd_s1722 set in_path = '%1' where code = 'K02_Sued'").arg(otherwise));
  }
};

TEST_F(RecordTreeSharedFolder, ADetailAFileOfTheSharedFolderLacksStaysLiveOnEverySide) {
  nordsD3StaysWhereSuedChangedTheRootMeanwhile();
  const QStringList warnings = rowTexts(
      QStringLiteral("server"), QStringLiteral("select bez from kvd_d1722 where code = 'WARNUNG' order by rowid"));
  ASSERT_FALSE(warnings.isEmpty());
  EXPECT_EQ(warnings.first(), QStringLiteral("Das Eingangsverzeichnis %1/ lesen die Teilnehmer K01_Nord, K02_Sued. "
                                             "Seine Dateien nennen keinen Absender: Positionen, die der Datei eines "
                                             "Baums fehlen, werden nicht als gelöscht markiert. Leiten Sie die "
                                             "Dateien jedes Teilnehmers zuerst in ein eigenes Verzeichnis und tragen "
                                             "Sie es dann als sein Eingangsverzeichnis ein; was hier noch liegt, "
                                             "bleibt liegen und wird ohne Absender importiert.")
                                  .arg(path(QStringLiteral("nord_to_server"))));
  // One a pass: the set-up's two, the relay's two and the two rounds'.
  EXPECT_EQ(warnings.size(), 6);
  EXPECT_EQ(rowTexts(QStringLiteral("nord"), QStringLiteral("select bez from kvd_d1722 where code = 'WARNUNG'")),
            QStringList());
}

// The operator gives K02_Sued a folder of its own, its carrier first, while
// its file that changed the root without D3 still lies in the shared one:
// K01_Nord's run takes that file as one without a sender, and D3 stays
// live on every side. Once a run of its only reader left each folder
// empty, it tells the sender again.
// The re-pointing as the operator does it, either way the server's next
// pass may go: as it is; the program of an earlier version having run the
// server until then (no table of the folders read); that pass killed once
// it committed the left file's rows, or once its run of K01_Nord imported,
// and the next pass finishing it.
struct RepointCase {
  const char *name;
  bool earlierVersion;
  const char *killedAt;  // a fault point, or nullptr
};
void PrintTo(const RepointCase &c, std::ostream *out) { *out << c.name; }

class RecordTreeSharedFolderRepointed : public RecordTreeSharedFolder,
                                        public ::testing::WithParamInterface<RepointCase> {};

TEST_P(RecordTreeSharedFolderRepointed, AFileLeftInTheFolderOnceSharedDropsNothing) {
  addDetail("nord", "D3", "drei N");
  passAt("server", "09:55:00");
  passAt("nord", "10:00:00");
  changeRoot("sued", "Wurzel Süd", "10:02");
  passAt("sued", "10:03:00");
  if (GetParam().earlierVersion) execute(QStringLiteral("server"), QStringLiteral("drop table kvd_d1728"));
  const QString own = path(QStringLiteral("sued_to_server"));
  ASSERT_TRUE(QDir().mkpath(own));
  execute(QStringLiteral("sued"), QStringLiteral("update kvd_s1722 set out_path = '%1'").arg(own));
  execute(QStringLiteral("server"),
          QStringLiteral("update kvd_s1722 set in_path = '%1' where code = 'K02_Sued'").arg(own));
  if (GetParam().killedAt) {
    const int code =
        pass(QStringLiteral("server"), QStringLiteral("2031-03-10 10:05:00"), faultEnvironment(GetParam().killedAt, 1));
    ASSERT_TRUE(code == -1 || code == 0) << output.data();
  }
  expectEverySideAfterTwoRounds(20, "Wurzel Süd", "D1:0,D2:0,D3:0");
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select code || ':' || told from kvd_d1728 order by code"))
                .toStdString(),
            "K01_Nord:1,K02_Sued:1");
}

INSTANTIATE_TEST_SUITE_P(RecordTreePasses, RecordTreeSharedFolderRepointed,
                         ::testing::Values(RepointCase{"AsItIs", false, nullptr},
                                           RepointCase{"AfterAnEarlierVersion", true, nullptr},
                                           RepointCase{"KilledAfterTheFileWentIn", false, "import-committed"},
                                           RepointCase{"KilledAfterTheRunImported", true, "run-imported"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The server's input folders of the two clients trade names on the disk
// while K02_Sued's file, which changed the root and never had D3, lies in
// its folder: K01_Nord, which showed D3 before, reads that file as its
// own. A folder other than the one its runs read last tells no sender, and
// D3 stays live on every side.
TEST_F(RecordTreeRelay, AFileInAFolderSwappedOnTheDiskDropsNothing) {
  addDetail("nord", "D3", "drei N");
  passAt("nord", "09:52:00");
  changeRoot("sued", "Wurzel Süd", "09:53");
  passAt("sued", "09:54:00");
  // K02_Sued's file waits at its carrier while the server takes D3.
  const QString sued = path(QStringLiteral("sued_to_server")), nord = path(QStringLiteral("nord_to_server")),
                held = path(QStringLiteral("held"));
  ASSERT_TRUE(QDir().mkpath(held));
  const QStringList files = QDir(sued).entryList({QStringLiteral("*.zip")}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  ASSERT_TRUE(QFile::rename(sued + u'/' + files.first(), held + u'/' + files.first()));
  passAt("server", "09:55:00");
  ASSERT_EQ(query(QStringLiteral("server"), QStringLiteral("select deleted from kvd_d41 where id = 'D3'")), "0");
  ASSERT_TRUE(QFile::rename(held + u'/' + files.first(), sued + u'/' + files.first()));
  const QString between = path(QStringLiteral("between"));
  ASSERT_TRUE(QDir().rename(sued, between));
  ASSERT_TRUE(QDir().rename(nord, sued));
  ASSERT_TRUE(QDir().rename(between, nord));
  passAt("server", "10:05:00");
  expectEverySideAfterTwoRounds(20, "Wurzel Süd", "D1:0,D2:0,D3:0");
}

// Trees whose runs the export cuts in parts: each root carries a detail of
// 700 KB in kvd_d42, and every side sends files of 1 MB at most, so a run
// that changes R1 and R2 goes out as _00001 (R1's tree) and _00002 (R2's).
class RecordTreeParts : public RecordTreeRelay {
 protected:
  void beforeTheFirstRounds() override {
    for (const char *side : kSides) {
      const QString name = QLatin1String(side);
      execute(name, QStringLiteral("create table kvd_d42 (id varchar2(32) primary key, d40_id varchar2(32), body clob, "
                                   "deleted number(3) default 0, upd_date date, del_user number(10), del_date date)"));
      execute(name, QStringLiteral("insert into kvd_d40 (id, name, deleted, mandant, upd_date) values "
                                   "('R2', 'Wurzel 2', 0, -1, '2031-03-09 10:00:00')"));
      for (const char *root : {"R1", "R2"})
        execute(name, QStringLiteral("insert into kvd_d42 (id, d40_id, body, deleted, upd_date) values ('P%1', 'R%1', "
                                     "replace(hex(zeroblob(350000)), '00', 'xy'), 0, '2031-03-09 10:00:00')")
                          .arg(QLatin1String(root).mid(1)));
      const QString user = path(name) + QStringLiteral("/user/") + getUserName();
      write(user + QStringLiteral("/trans_rep.ini"),
            "[kvd_d40]\n1=kvd_d40 id\n2=kvd_d41 id d40_id=kvd_d40.id\n3=kvd_d42 id d40_id=kvd_d40.id\n");
      write(user + QStringLiteral("/syncomat.ini"), "[Options]\nUnpackMaxEntryMB=1\nUnpackMaxArchiveMB=1\n");
    }
  }

  // The side moves D2 from R1 to R2 and renames R1 at 09:40, and passes
  // at 09:45: its run's archives in the folder to the server, in name order.
  QStringList moveD2(const char *side, const QString &toServer) {
    exec(QLatin1String(side),
         QStringLiteral("update kvd_d41 set d40_id = 'R2', upd_date = to_date('10.03.2031 09:40', 'dd.mm.yyyy "
                        "hh24:mi') where id = 'D2'"));
    changeRoot(side, "Wurzel neu", "09:40");
    passAt(side, "09:45:00");
    const QStringList archives =
        QDir(path(toServer)).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    EXPECT_EQ(archives.size(), 2);
    for (int part = 0; part < archives.size(); ++part)
      EXPECT_TRUE(archives.at(part).contains(QStringLiteral("_0000%1_").arg(part + 1)))
          << archives.at(part).toStdString();
    return archives;
  }

  // Both rounds of every side from 10:20 of the day: each holds D2 live
  // below R2, and no error row.
  void expectD2BelowR2OnEverySide(const QString &day) {
    expectDetailsAfterTwoRounds(day, "D1:R1:0,D2:R2:0", 1);
  }
  // Both rounds of every side from 10:20 of the day: each holds the
  // details (id, parent, deleted), the roots up to R<renamed> renamed, and
  // no error row.
  void expectDetailsAfterTwoRounds(const QString &day, const char *details, int renamed) {
    for (int round = 0; round < 2; ++round)
      for (const char *side : kSides)
        ASSERT_EQ(pass(QLatin1String(side), day + QStringLiteral(" 10:%1:00").arg(20 + round * 10)), 0)
            << side << output.data();
    for (const char *side : kSides) {
      EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select id || ':' || d40_id || ':' || deleted from kvd_d41 "
                                                          "order by id"))
                    .toStdString(),
                details)
          << side;
      EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select count(*) from kvd_d40 where id <= 'R%1' and name = "
                                                          "'Wurzel neu'").arg(renamed)),
                QString::number(renamed))
          << side;
      EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
    }
  }

  std::string d2(const char *side) {
    return query(QLatin1String(side), QStringLiteral("select d40_id || ':' || deleted from kvd_d41 where id = 'D2'"))
        .toStdString();
  }

  // K01_Nord's move, its second part held back from the server's input
  // folder (until releaseSecondPart) over the server's pass at 09:50,
  // which marks D2 deleted below R1.
  void nordsMoveMarkedBeforeItsSecondPart() {
    archives_ = moveD2("nord", QStringLiteral("nord_to_server"));
    ASSERT_EQ(archives_.size(), 2);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("held"))));
    ASSERT_TRUE(QFile::rename(secondPart(), heldSecondPart()));
    passAt("server", "09:50:00");
    ASSERT_EQ(d2("server"), "R1:-2");
  }
  void releaseSecondPart() { ASSERT_TRUE(QFile::rename(heldSecondPart(), secondPart())); }
  QString secondPart() { return path(QStringLiteral("nord_to_server")) + u'/' + archives_.at(1); }
  QString heldSecondPart() { return path(QStringLiteral("held")) + u'/' + archives_.at(1); }

  // The move with its second part late: K02_Sued's pass at 09:52 takes the
  // mark and sends it back; the server passes again at later.
  void nordsMoveWithItsSecondPartLate(const QString &later) {
    ASSERT_NO_FATAL_FAILURE(nordsMoveMarkedBeforeItsSecondPart());
    passAt("sued", "09:52:00");
    ASSERT_EQ(d2("sued"), "R1:-2");
    releaseSecondPart();
    ASSERT_EQ(pass(QStringLiteral("server"), later), 0) << output.data();
  }

 private:
  QStringList archives_;
};

TEST_F(RecordTreeParts, AMoveWhoseSecondPartComesAPassLaterStaysOnEverySide) {
  ASSERT_NO_FATAL_FAILURE(nordsMoveWithItsSecondPartLate(QStringLiteral("2031-03-10 10:00:00")));
  expectD2BelowR2OnEverySide(QStringLiteral("2031-03-10"));
}

// The same with one day kept, the second part the next day.
TEST_F(RecordTreeParts, AMoveWhoseSecondPartComesADayLaterStaysOnEverySide) {
  for (const char *side : kSides) {
    QFile ini(path(QLatin1String(side)) + QStringLiteral("/syncomat.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\n[Options]\nImportLogDays=1\n");
  }
  ASSERT_NO_FATAL_FAILURE(nordsMoveWithItsSecondPartLate(QStringLiteral("2031-03-11 09:30:00")));
  expectD2BelowR2OnEverySide(QStringLiteral("2031-03-11"));
}

// K02_Sued's own move, both parts in the server's folder together; the
// server's pass pauses after each participant's import, so its marks fall
// at other fractions of a second.
class RecordTreePartsTogether : public RecordTreeParts, public ::testing::WithParamInterface<int> {};

TEST_P(RecordTreePartsTogether, AMoveInTwoPartsStaysOnEverySide) {
  ASSERT_EQ(moveD2("sued", suedToServer()).size(), 2);
  QProcessEnvironment env = programEnvironment();
  env.insert(QStringLiteral("NMQ_IMPORT_PAUSE_MS"), QString::number(GetParam()));
  ASSERT_EQ(pass(QStringLiteral("server"), QStringLiteral("2031-03-10 09:50:00"), env), 0) << output.data();
  EXPECT_EQ(d2("server"), "R2:0");
  expectD2BelowR2OnEverySide(QStringLiteral("2031-03-10"));
}

INSTANTIATE_TEST_SUITE_P(Pauses, RecordTreePartsTogether, ::testing::Values(0, 250, 500, 750),
                         [](const auto &info) { return "Pause" + std::to_string(info.param) + "ms"; });

namespace {

// The detail table travels on a flat line as well: in the tree's definition
// before the tree's line, or in a definition of its own. What it brings a
// side carries no note of a tree: K01_Nord's D3, taken by the server on the
// flat line before its tree, and K02_Sued's file that changes the root
// without it, written before the server sent it on, leave D3 live on all
// three. (The relay by another road.)
struct FlatLineCase {
  const char *name;
  const char *rows;         // further rows of the definitions, for every side
  const char *definitions;  // RepliDefs
};
void PrintTo(const FlatLineCase &c, std::ostream *out) { *out << c.name; }

class RecordTreeFlatLine : public RecordTreeRelay, public ::testing::WithParamInterface<FlatLineCase> {
 protected:
  void beforeTheFirstRounds() override {
    for (const char *side : kSides) {
      execute(QLatin1String(side), QString::fromUtf8(GetParam().rows));
      writeProgramFiles(QLatin1String(side), QLatin1String(GetParam().definitions));
    }
  }
};

TEST_P(RecordTreeFlatLine, ADetailThatCameOnAFlatLineIsNotMarkedDeletedByTheTreesFile) {
  nordsD3StaysWhereSuedChangedTheRootMeanwhile();
}

INSTANTIATE_TEST_SUITE_P(
    RecordTreePasses, RecordTreeFlatLine,
    ::testing::Values(
        FlatLineCase{"BeforeTheTreesLine",
                     "update kvd_s1710 set lfdnr = 2;"
                     "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710F', "
                     "23, 20, 1, 'Positionen', 'select * from kvd_d41 d41', 'DIRECTION=BOTH' || char(13, 10) || "
                     "'ADD_LAST_TRANS_REPLI_DATE=1', 0)",
                     "21"},
        FlatLineCase{"InADefinitionOfItsOwn",
                     "insert into kvd_s17 (id, sid, bez) values ('S17F', 30, 'Positionen');"
                     "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) values "
                     "('S1711F', 31, 'Positionen', 30, 3, 'SYNCOMAT', -1, 1, 0, 1);"
                     "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710F', "
                     "32, 30, 1, 'Positionen', 'select * from kvd_d41 d41', 'DIRECTION=BOTH' || char(13, 10) || "
                     "'ADD_LAST_TRANS_REPLI_DATE=1', 0)",
                     "31,21"}),
    [](const auto &info) { return std::string(info.param.name); });

// A detail entry with an extra condition ("nr = 1") sends only the details
// it selects: X1 (nr 2), under the same root on both sides, is in no file
// of the tree. The client changes the root; both sides pass in turn: X1
// stays live on both, and the details the tree sends stay as they were.
class RecordTreeCondition : public RecordTreeSides {
 protected:
  void SetUp() override {
    RecordTreeSides::SetUp();
    for (const char *side : {"server", "client"}) {
      execute(QLatin1String(side),
              QStringLiteral("alter table kvd_d41 add nr number(3); update kvd_d41 set nr = 1; "
                             "insert into kvd_d41 (id, d40_id, text, nr, upd_date) values ('X1', 'R1', 'anders', 2, "
                             "'2031-03-09 10:00:00')"));
      write(path(QLatin1String(side)) + QStringLiteral("/user/") + getUserName() + QStringLiteral("/trans_rep.ini"),
            "[kvd_d40]\n1=kvd_d40 id\n2=kvd_d41 id d40_id=kvd_d40.id#2#nr = 1\n");
    }
  }
};

TEST_F(RecordTreeCondition, ARowTheEntrysConditionLeavesOutIsNeverMarkedDeleted) {
  for (const char *side : {"server", "client"})
    ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 08:00:00")), 0) << output.data();
  exec(QStringLiteral("client"), QStringLiteral("update kvd_d40 set name = 'Wurzel K', upd_date = "
                                                "to_date('10.03.2031 09:50', 'dd.mm.yyyy hh24:mi') where id = 'R1'"));
  int minute = 0;
  for (int round = 0; round < 2; ++round)
    for (const char *side : {"client", "server"})
      ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 10:%1:00").arg(minute += 5, 2, 10, QLatin1Char('0'))),
                0)
          << side << output.data();
  for (const char *side : {"server", "client"}) {
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select name from kvd_d40")).toStdString(), "Wurzel K") << side;
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select id || ':' || nr || ':' || deleted from kvd_d41 "
                                                        "order by id"))
                  .toStdString(),
              "D1:1:0,D2:1:0,X1:2:0")
        << side;
    EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
  }
}

// X1 under the condition on both sides, shown by the client's tree; the
// client then changes it out of the condition (nr 2) and changes the root.
// Its file lacks X1, which the server cannot tell from a deletion: X1
// stays live on both, the client's nr 2 kept.
TEST_F(RecordTreeCondition, ARowTheSenderChangedOutOfTheConditionStays) {
  for (const char *side : {"server", "client"}) {
    exec(QLatin1String(side), QStringLiteral("update kvd_d41 set nr = 1 where id = 'X1'"));
    ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 08:00:00")), 0) << output.data();
  }
  const auto change = [&](const QString &sql, const char *at) {
    exec(QStringLiteral("client"), sql.arg(QStringLiteral("to_date('10.03.2031 %1', 'dd.mm.yyyy hh24:mi')")
                                               .arg(QLatin1String(at))));
  };
  change(QStringLiteral("update kvd_d40 set name = 'Wurzel K', upd_date = %1 where id = 'R1'"), "09:00");
  ASSERT_EQ(pass(QStringLiteral("client"), QStringLiteral("2031-03-10 09:05:00")), 0) << output.data();
  ASSERT_EQ(pass(QStringLiteral("server"), QStringLiteral("2031-03-10 09:10:00")), 0) << output.data();
  change(QStringLiteral("update kvd_d41 set nr = 2, upd_date = %1 where id = 'X1'"), "09:20");
  change(QStringLiteral("update kvd_d40 set name = 'Wurzel K2', upd_date = %1 where id = 'R1'"), "09:21");
  int minute = 25;
  for (int round = 0; round < 2; ++round)
    for (const char *side : {"client", "server"})
      ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 09:%1:00").arg(minute += 5)), 0)
          << side << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select nr || ':' || deleted from kvd_d41 where id = 'X1'"))
                .toStdString(),
            "2:0");
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select nr || ':' || deleted from kvd_d41 where id = 'X1'"))
                .toStdString(),
            "1:0");
  for (const char *side : {"server", "client"}) EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
}

// The built-in tree of a definition row (kvd_s1711) sends its assignments
// (kvd_s5240) with tabellenname 'KVD_S1711' only. An assignment of another
// kind under the same key (obj_sid 50, 'KVD_S30') is in no file: when the
// client changes the row and both sides pass in turn, it stays live on
// both.
class RecordTreeBuiltIn : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    const QString script = QStringLiteral(
        "create table kvd_s1730 (id varchar2(32) primary key, sid number(10), s1711_sid number(10), deleted number(3) "
        "default 0, upd_date date, del_user number(10), del_date date);\r\n"
        "create table kvd_s1731 (id varchar2(32) primary key, sid number(10), s1711_sid number(10), deleted number(3) "
        "default 0, upd_date date, del_user number(10), del_date date);\r\n"
        "create table kvd_s10 (id varchar2(32) primary key, sid number(10), deleted number(3) default 0, "
        "upd_date date, del_user number(10), del_date date);\r\n"
        "create table kvd_s5240 (id varchar2(32) primary key, sid number(10), obj_sid number(10), s5200_sid "
        "number(10), tabellenname varchar2(30), deleted number(3) default 0, upd_date date, del_user number(10), "
        "del_date date);\r\n"
        "create table kvd_s04 (id varchar2(32) primary key, sid number(10), deleted number(3) default 0, "
        "upd_date date);\r\n"
        "create table kvd_s0440 (id varchar2(32) primary key, sid number(10), s04_id varchar2(32), obj_id "
        "varchar2(32), deleted number(3) default 0, upd_date date);\r\n"
        "create table kvd_s5010 (id varchar2(32) primary key, sid number(10), code varchar2(40), deleted number(3) "
        "default 0, upd_date date);\r\n"
        "insert into kvd_s17 (id, sid, bez, upd_date) values ('S17V', 60, 'Vorlagen', "
        "to_date('09.03.2031 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"
        "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, tv_lvl, tv_pos, tv_img, upd_date) values ('S1711V', 50, "
        "'Vorlage', 60, 1, 1, 9, 1, to_date('09.03.2031 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"
        "insert into kvd_s5240 (id, sid, obj_sid, tabellenname, upd_date) values ('A1', 51, 50, 'KVD_S1711', "
        "to_date('09.03.2031 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"
        "insert into kvd_s5240 (id, sid, obj_sid, tabellenname, upd_date) values ('A2', 52, 50, 'KVD_S30', "
        "to_date('09.03.2031 10:00', 'dd.mm.yyyy hh24:mi'));\r\n"
        "insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Vorlagen');\r\n"
        "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) "
        "values ('S1711', 21, 'Vorlagen', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);\r\n"
        "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710', 22, 20, 1, "
        "'Vorlage', 'select * from kvd_s1711 s1711 where s1711.sid = 50', "
        "'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1', 0)");
    for (const auto &[name, datId, code, in, out] :
         {std::tuple{"server", 1, "K01_Nord", "to_server", "to_client"},
          std::tuple{"client", 2, "S", "to_client", "to_server"}}) {
      for (const char *folder : {in, out}) QDir(dir.path()).mkdir(QLatin1String(folder));
      install(QLatin1String(name), datId,
              script + QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                                      "s50_sid) values ('P1', 1001, '%1', 'Gegenseite', '%2', '%3', '06:00', -1)")
                           .arg(QLatin1String(code), path(QLatin1String(in)), path(QLatin1String(out))));
    }
  }

  int passAt(const char *name, const char *time) {
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), QStringLiteral("2031-03-10 ") + QLatin1String(time));
    return runProgram(QLatin1String(name), env);
  }
};

TEST_F(RecordTreeBuiltIn, AnAssignmentOfAnotherKindUnderTheSameKeyStays) {
  for (const char *side : {"server", "client"}) ASSERT_EQ(passAt(side, "08:00:00"), 0) << side << output.data();
  execute(QStringLiteral("client"), QStringLiteral("update kvd_s1711 set bez = 'Vorlage K', upd_date = "
                                                   "'2031-03-10 09:50:00' where sid = 50"));
  for (const char *time : {"10:00:00", "10:05:00", "10:10:00"})
    for (const char *side : {"client", "server"}) ASSERT_EQ(passAt(side, time), 0) << side << output.data();
  for (const char *side : {"server", "client"}) {
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select bez from kvd_s1711 where sid = 50")).toStdString(),
              "Vorlage K")
        << side;
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select id || ':' || tabellenname || ':' || deleted from "
                                                        "kvd_s5240 order by id"))
                  .toStdString(),
              "A1:KVD_S1711:0,A2:KVD_S30:0")
        << side;
    EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
  }
}

// A retention setting outside what a calendar holds, or no count of days
// at all, and an export margin beyond a calendar: every pass warns naming
// it and goes on with the default, the rows arrive, every run exits 0.
struct OutOfRangeCase {
  const char *name;
  const char *key, *value;
  bool userIni;  // the user's ini, else the program ini
};
void PrintTo(const OutOfRangeCase &c, std::ostream *out) { *out << c.name; }

class RecordTreeRetention : public RecordTreeSides, public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(RecordTreeRetention, ASettingOutOfRangeWarnsAndReplicates) {
  const OutOfRangeCase &c = GetParam();
  for (const char *side : {"server", "client"}) {
    QFile ini(path(QLatin1String(side)) + (c.userIni ? QStringLiteral("/user/") + getUserName() : QString()) +
              QStringLiteral("/syncomat.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(QByteArray("\n[Options]\n") + c.key + '=' + c.value + "\n");
  }
  for (int day = 10; day <= 14; ++day) {
    exec(QStringLiteral("client"), QStringLiteral("insert into kvd_d41 (id, d40_id, text, upd_date) values ('N%1', "
                                                  "'R1', 'neu', to_date('%1.03.2031 09:00', 'dd.mm.yyyy hh24:mi'))")
                                       .arg(day));
    for (const char *side : {"client", "server"})
      ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-%1 10:00:00").arg(day)), 0)
          << side << output.data() << errorRows(QLatin1String(side)).join(u'\n').toStdString();
  }
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d41 where id like 'N%' and "
                                                           "deleted = 0")),
            QStringLiteral("5"));
  for (const char *side : {"server", "client"}) {
    EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select count(*) from kvd_d1722 where code = 'WARNUNG' and "
                                                        "bez like '%%1=%2 %'")
                                             .arg(QLatin1String(c.key), QLatin1String(c.value))),
              QStringLiteral("5"))
        << side;
  }
}

// The server's database refuses to remove old runs: each such prune is an
// error row of its own, while the stamps and the archives stand and the
// rows reach the client.
TEST_F(RecordTreeSides, APruneTheDatabaseRefusesLeavesTheStampsAndTheirFiles) {
  QFile ini(path(QStringLiteral("server")) + QStringLiteral("/syncomat.ini"));
  ASSERT_TRUE(ini.open(QIODevice::Append));
  ini.write("\n[Options]\nImportLogDays=1\n");
  ini.close();
  execute(QStringLiteral("server"), QStringLiteral("create trigger kvd_d1724_kept before delete on kvd_d1724 "
                                                   "begin select raise(abort, 'Die Läufe bleiben.'); end"));
  for (int day = 10; day <= 15; ++day) {
    exec(QStringLiteral("server"), QStringLiteral("insert into kvd_d41 (id, d40_id, text, upd_date) values ('N%1', "
                                                  "'R1', 'neu', to_date('%1.03.2031 09:00', 'dd.mm.yyyy hh24:mi'))")
                                       .arg(day));
    const int code = pass(QStringLiteral("server"), QStringLiteral("2031-03-%1 10:00:00").arg(day));
    EXPECT_EQ(code, day < 13 ? 0 : 1) << day << output.data();
    ASSERT_EQ(pass(QStringLiteral("client"), QStringLiteral("2031-03-%1 10:30:00").arg(day)), 0) << output.data();
  }
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d41 where id like 'N%'")),
            QStringLiteral("6"));
  EXPECT_EQ(query(QStringLiteral("server"), QStringLiteral("select substr(last_repli, 1, 10) from kvd_s1722")),
            QStringLiteral("2031-03-15"));
  EXPECT_EQ(errorRows(QStringLiteral("server")),
            QStringList(3, QStringLiteral("Die gespeicherten Läufe des Teilnehmers K01_Nord konnten nicht bereinigt "
                                          "werden.")));
}

INSTANTIATE_TEST_SUITE_P(
    RecordTreePasses, RecordTreeRetention,
    ::testing::Values(OutOfRangeCase{"FarBeyondACalendar", "ImportLogDays", "99999999", false},
                      OutOfRangeCase{"Negative", "ImportLogDays", "-1", false},
                      OutOfRangeCase{"Zero", "ImportLogDays", "0", false},
                      OutOfRangeCase{"AMarginBeyondACalendar", "ExportDateMargin", "2000000000", true}),
    [](const auto &info) { return std::string(info.param.name); });

// K01_Nord moves D2 to R2 (a run in two parts); the server gets only the
// first part at 09:50 and marks D2 deleted. K01_Nord then deletes D2 itself
// at 09:55 by marking it and passes at 09:56; the server gets the late
// second part and that later run together at 10:00. D2 was really deleted
// by the participant that held it: it ends deleted on every side.
class RecordTreePartsThenDeleted : public RecordTreeParts,
                                   public ::testing::WithParamInterface<const char *> {};

TEST_P(RecordTreePartsThenDeleted, ADetailDeletedAfterItsMoveStaysDeletedEverywhere) {
  ASSERT_NO_FATAL_FAILURE(nordsMoveMarkedBeforeItsSecondPart());
  exec("nord", QString::fromUtf8(GetParam()));
  passAt("nord", "09:56:00");
  ASSERT_EQ(query(QStringLiteral("nord"), QStringLiteral("select count(*) from kvd_d41 where id = 'D2' and deleted = 0"))
                .toStdString(),
            "0");
  releaseSecondPart();
  passAt("server", "10:00:00");
  for (int round = 0; round < 2; ++round)
    for (const char *side : kSides)
      ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-10 10:%1:00").arg(20 + round * 10)), 0) << side;
  for (const char *side : kSides) {
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select count(*) from kvd_d41 where id = 'D2' and deleted = 0"))
                  .toStdString(),
              "0")
        << side << " D2=" << d2(side);
    EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
  }
}

INSTANTIATE_TEST_SUITE_P(
    DeletedAfterTheMove, RecordTreePartsThenDeleted,
    ::testing::Values("update kvd_d41 set deleted = -2, del_user = 7, del_date = to_date('10.03.2031 09:55', "
                      "'dd.mm.yyyy hh24:mi') where id = 'D2'"),
    [](const auto &) { return std::string("Marked"); });

// The shared folder named through a link on the way.
class RecordTreeSharedFolderViaLink : public RecordTreeRelay {
 protected:
  QString suedToServer() const override { return QStringLiteral("nord_to_server"); }
  void beforeTheFirstRounds() override {
    execute(QStringLiteral("sued"), QStringLiteral("update kvd_s1722 set code = 'S_Sued' where code = 'S'"));
    const QFileInfo real(path(QStringLiteral("nord_to_server")));
    const QString link = path(QStringLiteral("via"));
    ASSERT_TRUE(QFile::link(real.absolutePath(), link));
    execute(QStringLiteral("server"), QStringLiteral("update kvd_s1722 set in_path = '%1' where code = 'K02_Sued'")
                                          .arg(link + u'/' + real.fileName()));
  }
};

TEST_F(RecordTreeSharedFolderViaLink, ADetailStaysAndTheServerWarns) {
  nordsD3StaysWhereSuedChangedTheRootMeanwhile();
  EXPECT_FALSE(rowTexts(QStringLiteral("server"), QStringLiteral("select bez from kvd_d1722 where code = 'WARNUNG'"))
                   .isEmpty());
}

// The server marked D2 under an earlier version, which dated the mark at
// the import, after the move, and whose note of the mark is the mark's
// second rounded (a second late at a fraction >= 0.5); the upgraded server
// then takes the late second part.
TEST_F(RecordTreeParts, AMoveMarkedBeforeTheUpgradeWithARoundedNoteStaysOnEverySide) {
  ASSERT_NO_FATAL_FAILURE(nordsMoveMarkedBeforeItsSecondPart());
  ASSERT_EQ(query(QStringLiteral("server"), QStringLiteral("select count(*) from kvd_d1727 where dropped is not null"))
                .toStdString(),
            "1");
  // That version dated its mark at the import.
  execute(QStringLiteral("server"),
          QStringLiteral("update kvd_d41 set del_date = '2031-03-10 09:50:00' where id = 'D2';\r\n"
                         "update kvd_d1727 set dropped = '2031-03-10 09:50:01' where dropped is not null"));
  releaseSecondPart();
  passAt("server", "10:00:00");
  expectD2BelowR2OnEverySide(QStringLiteral("2031-03-10"));
}

// K01_Nord moves D2 from R1 to R2 and D3 from R2 to R1 at 09:40 and
// renames the roots; its run goes out in a part a changed root (R3 too
// where the case has three parts). The parts reach the server one a
// server pass, in the case's order, K01_Nord passing between them; the
// last part comes the case's days late, every side passing daily
// meanwhile. Each file that lacks a moved detail marks it deleted; the
// part that carries it brings it back. Every side ends with both details
// live below their new roots.
struct MoveCase {
  const char *name;
  const char *order;  // the parts' numbers in the order they arrive
  int lastDaysLate;
};
void PrintTo(const MoveCase &c, std::ostream *out) { *out << c.name; }

class RecordTreeMoves : public RecordTreeParts, public ::testing::WithParamInterface<MoveCase> {
 protected:
  void beforeTheFirstRounds() override {
    RecordTreeParts::beforeTheFirstRounds();
    for (const char *side : kSides)
      execute(QLatin1String(side),
              QStringLiteral("insert into kvd_d40 (id, name, deleted, mandant, upd_date) values ('R3', 'Wurzel 3', 0, "
                             "-1, '2031-03-09 10:00:00');\r\n"
                             "insert into kvd_d42 (id, d40_id, body, deleted, upd_date) values ('P3', 'R3', "
                             "replace(hex(zeroblob(350000)), '00', 'xy'), 0, '2031-03-09 10:00:00');\r\n"
                             "insert into kvd_d41 (id, d40_id, text, deleted, upd_date) values ('D3', 'R2', 'drei', 0, "
                             "'2031-03-09 10:00:00')"));
  }

  QStringList moveBothWays(int parts) {
    exec("nord", QStringLiteral("update kvd_d41 set d40_id = case id when 'D2' then 'R2' else 'R1' end, upd_date = "
                                "'2031-03-10 09:40:00' where id in ('D2', 'D3');\r\n"
                                "update kvd_d40 set name = 'Wurzel neu', upd_date = '2031-03-10 09:40:00' where "
                                "id <= 'R%1'").arg(parts));
    passAt("nord", "09:45:00");
    const QStringList archives =
        QDir(path(QStringLiteral("nord_to_server"))).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    EXPECT_EQ(archives.size(), parts);
    return archives;
  }
};

TEST_P(RecordTreeMoves, MovedDetailsStayLiveOnEverySide) {
  const MoveCase &c = GetParam();
  const int parts = int(strlen(c.order));
  const QStringList archives = moveBothWays(parts);
  ASSERT_EQ(archives.size(), parts);
  const QString folder = path(QStringLiteral("nord_to_server")) + u'/', held = path(QStringLiteral("held")) + u'/';
  ASSERT_TRUE(QDir().mkpath(held));
  for (const QString &archive : archives) ASSERT_TRUE(QFile::rename(folder + archive, held + archive));
  int day = 10, minute = 50;
  for (int step = 0; step < parts; ++step) {
    if (step == parts - 1) {
      for (const int late = day + c.lastDaysLate; day < late;) {
        ++day;
        for (const char *side : kSides)
          ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-%1 09:00:00").arg(day)), 0) << side;
      }
    }
    const QString archive = archives.at(c.order[step] - '1');
    ASSERT_TRUE(QFile::rename(held + archive, folder + archive));
    for (const char *side : {"server", "nord"})
      ASSERT_EQ(pass(QLatin1String(side), QStringLiteral("2031-03-%1 09:%2:00").arg(day).arg(minute++)), 0) << side;
  }
  expectDetailsAfterTwoRounds(QStringLiteral("2031-03-%1").arg(day), "D1:R1:0,D2:R2:0,D3:R1:0", parts);
}

INSTANTIATE_TEST_SUITE_P(
    PartsInEveryOrder, RecordTreeMoves,
    ::testing::Values(MoveCase{"TwoReversed", "21", 0}, MoveCase{"Three123", "123", 0},
                      MoveCase{"Three132", "132", 0}, MoveCase{"Three213", "213", 0}, MoveCase{"Three231", "231", 0},
                      MoveCase{"Three312", "312", 0}, MoveCase{"Three321", "321", 0},
                      MoveCase{"SecondThreeDaysLate", "12", 3}),
    [](const auto &info) { return std::string(info.param.name); });

// K01_Nord moves D2 to R2 at 09:40 (a run in two parts); then one side
// changes D2 at 09:47 and passes, and the server takes every file at
// 09:50. Where the second part is late, the server's 09:50 pass has taken
// the first alone and marked D2, and the second comes after the change.
// The latest action wins on every side, whatever the mark the first part
// made.
struct AfterMoveCase {
  const char *name;
  const char *side, *change;
  const char *d2;  // on every side afterwards: parent, text, deleted
  bool secondPartLate = false;
};
void PrintTo(const AfterMoveCase &c, std::ostream *out) { *out << c.name; }

class RecordTreeChangedAfterMove : public RecordTreeParts, public ::testing::WithParamInterface<AfterMoveCase> {};

TEST_P(RecordTreeChangedAfterMove, TheLatestActionWinsOnEverySide) {
  const AfterMoveCase &c = GetParam();
  if (c.secondPartLate) {
    ASSERT_NO_FATAL_FAILURE(nordsMoveMarkedBeforeItsSecondPart());
    exec(c.side, QString::fromUtf8(c.change));
    passAt(c.side, "09:52:00");
    passAt("server", "09:55:00");
    releaseSecondPart();
    passAt("server", "10:00:00");
  } else {
    ASSERT_EQ(moveD2("nord", QStringLiteral("nord_to_server")).size(), 2);
    exec(c.side, QString::fromUtf8(c.change));
    passAt(c.side, "09:48:00");
    passAt("server", "09:50:00");
  }
  for (int round = 0; round < 2; ++round)
    for (const char *side : kSides) passAt(side, round == 0 ? "10:20:00" : "10:30:00");
  for (const char *side : kSides) {
    EXPECT_EQ(query(QLatin1String(side), QStringLiteral("select id || ':' || d40_id || ':' || text || ':' || deleted "
                                                        "from kvd_d41 order by id"))
                  .toStdString(),
              std::string("D1:R1:eins:0,D2:") + c.d2)
        << side;
    EXPECT_EQ(errorRows(QLatin1String(side)), QStringList()) << side;
  }
}

INSTANTIATE_TEST_SUITE_P(
    RecordTreePasses, RecordTreeChangedAfterMove,
    ::testing::Values(
        AfterMoveCase{"RenamedByTheMover", "nord",
                      "update kvd_d41 set text = 'zwei N', upd_date = '2031-03-10 09:47:00' where id = 'D2'",
                      "R2:zwei N:0"},
        AfterMoveCase{"MarkedByTheMover", "nord",
                      "update kvd_d41 set deleted = -2, del_user = 7, del_date = '2031-03-10 09:47:00' where id = 'D2'",
                      "R2:zwei:-2"},
        AfterMoveCase{"RenamedByTheOtherClient", "sued",
                      "update kvd_d41 set text = 'zwei S', upd_date = '2031-03-10 09:47:00' where id = 'D2'",
                      "R1:zwei S:0"},
        AfterMoveCase{"RenamedByTheMoverSecondPartLate", "nord",
                      "update kvd_d41 set text = 'zwei N', upd_date = '2031-03-10 09:47:00' where id = 'D2'",
                      "R2:zwei N:0", true},
        AfterMoveCase{"MarkedByTheMoverSecondPartLate", "nord",
                      "update kvd_d41 set deleted = -2, del_user = 7, del_date = '2031-03-10 09:47:00' where id = 'D2'",
                      "R2:zwei:-2", true},
        AfterMoveCase{"RenamedByTheOtherClientSecondPartLate", "sued",
                      "update kvd_d41 set text = 'zwei S', upd_date = '2031-03-10 09:47:00' where id = 'D2'",
                      "R1:zwei S:0", true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
