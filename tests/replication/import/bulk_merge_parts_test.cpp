// The parts of a block's MERGE on the embedded engine: a part that runs
// out of its statement's budget is given again in smaller parts, from a
// single row on, so that every loaded row goes in exactly once; a row that
// alone runs out ends the parts.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "platform/db/sqlite_driver.h"
#include "replication/import/bulk_merge_parts.h"

namespace {

constexpr int kRows = 1000;

class BulkMergeParts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    DbConnectParams p;
    p.database = dir.filePath(QStringLiteral("parts.db"));
    p.createIfMissing = true;
    ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
    ASSERT_TRUE(db.execute(QStringLiteral("create table wkd_imp_1 (id varchar2(32))")));
    ASSERT_TRUE(db.execute(QStringLiteral("insert into wkd_imp_1 (id) with recursive n (x) as (select 1 union all "
                                          "select x + 1 from n where x < %1) select 'K' || x from n")
                               .arg(kRows)));
  }

  // Gives the parts of the block; a part runs out when it holds a slow row
  // and more rows, or a row too slow alone. Counts how often each row went
  // in; false when the parts ended at a row too slow alone.
  bool mergeAll(const std::set<qint64> &slow, const std::set<qint64> &tooSlow, std::map<qint64, int> &merged,
                int &shrunk) {
    TBulkMergeParts parts(db, QStringLiteral("wkd_imp_1"));
    static const QRegularExpression range(QStringLiteral("^rowid BETWEEN (\\d+) AND (\\d+)$"));
    shrunk = 0;
    for (QString rows; parts.next(rows);) {
      const QRegularExpressionMatch m = range.match(rows);
      EXPECT_TRUE(m.hasMatch()) << rows.toStdString();
      const qint64 from = m.captured(1).toLongLong(), to = m.captured(2).toLongLong();
      const auto holds = [&](const std::set<qint64> &places) {
        const auto it = places.lower_bound(from);
        return it != places.end() && *it <= to;
      };
      if (holds(tooSlow) || (holds(slow) && to > from)) {
        if (!parts.shrink()) return false;
        ++shrunk;
        continue;
      }
      for (qint64 row = from; row <= to; ++row) ++merged[row];
      parts.merged();
    }
    return true;
  }

  QTemporaryDir dir;
  SqliteConnection db;
};

TEST_F(BulkMergeParts, APartThatRunsOutGoesAgainInSmallerPartsAndEachRowGoesInOnce) {
  std::map<qint64, int> merged;
  int shrunk = 0;
  ASSERT_TRUE(mergeAll({1, 2, 3, 57, 58, 700}, {}, merged, shrunk));
  EXPECT_GT(shrunk, 0);
  ASSERT_EQ(merged.size(), size_t(kRows));
  for (const auto &[row, times] : merged) ASSERT_EQ(times, 1) << row;

  // A row that runs out alone ends the parts; the rows before it went in once.
  merged.clear();
  EXPECT_FALSE(mergeAll({}, {420}, merged, shrunk));
  EXPECT_LT(merged.size(), size_t(420));
  for (const auto &[row, times] : merged) {
    ASSERT_LT(row, 420);
    ASSERT_EQ(times, 1) << row;
  }
}

// A part of several rows is bounded by the writers' turn as well, a single
// row by the statement's budget alone; after a part ran out, quick parts
// grow at most twofold from one to the next.
TEST_F(BulkMergeParts, APartOfSeveralRowsHoldsTheLockForTheWritersTurnAtMost) {
  TBulkMergeParts parts(db, QStringLiteral("wkd_imp_1"));
  QString rows;
  ASSERT_TRUE(parts.next(rows));
  EXPECT_EQ(parts.budgetMs(60000), kWritersTurnMs);
  EXPECT_EQ(parts.budgetMs(500), 500);
  EXPECT_EQ(parts.budgetMs(0), kWritersTurnMs);
  ASSERT_TRUE(parts.shrink());
  ASSERT_TRUE(parts.next(rows));
  EXPECT_EQ(rows.toStdString(), "rowid BETWEEN 1 AND 1");
  EXPECT_EQ(parts.budgetMs(60000), 60000);
  EXPECT_EQ(parts.budgetMs(0), 0);
  static const QRegularExpression range(QStringLiteral("^rowid BETWEEN (\\d+) AND (\\d+)$"));
  qint64 last = 1;
  for (int i = 0; i < 5; ++i) {
    parts.merged();
    ASSERT_TRUE(parts.next(rows));
    const QRegularExpressionMatch m = range.match(rows);
    ASSERT_TRUE(m.hasMatch()) << rows.toStdString();
    const qint64 size = m.captured(2).toLongLong() - m.captured(1).toLongLong() + 1;
    EXPECT_LE(size, 2 * last) << rows.toStdString();
    last = size;
  }
}

}  // namespace
