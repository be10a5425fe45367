// The tree list's actions: creation from the action table, the commands
// behind them, CheckActions and the tree's context menu.
#include "controls/tree_actions.h"

#include <QMenu>
#include <QTreeView>
#include <functional>

#include "controls/action_table.h"
#include "controls/actions.h"
#include "controls/db_tree_list.h"
#include "controls/grid_export.h"
#include "controls/panels.h"
#include "controls/tree_action_rules.h"
#include "controls/tree_models.h"
#include "data/datasource.h"
#include "platform/dataset/dataset.h"

// Keeps a reference to the tree, which owns this object through the unique_ptr made in
// TreeActions().
TnmqTreeActions::TnmqTreeActions(TnmqDBTreeList &tree) : tree_(tree) {}

// ---- Actions ---------------------------------------------------------------------

void TnmqTreeActions::InitActions() {
  // The guard makes InitActions run once. A second run would create a second action list and
  // connect the context-menu signal again.
  if (actionList_) return;
  actionList_ = new TnmqActionList(&tree_);
  // The list name ends with the tree's objectName, so a tree named tree1 gets
  // "actnmqTreeActionList_tree1" and several trees on one form get distinct lists.
  actionList_->setObjectName(QStringLiteral("actnmqTreeActionList_") + tree_.objectName());
  actionList_->SetImages(images_);
  // One action is created per table row. Its trigger calls runCommand with the action's own name,
  // so that name is the key into commands().
  for (const TnmqGridActionDef &def : treeActionTable()) {
    const QString name = QString::fromLatin1(def.name);
    // name is captured by value, so each lambda keeps its own copy after the loop moves on.
    actions_.insert(name, NewTableAction(&tree_, actionList_, def, TnmqActionClass::Tree,
                                         [this, name](TnmqAction *) { runCommand(name); }));
  }
  // Images set through SetImageList before InitActions are applied here. Images set later are
  // applied by SetImageList itself.
  if (images_) ApplyActionImages(actions_, images_);
  QTreeView *view = tree_.View();
  // With CustomContextMenu the view emits customContextMenuRequested instead of showing its
  // default menu. The position comes in viewport coordinates, which is why it is mapped to global
  // coordinates before ContextPopup.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this,
          [this, view](const QPoint &pos) { ContextPopup(view->viewport()->mapToGlobal(pos)); });
}

namespace {

using Command = std::function<void(TnmqDBTreeList &, TnmqTreeActions &)>;

// Returns -1 when there is no current index. The width command checks for this before fitting a
// column.
int focusedColumn(const TnmqDBTreeList &tree) { return tree.View()->currentIndex().column(); }

// The dialog's answers are the grid's business; the tree ignores them.
void exportTree(TnmqDBTreeList &tree) { RunExportDialog(nullptr, &tree, tree.Datasource(), QString(), true, {}); }

// Flips the flag: if it is included it is removed, and if it is absent it is added.
void toggleFitColumns(TnmqDBTreeList &tree) {
  TNmqGridOptions options = tree.nmqTreeOptions();
  if (options.Contains(nmqFitColumnsInGridActive)) options.Exclude(nmqFitColumnsInGridActive);
  else options.Include(nmqFitColumnsInGridActive);
  tree.SetnmqTreeOptions(options);
  // SetnmqTreeOptions only stores the value, so the filter columns are synced explicitly after it.
  tree.SyncFilterColumns();
}

// The table is a function-local static, built once on first use and shared by every tree. Commands
// get the tree and the actions as parameters, so the table captures no instance.
const QHash<QString, Command> &commands() {
  using T = TnmqDBTreeList;
  using A = TnmqTreeActions;
  static const QHash<QString, Command> table = {
      {"actnmqTreeWidthCurrCol",
       [](T &t, A &) {
         // focusedColumn is -1 without a current cell, and in that case no column is fitted.
         if (focusedColumn(t) >= 0) t.CalcOptWidthColumn(focusedColumn(t));
       }},
      {"actnmqTreeWidthAllCol", [](T &t, A &) { t.CalcOptWidthAllColumns(); }},
      {"actnmqTreeSearch", [](T &t, A &) { t.Search(); }},
      {"actnmqTreeSearchOn", [](T &t, A &) { t.SearchNext(); }},
      {"actnmqTreeSelectAll", [](T &t, A &) { t.SelectAll(); }},
      {"actnmqTreeNew", [](T &t, A &) { t.DoNewEntry(); }},
      {"actnmqTreeNewUnter", [](T &t, A &) { t.NewSubEntry(); }},
      {"actnmqTreeEdit", [](T &t, A &) { t.DoEditEntry(); }},
      {"actnmqTreeDel", [](T &t, A &) { t.DoDelEntry(); }},
      {"actnmqTreeUser1", [](T &t, A &) { t.DoUserAction1(); }},
      {"actnmqTreeUser2", [](T &t, A &) { t.DoUserAction2(); }},
      {"actnmqTreeUser3", [](T &t, A &) { t.DoUserAction3(); }},
      {"actnmqTreePrint", [](T &t, A &) { t.Print(); }},
      {"actnmqTreeExport", [](T &t, A &) { exportTree(t); }},
      {"actnmqTreeGridConfig", [](T &t, A &) { t.ShowConfig(); }},
      {"actnmqTreeFitColumnsInGrid", [](T &t, A &) { toggleFitColumns(t); }},
      {"actnmqTreeSortCurrField", [](T &t, A &) { t.SortByCurrentColumn(); }},
      {"actnmqTreeSortAdd", [](T &t, A &) { t.AddSortByCurrentColumn(); }},
      {"actnmqTreeSortDel", [](T &t, A &) { t.ClearSortOrder(); }},
      {"actnmqTreeCutNode", [](T &t, A &) { t.CutCurrentNode(); }},
      {"actnmqTreeCopyNode", [](T &t, A &) { t.CopyCurrentNode(); }},
      {"actnmqTreePasteNode", [](T &t, A &) { t.PasteNode(); }},
      {"actnmqTreeReCalcTreeFields", [](T &t, A &) { t.CalcTreeFields(t.FocusedNode(), 0); }},
      {"actnmqTreeReCalcTreeFieldsAll", [](T &t, A &) { t.ReCalcTreeFieldsAll(); }},
      {"actnmqTreeCollapseAll", [](T &t, A &) { t.View()->collapseAll(); }},
      {"actnmqTreeExpandAll", [](T &t, A &) { t.View()->expandAll(); }},
      {"actnmqTreeCollapse", [](T &t, A &) { t.View()->collapse(t.View()->currentIndex().siblingAtColumn(0)); }},
      {"actnmqTreeExpand", [](T &t, A &) { t.View()->expand(t.View()->currentIndex().siblingAtColumn(0)); }},
      {"actnmqTreeInternalConfig", [](T &t, A &) { t.ShowInternalConfig(); }},
      {"actnmqTreeKontextMenu", [](T &, A &a) { a.ShowContextMenuAtToolPanel(); }},
      {"actnmqTreeCopyCell", [](T &t, A &) { t.GetFocusedCellText(true); }},
  };
  return table;
}

}  // namespace

// Names that are not in the table are ignored, so an action without a command does nothing when
// triggered.
void TnmqTreeActions::runCommand(const QString &name) {
  const auto it = commands().find(name);
  if (it != commands().end()) it.value()(tree_, *this);
}

// ---- CheckActions ------------------------------------------------------------------

TnmqTreeActionSnapshot TnmqTreeActions::Snapshot() const {
  // Collects the state that the enabling rules in treeActionStates read. The rules themselves see
  // only this snapshot, not the tree.
  TnmqTreeActionSnapshot s;
  const TNmqGridOptions options = tree_.nmqTreeOptions();
  TnmqDatasource *ds = tree_.Datasource();
  s.multiSelect = options.Contains(nmqMultiSelect);
  // hasDataSet needs both a datasource and a dataset. hasData is only tested after that, so
  // hasData is never true when hasDataSet is false.
  s.hasDataSet = ds && ds->DataSet();
  s.hasData = s.hasDataSet && ds->HasData();
  s.canInsert = options.Contains(nmqCanInsert);
  s.canModify = options.Contains(nmqCanModify);
  s.canDelete = options.Contains(nmqCanDelete);
  s.canMove = options.Contains(nmqCanMove);
  s.editAllowed = tree_.bCtrlEnabled;
  // A non-empty ClipboardKey means a node was cut or copied, and that state drives the paste
  // action.
  s.nodeRemembered = !tree_.ClipboardKey().isEmpty();
  s.readOnlyDataSource = ds && ds->isReadOnly();
  return s;
}

void TnmqTreeActions::CheckActions() {
  // Before InitActions there are no actions to enable or disable.
  if (!actionList_) return;
  bool done = false;
  // If BeforeCheckActions sets done, the rules and AfterCheckActions are both skipped. The same
  // flag, still false, is then handed to AfterCheckActions.
  if (tree_.BeforeCheckActions) tree_.BeforeCheckActions(&tree_, done);
  if (done) return;
  // The popup menu items get their states in the same call as the actions, so the menu and the
  // shortcuts agree.
  ApplyActionStates(treeActionStates(Snapshot()), actions_, menuItems_.Items());
  if (tree_.AfterCheckActions) tree_.AfterCheckActions(&tree_, done);
}

void TnmqTreeActions::SetImageList(TImageList *images) {
  // The image list is stored even before InitActions, so InitActions can pick it up later. As a
  // QPointer, it reads as null once the image list is deleted.
  images_ = images;
  if (!actionList_) return;
  actionList_->SetImages(images);
  ApplyActionImages(actions_, images);
  // Glyphs are redrawn only when the tool panel has been built.
  if (toolPanel_) UpdateToolButtonGlyphs();
}
