// The runs an installation keeps with its participants' stamps, on the
// embedded engine with the manager's schema: each stamp keeps its run, a
// participant's runs stay for the days kept and the last three of them
// however old, a stamp written again in its second replaces its run, a
// stamp taken back forgets its run; the run that set a stamp is found by
// its second, and an identity that staged runs is known.
#include "replication/bookkeeping/stamped_runs.h"

#include "data/db_utils.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "replication/bookkeeping/own_table_queries.h"
#include "tests/manager/installation_database.h"

namespace {

class StampedRuns : public InstallationDatabaseTest {
 protected:
  static TDateTime at(int day, int hour) { return EncodeDate(2024, 3, day) + EncodeTime(hour, 0, 0, 0); }
  static QString shown(TDateTime value) {
    return value == 0.0 ? QStringLiteral("-") : FormatDateTime(QStringLiteral("dd.mm. hh:nn"), value);
  }

  // The participant's kept runs, the latest first, each as "run|identity|bound".
  QStringList kept(const QString &code, int latest = kKeptStampedRuns) {
    QList<TStampedRun> runs;
    QString error;
    EXPECT_TRUE(readStampedRuns(connection.get(), code, runs, error, latest)) << error.toStdString();
    QStringList shownRuns;
    for (const TStampedRun &run : runs) shownRuns << shown(run.runTime) + u'|' + run.stagedBy + u'|' + shown(run.exportFrom);
    return shownRuns;
  }

  // The run kept with its stamp, then the participant's older runs pruned.
  void keep(const QString &code, const TStampedRun &run, int days = 2) {
    QString error;
    ASSERT_TRUE(keepStampedRun(connection.get(), code, run, error)) << error.toStdString();
    ASSERT_TRUE(pruneStampedRuns(connection.get(), code, days, error)) << error.toStdString();
  }

};

TEST_F(StampedRuns, EachStampKeepsItsRunAndTheRunsOfTheDaysKeptStay) {
  keep(QStringLiteral("K02"), {at(1, 6), QStringLiteral("a1"), at(1, 0)});
  for (int day = 2; day <= 5; ++day) keep(QStringLiteral("K01"), {at(day, 6), QStringLiteral("a1"), at(day - 1, 0)});
  // The same second stamped again, by a standby.
  keep(QStringLiteral("K01"), {at(5, 6), QStringLiteral("b2"), at(4, 0)});
  EXPECT_EQ(kept(QStringLiteral("K01")),
            (QStringList{"05.03. 06:00|b2|04.03. 00:00", "04.03. 06:00|a1|03.03. 00:00", "03.03. 06:00|a1|02.03. 00:00"}));
  EXPECT_EQ(kept(QStringLiteral("K02")), QStringList{"01.03. 06:00|a1|01.03. 00:00"});

  QList<TStampedRun> runs;
  QString error;
  ASSERT_TRUE(readStampedRuns(connection.get(), QStringLiteral("K01"), runs, error));
  EXPECT_EQ(shown(earliestExportFrom(runs)), QStringLiteral("02.03. 00:00"));
  ASSERT_NE(stampingRun(runs, at(5, 6)), nullptr);
  EXPECT_EQ(stampingRun(runs, at(5, 6))->stagedBy, QStringLiteral("b2"));
  // A stamp no kept run set, as an operator sets one.
  EXPECT_EQ(stampingRun(runs, at(5, 6) + EncodeTime(0, 0, 1, 0)), nullptr);

  // A stamp taken back.
  ASSERT_TRUE(forgetStampedRun(connection.get(), QStringLiteral("K01"), at(5, 6), error)) << error.toStdString();
  EXPECT_EQ(kept(QStringLiteral("K01")), (QStringList{"04.03. 06:00|a1|03.03. 00:00", "03.03. 06:00|a1|02.03. 00:00"}));
  EXPECT_EQ(kept(QStringLiteral("K02")).size(), 1);
}

}  // namespace
