// The program as a scheduler starts it, on a client whose customer table
// has LIKE in its schema (a partial index and a CHECK constraint made by
// the program, a view made straight on the file): the server's file is
// imported, and the run ends with exit code 0.
#include <QDir>

#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"

namespace {

const QString kClient = QStringLiteral(
    "create table kvd_d20 (id varchar2(32) primary key, name varchar2(80) check (name not like '%;%'), "
    "deleted number(3) default 0, mandant number(10) default -1, upd_user number(10), upd_date date, "
    "del_user number(10), del_date date);\r\n"
    "create index kvd_d20_lager on kvd_d20 (name) where name like 'Lager%';\r\n"
    "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) values ('P1', 1001, 'S', "
    "'Server', '%1', '%2', '06:00', -1)");

class SchemaLikeProgram : public ProgramTest {};

TEST_F(SchemaLikeProgram, FileIsImportedIntoATableWithLikeInItsSchema) {
  for (const char *folder : {"in", "out", "peer"}) QDir(dir.path()).mkdir(QLatin1String(folder));
  install(QStringLiteral("client"), 2, kClient.arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
  execute(QStringLiteral("client"), QStringLiteral("create view kvd_v20 as select id from kvd_d20 where name like 'lager%'"));
  QString file = writeBlocks(path(QStringLiteral("peer/REPLI_240307_140000_S_001_001.trp")),
                             {{QStringLiteral("select * from kvd_d20"),
                               {QStringLiteral("ID"), QStringLiteral("NAME")},
                               0,
                               {{QStringLiteral("K1"), QStringLiteral("Lager Nord")},
                                {QStringLiteral("K2"), QStringLiteral("Werk Süd")}}}});
  ASSERT_TRUE(writeMd5File(file));
  ASSERT_TRUE(zipFile(file, false, true, false, true));
  ASSERT_TRUE(QFile::rename(file, path(QStringLiteral("in/")) + QFileInfo(file).fileName()));

  EXPECT_EQ(runProgram(QStringLiteral("client")), 0) << output.data();
  EXPECT_EQ(errorRows(QStringLiteral("client")), QStringList()) << output.data();
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select name from kvd_d20 order by name")),
            QStringLiteral("Lager Nord,Werk Süd"));
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_v20")), QStringLiteral("1"));
  EXPECT_EQ(rowTexts(QStringLiteral("client"), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
  EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList({QStringLiteral("*.trp")}, QDir::Files), QStringList());
}

}  // namespace
