// Running numbers of a datasource (moving a record, renumbering) and new
// tree nodes with their positions and codes.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "platform/ui_service.h"
#include "warning_viewer.h"

namespace {

// Records with ID, a text key and a running number, in the order given.
class RunningNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    AddFieldDef(&cds, ftString, QStringLiteral("ID"), 32);
    AddFieldDef(&cds, ftString, QStringLiteral("KEY"), 10);
    AddFieldDef(&cds, ftInteger, QStringLiteral("LFDNR"), 0);
    CreateMemDataSet(&cds);
    ds.SetDataSet(&cds);
    TnmqStandardFieldParams *params = ds.nmqStandardFieldParams();
    params->HasFieldLfdNr = true;
    params->LfdNrActive = true;
    params->FieldNameLfdNr = QStringLiteral("LFDNR");
  }

  void fill(const QList<std::pair<const char *, int>> &rows) {
    for (const auto &[key, number] : rows) {
      cds.Append();
      cds.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("id") + QLatin1String(key));
      cds.FieldByName(QStringLiteral("KEY"))->SetAsString(QLatin1String(key));
      cds.FieldByName(QStringLiteral("LFDNR"))->SetAsInteger(number);
      cds.Post();
    }
  }

  // "A1 B2 ..." in the dataset's order.
  QString numbers() {
    QStringList out;
    for (cds.First(); !cds.Eof(); cds.Next())
      out.append(cds.FieldByName(QStringLiteral("KEY"))->AsString() +
                 cds.FieldByName(QStringLiteral("LFDNR"))->AsString());
    return out.join(QLatin1Char(' '));
  }

  QString currentKey() { return cds.FieldByName(QStringLiteral("KEY"))->AsString(); }

  TnmqContextStorer storer;
  ScriptedUiGuard ui;
  TnmqClientDataSet cds;
  TnmqDatasource ds;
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
    cds.EmptyDataSet();
    fill({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    cds.First();
    ViewerStub viewer;  // only the unknown target warns
    EXPECT_EQ(ds.MoveFromTo(QStringLiteral("KEY"), QLatin1String(c.moved), c.towardsEnd,
                            QLatin1String(c.target)),
              c.result);
    EXPECT_EQ(cds.State(), dsBrowse);
    if (c.result == 0) {
      EXPECT_EQ(currentKey(), QLatin1String(c.moved));
    }
    EXPECT_EQ(numbers(), QLatin1String(c.after));
    if (c.result == -4) {
      EXPECT_TRUE(viewer.received(internalWarningBytes(
          QStringLiteral("TnmqDatasource.MoveFromTo : Ausgangssatz konnte nicht gefunden werden"))));
    }
  }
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
    cds.EmptyDataSet();
    fill({{"A", 3}, {"B", 1}, {"C", 8}, {"D", 5}, {"E", 9}, {"F", 12}});
    cds.SetRecNo(2);
    EXPECT_EQ(ds.Reorg(c.start), 0);
    EXPECT_EQ(cds.RecNo(), 2);
    EXPECT_FALSE(cds.ControlsDisabled());
    EXPECT_EQ(numbers(), QLatin1String(c.after));
  }
}

TEST_F(RunningNumberTest, ReorgRefusesWithoutRunningNumbersOrID) {
  fill({{"A", 3}, {"B", 1}});
  ds.nmqStandardFieldParams()->LfdNrActive = false;
  EXPECT_EQ(ds.Reorg(0), -1);
  EXPECT_EQ(numbers(), QStringLiteral("A3 B1"));
  EXPECT_TRUE(ui->records().isEmpty());

  TnmqClientDataSet noId;
  AddFieldDef(&noId, ftInteger, QStringLiteral("LFDNR"), 0);
  CreateMemDataSet(&noId);
  ds.SetDataSet(&noId);
  ds.nmqStandardFieldParams()->LfdNrActive = true;
  EXPECT_EQ(ds.Reorg(0), -2);
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records().at(0).message.text, QStringLiteral("Reorg nicht möglich, Feld ID nicht gefunden"));
  ds.SetDataSet(nullptr);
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
  cds.Close();
  EXPECT_FALSE(ds.LfdNrActive());
}

TEST_F(RunningNumberTest, NewRecordsTakeTheNextOrTheCurrentNumber) {
  fill({{"A", 1}, {"B", 2}, {"C", 5}});
  cds.First();
  ASSERT_TRUE(ds.appendNmq(false));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("LFDNR"))->AsInteger(), 6);  // after the last
  cds.Post();
  cds.Locate(QStringLiteral("KEY"), QStringLiteral("B"), {});
  ASSERT_TRUE(ds.insertNmq());
  EXPECT_EQ(cds.FieldByName(QStringLiteral("LFDNR"))->AsInteger(), 2);  // before B
  cds.Cancel();
  ds.nmqStandardFieldParams()->LfdNrActive = false;
  ASSERT_TRUE(ds.appendNmq(false));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("LFDNR"))->AsInteger(), 0);  // the standard column's 0
}

// Tree nodes; the dataset numbers its new records itself.
class TreeRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    for (const char *name : {"SID", "TV_OWN", "TV_LVL", "TV_POS", "TV_HC", "TV_IMG"})
      AddFieldDef(&cds, ftInteger, QLatin1String(name), 0);
    AddFieldDef(&cds, ftString, QStringLiteral("ID"), 32);
    AddFieldDef(&cds, ftString, QStringLiteral("BEZ"), 40);
    AddFieldDef(&cds, ftString, QStringLiteral("CODE"), 40);
    AddFieldDef(&cds, ftString, QStringLiteral("MANDANT"), 10);
    CreateMemDataSet(&cds);
    cds.OnNewRecord = [this](TDataSet *d) { d->FieldByName(QStringLiteral("SID"))->SetAsInteger(nextSid++); };
    ds.SetDataSet(&cds);
  }

  // A node as stored: SID, owner, level, position, code.
  void node(int sid, int owner, int level, int position, const QString &code) {
    cds.Append();
    cds.FieldByName(QStringLiteral("SID"))->SetAsInteger(sid);
    cds.FieldByName(QStringLiteral("TV_OWN"))->SetAsInteger(owner);
    cds.FieldByName(QStringLiteral("TV_LVL"))->SetAsInteger(level);
    cds.FieldByName(QStringLiteral("TV_POS"))->SetAsInteger(position);
    cds.FieldByName(QStringLiteral("CODE"))->SetAsString(code);
    cds.Post();
  }

  QString field(const char *name) { return cds.FieldByName(QLatin1String(name))->AsString(); }
  // "level/owner/position code" of the current record.
  QString place() {
    return field("TV_LVL") + "/" + field("TV_OWN") + "/" + field("TV_POS") + " " + field("CODE");
  }

  TnmqContextStorer storer;
  ScriptedUiGuard ui;
  TnmqClientDataSet cds;
  TnmqDatasource ds;
  int nextSid = 100;
};

TEST_F(TreeRecordTest, AFirstRootTakesItsOwnSidAsCode) {
  ds.appendnmqTree(2, 0);
  EXPECT_EQ(cds.State(), dsBrowse);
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
    cds.EmptyDataSet();
    node(7, -1, 1, 1, QStringLiteral("7"));
    node(8, 7, 2, 1, QStringLiteral("7-1"));
    node(9, 7, 2, 2, QStringLiteral("7-2"));
    node(10, 8, 3, 5, QStringLiteral("7-1-5"));  // another owner's level
    cds.Locate(QStringLiteral("SID"), 7, {});
    c.second ? ds.appendnmqTree2(0, 1) : ds.appendnmqTree(0, 1);
    EXPECT_EQ(place(), QStringLiteral("2/7/3 7-3"));
    c.second ? ds.appendnmqTree2(1, 1) : ds.appendnmqTree(1, 1);
    EXPECT_EQ(place(), QLatin1String(c.sibling));
    EXPECT_EQ(field("TV_IMG"), c.second ? QString() : QStringLiteral("1"));
    EXPECT_FALSE(cds.ControlsDisabled());
    EXPECT_EQ(cds.RecordCount(), 6);
    EXPECT_TRUE(cds.Filter().isEmpty());
  }
}

TEST_F(TreeRecordTest, TvImgSwitches) {
  node(7, -1, 1, 1, QStringLiteral("7"));
  EXPECT_TRUE(ds.TvImgIsZero());  // NULL reads as 0
  EXPECT_TRUE(ds.TvImgSet());
  EXPECT_FALSE(ds.TvImgIsZero());
  EXPECT_TRUE(ds.TvImgClear());
  EXPECT_TRUE(ds.TvImgIsZero());
  TnmqClientDataSet plain;
  AddFieldDef(&plain, ftInteger, QStringLiteral("SID"), 0);
  CreateMemDataSet(&plain);
  ds.SetDataSet(&plain);
  EXPECT_FALSE(ds.TvImgIsZero());
  EXPECT_FALSE(ds.TvImgClear());
  EXPECT_FALSE(ds.TvImgSet());
  ds.SetDataSet(nullptr);
}

}  // namespace
