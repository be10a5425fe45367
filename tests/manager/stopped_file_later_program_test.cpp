// A file its budget stops, and the passes that go on with it: one tree
// root of many slow details, whose error row says truly that the next
// pass gets further; passes days apart with a short ImportLogDays.
#include <QDir>

#include "foundation/system_information.h"
#include "replication/file/md5_sidecar.h"
#include "tests/manager/program_fixture.h"
#include "tests/replication/block_file.h"
#include "tests/slowdown.h"

namespace {

const QString kFile = QStringLiteral("REPLI_240307_140000_S_001_001.trp");

// Builds rows R<first> through R<last>, each with NR -1, a NOTIZ of `text` 'a' characters and a
// BEM pattern of '%', `pattern` 'a's and 'b%'. Because NR is negative, the check in SetUp falls
// through to `notiz not like bem`. NOTIZ holds no 'b', so every row passes, but only after that
// long text has been matched against the long pattern.
QList<QStringList> slowRows(int first, int last, int text, int pattern, const QString &root = {},
                            const QString &date = QStringLiteral("07.03.2024 14:00:00")) {
  const QString notiz(text, QLatin1Char('a'));
  const QString bem = QLatin1Char('%') + QString(pattern, QLatin1Char('a')) + QStringLiteral("b%");
  QList<QStringList> values;
  for (int i = first; i <= last; ++i)
    values << QStringList{QStringLiteral("R%1").arg(i), QStringLiteral("-1"), notiz, bem, date, root};
  return values;
}
// The column list follows the order of the values slowRows produces, so the two must change
// together.
BlockSpec slowBlock(int mode, const QList<QStringList> &rows) {
  return {QStringLiteral("select * from kvd_d30"), {"ID", "NR", "NOTIZ", "BEM", "UPD_DATE", "D40_ID"}, mode, rows};
}
// A tree root with its details (rows of kvd_d30) in mode 4.
QList<BlockSpec> tree(const QString &id, const QString &date, QList<QStringList> details) {
  QList<BlockSpec> blocks;
  blocks.append(BlockSpec(QStringLiteral("select * from kvd_d40 where id = '%1'").arg(id), {"ID", "NAME", "UPD_DATE"}, 4,
                          {{id, QStringLiteral("Wurzel"), date}}, QStringLiteral("id"), QString(), id));
  BlockSpec d = slowBlock(4, details);
  // The details are selected through :PARENT_VALUE and linked by d40_id to the root's id, so each
  // detail belongs to the root block appended just before.
  d.sql = QStringLiteral("select * from kvd_d30 where d40_id = :PARENT_VALUE");
  d.key = QStringLiteral("id");
  d.link = QStringLiteral("d40_id");
  d.linkValue = id;
  blocks.append(d);
  return blocks;
}

// The first test drops 3 * kSlow = 1800 such rows and the second drops kSlow = 600. Each row
// carries a 2000-character text against an 800-character pattern.
constexpr int kSlow = 600, kText = 2000, kPattern = 800;

class StoppedFileLater : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The in and out folders must exist before install(), which writes their paths into the
    // kvd_s1722 row.
    for (const char *folder : {"in", "out"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    install(QStringLiteral("client"), 2,
            QStringLiteral("create table kvd_d30 (id varchar2(32) primary key, nr number(10), notiz clob, "
                           "bem varchar2(4000), deleted number(3) default 0, del_date date, del_user number(10), "
                           "upd_date date, d40_id varchar2(32), check (nr is null or nr >= 0 or notiz not like bem));\r\n"
                           "create table kvd_d40 (id varchar2(32) primary key, name varchar2(80), "
                           "deleted number(3) default 0, del_date date, del_user number(10), upd_date date);\r\n"
                           "insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                           "values ('P1', 1001, 'S', 'Server', '%1', '%2', '06:00', -1)")
                .arg(path(QStringLiteral("in")), path(QStringLiteral("out"))));
    // The triggers add one kvd_d31 row for every insert or update of kvd_d30. A detail written
    // twice therefore shows up there even when kvd_d30 itself still holds it once.
    execute(QStringLiteral("client"),
            QStringLiteral("create table kvd_d31 (id varchar2(32));"
                           "create trigger kvd_d30_i after insert on kvd_d30 begin insert into kvd_d31 values (new.id); end;"
                           "create trigger kvd_d30_u after update on kvd_d30 begin insert into kvd_d31 values (new.id); end;"
));
  }
  // Both timeouts are multiplied by testSlowdown(). With a factor of 1, writeOptions(60, 1) gives
  // a single statement up to 60 seconds but the whole file only 1 second, so the file budget is
  // what stops an import.
  void writeOptions(int statementSeconds, int fileSeconds) {
    const QString user = path(QStringLiteral("client/user/")) + getUserName();
    ASSERT_TRUE(QDir().mkpath(user));
    write(user + QStringLiteral("/syncomat.ini"),
          "[Options]\nImportStatementTimeout=" + QByteArray::number(statementSeconds * testSlowdown()) +
              "\nImportFileTimeout=" + QByteArray::number(fileSeconds * testSlowdown()) + "\n");
  }
  // The md5 sidecar is written next to the transport file; an empty path from writeBlocks fails
  // the test before that.
  void drop(const QList<BlockSpec> &blocks, const QString &name = kFile) {
    const QString file = writeBlocks(path(QStringLiteral("in/")) + name, blocks);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
  }
  // True while any .trp file is still in in/, meaning the dropped file has not been fully
  // imported.
  bool waiting() const {
    return !QDir(path(QStringLiteral("in"))).entryList({QStringLiteral("*.trp")}, QDir::Files).isEmpty();
  }
  QString q(const QString &sql) { return query(QStringLiteral("client"), sql); }
  // Takes the newest FEHLER row in rowid order; it is empty when there is none.
  QString lastError() {
    const QStringList rows = rowTexts(QStringLiteral("client"),
                                      QStringLiteral("select prot from kvd_d1722 where code = 'FEHLER' order by rowid"));
    return rows.isEmpty() ? QString() : rows.last();
  }
  // With 1800 rows, kvd_d31 must read "1800/1800". A repeated insert or update would raise the
  // first number above the distinct count.
  void expectEachRowOnce(int rows) {
    EXPECT_EQ(q(QStringLiteral("select count(*) from kvd_d30 where deleted = 0")), QString::number(rows));
    EXPECT_EQ(q(QStringLiteral("select count(*) || '/' || count(distinct id) from kvd_d31")),
              QStringLiteral("%1/%1").arg(rows));
  }
};

// The error text a stopped file is expected to leave while it is still to be continued.
const QString kGoesOn = QStringLiteral(
    "Was die Datei bis dahin brachte, ist gespeichert; der nächste Lauf setzt ihren Import dort fort.");

// One root with many slow details: each pass keeps the details it wrote
// and the next one gets further, and its error row says so.
TEST_F(StoppedFileLater, ATreeRootOfManySlowDetailsSaysEachPassGoesOn) {
  writeOptions(60, 1);
  drop(tree(QStringLiteral("W1"), QStringLiteral("07.03.2024 14:00:00"),
            slowRows(1, 3 * kSlow, kText, kPattern, QStringLiteral("W1"))));
  // At most 40 passes are run. Output is cleared per pass, and every pass that leaves the file
  // waiting must have logged kGoesOn.
  for (int passes = 0; passes < 40 && waiting(); ++passes) {
    output.clear();
    runProgram(QStringLiteral("client"));
    if (waiting()) {
      EXPECT_TRUE(lastError().contains(kGoesOn)) << lastError().toStdString();
    }
  }
  EXPECT_FALSE(waiting());
  expectEachRowOnce(3 * kSlow);
}

// Passes two days apart with ImportLogDays=1: the note of how far the
// stopped file got outlives the setting, so each pass goes on after it
// and no row is written twice (an append without keys would double).
class StoppedFileDaysApart : public StoppedFileLater, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedFileDaysApart, EachRowWrittenOnce) {
  writeOptions(60, 1);
  {
    // This appends to the client's own syncomat.ini, not to the per-user file writeOptions wrote.
    QFile ini(path(QStringLiteral("client/syncomat.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[Options]\nImportLogDays=1\n");
  }
  drop({slowBlock(GetParam(), slowRows(1, kSlow, kText, kPattern))});
  // Runs on days 1, 3, 5 up to 29, at most 15 passes, each two days after the last with the day
  // zero-padded into NMQ_CLOCK_AT. The one-day log setting has thus always run out between passes.
  for (int day = 1; day < 30 && waiting(); day += 2) {
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), QStringLiteral("2026-12-%1 06:00:00").arg(day, 2, 10, QLatin1Char('0')));
    runProgram(QStringLiteral("client"), env);
  }
  EXPECT_FALSE(waiting());
  EXPECT_EQ(q(QStringLiteral("select count(*) from kvd_d30")), QString::number(kSlow));
  // kvd_d31 counts inserts and updates alike, so it equals kSlow only if no row was written a
  // second time.
  EXPECT_EQ(q(QStringLiteral("select count(*) from kvd_d31")), QString::number(kSlow));
}

// Mode 0 runs as Append and mode 9 as MergeAlways; the lambda turns each into the test name's
// suffix.
INSTANTIATE_TEST_SUITE_P(Modes, StoppedFileDaysApart, ::testing::Values(0, 9),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return info.param == 0 ? std::string("Append") : std::string("MergeAlways");
                         });

}  // namespace
