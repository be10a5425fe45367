// What one header's WHERE may cost on the embedded engine: calls of the
// admitted functions whose plain work would take minutes or gigabytes,
// through the import of an input folder. Each block is imported correctly
// or refused with a protocol row naming file and block, within a few
// seconds of processor time (a refusal by the statement budget, one
// second there, within that and a margin), and the memory of the process
// grows by no more than a value's worth.
#include <gtest/gtest.h>

#include <QFile>

#include "tests/replication/folder_import_fixture.h"

namespace {

struct CostCase {
  const char *name;
  const char *where;
  // The ids marked deleted by an import, or nullptr: refused with reason.
  const char *deleted;
  const char *reason;
};

void PrintTo(const CostCase &c, std::ostream *os) { *os << c.name; }

// Rows with names of 32,767 letters, one that ends differently, a short one.
const QString kRows = QStringLiteral(
    "create table KVD_T01 (id varchar2(32) primary key, name clob, upd_date date, deleted number(2) default 0, "
    "del_date date, del_user varchar2(10));\r\n"
    "insert into KVD_T01 (id, name) values ('1', 'eins');\r\n"
    "insert into KVD_T01 (id, name) values ('2', lpad('a', 20000, 'a') || 'b');\r\n"
    "insert into KVD_T01 (id, name) values ('3', lpad('a', 32767, 'a'));\r\n"
    "insert into KVD_T01 (id, name) values ('4', lpad('a', 32767, 'a'));\r\n"
    "insert into KVD_T01 (id, name) values ('5', lpad('a', 32767, 'a'));\r\n");

class ImportCostTest : public FolderImportTest, public ::testing::WithParamInterface<CostCase> {
 protected:
  void SetUp() override {
    FolderImportTest::SetUp();
    ASSERT_EQ(s(c->exec_script(kRows)), "");
  }
};

// A soft delete (mode 5) over the rows the WHERE selects.
TEST_P(ImportCostTest, EndsWithinTheBudgetImportedOrRefused) {
  const CostCase &c = GetParam();
  const QString file = softDeleteFile(QString::fromUtf8(c.where));
  ASSERT_FALSE(file.isEmpty());
  // Only a refusal by the budget has a small one: what is merely long
  // may take longer than a second of the clock on a busy machine.
  if (c.reason && qstrncmp(c.reason, "ORA-01013", 9) == 0) setStatementBudget(testSlowdown());
  qint64 cpuMs = 0;
  long grownKb = 0;
  const bool imported = importFolder(cpuMs, grownKb);
  EXPECT_LT(cpuMs, 2500 * testSlowdown());
  EXPECT_LT(grownKb, 256 * 1024);
  if (c.deleted) {
    EXPECT_TRUE(imported) << s(repliProtocolText);
    EXPECT_EQ(s(softDeleted()), c.deleted);
    EXPECT_FALSE(QFile::exists(file));
    return;
  }
  EXPECT_FALSE(imported);
  EXPECT_TRUE(repliProtocolText.contains(QString::fromUtf8(c.reason))) << s(repliProtocolText);
  EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Datei: cost.trp, Block 1"))) << s(repliProtocolText);
  EXPECT_EQ(softDeleted(), QString());
  EXPECT_TRUE(QFile::exists(file));
}

// Twenty searches of 10,000 letters and more, in the same WHERE.
const std::string kManyCalls = [] {
  std::string where;
  for (int i = 0; i < 20; ++i)
    where += "instr(name, 'b' || lpad('a', " + std::to_string(10000 - i) + ", 'a')) > 0 or ";
  return where + "name = 'eins'";
}();

INSTANTIATE_TEST_SUITE_P(
    Import, ImportCostTest,
    ::testing::Values(
        // A replace that grows to 9.8 MB, searched for a text of 10,001
        // letters: an hour of work at the value limit.
        CostCase{"InstrInAGrownReplace",
                 "instr(replace(lpad('a', 32767, 'a'), 'a', lpad('a', 300, 'a')), 'b' || lpad('a', 10000, 'a')) > 0",
                 nullptr, "too big"},
        // A replace of a replace: 66 GB.
        CostCase{"ReplaceOfAReplace",
                 "length(replace(replace(lpad('a', 4000, 'a'), 'a', lpad('a', 4000, 'a')), 'a', lpad('a', 4000, "
                 "'a'))) > 0",
                 nullptr, "too big"},
        CostCase{"LikeWithALongTail", "name like '%' || lpad('a', 10000, 'a') || 'b'", "2", nullptr},
        // Each name tried at each of its letters (a run with "_" is not
        // searched as bytes): 2 * 10^8 comparisons a row.
        CostCase{"LikeTriedAtEveryLetter", "name like '%' || lpad('a', 10000, 'a') || '_b%' or name = 'eins'", nullptr,
                 "ORA-01013"},
        CostCase{"TrimsWithALongSet",
                 "ltrim(name, lpad('b', 32766, 'b') || 'a') is null and rtrim(name, lpad('c', 32766, 'c') || 'a') "
                 "is null",
                 "3,4,5", nullptr},
        CostCase{"NestedCalls", "instr(lower(upper(name)), lpad('a', 10000, 'a') || 'b', -1) > 0", "2", nullptr},
        CostCase{"ManyCallsInOneWhere", kManyCalls.c_str(), "1", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
