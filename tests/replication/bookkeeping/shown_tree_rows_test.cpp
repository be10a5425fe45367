// The notes of what a participant's tree files showed, on the embedded
// engine with the manager's schema: the note of a drop holds the mark as
// its row stores the date (cut to the second, never rounded up), so the
// later file that carries the row live finds the mark whatever fraction
// of a second it was made at, and only a live row forgets it; and the note of a drop lasts the retention
// from the drop, not from the file that last showed the row.
#include "replication/bookkeeping/shown_tree_rows.h"

#include "data/db_utils.h"
#include "platform/db/db_driver.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "replication/bookkeeping/own_table_queries.h"
#include "tests/manager/installation_database.h"

namespace {

class ShownTreeRows : public InstallationDatabaseTest {
 protected:
  void SetUp() override {
    InstallationDatabaseTest::SetUp();
    ASSERT_EQ(connection->exec_script(QStringLiteral(
                  "create table kvd_d41 (id varchar2(32) primary key, deleted number(3), del_date date)")),
              QString());
  }

  static TDateTime at(int day, int hour, int minute, int second, int msec) {
    return EncodeDate(2031, 3, day) + EncodeTime(hour, minute, second, msec);
  }
  static std::string shown(TDateTime value) {
    return value == 0.0 ? "-" : FormatDateTime(QStringLiteral("dd.mm. hh:nn:ss"), value).toStdString();
  }

  // D2 shown by K01's file; later its file lacks D2, which is marked
  // deleted at markedAt: the row stores the mark as the import writes a
  // date, and the note is made.
  void showThenDrop(TDateTime markedAt) {
    EXPECT_EQ(droppedWhenShown(), 0.0);
    DbConnection *db = connectionDriver(connection.get());
    ASSERT_NE(db, nullptr);
    const auto insert =
        db->prepare(QStringLiteral("insert into kvd_d41 (id, deleted, del_date) values ('D2', -2, :D)"));
    const DbValue mark(DbDateTime{markedAt.ToQDate(), markedAt.ToQTime()});
    ASSERT_TRUE(insert && insert->bindValue(QStringLiteral("D"), mark) && insert->execute());
    TShownTreeRows notes(connection.get(), QStringLiteral("K01"));
    ASSERT_TRUE(notes.Dropped(QStringLiteral("kvd_d41"), QStringLiteral("D40_ID"), QStringLiteral("D2"), markedAt))
        << notes.Error().toStdString();
  }

  TDateTime storedMark() {
    TDateTime stored = 0.0;
    QString error;
    EXPECT_TRUE(queryFirstDate(connection.get(), QStringLiteral("select del_date from kvd_d41 where id = 'D2'"), {},
                               stored, error))
        << error.toStdString();
    return stored;
  }

  // The drop that a file of K01 showing D2 (live, or deleted) finds; 0
  // when none.
  TDateTime droppedWhenShown(bool live = true) {
    TShownTreeRows notes(connection.get(), QStringLiteral("K01"));
    TDateTime dropped = 0.0;
    EXPECT_TRUE(notes.Shown(QStringLiteral("kvd_d41"), QStringLiteral("d40_id"), QStringLiteral("D2"),
                            at(10, 9, 40, 0, 0), live, dropped))
        << notes.Error().toStdString();
    return dropped;
  }

  PinnedClock clock{at(10, 9, 50, 0, 0)};
  ScopedClock pinned{clock};
};

TEST_F(ShownTreeRows, TheNoteOfADropIsTheMarkAsItsRowStoresIt) {
  for (const int msec : {0, 250, 499, 500, 750, 999}) {
    SCOPED_TRACE(msec);
    ASSERT_EQ(connection->exec_script(QStringLiteral("delete from kvd_d41;\r\ndelete from kvd_d1727")), QString());
    ASSERT_NO_FATAL_FAILURE(showThenDrop(at(10, 9, 50, 1, msec)));
    EXPECT_EQ(shown(storedMark()), "10.03. 09:50:01");
    // The mark coming back deleted from the participant keeps the note, so
    // often as it comes.
    for (int back = 0; back < 2; ++back) EXPECT_EQ(shown(droppedWhenShown(false)), "10.03. 09:50:01");
    EXPECT_EQ(shown(droppedWhenShown()), "10.03. 09:50:01");
    // Shown live, the drop is forgotten.
    EXPECT_EQ(droppedWhenShown(), 0.0);
  }
}

// K01's file showed D2 on the 1st; its file of the 5th lacked it. With two
// days kept, the note of the drop lasts to the 7th, whatever the file of
// the 1st.
TEST_F(ShownTreeRows, TheNoteOfADropIsKeptTheDaysKeptFromTheDrop) {
  clock.setNow(at(1, 9, 0, 0, 0));
  EXPECT_EQ(droppedWhenShown(), 0.0);
  clock.setNow(at(5, 9, 50, 1, 0));
  TShownTreeRows notes(connection.get(), QStringLiteral("K01"));
  ASSERT_TRUE(notes.Dropped(QStringLiteral("kvd_d41"), QStringLiteral("d40_id"), QStringLiteral("D2"), Now()))
      << notes.Error().toStdString();
  QString error;
  for (const int day : {6, 8}) {
    clock.setNow(at(day, 9, 0, 0, 0));
    ASSERT_TRUE(pruneShownTreeRows(connection.get(), 2, error)) << error.toStdString();
    EXPECT_EQ(shown(droppedWhenShown()), day == 6 ? "05.03. 09:50:01" : "-") << day;
  }
}

}  // namespace
