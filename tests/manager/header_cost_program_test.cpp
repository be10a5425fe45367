// A transport file whose header once took the check minutes to read (one
// subquery over thousands of tables with thousands of conditions) waits in
// a participant's input folder: "syncomat terminate" refuses it at once
// with exit code 1 and a FEHLER row naming file and block, the file stays,
// and the next run is not held: it ends the same way, at once.
#include <QElapsedTimer>

#include "replication/file/md5_sidecar.h"
#include "tests/manager/program_fixture.h"
#include "tests/slowdown.h"
#include "tests/replication/block_file.h"

namespace {

// "exists (select 1 from t0, t1, … where c = 1 and c = 1 …)" of about
// 135 KB, half of it tables.
QString manyTablesHeader() {
  QStringList tables, conditions;
  for (int i = 0; i < 11000; ++i) tables << QStringLiteral("t") + QString::number(i);
  for (int i = 0; i < 6000; ++i) conditions << QStringLiteral("c = 1");
  return QStringLiteral("select * from kvd_d20 where exists (select 1 from ") + tables.join(QStringLiteral(", ")) +
         QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")) + QLatin1Char(')');
}

class HeaderCostProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"in", "out"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    install(QStringLiteral("server"), 1,
            QStringLiteral("create table kvd_d20 (id varchar2(32) primary key, name varchar2(80), deleted number(3) "
                           "default 0, del_date date, del_user number(10), upd_date date);\r\n"
                           "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                           "values ('P1', 1001, 'K01', 'Gegenseite', '%1', '%2', '06:00', -1)")
                .arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
  }
};

TEST_F(HeaderCostProgram, ARefusedHeaderEndsTheRunAtOnceAndTheNextRunIsNotHeld) {
  const QString file = writeBlocks(path(QStringLiteral("in/REPLI_240307_140000_S_001_001.trp")),
                                   {{manyTablesHeader(), {"ID", "NAME"}, 5, {}}});
  ASSERT_TRUE(writeMd5File(file));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(runProgram(QStringLiteral("server")), 1) << output.data();
    EXPECT_LT(took.elapsed(), 30000 * testSlowdown());
    EXPECT_EQ(query(QStringLiteral("server"),
                    QStringLiteral("select count(*) from kvd_d1722 where code = 'FEHLER' and bez like 'Import%Fehler' "
                                   "and prot like '%Ungültige SQL-Anweisung im Kopf der Transportdatei: Eine "
                                   "Unterabfrage der Bedingung hat zu viele Tabellen%Datei: "
                                   "REPLI_240307_140000_S_001_001.trp, Block 1%'")),
              QString::number(run));
    EXPECT_TRUE(QFile::exists(file));
  }
}

}  // namespace
