// A record tree's details that the file no longer carries, when the file
// fails after its tree and is imported again.
#include <gtest/gtest.h>

#include "data/ora_session.h"
#include "platform/db/sqlite_driver.h"
#include "replication/import/transport_import.h"
#include "tests/replication/block_file.h"
#include "tests/replication/repli_fixture.h"

namespace {

class FailedFileDetails : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    nmqContext()->SetGloParamStr(QStringLiteral("GloSSID"), QStringLiteral("77"));
    SqliteConnection::setReportedVersion(QStringLiteral("12.1.0.2.0"));  // the row-wise road
    SetUnattendedImport(true);
  }
  void TearDown() override {
    SetUnattendedImport(false);
    SqliteConnection::setReportedVersion(QString());
    RepliTest::TearDown();
  }

  bool import(TnmqODACConnection *db, const QList<BlockSpec> &blocks) {
    TTransportImportArgs args;
    args.connection = db;
    args.fileName = writeBlocks(path(QStringLiteral("t.trp")), blocks);
    return transportImport(args);
  }

  static QString rows(TnmqODACConnection *db, const QString &sql) {
    auto st = db->Session()->Connection().prepare(sql);
    if (!st || !st->execute()) return QStringLiteral("<error>");
    QStringList out;
    while (st->next()) out << st->value(0).toText() + QLatin1Char(' ') + st->value(1).toText();
    return out.join(QLatin1Char('|'));
  }
};

// The root changed at the sender, which removed d2. The first import fails
// in a later block, after the tree's blocks were committed; the same file
// imported again writes the tree's root again (mode 4), so d2 is marked
// then; the failed file itself marks nothing, as a later block might have
// carried d2 to another root.
TEST_F(FailedFileDetails, ADetailTheFileLacksGoesWhenTheFileIsImportedAgain) {
  auto db = newConnection(QStringLiteral(":memory:"));
  ASSERT_TRUE(db->openConnection(true, false));
  ASSERT_EQ(db->exec_script(QStringLiteral(
                "create table KVD_C10 (id varchar2(32) primary key, name varchar2(20), upd_date date, del_date date, "
                "del_user number(10), deleted number(3) default 0);\r\n"
                "create table KVD_C11 (id varchar2(32) primary key, c10_id varchar2(32), name varchar2(20), "
                "upd_date date, del_date date, del_user number(10), deleted number(3) default 0);\r\n"
                "insert into KVD_C10 (id, name, upd_date) values ('r1', 'alt', to_date('01.03.2024', 'dd.mm.yyyy'));\r\n"
                "insert into KVD_C11 (id, c10_id, name, upd_date) values ('d1', 'r1', 'eins', "
                "to_date('01.02.2024', 'dd.mm.yyyy'));\r\n"
                "insert into KVD_C11 (id, c10_id, name, upd_date) values ('d2', 'r1', 'zwei', "
                "to_date('01.02.2024', 'dd.mm.yyyy'))")),
            QString());
  const QList<BlockSpec> tree{
      {QStringLiteral("select * from KVD_C10 where id = 'r1'"), {"ID", "NAME", "UPD_DATE", "DEL_DATE", "DELETED"}, 4,
       {{"r1", "neu", "06.03.2024 23:30:00", "", "0"}}, "ID", "", "r1"},
      {QStringLiteral("select * from KVD_C11 where c10_id = 'r1'"),
       {"ID", "C10_ID", "NAME", "UPD_DATE", "DEL_DATE", "DELETED"}, 4,
       {{"d1", "r1", "eins", "01.02.2024 00:00:00", "", "0"}}, "ID", "C10_ID", "r1"}};
  // A block whose key names no column of its table ends the file.
  const BlockSpec broken{QStringLiteral("select * from KVD_C10 where 1 = 1"), {"ID", "NAME"}, 8, {{"r2", "x"}},
                         "KEINE_SPALTE"};
  EXPECT_FALSE(import(db.get(), tree + QList<BlockSpec>{broken}));
  EXPECT_EQ(rows(db.get(), QStringLiteral("select name, deleted from KVD_C10")), QStringLiteral("neu 0"));
  EXPECT_EQ(rows(db.get(), QStringLiteral("select id, deleted from KVD_C11 order by id")), QStringLiteral("d1 0|d2 0"));
  ASSERT_TRUE(import(db.get(), tree)) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  EXPECT_EQ(rows(db.get(), QStringLiteral("select id, deleted from KVD_C11 order by id")), QStringLiteral("d1 0|d2 -2"));
}

}  // namespace
