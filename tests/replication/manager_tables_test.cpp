// Transport files and the manager's own tables, on an installation's schema
// and on both import roads: a block over one of them is refused with a
// text naming file and block unless the installation's definitions name
// the table, and what a file brings cannot open the door for itself.
#include <gtest/gtest.h>

#include <QFile>

#include "data/ora_session.h"
#include "foundation/temp_folder.h"
#include "replication/manager_tables.h"
#include "replication/transport_import.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/manager/installation_schema.h"
#include "tests/replication/block_file.h"

namespace {

// A road is chosen by the blocks' mode: 3 goes row by row, 8 in bulk.
struct Road {
  // The name shown for the test instance and by PrintTo.
  const char *name;
  // The mode written into every block of the test's files.
  int mode;
};
void PrintTo(const Road &road, std::ostream *out) { *out << road.name; }

class ManagerTables : public ConnectionTest, public ::testing::WithParamInterface<Road> {
 protected:
  // Temp, protocol and user paths all point into the test folder. The empty i.db file is created
  // before newConnection opens it.
  void SetUp() override {
    ConnectionTest::SetUp();
    setTempFolder(dir.path() + QStringLiteral("/"));
    for (const char *name : {"GloProtPath", "GloUserPath"})
      nmqContext()->SetGloParamStr(QLatin1String(name), dir.path() + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));
    QFile(path(QStringLiteral("i.db"))).open(QIODevice::WriteOnly);
    db = newConnection(path(QStringLiteral("i.db")));
    ASSERT_TRUE(db->openConnection(true, false));
    // The schema is created at version 1 and must report no error.
    ASSERT_EQ(createManagerSchema(*db, 1), QString());
    // kvd_d20 is a customer table. kvd_s17 (sid 20) and its kvd_s1711 record form the definition
    // that line L1 then names, so blocks over kvd_d20 are allowed.
    run("create table kvd_d20 (id varchar2(32) primary key, name varchar2(80), upd_date date, del_date date);\r\n"
        "insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Kunden');\r\n"
        "insert into kvd_s1711 (id, sid, bez, s17_sid, typ) values ('S1711', 21, 'Kunden', 20, 3);\r\n");
    line("L1", 1, "select * from kvd_d20 d20", 0, 0);
    SetUnattendedImport(true);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    setTempFolder(QString());
    ConnectionTest::TearDown();
  }

  void run(const char *script) { ASSERT_EQ(db->exec_script(QString::fromUtf8(script)), QString()); }
  // Inserts a definition line under s17_sid 20; number fills both sid and lfdnr. The sql is placed
  // inside single quotes, so it must not contain one.
  void line(const char *id, int number, const char *sql, int inactive, int deleted) {
    ASSERT_EQ(db->exec_sql(QStringLiteral("insert into kvd_s1710 (id, sid, s17_sid, lfdnr, inhalt, inaktiv, deleted) "
                                          "values ('%1', %2, 20, %2, '%3', %4, %5)")
                               .arg(QLatin1String(id))
                               .arg(number)
                               .arg(QLatin1String(sql))
                               .arg(inactive)
                               .arg(deleted)),
              QString());
  }

  // The protocol file is removed first, so protocol() reads only this import's text.
  bool import(const QList<BlockSpec> &blocks) {
    TTransportImportArgs args;
    args.connection = db.get();
    args.fileName = writeBlocks(path(QStringLiteral("m.trp")), blocks);
    args.withProtocol = true;
    args.protocolFile = path(QStringLiteral("prot.txt"));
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

  // A harmless first block over a customer table, then one over table.
  QList<BlockSpec> customerThen(const QString &table, const QStringList &fields, const QStringList &row) {
    // The first block, over kvd_d20, is allowed because L1 names it, so a refusal of the second
    // table must be reported as Block 2.
    const int mode = GetParam().mode;
    return {{QStringLiteral("select * from kvd_d20 where 1 = 1"), {"ID", "NAME", "UPD_DATE"}, mode,
             {{"K1", "Kunde", "01.03.2024 00:00:00"}}},
            {QStringLiteral("select * from ") + table + QStringLiteral(" where 1 = 1"), fields, mode, {row}}};
  }

  std::unique_ptr<TnmqODACConnection> db;
};

TEST_P(ManagerTables, AreRefusedWhateverCaseOrOwnerTheNameCarries) {
  const QStringList fields{"ID", "UPD_DATE"};
  // The names mix upper and lower case across manager tables, and none is named by L1.
  for (const char *table : {"kvd_s1722", "KVD_S17", "kvd_s1710", "Kvd_S1711", "kvd_s50", "kvd_S00", "KVD_S99",
                            "kvd_d1722", "kvd_s0010"}) {
    const QString name = QString::fromLatin1(table), plain = name;
    SCOPED_TRACE(table);
    // The count is taken before the import so the refused block can be shown to insert nothing.
    const QString before = value(QStringLiteral("select count(*) from ") + plain);
    EXPECT_FALSE(import(customerThen(name, fields, {"X1", "01.03.2024 00:00:00"})));
    EXPECT_TRUE(error().contains(QStringLiteral("Die Tabelle ") + plain +
                                 QStringLiteral(" gehört zur Verwaltung dieser Installation und wird von keiner "
                                                "ihrer Replikationsdefinitionen genannt. Der Block wird nicht "
                                                "importiert.\r\nDatei: m.trp, Block 2")))
        << error().toStdString();
    EXPECT_TRUE(protocol().contains(QStringLiteral("Die Tabelle ") + plain));
    // The bulk road's line appears in the protocol only for mode 8, so each road really ran.
    EXPECT_EQ(bulkRan(), GetParam().mode == 8);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ") + plain), before);
  }
  // However a header may write the name, the guard compares it plainly.
  TManagerTableGuard guard(db.get());
  for (const char *table : {"KAVOR.kvd_s50", "\"KVD_S1722\"", " kavor.\"kvd_d1722\" "})
    EXPECT_FALSE(guard.Refusal(QStringLiteral("m.trp"), 1, QString::fromLatin1(table)).isEmpty()) << table;
  // The same owner prefix on a customer table named by L1 gives no refusal.
  EXPECT_TRUE(guard.Refusal(QStringLiteral("m.trp"), 1, QStringLiteral("KAVOR.kvd_d20")).isEmpty());
}

// A definition whose active line names kvd_s1711 opens its record tree
// (kvd_s17, kvd_s1710); inactive or deleted lines open nothing, and a
// line the file itself adds opens nothing for that file.
TEST_P(ManagerTables, OnlyActiveDefinitionLinesOpenATable) {
  // L2 is active and names kvd_s1711, which opens kvd_s17 and kvd_s1710. L3 is inactive and L4 is
  // deleted (-2), so kvd_s1722 and kvd_s50 stay closed.
  line("L2", 2, "select * from kvd_s1711 where typ = 3", 0, 0);
  line("L3", 3, "select * from kvd_s1722", 1, 0);
  line("L4", 4, "select * from kvd_s50", 0, -2);
  const QStringList lineFields{"ID", "SID", "S17_SID", "LFDNR", "INHALT", "INAKTIV", "DELETED", "UPD_DATE"};
  // Block 1 adds an active line naming kvd_s1722, yet block 2 over that table is still refused and
  // kvd_s1722 stays empty.
  const QStringList newLine{"L5", "5", "20", "5", "select * from kvd_s1722", "0", "0", "01.03.2024 00:00:00"};
  const int mode = GetParam().mode;
  EXPECT_FALSE(import({{QStringLiteral("select * from kvd_s1710 where 1 = 1"), lineFields, mode, {newLine}},
                       {QStringLiteral("select * from kvd_s1722 where 1 = 1"), {"ID", "OUT_PATH", "UPD_DATE"}, mode,
                        {{"P9", "/fremd", "01.03.2024 00:00:00"}}}}));
  EXPECT_TRUE(error().contains(QStringLiteral("Die Tabelle kvd_s1722 gehört zur Verwaltung")) &&
              error().contains(QStringLiteral("Datei: m.trp, Block 2")))
      << error().toStdString();
  EXPECT_EQ(value(QStringLiteral("select count(*) from kvd_s1722")), "0");

  // kvd_s50 is named only by the deleted line L4, so it stays refused.
  EXPECT_FALSE(import(customerThen(QStringLiteral("kvd_s50"), {"ID", "UPD_DATE"}, {"U1", "01.03.2024 00:00:00"})));
  EXPECT_TRUE(error().contains(QStringLiteral("Die Tabelle kvd_s50 gehört")));
  // kvd_s17 is opened through L2's record tree, so its row with sid 30 is imported.
  ASSERT_TRUE(import(customerThen(QStringLiteral("kvd_s17"), {"ID", "SID", "BEZ", "UPD_DATE"},
                                  {"S17B", "30", "verteilt", "01.03.2024 00:00:00"})))
      << error().toStdString();
  EXPECT_EQ(value(QStringLiteral("select bez from kvd_s17 where sid = 30")), "verteilt");
  EXPECT_EQ(bulkRan(), mode == 8);
}

// Mode 3 runs the row-wise road and mode 8 the bulk road.
INSTANTIATE_TEST_SUITE_P(BothRoads, ManagerTables, ::testing::Values(Road{"RowWise", 3}, Road{"Bulk", 8}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
