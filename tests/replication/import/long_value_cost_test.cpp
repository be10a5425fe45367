// What a header's WHERE may cost on the embedded engine when the table
// holds a long value (16 MB, as an earlier block of the same file may
// bring): calls that compare it with each of their arguments end within
// a statement budget of one second, and a call that names it in many
// places stops at the statement's memory bound. Imported through the
// input folder, as a participant's file is.
#include <gtest/gtest.h>

#include <QFile>

#include "tests/replication/folder_import_fixture.h"

namespace {

// 16 MB of UTF-8: each comparison with it reads all of it.
const QString kLongName(8 << 20, QChar(0xe4));

class LongValueImport : public FolderImportTest {
 protected:
  void SetUp() override {
    FolderImportTest::SetUp();
    ASSERT_EQ(s(c->exec_script(QStringLiteral(
                  "create table KVD_T01 (id varchar2(32) primary key, name clob, upd_date date, deleted number(2) "
                  "default 0, del_date date, del_user varchar2(10));\r\n"
                  "insert into KVD_T01 (id, name) values ('1', 'eins');\r\n"))),
              "");
    auto insert = c->Session()->Connection().prepare(QStringLiteral("insert into KVD_T01 (id, name) values ('2', ?)"));
    ASSERT_TRUE(insert && insert->bindValue(0, DbValue(kLongName)) && insert->execute());
  }
};

// The name and then 120 texts; each of them compared with the long name.
QString withTexts(const char *function, const char *prefix) {
  QString call = QLatin1String(function) + QStringLiteral("(name");
  for (int i = 0; i < 120; ++i) call += QStringLiteral(", '%1%2'").arg(QString::fromUtf8(prefix)).arg(i);
  return call + QLatin1Char(')');
}

// The name and then count numbers: a text compared with a number is read
// as a number, the long name each time.
QString withNumbers(const char *function, int count) {
  QString call = QLatin1String(function) + QStringLiteral("(name");
  for (int i = 0; i < count; ++i) call += QStringLiteral(", %1").arg(i);
  return call + QLatin1Char(')');
}

// The condition count times, joined by OR.
QString orEach(int count, const QString &condition) {
  return QStringList(count, condition).join(QStringLiteral(" or "));
}

TEST_F(LongValueImport, ACallComparingEachArgumentEndsWithinTheBudget) {
  struct Case {
    QString where;
    const char *deleted;  // nullptr: refused by the budget
  };
  const Case cases[] = {
      // 1,260 and 1,250 comparisons of the long name with numbers, 63 and
      // 125 a call (a call takes at most 127 arguments): longer than the
      // budget of the sanitizer build too.
      {orEach(20, withNumbers("decode", 126) + QStringLiteral(" = 'x'")), nullptr},
      {orEach(10, withNumbers("greatest", 125) + QStringLiteral(" = 'x'")), nullptr},
      // Texts compare by their bytes up to the first that differs: the
      // long name stays the least throughout, at once.
      {withTexts("least", "\xc3\xb6") + QStringLiteral(" = 'x'"), ""},
      {QStringLiteral("decode(name, 'eins', 1, 2) = 1 or least(name, 'z') = 'z'"), "1,2"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.where.left(40).toStdString());
    ASSERT_TRUE(c->Session()->Connection().execute(QStringLiteral("update KVD_T01 set deleted = 0")));
    const QString file = softDeleteFile(k.where);
    ASSERT_FALSE(file.isEmpty());
    // A call that is only long must not be refused on a busy machine: the
    // default budget, and a small one for the refusals only.
    if (k.deleted) writeOptions({});
    else setStatementBudget(testSlowdown());
    qint64 cpuMs = 0;
    long grownKb = 0;
    const bool imported = importFolder(cpuMs, grownKb);
    if (!k.deleted) {
      EXPECT_LT(cpuMs, 2500 * testSlowdown());
    }
    if (k.deleted) {
      EXPECT_TRUE(imported) << s(repliProtocolText);
      EXPECT_EQ(s(softDeleted()), k.deleted);
      continue;
    }
    EXPECT_FALSE(imported);
    EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("ORA-01013"))) << s(repliProtocolText);
    EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Datei: cost.trp, Block 1"))) << s(repliProtocolText);
    EXPECT_EQ(softDeleted(), QString());
    EXPECT_TRUE(QFile::exists(file));
    QFile::remove(file);
    QFile::remove(md5FileName(file));
  }
}

// The engine reads a column into a register of its own for each argument
// that names it: a call naming the long name thirty times would hold 480
// MB (at the value limit of 800 MB and 127 arguments, 100 GB) before it
// could refuse its result. The statement's memory bound stops it after a
// few copies, within the budget, and the file's error row says why.
TEST_F(LongValueImport, ACallNamingALongValueOftenIsStoppedByItsMemoryBound) {
  QString where = QStringLiteral("'x' = name");
  for (int i = 0; i < 30; ++i) where += QStringLiteral(" || name");
  ASSERT_FALSE(softDeleteFile(where).isEmpty());
  // The default budget: the bound stops it long before the time would.
  qint64 cpuMs = 0;
  long grownKb = 0;
  EXPECT_FALSE(importFolder(cpuMs, grownKb));
  EXPECT_LT(cpuMs, 2500 * testSlowdown());
  // A few values' worth. The sanitizer keeps what is freed for a while,
  // so there the peak grows by all the import allocates: twice that.
  EXPECT_LT(grownKb, 4 * 16 * 1024 * (testSlowdown() > 1 ? 2 : 1));
  EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Datei: cost.trp, Block 1"))) << s(repliProtocolText);
  EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("braucht mehr Speicher"))) << s(repliProtocolText);
  EXPECT_EQ(softDeleted(), QString());
}

}  // namespace
