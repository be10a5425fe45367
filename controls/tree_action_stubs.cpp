// Stand-ins for the tree list's option, entry, clipboard, sort, output and
// filter-grid members that its actions call, and for its key handler and
// focus-change notification. The tree's own code replaces this file; until
// then the options are only kept, the entry and user actions run their
// events, and the clipboard, sort, print and filter-grid calls do nothing.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTreeView>
#include <memory>

#include "controls/db_tree_list.h"
#include "controls/tree_actions.h"
#include "data/datasource.h"

namespace {

// Calls the handler, if one is assigned, with a done flag that starts false. The handler sets done
// to cancel, so the result is true when there is no handler or when the handler left done false.
// Each Do... member below uses it to let the form veto the default work.
bool proceed(const TnmqGridNotifyEvent &event, QObject *sender) {
  bool done = false;
  if (event) event(sender, done);
  return !done;
}

// The tree's shortcuts run while their action is enabled; every key goes
// on to the view.
class StandInTreeKeys : public QObject {
 public:
  // Parenting the filter to the actions object makes Qt delete it together with the actions.
  explicit StandInTreeKeys(TnmqTreeActions &actions) : QObject(&actions), actions_(actions) {}
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // KeypadModifier is removed so that each test below compares the whole modifier set.
    // Ctrl+Shift+C and Ctrl+Alt+C therefore pick different actions, and a key held with any extra
    // modifier matches none of the lines.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const char *name = nullptr;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_X) name = "actnmqTreeCutNode";
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_C) name = "actnmqTreeCopyNode";
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_V) name = "actnmqTreePasteNode";
    if (mods == (Qt::ControlModifier | Qt::AltModifier) && key->key() == Qt::Key_C) name = "actnmqTreeCopyCell";
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_A) name = "actnmqTreeSelectAll";
    // A key that matched nothing leaves name null and skips the lookup. An action that
    // CheckActions has disabled is not triggered.
    QAction *action = name ? actions_.Action(QString::fromLatin1(name)) : nullptr;
    if (action && action->isEnabled()) action->trigger();
    return false;
  }

 private:
  TnmqTreeActions &actions_;
};

}  // namespace

void installStandInTreeHooks(TnmqDBTreeList &tree) {
  TnmqTreeActions *actions = tree.TreeActions();
  tree.View()->installEventFilter(new StandInTreeKeys(*actions));
  // The last focused node lives in a shared_ptr so that the lambda stored in the connection keeps
  // one counter for the connection's lifetime. It starts at -1, so the first focused node always
  // runs the refresh.
  auto lastFocused = std::make_shared<int>(-1);
  // With actions as the context object, the connection ends when the actions are destroyed. The
  // tree is captured by reference and must outlive it.
  QObject::connect(tree.View()->selectionModel(), &QItemSelectionModel::currentChanged, actions, [&tree, lastFocused] {
    // Only a change of FocusedNode() runs the refresh. Current-index changes that keep the same
    // focused node do nothing.
    if (tree.FocusedNode() == *lastFocused) return;
    *lastFocused = tree.FocusedNode();
    // The sort field order is checked before CheckActions, so the action states are computed
    // afterwards.
    tree.EnsureSortFieldOrder();
    tree.CheckActions();
  });
}

// Only stores the options. A caller that needs a refresh must ask for it, as toggleFitColumns does
// with SyncFilterColumns.
void TnmqDBTreeList::SetnmqTreeOptions(TNmqGridOptions value) { treeOptions_ = value; }

void TnmqDBTreeList::DoNewEntry() {}
void TnmqDBTreeList::DoDelEntry() {}

void TnmqDBTreeList::DoEditEntry() {
  // Editing needs a datasource that has data, and OnBeforeEditEntry can cancel it.
  // OnAfterEditEntry runs only after InternalEdit, and its done flag is ignored.
  if (!datasource_ || !datasource_->HasData() || !proceed(OnBeforeEditEntry, this)) return;
  InternalEdit();
  proceed(OnAfterEditEntry, this);
}

void TnmqDBTreeList::DoUserAction1() {
  // A handler that sets done replaces the internal user action instead of running before it.
  if (proceed(OnUserAction1, this)) InternalUserAction1();
}
void TnmqDBTreeList::DoUserAction2() {
  if (proceed(OnUserAction2, this)) InternalUserAction2();
}
void TnmqDBTreeList::DoUserAction3() {
  if (proceed(OnUserAction3, this)) InternalUserAction3();
}

void TnmqDBTreeList::NewSubEntry() {
  if (datasource_) datasource_->appendnmqTree(0, 1);
}

void TnmqDBTreeList::SelectAll() {
  if (proceed(OnSelectAll, this)) view_->selectAll();
}

// With no current index the result is an empty string and the clipboard is left untouched. This
// means the copy-cell shortcut on an empty tree changes nothing.
QString TnmqDBTreeList::GetFocusedCellText(bool copyToClipboard) {
  const QModelIndex current = view_->currentIndex();
  if (!current.isValid()) return {};
  const QString text = current.data(Qt::DisplayRole).toString();
  if (copyToClipboard) QApplication::clipboard()->setText(text);
  return text;
}

void TnmqDBTreeList::CutCurrentNode() {}
void TnmqDBTreeList::CopyCurrentNode() {}
void TnmqDBTreeList::PasteNode() {}
void TnmqDBTreeList::SortByCurrentColumn() {}
void TnmqDBTreeList::AddSortByCurrentColumn() {}
void TnmqDBTreeList::ClearSortOrder() {}
void TnmqDBTreeList::EnsureSortFieldOrder() {}

int TnmqDBTreeList::CalcOptWidthColumn(int index) {
  view_->resizeColumnToContents(index);
  return 0;
}

int TnmqDBTreeList::CalcOptWidthAllColumns() {
  // Every column from 0 to ColumnCount()-1 is fitted to its contents by the view.
  for (int i = 0; i < ColumnCount(); ++i) view_->resizeColumnToContents(i);
  return 0;
}

void TnmqDBTreeList::Print() {}
void TnmqDBTreeList::ShowInternalConfig() {}
void TnmqDBTreeList::SyncFilterColumns() {}
