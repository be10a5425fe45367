// The installation's own tables and the guard that keeps transport files
// out of them: the list covers the manager's schema; a block over one of
// them opens only through a line of a definition the installation runs,
// in the direction that brings it from the participant whose folder holds
// the file; a header's subquery reads only what the installation
// replicates with that participant; and on both import roads a refused
// block ends the file with a text naming file and block.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "data/ora_session.h"
#include "foundation/temp_folder.h"
#include "replication/import/manager_tables.h"
#include "replication/import/transport_import.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/manager/installation_schema.h"
#include "tests/replication/block_file.h"

namespace {

TEST(InstallationTables, EveryTableOfTheManagersSchemaIsListed) {
  QFile schema(managerSchemaFile());
  ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
  const QRegularExpression created(QStringLiteral("create\\s+table\\s+(\\w+)"),
                                   QRegularExpression::CaseInsensitiveOption);
  int tables = 0;
  for (auto match = created.globalMatch(QString::fromUtf8(schema.readAll())); match.hasNext(); ++tables) {
    const QString table = match.next().captured(1);
    EXPECT_TRUE(isManagerTable(table) || isApplicationDataTable(table)) << table.toStdString() << " is on no list";
    EXPECT_FALSE(isManagerTable(table) && isApplicationDataTable(table)) << table.toStdString() << " is on both";
  }
  EXPECT_GE(tables, 14);
  for (const char *table : {"kvd_s172201", "kvd_s5040", "kvd_s5200", "kvd_s5201", "KVD_D92", "KVD_D91", "kvd_s5010",
                            "kvd_s0104", "kvd_s01", "kvd_s52", "kvd_s5241"})
    EXPECT_TRUE(isManagerTable(QString::fromLatin1(table))) << table;
  EXPECT_FALSE(isManagerTable(QStringLiteral("kvd_d20")));
}

TEST(InstallationTables, TheRunDefinitionsAreThoseListedAndMarked) {
  EXPECT_EQ(managerDefinitionsCondition(QStringLiteral("21")),
            QStringLiteral("upper(s1711.suchb) = 'SYNCOMAT' and s1711.sid in (21)"));
  EXPECT_EQ(managerDefinitionsCondition(QStringLiteral(" 20, 21 ,-9999")),
            QStringLiteral("upper(s1711.suchb) = 'SYNCOMAT' and s1711.sid in (20,21,-9999)"));
  for (const char *list : {"", "21,", "21) or (1 = 1", "21 22"})
    EXPECT_EQ(managerDefinitionsCondition(QString::fromLatin1(list)), QStringLiteral("1 = 0")) << list;
  // A definition's tree brings its filter definitions and descriptions.
  EXPECT_EQ(definitionLineTables(QStringLiteral("select * from KAVOR.kvd_s1711 s1711 where typ = 3")),
            (QStringList{"kvd_s1711", "kvd_s17", "kvd_s1710", "kvd_s1730", "kvd_s1731", "kvd_s10", "kvd_s5240",
                         "kvd_s5010", "kvd_s04", "kvd_s0440"}));
}

// An installation's schema with one definition the manager runs (21) and
// definitions it does not run, each with a line of its own.
class GuardTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    setTempFolder(dir.path() + QStringLiteral("/"));
    for (const char *name : {"GloProtPath", "GloUserPath"})
      nmqContext()->SetGloParamStr(QLatin1String(name), dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));
    QFile(path(QStringLiteral("i.db"))).open(QIODevice::WriteOnly);
    db = newConnection(path(QStringLiteral("i.db")));
    ASSERT_TRUE(db->openConnection(true, false));
    ASSERT_EQ(createManagerSchema(*db, 1), QString());
    run("create table kvd_d20 (id varchar2(32) primary key, name varchar2(80), upd_date date, del_date date)");
    definition(21, "SYNCOMAT", 0, 1);
    line(21, 1, "select * from kvd_d20 d20 where exists (select 1 from kvd_d21 d21 where d21.id = d20.id)", "");
    line(21, 2, "select * from kvd_s17 s17", "DIRECTION=TOCLIENT");
    line(21, 3, "select * from kvd_s0010", "DIRECTION=TOSERVER");
    line(21, 4, "select * from kvd_s5040 s5040", "DIRECTION=BOTH");
    line(21, 5, "select * from kvd_s1722", "", 0, -2);
    line(21, 6, "select * from kvd_s0104", "", 1);
    line(21, 7, "select * from kvd_a0107", "DIRECTION=TOCLIENT");
    definition(22, "SYNCOMAT", 0, 1);  // not in RepliDefs
    line(22, 1, "select * from kvd_s50", "");
    definition(23, "SYNCOMAT", -1, 1);  // inactive
    line(23, 1, "select * from kvd_s5010", "");
    definition(24, "SYNCOMAT", -2, 1);  // deleted
    line(24, 1, "select * from kvd_s5200", "");
    definition(25, "ANDERES", 0, 1);  // for another program
    line(25, 1, "select * from kvd_s52", "");
    definition(26, "SYNCOMAT", 0, 0);  // a folder of the tree, no definition
    line(26, 1, "select * from kvd_s01", "");
    SetUnattendedImport(true);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    setTempFolder(QString());
    ConnectionTest::TearDown();
  }

  void run(const char *sql) { ASSERT_EQ(db->exec_sql(QString::fromUtf8(sql)), QString()); }
  void definition(int sid, const char *mark, int deleted, int image) {
    ASSERT_EQ(db->exec_sql(QStringLiteral("insert into kvd_s17 (id, sid, bez) values ('S17_%1', %1, 'Satz');\r\n")
                               .arg(sid)),
              QString());
    ASSERT_EQ(db->exec_sql(QStringLiteral("insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, deleted, tv_img) "
                                          "values ('S1711_%1', %1, 'Def', %1, 3, '%2', %3, %4)")
                               .arg(sid)
                               .arg(QLatin1String(mark))
                               .arg(deleted)
                               .arg(image)),
              QString());
  }
  void line(int definition, int number, const char *sql, const char *params, int inactive = 0, int deleted = 0) {
    ASSERT_EQ(db->exec_sql(QStringLiteral("insert into kvd_s1710 (id, sid, s17_sid, lfdnr, inhalt, params, inaktiv, "
                                          "deleted) values ('L%1_%2', %1%2, %1, %2, '%3', '%4', %5, %6)")
                               .arg(definition)
                               .arg(number)
                               .arg(QLatin1String(sql), QLatin1String(params))
                               .arg(inactive)
                               .arg(deleted)),
              QString());
  }
  static TImportParticipant from(const char *code) {
    return {QString::fromLatin1(code), QStringLiteral("21, 23, 24, 25, 26")};
  }

  std::unique_ptr<TnmqODACConnection> db;
};

struct GuardCase {
  const char *participant;  // empty: a file by hand
  const char *table;
  bool opens;
};

TEST_F(GuardTest, AnInstallationTableOpensOnlyThroughARunLineInItsDirection) {
  const GuardCase cases[] = {
      // The server sends its definitions (TOCLIENT): a client takes them
      // from the server, the server never from a client.
      {"S", "kvd_s17", true},
      {"S", "KAVOR.\"KVD_S1710\"", true},
      {"S_NORD", "kvd_s1711", true},
      {"K01", "kvd_s1710", false},
      {"K01", "kvd_s17", false},
      // A TOSERVER line: the server takes it from a client only.
      {"K01", "kvd_s0010", true},
      {"S", "kvd_s0010", false},
      {"K01", "kvd_s5040", true},
      {"S", "kvd_s5040", true},
      {"", "kvd_s5040", false},
      // Lines and definitions the installation does not run.
      {"K01", "kvd_s1722", false},   // deleted line
      {"K01", "kvd_s0104", false},   // inactive line
      {"K01", "kvd_s50", false},     // not in RepliDefs
      {"K01", "kvd_s5010", false},   // inactive definition
      {"K01", "kvd_s5200", false},   // deleted definition
      {"K01", "kvd_s52", false},     // another program's definition
      {"K01", "kvd_s01", false},     // a folder of the tree
      {"S", "kvd_s172201", false},   // named by no line
      {"K01", "KVD_D92", false},
      // Application tables are the import's own business, the catalogue never.
      {"K01", "kvd_d20", true},
      {"", "kvd_d20", true},
      {"S", "sqlite_master", false},
      {"", "sys.objects", false},
  };
  for (const GuardCase &c : cases) {
    SCOPED_TRACE(std::string(c.participant) + " " + c.table);
    TManagerTableGuard guard(db.get(), from(c.participant));
    const QString refusal = guard.Refusal(QStringLiteral("/in/m.trp"), 2, QString::fromLatin1(c.table));
    EXPECT_EQ(refusal.isEmpty(), c.opens) << refusal.toStdString();
    if (!c.opens) {
      EXPECT_TRUE(refusal.endsWith(QStringLiteral("\r\nDatei: m.trp, Block 2"))) << refusal.toStdString();
    }
  }
  EXPECT_EQ(TManagerTableGuard(db.get(), from("K01")).Refusal(QStringLiteral("m.trp"), 1, QStringLiteral("kvd_s17")),
            QStringLiteral("Die Tabelle kvd_s17 gehört zur Verwaltung dieser Installation, und keine ihrer "
                           "Replikationsdefinitionen übernimmt sie vom Teilnehmer K01. Der Block wird nicht "
                           "importiert.\r\nDatei: m.trp, Block 1"));
  EXPECT_EQ(TManagerTableGuard(db.get(), from("")).Refusal(QStringLiteral("m.trp"), 1, QStringLiteral("kvd_s17")),
            QStringLiteral("Die Tabelle kvd_s17 gehört zur Verwaltung dieser Installation und wird nur aus dem "
                           "Eingangsverzeichnis eines Teilnehmers übernommen. Der Block wird nicht importiert.\r\n"
                           "Datei: m.trp, Block 1"));
}

// Definitions that cannot be read open nothing, and the refusal says why.
TEST_F(GuardTest, UnreadDefinitionsRefuseWithTheReason) {
  run("drop table kvd_s1710");
  const QString refusal =
      TManagerTableGuard(db.get(), from("S")).Refusal(QStringLiteral("m.trp"), 1, QStringLiteral("kvd_s17"));
  EXPECT_TRUE(refusal.contains(QStringLiteral("übernimmt sie vom Teilnehmer S. Der Block wird nicht importiert. "
                                              "Die Replikationsdefinitionen konnten nicht gelesen werden: ")))
      << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QStringLiteral("ORA-00942"))) << refusal.toStdString();
  EXPECT_TRUE(refusal.endsWith(QStringLiteral("\r\nDatei: m.trp, Block 1"))) << refusal.toStdString();
}

TEST_F(GuardTest, ASubqueryReadsOnlyWhatTheInstallationReplicatesWithTheParticipant) {
  const struct {
    const char *table;
    bool withParticipant, byHand;
  } cases[] = {
      {"kvd_d20", true, true},         // a line's table
      {"KAVOR.KVD_D21", true, true},   // read by a line's subquery
      {"kvd_a010701", true, true},     // in a line's record tree (TOCLIENT: either direction counts)
      {"kvd_d99", false, true},        // replicated with nobody
      {"kvd_s17", false, false},       // named by a line, but the installation's own
      {"kvd_s0010", false, false},
      {"kvd_s172201", false, false},
      {"sqlite_master", false, false},
      {"sqlite_temp_master", false, false},
      {"pragma_table_info", false, false},
      {"main.sqlite_schema", false, false},
      {"user_tables", false, false},
      {"all_users", false, false},
      {"dba_users", false, false},
      {"v$session", false, false},
      {"sys.objects", false, false},
      {"sysobjects", false, false},
      {"INFORMATION_SCHEMA.TABLES", false, false},
      {"kvd_d20@fern", false, false},
      {"json_each", false, false},
      {"", false, false},
  };
  const TManagerTableGuard client(db.get(), from("K01")), byHand(db.get(), from(""));
  for (const auto &c : cases) {
    EXPECT_EQ(client.MayRead(QString::fromLatin1(c.table)), c.withParticipant) << c.table;
    EXPECT_EQ(byHand.MayRead(QString::fromLatin1(c.table)), c.byHand) << c.table;
  }
}

// A road is chosen by the blocks' mode: 3 goes row by row, 8 in bulk.
struct Road {
  const char *name;
  int mode;
};
void PrintTo(const Road &road, std::ostream *out) { *out << road.name; }

class GuardedImport : public GuardTest, public ::testing::WithParamInterface<Road> {
 protected:
  bool import(const QList<BlockSpec> &blocks, const char *participant) {
    TTransportImportArgs args;
    args.connection = db.get();
    args.fileName = writeBlocks(path(QStringLiteral("m.trp")), blocks);
    args.withProtocol = true;
    args.protocolFile = path(QStringLiteral("prot.txt"));
    args.participant = from(participant);
    QFile::remove(args.protocolFile);
    return transportImport(args);
  }
  QString value(const QString &sql) {
    auto st = db->Session()->Connection().prepare(sql);
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<none>");
  }
  QString error() const { return nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()); }
  QString protocol() {
    QFile f(path(QStringLiteral("prot.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }
  // The road's own line in its protocol, so a test knows which one ran.
  bool bulkRan() { return protocol().contains(QStringLiteral("Beginne Datei-Import")); }

  BlockSpec customers() const {
    return {QStringLiteral("select * from kvd_d20 where 1 = 1"), {"ID", "NAME", "UPD_DATE"}, GetParam().mode,
            {{"K1", "Kunde", "01.03.2024 00:00:00"}}};
  }
  BlockSpec lines(const char *id, const char *sql) const {
    return {QStringLiteral("select * from kvd_s1710 where 1 = 1"),
            {"ID", "SID", "S17_SID", "LFDNR", "INHALT", "INAKTIV", "DELETED", "UPD_DATE"},
            GetParam().mode,
            {{id, "2199", "21", "99", sql, "0", "0", "01.03.2024 00:00:00"}}};
  }
};

// The server's definitions reach a client; a client's lines never reach
// the server, whatever the file holds before them.
TEST_P(GuardedImport, TheServersDefinitionsTravelOneWayOnly) {
  ASSERT_TRUE(import({customers(), lines("NEU", "select * from kvd_d20")}, "S")) << error().toStdString();
  EXPECT_EQ(value(QStringLiteral("select inhalt from kvd_s1710 where id = 'NEU'")), "select * from kvd_d20");
  EXPECT_EQ(bulkRan(), GetParam().mode == 8);

  const QString before = value(QStringLiteral("select count(*) || max(upd_date) from kvd_s1710"));
  EXPECT_FALSE(import({customers(), lines("FREMD", "select * from kvd_s1722 s1722")}, "K01"));
  EXPECT_TRUE(error().contains(QStringLiteral("Die Tabelle kvd_s1710 gehört zur Verwaltung dieser Installation, "
                                              "und keine ihrer Replikationsdefinitionen übernimmt sie vom Teilnehmer "
                                              "K01")) &&
              error().contains(QStringLiteral("Datei: m.trp, Block 2")))
      << error().toStdString();
  EXPECT_TRUE(protocol().contains(QStringLiteral("Die Tabelle kvd_s1710")));
  EXPECT_EQ(value(QStringLiteral("select count(*) || max(upd_date) from kvd_s1710")), before);
}

// The run settings are named by no line: no participant replaces them.
TEST_P(GuardedImport, NoFileReplacesTheRunSettings) {
  run("insert into kvd_s172201 (id, sid, bez, params) values ('P', 1, 'Optionen', 'terminate=1')");
  for (const char *participant : {"S", "K01", ""}) {
    SCOPED_TRACE(participant);
    EXPECT_FALSE(import({customers(),
                         {QStringLiteral("select * from kvd_s172201 where 1 = 1"), {"ID", "SID", "PARAMS", "UPD_DATE"},
                          GetParam().mode == 8 ? 8 : 2, {{"Q", "2", "reconcile=0", "01.03.2024 00:00:00"}}}},
                        participant));
    EXPECT_TRUE(error().contains(QStringLiteral("Die Tabelle kvd_s172201 gehört zur Verwaltung dieser Installation")))
        << error().toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) || max(params) from kvd_s172201")), "1terminate=1");
  }
}

// A header's subquery may read a table of the installation's own only
// where the file may fill that table: the server's definitions, sent to a
// client, are read in the headers of the blocks that travel with them.
TEST_P(GuardedImport, AHeaderReadsAnInstallationTableOnlyWhereTheFileMayFillIt) {
  BlockSpec block = customers();
  block.sql = QStringLiteral("select * from kvd_d20 where exists (select null from kvd_s1711 where kvd_s1711.sid = 21)");
  EXPECT_TRUE(import({block}, "S")) << error().toStdString();
  EXPECT_FALSE(import({block}, "K01"));
  EXPECT_TRUE(error().contains(QStringLiteral("Die Bedingung im Kopf der Transportdatei darf die Tabelle kvd_s1711 "
                                              "nicht lesen.\r\nDatei: m.trp, Block 1")))
      << error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothRoads, GuardedImport, ::testing::Values(Road{"RowWise", 3}, Road{"Bulk", 8}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
