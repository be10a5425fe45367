// The datasource's filter items: the client-side filter text they build,
// table qualifiers removed from it, suspension by setFilter, the deleted
// condition, and the WHERE conditions of a prepared statement.
#include "datasource_fixture.h"

#include "data/datasource_filters.h"

namespace {

// Tests how a datasource turns its filter items into the client dataset's filter string and into
// WHERE conditions of prepared SQL. Kind 5 items are ORed inside one bracket, and kind 2 items are
// ANDed in front of that bracket. A DELETED column adds a condition taken from the show switches.
// Further tests cover removing qualifiers, setFilter suspending an item and detaching the master
// source until resetFilter, reporting an invalid filter, lookup by ID and kind, and the standard
// conditions of prepared SQL.
class DatasourceFilterTest : public DatasourceTest {
 protected:
  // Passes defaults for everything but condition and kind, with 0 as the fourth argument; the SQL
  // test passes 1 there, and its item ends up in PrepareSQL.
  void addItem(const QString &condition, quint8 kind) { ds.AddFilter(condition, false, QString(), 0, kind); }
};

TEST_F(DatasourceFilterTest, ClientFilterJoinsOrItemsInOneBracket) {
  create(QStringLiteral("A:s;B:s"));
  addItem(QStringLiteral("A = 'a'"), 5);
  addItem(QStringLiteral("A = 'b'"), 5);
  // FilterSync answers false when the filter was set without error; the invalid-filter test shows
  // the true case.
  EXPECT_FALSE(ds.FilterSync());
  EXPECT_EQ(cds->Filter(), QStringLiteral(" (A = 'a')  OR  (A = 'b') "));
  addItem(QStringLiteral("B = 'c'"), 2);
  EXPECT_FALSE(ds.FilterSync());
  EXPECT_EQ(cds->Filter(), QStringLiteral(" B = 'c' AND ( (A = 'a')  OR  (A = 'b') ) "));
  EXPECT_TRUE(cds->Filtered());
  EXPECT_TRUE(cds->FilterOptions().Contains(foCaseInsensitive));

  // Recreating the dataset with a DELETED column keeps the items, and the next sync ANDs DELETED >
  // -1 to the end.
  create(QStringLiteral("A:s;B:s;DELETED:i"));
  ds.FilterSync();
  EXPECT_EQ(cds->Filter(), QStringLiteral(" B = 'c' AND ( (A = 'a')  OR  (A = 'b') )  AND  (DELETED > -1) "));

  // ClearFilters(true) drops the items, but the deleted condition stays because it is not an item.
  ds.ClearFilters(true);
  EXPECT_EQ(cds->Filter(), QStringLiteral(" (DELETED > -1) "));
}

TEST_F(DatasourceFilterTest, DeletedConditionFollowsTheShowSwitches) {
  create(QStringLiteral("ID:s;DELETED:i"),
         {{QStringLiteral("a"), QStringLiteral("0")}, {QStringLiteral("b"), QStringLiteral("-1")},
          {QStringLiteral("c"), QStringLiteral("-2")}});
  TnmqStandardFieldParams &p = *ds.nmqStandardFieldParams();
  const struct {
    bool inactive, deleted;
    const char *sql;
    int rows;
  } cases[] = {{false, false, " (a.DELETED > -1) ", 1},
               {true, false, " (a.DELETED > -2) ", 2},
               {false, true, " (a.DELETED IN (0, -2)) ", 2},
               {true, true, "", 3}};
  for (const auto &c : cases) {
    p.SetShowInactive(c.inactive);
    p.SetShowDeleted(c.deleted);
    EXPECT_EQ(ds.GetDeletedFilter(QStringLiteral("a")), QLatin1String(c.sql));
    EXPECT_EQ(ds.RecordCount(), c.rows) << c.sql;
  }
  // After the last case nothing is filtered on the client side, yet PrepareSQL still adds the ID
  // condition with both switches on.
  EXPECT_EQ(cds->Filter(), QString());
  EXPECT_FALSE(cds->Filtered());
  EXPECT_EQ(ds.PrepareSQL(QStringLiteral("select * from kvd_s1711 a")),
            QStringLiteral("select * from kvd_s1711 a\r\n where \r\n (a.ID <> '-1' ) "));
}

TEST_F(DatasourceFilterTest, TableQualifiersAreRemovedFromTheClientFilter) {
  create(QStringLiteral("NAME:s"));
  ds.SetInternLastInfo(QStringLiteral("select * from kvd_s1711"));
  addItem(QStringLiteral("kvd_s1711.NAME = 'x'"), 2);
  ds.FilterSync();
  // The table name kvd_s1711 known from SetInternLastInfo is stripped as a column prefix.
  EXPECT_EQ(cds->Filter(), QStringLiteral(" NAME = 'x'"));

  const struct {
    const char *text, *alias, *expected;
  } cases[] = {{"t.NAME = 'x' and T.A = 1", "t", "NAME = 'x' and A = 1"},
               {"t.NAME = 't.x'", "t", "NAME = 't.x'"},
               {"kvd_t.NAME = 1 and at.B = 2", "t", "kvd_t.NAME = 1 and at.B = 2"},
               {"S1711.NAME = \"s1711.\"", "s1711", "NAME = \"s1711.\""}};
  for (const auto &c : cases)
    EXPECT_EQ(removeQualifier(QLatin1String(c.text), QLatin1String(c.alias)), QLatin1String(c.expected)) << c.text;
}

TEST_F(DatasourceFilterTest, SetFilterSuspendsAndResetFilterRestores) {
  create(QStringLiteral("A:s"));
  TnmqDatasource master;
  // While a filter is suspended the master source is detached; resetFilter puts it back.
  cds->SetMasterSource(&master);
  QStringList events;
  ds.nmqFilterChangeEvent = [&](TDataSource *, const QString &filter, TnmqFilterAction action) {
    events << QString::number(action) + u':' + filter;
  };

  addItem(QStringLiteral("A = '1'"), 2);
  // The same text twice gives one item; setFilter then suspends that item and adds a new active
  // one, so the count becomes 2.
  addItem(QStringLiteral("A = '1'"), 2);
  EXPECT_EQ(ds.FilterList().Count(), 1);
  EXPECT_TRUE(ds.setFilter(QStringLiteral("A = '1'"), true));
  EXPECT_EQ(ds.FilterList().Count(), 2) << "the suspended item does not count as present";
  EXPECT_EQ(cds->MasterSource(), nullptr);
  EXPECT_EQ(cds->Filter(), QStringLiteral(" A = '1'"));

  ds.resetFilter();
  EXPECT_EQ(ds.FilterList().Count(), 1);
  EXPECT_EQ(ds.FilterList().Items(0)->SuspendCount, 0);
  EXPECT_EQ(cds->MasterSource(), &master);
  // Setting reports action 0 with the filter text, and resetting reports action 1 with an empty
  // text.
  EXPECT_EQ(events, (QStringList{QStringLiteral("0:A = '1'"), QStringLiteral("1:")}));
  EXPECT_TRUE(warnings.lines.isEmpty());

  // A second reset with nothing suspended removes the remaining client item as well.
  ds.resetFilter();
  EXPECT_EQ(ds.FilterList().Count(), 0) << "the unsuspended client item goes with an unmatched reset";
}

TEST_F(DatasourceFilterTest, InvalidFilterIsReportedAndAnswersTrue) {
  create(QStringLiteral("A:s"));
  addItem(QStringLiteral("A = = '"), 2);
  // An unparsable filter makes FilterSync answer true and shows a message box instead of raising.
  EXPECT_TRUE(ds.FilterSync());
  EXPECT_EQ(boxTexts(), QStringList{QStringLiteral(
                            "Es wurde ein ungültiger Filterwert eingegeben. Der Filter kann nicht gesetzt werden.")});
}

TEST_F(DatasourceFilterTest, ItemsByIdKindAndText) {
  addItem(QStringLiteral("a"), 4);
  ds.AddFilter(QStringLiteral("b"), false, QString(), 0, 2, QString(), QString(), nullptr, nullptr,
               QStringLiteral("X"));
  EXPECT_TRUE(ds.HasActiveFilter());
  EXPECT_EQ(ds.GetFilterText({}, QStringLiteral("; ")), QStringLiteral("a; b"));
  EXPECT_EQ(ds.GetFilterText({2}, QStringLiteral("; ")), QStringLiteral("b"));

  // Each of these IDs answers true and adds one warning; the fourth is the empty-ID warning.
  for (const char *id : {"", " ", "-1", "-5"}) {
    EXPECT_TRUE(ds.DelFilterByID(QLatin1String(id), false)) << id;
  }
  EXPECT_EQ(warnings.lines.size(), 4);
  EXPECT_EQ(warnings.lines.value(3), QStringLiteral("TnmqDatasource.DelFilterByID : leere ID"));
  EXPECT_FALSE(ds.DelFilterByID(QStringLiteral("X"), false));
  EXPECT_EQ(ds.GetFilterText({}, QStringLiteral("; ")), QStringLiteral("a"));

  // Clearing kinds 4 to 6 removes item a (kind 4); b is already gone, so the list ends empty.
  ds.ClearFiltersOfKind({4, 5, 6}, false);
  EXPECT_FALSE(ds.HasActiveFilter());
  EXPECT_EQ(ds.FilterList().Count(), 0);
}

TEST_F(DatasourceFilterTest, PrepareSqlAddsStandardAndSqlItemsOnce) {
  const QString sql = QStringLiteral("select * from kvd_s1711 a");
  const QString expected = QStringLiteral(
      "select * from kvd_s1711 a\r\n where \r\n (a.DELETED > -1)\r\n and  (a.ID <> '-1' ) \r\n ");
  EXPECT_EQ(ds.PrepareSQL(sql), expected);
  // A second PrepareSQL gives the same text, so the standard conditions are not added again on
  // each call.
  EXPECT_EQ(ds.PrepareSQL(sql), expected);

  ds.AddFilter(QStringLiteral("a.NAME = 'x'"), false, QString(), 1, 2);
  EXPECT_TRUE(ds.SqlFilterChanged());
  // Turning on the SID field and the MD filter adds their conditions; the SQL item goes first, and
  // preparing clears SqlFilterChanged.
  ds.nmqStandardFieldParams()->HasFieldSID = true;
  ds.nmqStandardFieldParams()->MDFilterActive = true;
  EXPECT_EQ(ds.PrepareSQL(sql),
            QStringLiteral("select * from kvd_s1711 a\r\n where \r\n  a.NAME = 'x'\r\n and  (a.DELETED > -1)\r\n"
                           " and  (a.SID >= 0)\r\n and  (a.ID <> '-1' )\r\n and  (a.MANDANT = 3 or a.MANDANT = -1) \r\n "));
  EXPECT_FALSE(ds.SqlFilterChanged());

  // With standard fields disabled only the SQL item is appended, after ::NAME:: has been filled
  // from SqlParams.
  ds.nmqStandardFieldParams()->Enabled = false;
  ds.SqlParams()->Add(QStringLiteral("NAME=y"));
  EXPECT_EQ(ds.PrepareSQL(QStringLiteral("select * from T where N = '::NAME::'")),
            QStringLiteral("select * from T where N = 'y'\r\n and   a.NAME = 'x'\r\n "));
}

}  // namespace
