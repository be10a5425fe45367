// The filter grid above a grid and above a tree list on the embedded
// engine: set-up and its refusals, typed rows filtering the master, the
// row commands, the Down key, column copies and the fitted height.
#include "controls/filter_grid.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTreeView>
#include <cmath>

#include "controls/db_tree_list.h"
#include "controls/filter_grid_strip.h"
#include "controls/panels.h"
#include "controls/tree_models.h"
#include "grid_commands_fixture.h"
#include "platform/dataset/dataset.h"

namespace {

// Adds a filter grid gFilter to the base fixture. The grid sits inside panelFilter and is bound to
// dsFilter/cdsFilter; a tree over TRT can be added as a second kind of master. The inherited
// rows() lists the master's visible records as name plus running number, e.g. "Anna5".
class FilterGridTest : public GridCommandsTest {
 protected:
  void SetUp() override {
    GridCommandsTest::SetUp();
    // The running number as a numeric column of the application's kind.
    db.exec(QStringLiteral("create table LISTE_N (ID varchar(10) primary key, NAME varchar(20), LFDNR number(5), "
                           "DELETED number(5))"));
    db.exec(QStringLiteral("insert into LISTE_N select * from LISTE"));
    // The master is closed first so that db.open can reopen the same client dataset on the new
    // select, ordered by LFDNR.
    cds->Close();
    db.open(*cds, QStringLiteral("select * from LISTE_N order by LFDNR"));
    panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("panelFilter"));
    // The panel's height is checked later; it must follow the filter grid's fitted height.
    panel->setGeometry(40, 0, 300, 60);
    filterDs.setObjectName(QStringLiteral("dsFilter"));
    filterCds->setObjectName(QStringLiteral("cdsFilter"));
    // filterCds is created in the member initialisers with filterDs as its parent.
    filterDs.SetDataSet(filterCds);
    filter = new TnmqDBGrid(panel);
    filter->setObjectName(QStringLiteral("gFilter"));
    filter->resize(300, 60);
    // Here the grid is only bound to its datasource; InitAsFilterGrid, called in each test, builds
    // the fields, columns and menu.
    filter->SetDatasource(&filterDs);
  }
  // The filter grid and the tree are deleted before the base fixture tears down the form and the
  // master; tree is still nullptr when makeTree was not called, and deleting nullptr does nothing.
  void TearDown() override {
    delete filter;
    delete tree;
    GridCommandsTest::TearDown();
  }

  // Types text into a cell of the filter grid as its editor does.
  void type(int row, const char *field, const QString &text) {
    // ASSERT inside a void helper only leaves the helper, and the test then goes on.
    const TnmqGridColumn *column = filter->FindColumnByFieldName(QString::fromLatin1(field), true);
    ASSERT_TRUE(column);
    QAbstractItemModel *model = filter->View()->model();
    // The model index uses the grid column's own index, which is how the filter grid reads each
    // cell back into its field.
    ASSERT_TRUE(model->setData(model->index(row, column->Index()), text, Qt::EditRole)) << field;
  }
  int filterRows() const { return filterCds->RecordCount(); }
  // NMQ_FILTER_GRID_ID is the key of each filter row and becomes the ID of that row's kind-5 item
  // in the master's filter list.
  QString rowId() const { return filterCds->FieldByName(QStringLiteral("NMQ_FILTER_GRID_ID"))->AsString(); }
  // Conditions of the kind-5 items of ds, or of the given master, in list order; other item kinds
  // are skipped.
  QStringList kind5Items(const TnmqDatasource *master = nullptr) const {
    const TnmqFilterItemList &list = (master ? *master : ds).FilterList();
    QStringList items;
    for (int i = 0; i < list.Count(); ++i)
      if (list.Items(i)->Kind == 5) items << list.Items(i)->Condition;
    return items;
  }
  // Rows of LISTE_N that the master's kind-5 conditions admit, counted by
  // the embedded engine (its LIKE heeds case, as the server's does).
  int sqlCount() {
    TClientDataSet rows;
    db.open(rows, QStringLiteral("select * from LISTE_N where ") + ds.GetFilterText({5}, QStringLiteral(" OR ")));
    return rows.Active() ? rows.RecordCount() : -1;
  }
  void pressDown(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, modifiers);
    // The key goes to the view itself, which is where the filter grid handles Down.
    QApplication::sendEvent(filter->View(), &press);
  }
  // Triggers a row command by its action name, as its menu item would.
  void runAction(const char *name) { filter->GridActions()->Action(QString::fromLatin1(name))->trigger(); }

  // A tree over TRT: 1 Alpha (3 Gamma (5 Epsilon), 4 Delta), 2 Beta.
  void makeTree() {
    // Each row gives SID, owner (-1 for the two roots) and name; level, child count, position and
    // code are filled with zero or empty, and the image with 1.
    db.exec(QStringLiteral("create table TRT (SID integer primary key, TV_OWN integer, NAME varchar(20), "
                           "TV_LVL integer, TV_HC integer, TV_POS integer, TV_CODE varchar(20), TV_IMG integer)"));
    const char *const rows[] = {"1, -1, 'Alpha'", "2, -1, 'Beta'", "3, 1, 'Gamma'", "4, 1, 'Delta'",
                                "5, 3, 'Epsilon'"};
    for (const char *row : rows)
      db.exec(QStringLiteral("insert into TRT values (%1, 0, 0, 0, '', 1)").arg(QString::fromLatin1(row)));
    treeDs.SetDataSet(treeCds);
    treeDs.nmqStandardFieldParams()->Enabled = false;
    db.open(*treeCds, QStringLiteral("select * from TRT order by SID"));
    tree = new TnmqDBTreeList(&form);
    tree->setObjectName(QStringLiteral("tvTrt"));
    tree->setGeometry(40, 60, 300, 200);
    tree->AddColumn(QStringLiteral("NAME"), QStringLiteral("Bezeichnung"));
    tree->AddColumn(QStringLiteral("TV_CODE"), QStringLiteral("Code"));
    tree->SetDatasource(&treeDs);
  }
  // Node captions in the depth-first order of the tree model's forest, so filtered-out nodes are
  // missing and the order shows the nesting.
  QStringList treeNames() const {
    QStringList names;
    for (int node : tree->Model()->Forest().DepthFirst()) names << tree->Model()->IndexOf(node).data().toString();
    return names;
  }

  QWidget *panel = nullptr;
  TnmqDatasource filterDs;
  TnmqClientDataSet *filterCds = new TnmqClientDataSet(&filterDs);
  TnmqDBGrid *filter = nullptr;
  TnmqDatasource treeDs;
  TnmqClientDataSet *treeCds = new TnmqClientDataSet(&treeDs);
  TnmqDBTreeList *tree = nullptr;
};

// Each unusable setup returns its own code and writes exactly one warning: -1 when no filter
// datasource is given, -2 when it has no dataset, -4 when that dataset is not a TnmqClientDataSet,
// -5 when the master datasource is inactive, and -6 when the master is a plain QWidget. The last,
// valid case returns 0.
TEST_F(FilterGridTest, SetFilterGridRefusesWhatItCannotServe) {
  grid = makeGrid({});
  TnmqDatasource noDataSet, inactive;
  TClientDataSet plain;
  noDataSet.setObjectName(QStringLiteral("dsNone"));
  TnmqDatasource plainDs;
  plainDs.SetDataSet(&plain);
  // This dataset is never opened, so this master datasource stays inactive.
  inactive.SetDataSet(new TnmqClientDataSet(&inactive));
  TnmqDBGrid bare;
  QWidget stranger;
  struct Case {
    TnmqDatasource *filterSource;
    QWidget *master;
    TnmqDatasource *masterSource;
    int code;
    const char *warning;
  };
  const Case cases[] = {
      {nullptr, grid, &ds, -1, "TnmqDBGrid.SetFilterGrid : die DataSource des Filtergrids muss gesetzt sein"},
      {&noDataSet, grid, &ds, -2, "TnmqDBGrid.SetFilterGrid : das DataSet des Filtergrids muss gesetzt sein"},
      {&plainDs, grid, &ds, -4,
       "TnmqDBGrid.SetFilterGrid : das DataSet des Filtergrids muss vom Typ TnmqClientDataSet sein"},
      {&filterDs, grid, &inactive, -5, "TnmqDBGrid.SetFilterGrid : die DataSource dsMaster muss aktiv sein"},
      {&filterDs, &stranger, &ds, -6, "SetFilterGrid : ungueltige Klasse fuer Master-Control : QWidget"},
      {&filterDs, grid, &ds, 0, nullptr},
  };
  WarningLines captured;
  for (const Case &c : cases) {
    // Cleared on each pass so that the count covers only this call.
    captured.lines.clear();
    bare.SetDatasource(c.filterSource);
    EXPECT_EQ(SetFilterGrid(c.master, &bare, c.masterSource), c.code) << c.code;
    if (c.warning) {
      ASSERT_EQ(captured.lines.size(), 1) << c.code;
      EXPECT_TRUE(captured.lines[0].startsWith(QString::fromLatin1(c.warning))) << captured.lines[0].toStdString();
      EXPECT_EQ(bare.ColumnCount(), 0) << "left as it was";
    }
  }
  // Only the last, valid case binds: the master now points to the bare grid, which is keyed on the
  // row ID.
  EXPECT_EQ(grid->FilterGrid, &bare);
  EXPECT_EQ(bare.KeyField(), "NMQ_FILTER_GRID_ID");
  bare.SetDatasource(nullptr);
}

TEST_F(FilterGridTest, OverAGridTypedRowsFilterTheMaster) {
  grid = makeGrid({});
  ASSERT_EQ(filter->InitAsFilterGrid(grid, &ds), 0);
  EXPECT_TRUE(filter->IsFilterGrid());
  EXPECT_EQ(grid->FilterGrid, filter);
  // The filter dataset: the row ID, then a wide string per master field.
  QStringList fields;
  for (int i = 0; i < filterCds->FieldCount(); ++i)
    fields << filterCds->Fields()[i]->FieldName() + u':' + QString::number(filterCds->Fields()[i]->Size());
  EXPECT_EQ(fields, QStringList({"NMQ_FILTER_GRID_ID:32", "ID:250", "NAME:250", "LFDNR:250", "DELETED:250"}));
  // The master's columns, then the hidden ID column.
  ASSERT_EQ(filter->ColumnCount(), 3);
  EXPECT_EQ(filter->Columns(0)->Caption(), "Name");
  EXPECT_EQ(filter->Columns(1)->FieldName(), "LFDNR");
  EXPECT_FALSE(filter->Columns(2)->Visible());
  EXPECT_EQ(filter->GridActions()->PopupMenu()->objectName(), "popupmenuFilterGrid");
  EXPECT_EQ(filter->GridActions()->MenuItems().Count(), 3);
  // A new filter grid starts with one row, whose ID is 32 hexadecimal digits in either case.
  ASSERT_EQ(filterRows(), 1);
  const QString first = rowId();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"), QRegularExpression::CaseInsensitiveOption)
                  .match(first)
                  .hasMatch())
      << first.toStdString();

  // "An" on NAME becomes a prefix LIKE, leaving only Anna5; its item records level 0, the caption,
  // the row's ID, and the field and text that were typed.
  type(0, "NAME", QStringLiteral("An"));
  EXPECT_EQ(rows(), "Anna5");
  ASSERT_EQ(ds.FilterList().Count(), 1);
  const TnmqFilterItem *item = ds.FilterList().Items(0);
  EXPECT_EQ(item->Kind, 5);
  EXPECT_EQ(item->Level, 0);
  EXPECT_EQ(item->Caption, "Filterzeile");
  EXPECT_EQ(item->ID, first);
  EXPECT_EQ(item->FieldNames->Text().trimmed(), "NAME");
  EXPECT_EQ(item->Values->Text().trimmed(), "An");

  // Insert shows the new row in the view before it is posted; typing into it posts it, so
  // filterRows becomes 2 with a new ID.
  runAction("actnmqFilterGridInsert");
  EXPECT_EQ(filter->View()->model()->rowCount(), 2) << "the new row shows before it is posted";
  type(1, "LFDNR", QStringLiteral(">= 4"));
  ASSERT_EQ(filterRows(), 2);
  EXPECT_NE(rowId(), first);
  // Rows join by OR: row 1 admits Anna5 and ">= 4" admits Bert4 and Anna5, so the union is Bert4
  // Anna5, and the engine's count of 2 agrees.
  EXPECT_EQ(rows(), "Bert4 Anna5") << "rows are joined by OR";
  EXPECT_EQ(sqlCount(), 2);
  // "*er" adds '%er%' OR 'er%', ANDed with LFDNR >= 4 in the same row; Bert4 still passes, so the
  // result does not change.
  type(1, "NAME", QStringLiteral("*er"));
  EXPECT_EQ(rows(), "Bert4 Anna5");
  EXPECT_EQ(sqlCount(), 2);
  EXPECT_EQ(kind5Items(), QStringList({"(NAME like 'An%'  )", "(NAME like '%er%'  OR NAME like 'er%'  ) AND LFDNR >= 4"}));
  EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(FilterGridTest, ACheckBoxColumnGivesAThreeStateFilterCell) {
  grid = makeGrid({});
  TnmqEditRepositoryItem check(cekCheckBox);
  grid->AddColumn(QStringLiteral("DELETED"), QStringLiteral("Gelöscht"))->SetRepositoryItem(&check);
  ASSERT_EQ(filter->InitAsFilterGrid(grid, &ds), 0);
  // The form is shown so that visualRect gives real geometry for the clicks.
  form.show();
  const TnmqGridColumn *column = filter->FindColumnByFieldName(QStringLiteral("DELETED"), true);
  ASSERT_TRUE(column && column->EditKind() == cekCheckBox);
  const TnmqCheckBoxProperties &box = column->RepositoryItem()->CheckBox;
  // The check cell stores "1", "0" or "2", and an empty cell counts as grayed.
  EXPECT_EQ(QStringList({box.ValueChecked, box.ValueUnchecked, box.ValueGrayed}), QStringList({"1", "0", "2"}));
  EXPECT_EQ(box.StateOf(QString()), TnmqCheckBoxProperties::Grayed) << "an empty cell shows grayed";
  QTreeView *view = filter->View();
  const QPoint centre = view->visualRect(view->model()->index(0, column->Index())).center();
  // A click each: unchecked, checked, grayed again.
  const QStringList conditions[] = {{"DELETED = 0"}, {"DELETED = 1"}, {}};
  for (const QStringList &expected : conditions) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(kind5Items(), expected);
  }
  EXPECT_EQ(filterCds->FieldByName(QStringLiteral("DELETED"))->AsString(), "2");
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5") << "grayed filters nothing";
  EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join(u'|').toStdString();
}

// On the plain LISTE table LFDNR is an integer (a Largeint field), and ">3" still gives a numeric
// comparison rather than a LIKE.
TEST_F(FilterGridTest, WholeNumbersOfTheEngineCompareAsNumbers) {
  cds->Close();
  db.open(*cds, QStringLiteral("select * from LISTE order by LFDNR"));  // LFDNR integer: a Largeint field
  grid = makeGrid({});
  ASSERT_EQ(filter->InitAsFilterGrid(grid, &ds), 0);
  type(0, "LFDNR", QStringLiteral(">3"));
  EXPECT_EQ(kind5Items(), QStringList{"LFDNR > 3"});
  EXPECT_EQ(rows(), "Bert4 Anna5");
}

TEST_F(FilterGridTest, AnEmptiedRowGoesTheLastStays) {
  grid = makeGrid({});
  ASSERT_EQ(filter->InitAsFilterGrid(grid, &ds), 0);
  type(0, "NAME", QStringLiteral("E"));
  filter->InsertFilterRow();
  type(1, "NAME", QStringLiteral("D"));
  EXPECT_EQ(rows(), "Erna1 Dora2");
  // Makes the first filter row current before its text is removed.
  filterCds->First();
  type(0, "NAME", QString());
  // Emptying a row deletes it while others remain, and only its condition goes away ("E" drops out
  // and "D" remains).
  EXPECT_EQ(filterRows(), 1) << "the emptied row is deleted";
  EXPECT_EQ(rows(), "Dora2");
  EXPECT_EQ(kind5Items(), QStringList({"(NAME like 'D%'  )"}));
  type(0, "NAME", QString());
  // The last row is kept even when emptied; its condition is lifted and all five records show.
  EXPECT_EQ(filterRows(), 1) << "the last row stays";
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5");
  EXPECT_TRUE(kind5Items().isEmpty());

  // A wrong number shows its message and lifts the row's condition.
  type(0, "LFDNR", QStringLiteral("3"));
  EXPECT_EQ(rows(), "Carl3");
  // "10-20" is no accepted number form: a message box lists the accepted forms and the row's "= 3"
  // condition is lifted rather than kept.
  type(0, "LFDNR", QStringLiteral("10-20"));
  EXPECT_EQ(boxTexts(), QStringList({"Falsches Zahlenformat:\r\n>=9999\r\n<=9999\r\n>9999\r\n<9999\r\n9999"}));
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5");
}

// When OnBeforeFilterRowChange sets done, the condition is not applied and the after handler is
// not raised; with done false both happen.
TEST_F(FilterGridTest, ABeforeHandlerThatIsDoneSkipsTheCondition) {
  grid = makeGrid({});
  ASSERT_EQ(filter->InitAsFilterGrid(grid, &ds), 0);
  int before = 0, after = 0;
  bool skip = true;
  // Comma operator: the call is counted first, then done is set.
  filter->OnBeforeFilterRowChange = [&](QObject *, bool &done) { ++before, done = skip; };
  filter->OnAfterFilterRowChange = [&](QObject *, bool &) { ++after; };
  type(0, "NAME", QStringLiteral("E"));
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5");
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  skip = false;
  type(0, "NAME", QStringLiteral("D"));
  EXPECT_EQ(rows(), "Dora2");
  EXPECT_EQ(after, 1);
}

TEST_F(FilterGridTest, RowCommandsKeepOneRow) {
  grid = makeGrid({});
  // A kind-2 item of the master's own; it hides Anna5 (LFDNR 5) and must survive every row command
  // below.
  ds.AddFilter(QStringLiteral("LFDNR < 5"), true, QStringLiteral("eigener"), 0, 2);
  ASSERT_EQ(filter->InitAsFilterGrid(grid, &ds), 0);
  type(0, "NAME", QStringLiteral("E"));
  runAction("actnmqFilterGridInsert");
  type(1, "NAME", QStringLiteral("C"));
  runAction("actnmqFilterGridInsert");
  type(2, "NAME", QStringLiteral("B"));
  // E, C and B admit Erna1, Carl3, Bert4 and Anna5, and LFDNR < 5 then drops Anna5.
  EXPECT_EQ(rows(), "Erna1 Carl3 Bert4");
  // Delete removes the current row, the last one typed ("B"), together with its condition.
  runAction("actnmqFilterGridDelete");
  EXPECT_EQ(filterRows(), 2);
  EXPECT_EQ(rows(), "Erna1 Carl3");
  runAction("actnmqFilterGridInsert");
  runAction("actnmqFilterGridDelete");
  // Insert followed by Delete only cancels the unposted row; no posted row is lost.
  EXPECT_EQ(filterRows(), 2) << "an unposted row only goes away";
  EXPECT_EQ(rows(), "Erna1 Carl3");

  // DeleteAll leaves a single empty row with a new ID and removes only kind-5 items, so the kind-2
  // item still hides Anna5.
  runAction("actnmqFilterGridDeleteAll");
  EXPECT_EQ(filterRows(), 1);
  EXPECT_TRUE(filterCds->FieldByName(QStringLiteral("NAME"))->AsString().isEmpty());
  EXPECT_FALSE(rowId().isEmpty());
  EXPECT_TRUE(kind5Items().isEmpty());
  EXPECT_EQ(ds.GetFilterText({2}, QStringLiteral(" AND ")), "LFDNR < 5") << "other items stay";
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4");

  type(0, "NAME", QStringLiteral("D"));
  runAction("actnmqFilterGridDelete");
  // Deleting the only row replaces it with a new empty one instead of leaving the grid without
  // rows.
  EXPECT_EQ(filterRows(), 1) << "deleting the only row leaves a new empty one";
  EXPECT_TRUE(kind5Items().isEmpty());

  type(0, "NAME", QStringLiteral("D"));
  // Removing the user filters on the master also clears the filter rows.
  grid->RemoveUserFilters();
  EXPECT_EQ(filterRows(), 1);
  EXPECT_TRUE(kind5Items().isEmpty()) << "the master's filter removal clears the filter rows";
}

TEST_F(FilterGridTest, DownKeyGoesToTheMasterOnlyWithoutACondition) {
  grid = makeGrid({});
  ASSERT_EQ(filter->InitAsFilterGrid(grid, &ds), 0);
  form.show();
  filter->View()->setFocus();
  // With no condition typed, Down moves focus into the master; focus may land on the grid's inner
  // view, hence the ancestor check.
  pressDown();
  EXPECT_TRUE(grid->isAncestorOf(form.focusWidget()) || form.focusWidget() == grid);
  type(0, "NAME", QStringLiteral("E"));
  filter->View()->setFocus();
  // Once a condition is typed, neither Shift+Down nor Down leaves the filter grid.
  pressDown(Qt::ShiftModifier);
  pressDown();
  EXPECT_FALSE(grid->isAncestorOf(form.focusWidget()));
}

TEST_F(FilterGridTest, ColumnsFollowTheMasterAndTheHeightTheRows) {
  grid = makeGrid({});
  ASSERT_EQ(filter->InitAsFilterGrid(grid, &ds), 0);
  form.show();
  grid->Columns(0)->SetWidth(150);
  grid->Columns(1)->SetVisible(false);
  grid->Columns(0)->SetCaption(QStringLiteral("Vorname"));
  // The master's SyncFilterColumns copies width, caption and visibility to the filter; called on
  // the filter, it copies the width back.
  grid->SyncFilterColumns();
  EXPECT_EQ(filter->Columns(0)->Width(), 150);
  EXPECT_EQ(filter->Columns(0)->Caption(), "Vorname");
  EXPECT_FALSE(filter->Columns(1)->Visible());
  filter->Columns(0)->SetWidth(90);
  filter->SyncFilterColumns();
  EXPECT_EQ(grid->Columns(0)->Width(), 90);

  // With one row the panel is exactly as tall as the filter grid.
  const int one = filter->height();
  EXPECT_EQ(panel->height(), one);
  filter->InsertFilterRow();
  type(1, "NAME", QStringLiteral("x"));
  filter->InsertFilterRow();
  type(2, "NAME", QStringLiteral("y"));
  const int row = filter->View()->sizeHintForRow(0);
  // Going from one row to three grows the height by round(row*3.4) - round(row*1.4); with a row
  // height of 20 that is 68 - 28 = 40.
  EXPECT_EQ(filter->height() - one, int(std::nearbyint(row * 3.4)) - int(std::nearbyint(row * 1.4)));
  EXPECT_EQ(panel->height(), filter->height());

  // Its layout never goes to or comes from the ini file.
  QTemporaryDir dir;
  filter->SetIniFileName(dir.filePath(QStringLiteral("layout.ini")));
  filter->StoreLayoutToIni();
  // StoreLayoutToIni writes no file for a filter grid.
  EXPECT_FALSE(QFile::exists(filter->IniFileName()));
}

TEST_F(FilterGridTest, OverATreeTypedRowsFilterTheNodes) {
  makeTree();
  tree->View()->header()->resizeSection(0, 140);
  // Loaded builds the plain grid menu first; InitAsFilterGrid replaces it with the filter menu of
  // three items.
  filter->Loaded();
  ASSERT_EQ(filter->GridActions()->PopupMenu()->objectName(), "popupmenuGrid99");
  ASSERT_EQ(filter->InitAsFilterGrid(tree, &treeDs), 0);
  EXPECT_EQ(filter->GridActions()->PopupMenu()->objectName(), "popupmenuFilterGrid") << "built anew";
  EXPECT_EQ(tree->FilterGrid, filter);
  ASSERT_EQ(filter->ColumnCount(), 3);
  EXPECT_EQ(filter->Columns(0)->Caption(), "Bezeichnung");
  // Captions and section widths come from the tree's header, so section 0, resized to 140, gives a
  // column width of 140.
  EXPECT_EQ(filter->Columns(0)->Width(), 140);
  EXPECT_EQ(filter->GridActions()->MenuItems().Count(), 3);

  // "*ta" matches Beta and Delta only; Delta shows without its owner Alpha, and the engine counts
  // the same two rows.
  type(0, "NAME", QStringLiteral("*ta"));
  EXPECT_EQ(treeNames(), QStringList({"Beta", "Delta"}));
  EXPECT_EQ(kind5Items(&treeDs), QStringList({"(NAME like '%ta%'  OR NAME like 'ta%'  )"}));
  TClientDataSet counted;
  db.open(counted, QStringLiteral("select * from TRT where ") + treeDs.GetFilterText({5}, QStringLiteral(" OR ")));
  EXPECT_EQ(counted.RecordCount(), 2);
  // Clearing all rows brings back the whole forest, depth first.
  filter->DeleteAllFilterRows();
  EXPECT_EQ(treeNames(), QStringList({"Alpha", "Gamma", "Epsilon", "Delta", "Beta"}));

  tree->SetColumnCaption(1, QStringLiteral("Schlüssel"));
  tree->View()->header()->resizeSection(0, 170);
  // Syncing works both ways with the tree's header: width and caption go to the filter, and width
  // and hidden state come back to the tree.
  tree->SyncFilterColumns();
  EXPECT_EQ(filter->Columns(0)->Width(), 170);
  EXPECT_EQ(filter->Columns(1)->Caption(), "Schlüssel");
  filter->Columns(0)->SetWidth(120);
  filter->Columns(1)->SetVisible(false);
  filter->SyncFilterColumns();
  EXPECT_EQ(tree->View()->header()->sectionSize(0), 120);
  EXPECT_TRUE(tree->View()->header()->isSectionHidden(1));

  WarningLines captured;
  // Each helper call here writes one warning, and the first one reports an invalid object.
  ResizeFilterColsToTree(filter, panel);
  ResizeFilterColsFromTree(tree, panel);
  EXPECT_EQ(captured.lines.size(), 2);
  EXPECT_TRUE(captured.lines.value(0).startsWith("ResizeFilterColsToTree : ungueltiges Objekt"));
}

// The strip above a grid keeps the columns in step both ways; bound again
// to a tree it lets go of the grid and of the conditions typed for it.
TEST_F(FilterGridTest, AStripFollowsItsMasterAndLetsGoWhenBoundAgain) {
  grid = makeGrid({});
  makeTree();
  auto *host = new QWidget(&form);
  host->setGeometry(40, 300, 300, 60);
  // The strip builds its grid "gStrip" and the spacer panel "panelStripScroll" as children of the
  // host.
  auto *strip = new TnmqFilterGridStrip(host, QStringLiteral("gStrip"), QStringLiteral("panelStripScroll"));
  TnmqDBGrid *stripGrid = strip->Grid();
  EXPECT_EQ(host->findChild<TnmqDBGrid *>(QStringLiteral("gStrip")), stripGrid);
  EXPECT_EQ(host->findChild<TnmqPanel *>(QStringLiteral("panelStripScroll")), strip->Spacer());
  ASSERT_EQ(strip->Bind(grid, &ds), 0);
  EXPECT_EQ(grid->FilterGrid, stripGrid);
  EXPECT_EQ(stripGrid->Columns(0)->Caption(), "Name");
  form.show();

  // Resizing a header section is passed on at once without a SyncFilterColumns call: master to
  // strip, and strip back to both the master column and its header.
  grid->Header()->resizeSection(0, 133);
  EXPECT_EQ(stripGrid->Columns(0)->Width(), 133);
  stripGrid->Header()->resizeSection(1, 47);
  EXPECT_EQ(grid->Columns(1)->Width(), 47);
  EXPECT_EQ(grid->Header()->sectionSize(1), 47);

  QAbstractItemModel *model = stripGrid->View()->model();
  ASSERT_TRUE(model->setData(model->index(0, 0), QStringLiteral("An"), Qt::EditRole));
  EXPECT_EQ(rows(), "Anna5");

  // Binding again removes the grid's link and its kind-5 items, so all five records show, and the
  // strip takes the tree's captions.
  ASSERT_EQ(strip->Bind(tree, &treeDs), 0);
  EXPECT_EQ(grid->FilterGrid, nullptr);
  EXPECT_TRUE(kind5Items().isEmpty());
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5");
  EXPECT_EQ(tree->FilterGrid, stripGrid);
  EXPECT_EQ(stripGrid->Columns(0)->Caption(), "Bezeichnung");
  tree->View()->header()->resizeSection(0, 150);
  EXPECT_EQ(stripGrid->Columns(0)->Width(), 150);
  grid->Header()->resizeSection(0, 90);
  // Resizing the old master no longer reaches the strip.
  EXPECT_EQ(stripGrid->Columns(0)->Width(), 150) << "the old master is no longer followed";

  // Unbind clears both the tree's link and the strip's master.
  strip->Unbind();
  EXPECT_EQ(tree->FilterGrid, nullptr);
  EXPECT_EQ(strip->Master(), nullptr);
  // Deleting the host deletes the strip's grid and spacer with it.
  delete host;
}

}  // namespace
