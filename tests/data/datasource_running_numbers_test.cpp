// Running numbers of a datasource (moving a record, renumbering) and new
// tree nodes with their positions and codes.
#include "datasource_fixture.h"
#include "embedded_p0.h"

#include <functional>
#include <stdexcept>

namespace {

std::string s(const QString &text) { return text.toStdString(); }

// Records with ID, a one-letter key and a running number.
class RunningNumberTest : public DatasourceTest {
 protected:
  void SetUp() override {
    DatasourceTest::SetUp();
    TnmqStandardFieldParams *params = ds.nmqStandardFieldParams();
    params->HasFieldLfdNr = true;
    params->LfdNrActive = true;
    params->FieldNameLfdNr = QStringLiteral("LFDNR");
    fill(QStringLiteral("A1 B2 C3 D4"));
  }

  // "A1 B2 ...": key and running number of each record, in this order.
  void fill(const QString &records) {
    QList<QStringList> rows;
    for (const QString &r : records.split(u' '))
      rows.append({QStringLiteral("id") + r.left(1), r.left(1), r.mid(1)});
    create(QStringLiteral("ID:s;KEY:s;LFDNR:i"), rows);
  }

  // The records as fill takes them.
  QString numbers() {
    QStringList out;
    for (cds->First(); !cds->Eof(); cds->Next()) out.append(field("KEY") + field("LFDNR"));
    return out.join(u' ');
  }

  QString field(const char *name) { return cds->FieldByName(QLatin1String(name))->AsString(); }
};

TEST_F(RunningNumberTest, MovingARecordShiftsTheNumbersBetweenTargetAndRecord) {
  const struct {
    const char *moved;
    bool towardsEnd;
    const char *target;
    int result;
    const char *after;
  } cases[] = {
      {"D", true, "B", 0, "A1 B3 C4 D2"},   // D to B: A 1, D 2, B 3, C 4
      {"A", false, "C", 0, "A3 B1 C2 D4"},  // A to C: B 1, C 2, A 3, D 4
      {"A", true, "X", -4, "A1 B2 C3 D4"},  // unknown target: nothing changes
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.moved);
    fill(QStringLiteral("A1 B2 C3 D4"));
    warnings.lines.clear();
    EXPECT_EQ(ds.MoveFromTo(QStringLiteral("KEY"), QLatin1String(c.moved), c.towardsEnd,
                            QLatin1String(c.target)),
              c.result);
    EXPECT_EQ(cds->State(), dsBrowse);
    if (c.result == 0) {
      EXPECT_EQ(field("KEY"), QLatin1String(c.moved));
    }
    EXPECT_EQ(numbers(), QLatin1String(c.after));
    EXPECT_EQ(warnings.lines.join(u'|').startsWith(QStringLiteral(
                  "TnmqDatasource.MoveFromTo : Ausgangssatz konnte nicht gefunden werden")),
              c.result == -4);
  }
}

TEST_F(RunningNumberTest, AMoveThatFailsEndsTheWalk) {
  cds->SetRecNo(2);  // on the target B
  int scrolls = 0;
  cds->BeforeScroll = [&scrolls](TDataSet *) {
    if (++scrolls == 1) throw EAbort(QStringLiteral("Abbruch"));
  };
  // The walk from B cannot leave B; B keeps its number, D takes B's.
  EXPECT_EQ(ds.MoveFromTo(QStringLiteral("KEY"), QStringLiteral("D"), true, QStringLiteral("B")), 0);
  cds->BeforeScroll = nullptr;
  EXPECT_EQ(numbers(), QStringLiteral("A1 B2 C3 D2"));
}

TEST_F(RunningNumberTest, ReorgNumbersFromTheStartRecordOn) {
  const struct {
    int start;
    const char *after;
  } cases[] = {
      {0, "A1 B2 C3 D4 E5 F6"},
      {5, "A3 B1 C8 D5 E6 F7"},  // from the record numbered 5, starting at 5
      {7, "A1 B2 C3 D4 E5 F6"},  // no record numbered 7: from the first
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.start);
    fill(QStringLiteral("A3 B1 C8 D5 E9 F12"));
    cds->SetRecNo(2);
    EXPECT_EQ(ds.Reorg(c.start), 0);
    EXPECT_EQ(cds->RecNo(), 2);
    EXPECT_FALSE(cds->ControlsDisabled());
    EXPECT_EQ(numbers(), QLatin1String(c.after));
  }
}

// A post refused on the way (a framework error, reported) answers -5, one
// that raises raises on; either way the numbers written before it are
// taken back and the dataset is back in browse state.
TEST_F(RunningNumberTest, ARefusedOrRaisingPostTakesBackTheWholeRenumbering) {
  QString refused;
  bool raise = false;
  cds->BeforePost = [&](TDataSet *d) {
    if (d->FieldByName(QStringLiteral("KEY"))->AsString() != refused) return;
    if (raise) throw std::runtime_error("Satz gesperrt");
    throw EDatabaseError(QStringLiteral("Satz gesperrt"));
  };
  const std::function<int()> runs[] = {
      [&] { return ds.Reorg(0); },
      [&] { return ds.MoveFromTo(QStringLiteral("KEY"), QStringLiteral("D"), true, QStringLiteral("A")); },
  };
  for (const bool raising : {false, true}) {
    for (const auto &run : runs) {
      fill(QStringLiteral("A3 B1 C8 D5"));
      refused = QStringLiteral("C");
      raise = raising;
      if (raising) EXPECT_THROW(run(), std::runtime_error);
      else EXPECT_EQ(run(), -5);
      refused.clear();
      EXPECT_EQ(cds->State(), dsBrowse);
      EXPECT_EQ(numbers(), QStringLiteral("A3 B1 C8 D5"));
    }
  }
}

TEST_F(RunningNumberTest, ReorgRefusesWithoutRunningNumbersOrID) {
  fill(QStringLiteral("A3 B1"));
  ds.nmqStandardFieldParams()->LfdNrActive = false;
  EXPECT_EQ(ds.Reorg(0), -1);
  EXPECT_EQ(numbers(), QStringLiteral("A3 B1"));
  EXPECT_TRUE(boxTexts().isEmpty());

  ds.nmqStandardFieldParams()->LfdNrActive = true;
  create(QStringLiteral("KEY:s;LFDNR:i"), {{"A", "3"}});
  EXPECT_EQ(ds.Reorg(0), -2);
  EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Reorg nicht möglich, Feld ID nicht gefunden")});
  EXPECT_EQ(field("LFDNR"), QStringLiteral("3"));
}

TEST_F(RunningNumberTest, RunningNumbersAreActiveOnlyWhenEverySwitchIsOn) {
  EXPECT_TRUE(ds.LfdNrActive());
  ds.nmqStandardFieldParams()->FieldNameLfdNr = QStringLiteral("NR");
  EXPECT_FALSE(ds.LfdNrActive());  // no such field
  ds.nmqStandardFieldParams()->FieldNameLfdNr = QStringLiteral("LFDNR");
  ds.nmqStandardFieldParams()->HasFieldLfdNr = false;
  EXPECT_FALSE(ds.LfdNrActive());
  ds.nmqStandardFieldParams()->HasFieldLfdNr = true;
  ds.nmqStandardFieldParams()->Enabled = false;
  EXPECT_FALSE(ds.LfdNrActive());
  ds.nmqStandardFieldParams()->Enabled = true;
  cds->Close();
  EXPECT_FALSE(ds.LfdNrActive());
}

TEST_F(RunningNumberTest, NewRecordsTakeTheNextOrTheCurrentNumber) {
  fill(QStringLiteral("A1 B2 C5"));
  ASSERT_TRUE(ds.appendNmq(false));
  EXPECT_EQ(cds->FieldByName(QStringLiteral("LFDNR"))->AsInteger(), 6);  // after the last
  cds->Post();
  cds->Locate(QStringLiteral("KEY"), QStringLiteral("B"), {});
  ASSERT_TRUE(ds.insertNmq());
  EXPECT_EQ(cds->FieldByName(QStringLiteral("LFDNR"))->AsInteger(), 2);  // before B
  cds->Cancel();
  ds.nmqStandardFieldParams()->LfdNrActive = false;
  ASSERT_TRUE(ds.appendNmq(false));
  EXPECT_EQ(cds->FieldByName(QStringLiteral("LFDNR"))->AsInteger(), 0);  // the standard column's 0
}

TEST_F(RunningNumberTest, RenumberedRecordsAreSavedToTheTable) {
  EmbeddedP0 env;
  env.exec(QStringLiteral("create table LISTE (ID varchar(32) primary key, KEY varchar(10), LFDNR integer)"));
  for (const char *r : {"A1", "B2", "C3", "D4", "E5"})
    env.exec(QStringLiteral("insert into LISTE values ('id%1', '%1', %2)").arg(QChar(r[0])).arg(QChar(r[1])));
  ClearFieldDefs(cds);
  env.open(*cds, QStringLiteral("select * from LISTE"));
  ds.setIndex(QStringLiteral("LFDNR"));  // the list's order, as grids show it

  ASSERT_EQ(ds.MoveFromTo(QStringLiteral("KEY"), QStringLiteral("D"), true, QStringLiteral("B")), 0);
  ASSERT_TRUE(ds.locate(QStringLiteral("KEY"), QStringLiteral("C")));
  cds->Delete();
  ASSERT_EQ(ds.Reorg(0), 0);
  ASSERT_EQ(cds->ApplyUpdates(0), 0);

  TnmqClientDataSet saved;
  env.open(saved, QStringLiteral("select KEY || LFDNR as R from LISTE order by KEY"));
  QStringList rows;
  for (; !saved.Eof(); saved.Next()) rows.append(saved.FieldByName(QStringLiteral("R"))->AsString());
  EXPECT_EQ(rows, (QStringList{"A1", "B3", "D2", "E4"}));
}

// Tree nodes; the dataset numbers its new records itself.
class TreeRecordTest : public DatasourceTest {
 protected:
  // The nodes as stored: SID, owner, level, position, code.
  void nodes(const QList<QStringList> &rows = {}) {
    create(QStringLiteral("SID:i;TV_OWN:i;TV_LVL:i;TV_POS:i;CODE:s;TV_HC:i;TV_IMG:i;ID:s;BEZ:s;MANDANT:s"),
           rows);
    cds->OnNewRecord = [this](TDataSet *d) { d->FieldByName(QStringLiteral("SID"))->SetAsInteger(nextSid++); };
  }

  QString field(const char *name) { return cds->FieldByName(QLatin1String(name))->AsString(); }
  // "level/owner/position code" of the current record.
  QString place() {
    return field("TV_LVL") + "/" + field("TV_OWN") + "/" + field("TV_POS") + " " + field("CODE");
  }

  int nextSid = 100;
};

TEST_F(TreeRecordTest, AFirstRootTakesItsOwnSidAsCode) {
  nodes();
  ds.appendnmqTree(2, 0);
  EXPECT_EQ(cds->State(), dsBrowse);
  EXPECT_EQ(place(), QStringLiteral("1/-1/1 100"));
  EXPECT_EQ(field("TV_HC"), QStringLiteral("0"));
  EXPECT_EQ(field("TV_IMG"), QStringLiteral("1"));
  EXPECT_EQ(field("BEZ"), QStringLiteral("Neuer Eintrag ..."));
  ds.appendnmqTree(2, 0);
  EXPECT_EQ(place(), QStringLiteral("1/-1/2 101"));
  ds.appendnmqTree(0, 0);  // child: parent's code and the child's SID
  EXPECT_EQ(place(), QStringLiteral("2/101/1 101-102"));
}

TEST_F(TreeRecordTest, PositionCodesOfChildAndSiblingInBothVariants) {
  const struct {
    bool second;
    const char *sibling;
  } cases[] = {{false, "2/7/4 7-3-4"}, {true, "2/7/4 7-4"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.second);
    nodes({{"7", "-1", "1", "1", "7"},
           {"8", "7", "2", "1", "7-1"},
           {"9", "7", "2", "2", "7-2"},
           {"10", "8", "3", "5", "7-1-5"}});  // below another owner
    cds->Locate(QStringLiteral("SID"), 7, {});
    c.second ? ds.appendnmqTree2(0, 1) : ds.appendnmqTree(0, 1);
    EXPECT_EQ(place(), QStringLiteral("2/7/3 7-3"));
    c.second ? ds.appendnmqTree2(1, 1) : ds.appendnmqTree(1, 1);
    EXPECT_EQ(place(), QLatin1String(c.sibling));
    EXPECT_EQ(field("TV_IMG"), c.second ? QString() : QStringLiteral("1"));
    EXPECT_FALSE(cds->ControlsDisabled());
    EXPECT_EQ(cds->RecordCount(), 6);
    EXPECT_TRUE(cds->Filter().isEmpty());
  }
}

TEST_F(TreeRecordTest, AFailedPositionSearchIsReportedAndRaised) {
  EmbeddedP0 env;  // a plain query has no index to sort by
  env.exec(QStringLiteral("create table BAUM (SID integer, TV_OWN integer, TV_LVL integer, TV_POS integer)"));
  env.exec(QStringLiteral("insert into BAUM values (7, -1, 1, 1)"));
  env.query.SetSQLText(QStringLiteral("select * from BAUM"));
  env.query.Open();
  ds.SetDataSet(&env.query);
  EXPECT_THROW(ds.appendnmqTree(2, 0), Exception);
  ds.SetDataSet(nullptr);
  EXPECT_EQ(env.query.RecordCount(), 1);
  ASSERT_EQ(boxTexts().size(), 1);
  EXPECT_TRUE(boxTexts().at(0).contains(QStringLiteral("TnmqDatasource.FindMaxTVPos"))) << s(boxTexts().at(0));
}

TEST_F(TreeRecordTest, TvImgSwitches) {
  nodes({{"7", "-1", "1", "1", "7"}});
  EXPECT_TRUE(ds.TvImgIsZero());  // NULL reads as 0
  EXPECT_TRUE(ds.TvImgSet());
  EXPECT_FALSE(ds.TvImgIsZero());
  EXPECT_TRUE(ds.TvImgClear());
  EXPECT_TRUE(ds.TvImgIsZero());
  create(QStringLiteral("SID:i"), {{"7"}});
  EXPECT_FALSE(ds.TvImgIsZero());
  EXPECT_FALSE(ds.TvImgClear());
  EXPECT_FALSE(ds.TvImgSet());
}

}  // namespace
