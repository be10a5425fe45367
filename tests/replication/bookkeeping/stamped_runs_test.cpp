// The runs an installation keeps with its participants' stamps, on the
// embedded engine with the manager's schema: each stamp keeps its run, a
// participant's runs stay for the days kept and the last three of them
// however old, a stamp written again in its second replaces its run, a
// stamp taken back forgets its run; the run that set a stamp is found by
// its second, an identity that staged runs is known, and the first run
// that sent its rows after a moment is found, in order with the imports'
// notes of the same second.
#include "replication/bookkeeping/stamped_runs.h"

#include "data/db_utils.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "replication/bookkeeping/own_table_queries.h"
#include "replication/bookkeeping/tree_detail_notes.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/manager/installation_schema.h"

namespace {

class StampedRuns : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    connection = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(createManagerSchema(*connection, 1), QString());
  }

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

  void keep(const QString &code, const TStampedRun &run, int days = 2) {
    QString error;
    ASSERT_TRUE(keepStampedRun(connection.get(), code, run, days, error)) << error.toStdString();
  }

  // The participant's first run that sent its rows after the moment.
  QString firstAfter(const QString &code, TDateTime moment) {
    TDateTime first = 0.0;
    QString error;
    EXPECT_TRUE(firstStampedRunAfter(connection.get(), code, moment, first, error)) << error.toStdString();
    return shown(first);
  }

  // Sets when the run of that start sent its rows (0: not kept, as by an earlier version).
  void sentAt(TDateTime runTime, TDateTime sent) {
    QString error;
    ASSERT_TRUE(runOwnStatement(connection.get(),
                                QStringLiteral("update kvd_d1724 set ins_date = ") +
                                    boundDateTimeSql(connection.get(), QStringLiteral("S")) +
                                    QStringLiteral(" where run_time = ") +
                                    boundDateTimeSql(connection.get(), QStringLiteral("R")),
                                {{QStringLiteral("S"), boundDateText(sent)}, {QStringLiteral("R"), boundDateText(runTime)}},
                                error))
        << error.toStdString();
  }

  std::unique_ptr<TnmqODACConnection> connection;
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

TEST_F(StampedRuns, TheFirstRunIsTheFirstToSendAfterTheMomentAnEarlierVersionsRunsAtTheirStart) {
  for (int day = 1; day <= 3; ++day) keep(QStringLiteral("K01"), {at(day, 6), QStringLiteral("a1"), at(day, 0)}, 9);
  keep(QStringLiteral("K02"), {at(1, 7), QStringLiteral("a1"), at(1, 0)}, 9);
  sentAt(at(1, 6), at(1, 8));
  sentAt(at(2, 6), 0.0);
  sentAt(at(3, 6), at(3, 7));
  sentAt(at(1, 7), at(1, 9));  // another participant's
  const struct {
    TDateTime moment;
    const char *first;
  } cases[] = {
      {at(1, 5), "01.03. 08:00"},  // before the first run
      {at(1, 7), "01.03. 08:00"},  // after its start, before it sent
      {at(1, 8), "02.03. 06:00"},  // its own second does not count; the next went at its start
      {at(2, 6), "03.03. 07:00"},
      {at(3, 7), "-"},
  };
  for (const auto &c : cases) EXPECT_EQ(firstAfter(QStringLiteral("K01"), c.moment), QLatin1String(c.first)) << c.first;
  // The first run's archives took their names only with a run on day 3.
  const PinnedClock clock(at(3, 9));
  const ScopedClock pinned(clock);
  QString error;
  ASSERT_TRUE(sendStampedRunNow(connection.get(), QStringLiteral("K01"), at(1, 6), error)) << error.toStdString();
  EXPECT_EQ(firstAfter(QStringLiteral("K01"), at(1, 5)), QStringLiteral("02.03. 06:00"));
}

// An import's note and a run that sent its rows within the same second
// keep their order: a row noted before the run went with it, one noted
// after it did not.
TEST_F(StampedRuns, NotesAndRunsOfTheSameSecondKeepTheirOrder) {
  const auto noteD = [this](const QString &key) {
    TTreeDetailNotes notes(connection.get());
    ASSERT_TRUE(notes.Note(QStringLiteral("KVD_D41"), key)) << notes.Error().toStdString();
  };
  const auto noted = [this](const QString &key) {
    TDateTime written = 0.0;
    QString error;
    EXPECT_TRUE(readTreeDetailNote(connection.get(), QStringLiteral("kvd_d41"), key, written, error));
    return written;
  };
  const TDateTime start = Now() - EncodeTime(0, 0, 5, 0);
  noteD(QStringLiteral("D1"));
  keep(QStringLiteral("K01"), {start, QStringLiteral("a1"), start});
  noteD(QStringLiteral("D2"));
  EXPECT_NE(firstAfter(QStringLiteral("K01"), noted(QStringLiteral("D1"))), QStringLiteral("-"));
  EXPECT_EQ(firstAfter(QStringLiteral("K01"), noted(QStringLiteral("D2"))), QStringLiteral("-"));
}

}  // namespace
