// What one long value costs the row-wise import in memory: a row of 32 MB
// read, compared with the row it replaces and written holds the value at
// most four times at once, and nothing of it stays once it is written.
// Measured by the process's peak memory, which the sanitizers' allocator
// distorts: skipped there.
#include <gtest/gtest.h>

#include <QFile>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "tests/replication/folder_import_fixture.h"

namespace {

constexpr int kValueBytes = 32 << 20;
// Four copies, and a few pages of the engine's cache and the import's
// buffers beside them.
constexpr double kAtMost = 4.1;

// A field of /proc/self/status in KB.
long statusKb(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Starts the peak anew at the memory the process holds now.
bool resetPeak() {
  const int refs = ::open("/proc/self/clear_refs", O_WRONLY);
  const bool reset = refs >= 0 && ::write(refs, "5", 1) == 1;
  if (refs >= 0) ::close(refs);
  return reset;
}

class LongValueCopies : public FolderImportTest, public ::testing::WithParamInterface<const char *> {
 protected:
  void SetUp() override {
    if (testSlowdown() > 1) GTEST_SKIP() << "the sanitizers' allocator holds freed memory";
    FolderImportTest::SetUp();
    // A database in a file, whose pages the engine keeps only a few of: one
    // in memory would hold the value itself.
    QFile empty(path(QStringLiteral("long.db")));  // an empty file is an empty database
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    c = newConnection(empty.fileName());
    ASSERT_TRUE(c->openConnection(true, false));
    ASSERT_EQ(s(c->exec_sql(QStringLiteral("create table KVD_T01 (ID varchar2(32) primary key, NAME varchar2(40), "
                                           "MEMO clob, DATA blob, UPD_DATE date)"))),
              "");
  }

  // A file of one row of key 1 in mode 3 whose column holds a value of
  // kValueBytes of the letter, changed at day.
  void writeRow(char letter, const char *day) {
    const QString column = QString::fromLatin1(GetParam());
    const QString file =
        writeBlocks(in + QStringLiteral("/long.trp"),
                    {{QStringLiteral("select * from KVD_T01 where 1 = 1"), {"ID", "NAME", column, "UPD_DATE"}, 3,
                      {{"1", "eins", QString(kValueBytes, QLatin1Char(letter)), QString::fromLatin1(day)}}}});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(writeMd5File(file));
  }

  // Imports the folder; the memory it took beyond what the process held
  // before, in values.
  double importedCopies() {
    if (!resetPeak()) return -1;
    const long before = statusKb("VmRSS:");
    qint64 ms = 0;
    long grownKb = 0;
    EXPECT_TRUE(importFolder(ms, grownKb)) << s(repliProtocolText);
    return double(statusKb("VmHWM:") - before) * 1024 / kValueBytes;
  }

  // The length of the column's value in row 1 and its first letter.
  QString stored() {
    auto st = c->Session()->Connection().prepare(QStringLiteral("select length(%1), substr(%1, 1, 1) from KVD_T01 "
                                                                "where id = '1'")
                                                     .arg(QString::fromLatin1(GetParam())));
    if (!st || !st->execute() || !st->next()) return QString();
    return st->value(0).toText() + QLatin1Char(' ') + QString::fromLatin1(st->value(1).toBytes());
  }
};

TEST_P(LongValueCopies, ARowIsHeldAtMostFourTimesAndNotKept) {
  const long start = statusKb("VmRSS:");
  writeRow('a', "01.01.2024 00:00:00");
  EXPECT_LT(importedCopies(), kAtMost);  // inserted
  EXPECT_EQ(s(stored()), QStringLiteral("%1 a").arg(kValueBytes).toStdString());
  writeRow('b', "02.01.2024 00:00:00");
  EXPECT_LT(importedCopies(), kAtMost);  // compared with the row it replaces, and written over it
  EXPECT_EQ(s(stored()), QStringLiteral("%1 b").arg(kValueBytes).toStdString());
  // What the allocator keeps of freed memory goes back first: a value the
  // import still held would stay.
  malloc_trim(0);
  EXPECT_LT(double(statusKb("VmRSS:") - start) * 1024 / kValueBytes, 0.5);
}

INSTANTIATE_TEST_SUITE_P(ClobAndBlob, LongValueCopies, ::testing::Values("MEMO", "DATA"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
