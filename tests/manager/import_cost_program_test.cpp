// The program as a scheduler starts it, with a file from a participant
// whose header's WHERE holds one call that would run for minutes: the run
// ends within the statement budget of its ini with exit code 1 and a
// protocol row naming the refusal, and the next run is not held by the
// pass lock but refuses the file again.
#include <QDir>
#include <QElapsedTimer>

#include "foundation/system_information.h"
#include "replication/file/archives.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/program_fixture.h"
#include "tests/slowdown.h"
#include "tests/replication/block_file.h"

namespace {

// A customer table with sixty names of 32,767 letters, and the server as
// the participant whose input folder is "in".
const QString kCustomers = QStringLiteral(
    "create table kvd_d20 (id varchar2(32) primary key, name clob, deleted number(3) default 0, "
    "mandant number(10) default -1, upd_user number(10), upd_date date, del_user number(10), del_date date);\r\n"
    "insert into kvd_d20 (id, name) with recursive n (x) as (select 1 from dual union all select x + 1 from n where "
    "x < 60) select 'K' || x, lpad('a', 32767, 'a') from n;\r\n"
    "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) values ('P1', 1001, 'S', "
    "'Server', '%1', '%2', '06:00', -1)");

class ImportCostProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"in", "out", "peer"}) QDir(dir.path()).mkdir(QLatin1String(folder));
    install(QStringLiteral("client"), 2, kCustomers.arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
    // The options the program reads are its user's copy of its ini.
    const QString user = path(QStringLiteral("client/user/")) + getUserName();
    ASSERT_TRUE(QDir().mkpath(user));
    write(user + QStringLiteral("/syncomat.ini"), "[Options]\nImportStatementTimeout=1\n");
  }

  // One block that marks deleted what its WHERE selects, packed with its
  // sidecar into the input folder as the server's export would.
  void dropBlock(const QString &where) {
    QString file = writeBlocks(path(QStringLiteral("peer/REPLI_240307_140000_S_001_001.trp")),
                               {{QStringLiteral("select * from kvd_d20 where ") + where,
                                 {QStringLiteral("ID"), QStringLiteral("NAME")}, 5, {}}});
    ASSERT_TRUE(writeMd5File(file));
    ASSERT_TRUE(zipFile(file, false, true, false, true));
    ASSERT_TRUE(QFile::rename(file, path(QStringLiteral("in/")) + QFileInfo(file).fileName()));
  }

  QString refusals() {
    return query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER' and "
                                                          "prot like '%ORA-01013%Datei: %Block 1%'"));
  }
};

// Each name is tried at each of its letters for 10,000 more (the "_" keeps
// the search from skipping ahead by its bytes): two seconds
// a row, two minutes for the table, in one statement.
TEST_F(ImportCostProgram, ALongCallEndsWithinTheBudgetAndTheNextRunIsNotHeld) {
  dropBlock(QStringLiteral("name like '%' || lpad('a', 10000, 'a') || '_b%'"));
  for (const char *count : {"1", "2"}) {
    SCOPED_TRACE(count);
    QElapsedTimer took;
    took.start();
    output.clear();
    EXPECT_EQ(runProgram(QStringLiteral("client")), 1) << output.data();
    EXPECT_LT(took.elapsed(), 20000 * testSlowdown());
    EXPECT_FALSE(QString::fromUtf8(output).contains(QStringLiteral("läuft bereits"))) << output.data();
    EXPECT_EQ(refusals(), QLatin1String(count)) << output.data();
  }
  EXPECT_EQ(query(QStringLiteral("client"), QStringLiteral("select count(*) from kvd_d20 where deleted <> 0")), "0");
  EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList({QStringLiteral("*.trp")}, QDir::Files).size(), 1);
}

}  // namespace
