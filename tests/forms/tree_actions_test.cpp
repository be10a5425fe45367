// The tree list's commands on the embedded engine: its actions and
// CheckActions, the popup menu (own, in a form's menu, left alone), the
// tool panel, its own shortcuts and the tree part of the options dialog.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>

#include "controls/actions.h"
#include "controls/bit_btn.h"
#include "controls/db_tree_list.h"
#include "controls/grid_export.h"
#include "controls/panels.h"
#include "controls/tree_actions.h"
#include "controls/tree_models.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "forms/grid_options_dialog.h"
#include "tests/forms/forms_db_fixture.h"
#include "tests/warning_lines.h"

namespace {

// 1 Alpha (3 Gamma), 2 Beta.
const QString kSchema = QStringLiteral(
    "create table TRA (SID integer primary key, TV_OWN integer, NAME varchar2(20), TV_POS integer, TV_IMG integer);\r\n"
    "insert into TRA values (1, -1, 'Alpha', 0, 0);\r\n"
    "insert into TRA values (2, -1, 'Beta', 1, 1);\r\n"
    "insert into TRA values (3, 1, 'Gamma', 0, 1);\r\n");

// Fixture that opens the engine with kSchema, loads table TRA into cds through ds and gives each
// test a 400×300 form on which makeTree builds trees.
class TreeActionsTest : public FormsDbTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first so that connection exists for openDatabase, SetRemoteServer and
    // data_request.
    FormsDbTest::SetUp();
    openDatabase(kSchema);
    // The datasource is bound to cds before the request, so the loaded rows land in cds.
    ds.SetDataSet(&cds);
    ds.nmqStandardFieldParams()->Enabled = false;
    cds.SetRemoteServer(connection.get());
    // A nonzero return from data_request stops the test here, before any tree is built over an
    // empty dataset.
    ASSERT_EQ(data_request(connection.get(), &ds, QStringLiteral("select * from TRA order by SID")), 0);
    form.resize(400, 300);
  }
  // A tree on the form, loaded with options, tool buttons and popup menu.
  TnmqDBTreeList *makeTree(TNmqGridOptions options, TnmqToolbarOptions toolbar = {}, QMenu *popup = nullptr,
                           const char *name = "tvTra") {
    // The tree is parented to the form, so it goes with the form unless a test deletes it first.
    auto *tree = new TnmqDBTreeList(&form);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setGeometry(40, 0, 300, 200);
    tree->AddColumn(QStringLiteral("NAME"), QStringLiteral("Name"));
    tree->AddColumn(QStringLiteral("TV_POS"), QStringLiteral("Pos"));
    // Columns, datasource, options, toolbar and popup are all set before Loaded(), because the
    // tests expect the action list, popup menu and tool panel to exist as soon as makeTree
    // returns.
    tree->SetDatasource(&ds);
    tree->SetnmqTreeOptions(options);
    tree->nmqToolbarOptions = toolbar;
    // Without a popup argument the tree builds its own menu, named popupmenunmqTree.
    if (popup) tree->TreeActions()->SetPopupMenu(popup);
    tree->Loaded();
    form.show();
    return tree;
  }
  // Looks up one of the tree's actions by its object name.
  static QAction *action(TnmqDBTreeList *tree, const char *name) {
    return tree->TreeActions()->Action(QString::fromLatin1(name));
  }
  // Lists a menu's top-level items by object name, with "-" for separators; an item added by plain
  // text has an empty name.
  static QStringList itemNames(const QMenu *menu) {
    QStringList names;
    for (QAction *item : menu->actions()) names << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
    return names;
  }

  // The dataset and datasource are declared before form, so they are destroyed after it.
  TnmqClientDataSet cds;
  TnmqDatasource ds;
  QWidget form;  // goes first: its trees read the dataset
};

// The action list is named after the tree and holds 31 tree actions. CheckActions enables each
// action from the tree options: nmqCanInsert enables New and nmqCanMove enables CutNode, while
// Paste stays off until a node has been remembered.
TEST_F(TreeActionsTest, ActionsAreTreeActionsAndFollowCheckActions) {
  TnmqDBTreeList *tree = makeTree({nmqCanInsert, nmqCanMove});
  TnmqActionList *list = tree->TreeActions()->ActionList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->objectName(), "actnmqTreeActionList_tvTra");
  // ASSERT rather than EXPECT, so the loop below never runs over a list of the wrong size.
  ASSERT_EQ(list->Actions().size(), 31);
  for (const auto &a : list->Actions()) {
    EXPECT_NE(qobject_cast<TnmqTreeAction *>(a.data()), nullptr) << a->objectName().toStdString();
    EXPECT_EQ(a->Category, "beabeiten");
  }
  EXPECT_EQ(action(tree, "actnmqTreeNewUnter")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
  // A second InitActions after Loaded must not add a second set of actions.
  tree->InitActions();
  EXPECT_EQ(list->Actions().size(), 31) << "built once";

  tree->CheckActions();
  EXPECT_TRUE(action(tree, "actnmqTreeNew")->isEnabled());
  EXPECT_FALSE(action(tree, "actnmqTreeDel")->isEnabled()) << "no nmqCanDelete";
  EXPECT_TRUE(action(tree, "actnmqTreeCutNode")->isEnabled());
  EXPECT_FALSE(action(tree, "actnmqTreePasteNode")->isEnabled()) << "no node remembered";
  EXPECT_FALSE(action(tree, "actnmqTreeReCalcTreeFieldsAll")->isEnabled()) << "no nmqCanModify";
  EXPECT_FALSE(action(tree, "actnmqTreeSelectAll")->isEnabled());

  int before = 0, after = 0;
  // Done is set only from the second call onward. The first call, caused by SetFocusedNode, still
  // runs the rules and AfterCheckActions. The explicit call below sets Done, so after stays 1 and
  // Del stays disabled even though nmqCanDelete is now set.
  tree->BeforeCheckActions = [&](QObject *, bool &done) { done = ++before > 1; };
  tree->AfterCheckActions = [&](QObject *, bool &) { ++after; };
  // Focuses the node with key "2" (Beta); a change of focused node runs CheckActions by itself.
  tree->SetFocusedNode(tree->Model()->Forest().FindKey(QStringLiteral("2")));
  EXPECT_EQ(before, 1) << "a new focused node runs CheckActions";
  EXPECT_EQ(after, 1);
  tree->SetnmqTreeOptions({nmqCanDelete});
  tree->CheckActions();
  EXPECT_EQ(after, 1) << "Done from BeforeCheckActions skips the rules and the after event";
  EXPECT_FALSE(action(tree, "actnmqTreeDel")->isEnabled());
}

// Expand, Collapse and ExpandAll act on the view's current index. Ctrl+Alt+C copies the focused
// node's first-column text to the clipboard, but only with exactly these modifiers and only while
// actnmqTreeCopyCell is enabled.
TEST_F(TreeActionsTest, ExpandCollapseAndCopyCellRunOnTheFocusedNode) {
  TnmqDBTreeList *tree = makeTree({});
  QTreeView *view = tree->View();
  // Alpha (key 1) has the child Gamma, so it can expand at all.
  const QModelIndex alpha = tree->Model()->IndexOf(tree->Model()->Forest().FindKey(QStringLiteral("1")));
  // Collapsing everything first gives the expand check a known starting state.
  view->collapseAll();
  view->setCurrentIndex(alpha);
  action(tree, "actnmqTreeExpand")->trigger();
  EXPECT_TRUE(view->isExpanded(alpha));
  action(tree, "actnmqTreeCollapse")->trigger();
  EXPECT_FALSE(view->isExpanded(alpha));
  action(tree, "actnmqTreeExpandAll")->trigger();
  EXPECT_TRUE(view->isExpanded(alpha));

  // Clears the clipboard, sends the key press straight to the view and returns what was copied; an
  // empty string means nothing was copied.
  const auto press = [&](int key, Qt::KeyboardModifiers mods) {
    QApplication::clipboard()->clear();
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view, &event);
    return QApplication::clipboard()->text();
  };
  EXPECT_EQ(press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier), "Alpha") << "Ctrl+Alt+C";
  EXPECT_EQ(press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier), "")
      << "the shift state must match exactly";
  action(tree, "actnmqTreeCopyCell")->setEnabled(false);
  EXPECT_EQ(press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier), "") << "only while the action is enabled";
}

// The export action passes the tree itself as the grid and its datasource to the export dialog
// hook, with no owner widget.
TEST_F(TreeActionsTest, ExportHandsTheTreeAndItsDatasourceToTheDialog) {
  TnmqDBTreeList *tree = makeTree({});
  QWidget *control = nullptr;
  TnmqDatasource *source = nullptr;
  int calls = 0;
  setShowExportDialog([&](QWidget *owner, QWidget *grid, TnmqDatasource *datasource, const QString &, bool,
                          const std::vector<bool> &) {
    ++calls;
    EXPECT_EQ(owner, nullptr);
    control = grid;
    source = datasource;
  });
  action(tree, "actnmqTreeExport")->trigger();
  // The hook is cleared right after the trigger, so no other test runs into this stub.
  setShowExportDialog({});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(control, tree);
  EXPECT_EQ(source, &ds);
}

// When no popup is given, the tree builds its own menu, from sorting by the current field down to
// grid configuration. The New, NewUnter and Del items are present only with nmqEditModeable, but
// their actions exist either way.
TEST_F(TreeActionsTest, OwnPopupHasTheEntryItemsOnlyWhenEditModeable) {
  TnmqDBTreeList *plain = makeTree({});
  QMenu *menu = plain->TreeActions()->PopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "popupmenunmqTree");
  QStringList names = itemNames(menu);
  EXPECT_EQ(names.first(), "popnmqTreeSortCurrField");
  EXPECT_EQ(names.last(), "popnmqTreeGridConfig");
  EXPECT_FALSE(names.contains("popnmqTreeNew"));
  EXPECT_FALSE(names.contains("popnmqTreeDel"));
  EXPECT_NE(action(plain, "actnmqTreeNew"), nullptr) << "the action and its shortcut stay";
  // itemNames walks menu->actions() in order, so its index also picks out the Output item in the
  // menu.
  QMenu *output = menu->actions().at(names.indexOf("popnmqTreeOutput"))->menu();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(itemNames(output), QStringList({"popnmqTreePrint", "popnmqTreeExport"}));
  EXPECT_EQ(output->title(), "Ausgabe");

  TnmqDBTreeList *editable = makeTree({nmqEditModeable}, {}, nullptr, "tvEdit");
  names = itemNames(editable->TreeActions()->PopupMenu());
  // at must be at least 1 so that at - 1 is a valid start for mid; the five names are the block
  // framed by two separators.
  const int at = int(names.indexOf("popnmqTreeNew"));
  ASSERT_GT(at, 0);
  EXPECT_EQ(names.mid(at - 1, 5), QStringList({"-", "popnmqTreeNew", "popnmqTreeNewUnter", "popnmqTreeDel", "-"}));
}

// In a form's own menu, the tree replaces any earlier "Tabelle" item with a single Tabelle
// sub-menu. Several trees share that one slot, and each ContextPopup puts in the sub-menu of the
// tree that opened it. A menu already named popupmenunmqTree gets no items added at all.
TEST_F(TreeActionsTest, FormPopupGetsOneTabelleSubMenuAndANamedMenuStaysUntouched) {
  QMenu formMenu(&form);
  formMenu.addAction(QStringLiteral("Speichern"));
  QMenu *stale = formMenu.addMenu(QStringLiteral("Tabelle"));
  formMenu.addSeparator();
  TnmqDBTreeList *first = makeTree({}, {}, &formMenu, "tvFirst");
  // Counts the top-level items titled "Tabelle"; more than one would mean a tree added a second
  // sub-menu.
  const auto tables = [&] {
    int count = 0;
    for (QAction *item : formMenu.actions()) count += item->text() == QLatin1String("Tabelle");
    return count;
  };
  EXPECT_EQ(tables(), 1) << "the earlier Tabelle item is replaced";
  EXPECT_FALSE(formMenu.actions().contains(stale->menuAction()));
  QStringList names = itemNames(&formMenu);
  // "Speichern" has no object name, the separator is kept and the new sub-menu sits where the
  // stale one was.
  EXPECT_EQ(names, QStringList({"", "-", "popnmqTreeTabelle"}));
  EXPECT_EQ(first->TreeActions()->TableSubMenu()->actions().size(), first->TreeActions()->MenuItems().Count());

  TnmqDBTreeList *second = makeTree({}, {}, &formMenu, "tvSecond");
  EXPECT_EQ(tables(), 1) << "two trees on one form menu";
  EXPECT_TRUE(formMenu.actions().contains(second->TreeActions()->TableSubMenu()->menuAction()));
  // Opens the menu for the first tree; it is closed again at the end of this block.
  first->TreeActions()->ContextPopup(QPoint(10, 10));
  EXPECT_EQ(tables(), 1);
  EXPECT_TRUE(formMenu.actions().contains(first->TreeActions()->TableSubMenu()->menuAction()))
      << "the menu shows the sub-menu of the tree that opened it";
  formMenu.close();

  // Same name as the tree's own popup: such a menu keeps its one item and the tree records no menu
  // items.
  QMenu named(&form);
  named.setObjectName(QStringLiteral("popupmenunmqTree"));
  named.addAction(QStringLiteral("Eigener Eintrag"));
  TnmqDBTreeList *third = makeTree({}, {}, &named, "tvThird");
  EXPECT_EQ(named.actions().size(), 1);
  EXPECT_EQ(third->TreeActions()->MenuItems().Count(), 0);
}

// A tool panel exists only with nmqToolbarEnabled; it always holds the menu button, followed by
// one button per chosen option. In the second case nmqToolbarLfdNrUp is expected to add no button.
TEST_F(TreeActionsTest, ToolPanelHoldsTheMenuButtonAndTheChosenOnes) {
  TnmqDBTreeList *none = makeTree({}, {nmqToolbarNew});
  EXPECT_EQ(none->TreeActions()->ToolPanel(), nullptr) << "without nmqToolbarEnabled";

  const struct {
    TnmqToolbarOptions options;
    QStringList buttons;
  } cases[] = {
      {{nmqToolbarEnabled}, {"ToolButton_tvBarMenue"}},
      {{nmqToolbarEnabled, nmqToolbarNew, nmqToolbarEdit, nmqToolbarDelete, nmqToolbarLfdNrUp, nmqToolbarUser2},
       {"ToolButton_tvBarMenue", "ToolButton_tvBarNeu", "ToolButton_tvBarEdit", "ToolButton_tvBarDel",
        "ToolButton_tvBarUser2"}},
  };
  for (const auto &c : cases) {
    // Each case reuses the name tvBar; this works because the tree from the previous case is
    // deleted at the end of the loop.
    TnmqDBTreeList *tree = makeTree({}, c.options, nullptr, "tvBar");
    TnmqPanel *panel = tree->TreeActions()->ToolPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "GridToolPanel_tvBar");
    QStringList buttons;
    for (TnmqBitBtn *button : panel->findChildren<TnmqBitBtn *>()) buttons << button->objectName();
    EXPECT_EQ(buttons, c.buttons);
    // The menu button is one pixel taller than the header but at least 21: a header of 24 gives
    // 25, a header of 18 gives 21.
    const int header = tree->View()->header()->sizeHint().height();
    EXPECT_EQ(panel->findChild<TnmqBitBtn *>(QStringLiteral("ToolButton_tvBarMenue"))->height(),
              header >= 20 ? header + 1 : 21);
    // Deleting the tree must also remove its panel from the form.
    delete tree;
    EXPECT_EQ(form.findChild<TnmqPanel *>(QStringLiteral("GridToolPanel_tvBar")), nullptr) << "goes with the tree";
  }
}

// dsCols lists one row per column, with FELDNAME, bez, width and visible. OK writes captions,
// widths and visibility back and fires OnAfterConfig once. Cancel leaves the tree alone. A row
// without a matching column is reported as a warning and skipped, while the other rows are still
// applied.
TEST_F(TreeActionsTest, OptionsDialogRoundTripAndCancel) {
  TnmqDBTreeList *tree = makeTree({});
  QHeaderView *header = tree->View()->header();
  header->setStretchLastSection(false);  // widths as set, no column auto-width
  // A width of 120 is what the dialog is expected to show for the first column.
  header->resizeSection(0, 120);
  int configured = 0;
  tree->OnAfterConfig = [&](QObject *, bool &) { ++configured; };
  // The queued handler runs in place of the dialog's event loop, and its return value becomes the
  // dialog result.
  ui->queueDialog([](QDialog &dialog) {
    auto &options = static_cast<TfrmGridOptions &>(dialog);
    TnmqDatasource *cols = options.dsCols;
    EXPECT_EQ(cols->RecordCount(), 2);
    cols->first();
    EXPECT_EQ(cols->asString(QStringLiteral("FELDNAME")), "NAME");
    EXPECT_EQ(cols->asString(QStringLiteral("bez")), "Name");
    EXPECT_EQ(cols->AsInteger(QStringLiteral("width")), 120);
    EXPECT_EQ(cols->AsInteger(QStringLiteral("visible")), 1);
    // Renames the first column and narrows it to 90; post writes the row before next moves on.
    cols->asString(QStringLiteral("bez"), QStringLiteral("Bezeichnung"));
    cols->asInteger(QStringLiteral("width"), 90);
    cols->post();
    // The second row is TV_POS, which is hidden here.
    cols->next();
    cols->asInteger(QStringLiteral("visible"), 0);
    cols->post();
    options.chkAutoWidth_New->setChecked(true);
    // OK is triggered and its resulting code is returned, so the dialog counts as accepted.
    options.actOk->trigger();
    return options.result();
  });
  action(tree, "actnmqTreeGridConfig")->trigger();
  EXPECT_EQ(configured, 1);
  EXPECT_EQ(tree->ColumnCaption(0), "Bezeichnung");
  EXPECT_EQ(tree->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Bezeichnung");
  EXPECT_EQ(header->sectionSize(0), 90);
  EXPECT_TRUE(header->isSectionHidden(1));
  EXPECT_FALSE(tree->nmqTreeOptions().Contains(nmqFitColumnsInGridActive)) << "the check box has no effect on a tree";

  // The second column is made visible but mrCancel is returned: ShowTreeOptions gives 0, nothing
  // is applied and OnAfterConfig is not fired.
  ui->queueDialog([](QDialog &dialog) {
    auto &options = static_cast<TfrmGridOptions &>(dialog);
    options.dsCols->last();
    options.dsCols->asInteger(QStringLiteral("visible"), 1);
    options.dsCols->post();
    return int(mrCancel);
  });
  EXPECT_EQ(ShowTreeOptions(&form, tree), 0);
  EXPECT_TRUE(header->isSectionHidden(1)) << "Cancel changes nothing";
  EXPECT_EQ(configured, 1);

  // Collects the warnings emitted while it is alive.
  WarningLines warnings;
  // The dialog is driven directly through its transfer methods, without being shown.
  TfrmGridOptions dialog(&form);
  dialog.TreeToDialog(tree);
  dialog.dsCols->last();
  dialog.dsCols->asInteger(QStringLiteral("visible"), 1);
  dialog.dsCols->post();
  // A third row has no column behind it, because the tree's two columns have the indexes 0 and 1.
  dialog.dsCols->append();
  dialog.dsCols->asString(QStringLiteral("bez"), QStringLiteral("Zuviel"));
  dialog.dsCols->asInteger(QStringLiteral("visible"), 1);
  dialog.dsCols->post();
  dialog.dialog_to_TreeOptions(tree);
  ASSERT_EQ(warnings.lines.size(), 1);
  EXPECT_TRUE(warnings.lines[0].contains("dialog_to_TreeOptions : ungueltiger Spaltenindex : 2"))
      << warnings.lines[0].toStdString();
  EXPECT_FALSE(header->isSectionHidden(1)) << "the rows that have a column are still applied";
}

}  // namespace
