// The SQL-log viewer's name: the caption by default, the run's own in tests.
#include <gtest/gtest.h>

#include "foundation/sql_log_viewer.h"

namespace {

TEST(SqlLogViewerTest, CaptionUnlessANameWasSet) {
  const QString run = sqlLogViewerName();
  EXPECT_TRUE(run.startsWith(QStringLiteral("nmq-test-sql-log-"))) << run.toStdString();
  setSqlLogViewerName(QString());
  EXPECT_EQ(sqlLogViewerName(), QStringLiteral("KAVOR SQL Log"));
  setSqlLogViewerName(run);
  EXPECT_EQ(sqlLogViewerName(), run);
}

}  // namespace
