// The tree list's entries, its node clipboard, drag and drop and its own
// keys. Rows change only through their fields; the tree follows the rows.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTreeView>

#include "controls/db_tree_list.h"
#include "controls/tree_forest.h"
#include "controls/tree_models.h"
#include "controls/tree_view.h"
#include "data/datasource.h"
#include "data/record_copy.h"
#include "foundation/clipboard.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"

// ---- Entries ---------------------------------------------------------------------------

namespace {

// The before event; unless it sets done, the operation and the after event.
void framed(QObject *sender, const TnmqGridNotifyEvent &before, const std::function<void()> &operation,
            const TnmqGridNotifyEvent &after = {}) {
  // The before event can cancel by setting done; the operation and the after event then do not
  // run.
  bool done = false;
  if (before) before(sender, done);
  if (done) return;
  operation();
  // The after event receives the same flag, which is still false here, and whatever it sets is not
  // read.
  if (after) after(sender, done);
}

}  // namespace

// InternalNew and NewSubEntry differ only in the first argument they pass to appendnmqTree: 1
// here, 0 for the sub entry.
void TnmqDBTreeList::DoNewEntry() { framed(this, OnBeforeNewEntry, [this] { InternalNew(); }, OnAfterNewEntry); }

void TnmqDBTreeList::DoDelEntry() {
  // Without a datasource that has data, the before event is not even raised, so its handler never
  // sees the attempt.
  if (datasource_ && datasource_->HasData())
    framed(this, OnBeforeDelEntry, [this] { InternalDelete(false); }, OnAfterDelEntry);
}

void TnmqDBTreeList::DoEditEntry() {
  if (datasource_ && datasource_->HasData())
    framed(this, OnBeforeEditEntry, [this] { InternalEdit(); }, OnAfterEditEntry);
}

// The user actions have no after event; their single event acts as the before handler and can
// cancel the internal action.
void TnmqDBTreeList::DoUserAction1() { framed(this, OnUserAction1, [this] { InternalUserAction1(); }); }
void TnmqDBTreeList::DoUserAction2() { framed(this, OnUserAction2, [this] { InternalUserAction2(); }); }
void TnmqDBTreeList::DoUserAction3() { framed(this, OnUserAction3, [this] { InternalUserAction3(); }); }

void TnmqDBTreeList::InternalNew() {
  if (datasource_) datasource_->appendnmqTree(1, 1);
}

void TnmqDBTreeList::NewSubEntry() {
  if (datasource_) datasource_->appendnmqTree(0, 1);
}

void TnmqDBTreeList::InternalDelete(bool hard) {
  // Every refusal, whether from the missing option, the missing datasource or the missing data,
  // shows the same message and deletes nothing.
  if (!options_.Contains(nmqCanDelete) || !datasource_ || !datasource_->HasData()) {
    showInfo(QStringLiteral("In diesem Tree ist das Löschen nicht zugelassen"));
    return;
  }
  // Afterwards the focus goes to the next sibling, else the previous one,
  // else the parent.
  const TnmqTreeForest &forest = model_->Forest();
  const int node = FocusedNode();
  int next = -1;
  if (node >= 0) {
    const std::vector<int> &siblings = forest.Children(forest.Node(node).parent);
    const size_t at = size_t(forest.SiblingIndex(node));
    // Example: siblings [4, 7, 9]; deleting 7 (index 1) focuses 9, deleting 9 focuses 7, and an
    // only child falls back to its parent, which may be -1 and leaves nextKey empty.
    next = at + 1 < siblings.size() ? siblings[at + 1] : at > 0 ? siblings[at - 1] : forest.Node(node).parent;
  }
  // The key, not the node number, is carried across the delete so that FindKey can find the node
  // again in the forest afterwards.
  const QString nextKey = next >= 0 ? forest.Node(next).key : QString();
  // The scroll position is saved so that moving the focus afterwards does not shift what the user
  // sees.
  const int top = view_->verticalScrollBar()->value();
  // Only the hard path calls Delete on the datasource; the soft path makes the row inactive
  // instead.
  if (hard) datasource_->Delete(false);
  else datasource_->setInactive();
  // Without a follow-up node, the scroll position is not restored either.
  if (nextKey.isEmpty()) return;
  const int found = model_->Forest().FindKey(nextKey);
  // If the follow-up key is gone, the focus stays where the delete left it, but the scroll
  // position is still restored.
  if (found >= 0) SetFocusedNode(found);
  view_->verticalScrollBar()->setValue(top);
}

void TnmqDBTreeList::SelectAll() {
  bool done = false;
  if (OnSelectAll) OnSelectAll(this, done);
  // A handler that sets done takes over; otherwise all is selected only with multi-select on and
  // at least one node in the forest.
  if (!done && settings_.selection.MultiSelect && model_->Forest().Count() > 0) view_->selectAll();
}

QString TnmqDBTreeList::GetFocusedCellText(bool copyToClipboard) {
  const QModelIndex current = view_->currentIndex();
  // With no current index or no focused node, the result is empty and the clipboard is left
  // untouched.
  if (!current.isValid() || FocusedNode() < 0) return {};
  const QString text = current.data(Qt::DisplayRole).toString();
  // The global scope is named because the parameter hides the function of the same name.
  if (copyToClipboard) ::copyToClipboard(text);
  return text;
}

// Typed text: the next node from the focused one on (depth first, all
// nodes, wrapping) whose text in the focused column begins with it; its
// parents open.
void TnmqDBTreeList::IncSearch(const QString &text) {
  const int column = std::max(0, view_->currentIndex().column());
  const std::vector<int> order = model_->Forest().DepthFirst();
  if (order.empty()) return;
  // The search begins at the focused node itself, so a matching focused node stays put. When it is
  // not in the order, find yields the size, and the modulo starts at 0. Example: with 5 nodes and
  // the focus at index 3, the nodes are checked as 3, 4, 0, 1, 2.
  const size_t from = size_t(std::max<qsizetype>(0, std::find(order.begin(), order.end(), FocusedNode()) - order.begin()));
  const TnmqTreeSearchWord word{text, false};
  for (size_t i = 0; i < order.size(); ++i) {
    const int node = order[(from + i) % order.size()];
    if (!treeSearchMatches(word, model_->IndexOf(node, column).data(Qt::DisplayRole).toString())) continue;
    SetFocusedNode(node);
    // NoUpdate moves the current cell to the searched column without changing the selection.
    view_->selectionModel()->setCurrentIndex(model_->IndexOf(node, column), QItemSelectionModel::NoUpdate);
    return;
  }
}

// ---- Node clipboard -------------------------------------------------------------------------

void TnmqDBTreeList::CutCurrentNode() {
  const int node = FocusedNode();
  // With the clipboard disabled or nothing focused, the key is cleared, yet clipCut_ is still set.
  clipKey_ = NodeClipboardEnabled && node >= 0 ? model_->Forest().Node(node).key : QString();
  clipCut_ = true;
  // SetMarks repaints the marks: italic for a copied node, bold italic for a cut one.
  model_->SetMarks(clipKey_, clipCut_, dropKey_);
}

void TnmqDBTreeList::CopyCurrentNode() {
  const int node = FocusedNode();
  clipKey_ = NodeClipboardEnabled && node >= 0 ? model_->Forest().Node(node).key : QString();
  clipCut_ = false;
  if (!clipKey_.isEmpty()) {
    // LocateNode has to put the dataset on the node's row before its field values are read; on
    // failure only a warning is logged and the clip key stays set.
    if (LocateNode(node))
      GetFieldValuesExcept(datasource_->DataSet(), copyNames_,
                           QStringLiteral("ID;") + keyField_ + QLatin1Char(';') + parentField_ + QLatin1Char(';') +
                               nmqTreeFieldParams.SortFieldName,
                           copyValues_);
    else
      LogInternalWarning(QStringLiteral("CopyCurrentNode : Datensatz konnte nicht lokalisiert werden"), this);
  }
  // The values exclude ID, the key, the parent and the sort field; they are kept in copyNames_ and
  // copyValues_.
  model_->SetMarks(clipKey_, clipCut_, dropKey_);
}

void TnmqDBTreeList::PasteNode() {
  // Nothing happens without an enabled clipboard, a remembered key and a focused node, and in that
  // case the before event is not raised.
  if (!NodeClipboardEnabled || clipKey_.isEmpty() || FocusedNode() < 0) return;
  bool done = false;
  if (OnBeforeClipPaste) OnBeforeClipPaste(this, done);
  if (done) return;
  // The clear lambda empties only the key; clipCut_ keeps its value until the next cut or copy.
  const auto clear = [this] {
    clipKey_.clear();
    model_->SetMarks(clipKey_, clipCut_, dropKey_);
  };
  // A node no longer in the tree moves nothing.
  std::vector<int> nodes;
  // A key no longer found leaves the list empty, and MoveNodes is still called with it.
  if (const int node = model_->Forest().FindKey(clipKey_); node >= 0) nodes.push_back(node);
  try {
    // The focused node is the insert target; the fourth argument is true for a copied node and
    // false for a cut one.
    MoveNodes(FocusedNode(), tlamInsert, nodes, !clipCut_, false);
  } catch (...) {
    clear();
    throw;
  }
  clear();
  if (OnAfterClipPaste) OnAfterClipPaste(this, done);
}

// ---- Drag and drop ----------------------------------------------------------------------------

int TnmqDBTreeList::DropTarget() const { return dropKey_.isEmpty() ? -1 : model_->Forest().FindKey(dropKey_); }

void TnmqDBTreeList::SetDropTarget(const QString &key) {
  // An empty key clears the highlight; the viewport update repaints it right away.
  dropKey_ = key;
  model_->SetMarks(clipKey_, clipCut_, dropKey_);
  view_->viewport()->update();
}

// A drag counts as this tree's own only if DraggedKeys finds this model's token, so drags from
// elsewhere answer no keys.
bool TnmqDBTreeList::IsOwnDrag(const QMimeData *mime) const { return !model_->DraggedKeys(mime).isEmpty(); }

bool TnmqDBTreeList::DragOverAt(const QPoint &pos, const QMimeData *mime) {
  // A foreign drag, or a position over no node, is refused; otherwise OnDragOver may still veto
  // it. The highlight follows the result either way.
  const int node = IsOwnDrag(mime) ? model_->NodeOf(view_->indexAt(pos)) : -1;
  bool accept = node >= 0;
  if (accept && OnDragOver) OnDragOver(this, node, accept);
  SetDropTarget(accept ? model_->Forest().Node(node).key : QString());
  return accept;
}

// Dropped on the upper quarter of a node the nodes go before it; on the
// rest, with Ctrl held, under it. MoveNodes makes every drop without Ctrl
// an insert before the node.
bool TnmqDBTreeList::DropAt(const QPoint &pos, const QMimeData *mime, Qt::KeyboardModifiers modifiers) {
  const QStringList keys = model_->DraggedKeys(mime);
  // The highlight is cleared first, so it disappears on every return path, including a refused
  // drop.
  SetDropTarget({});
  const QModelIndex target = view_->indexAt(pos);
  const int attach = model_->NodeOf(target);
  if (keys.isEmpty() || attach < 0) return false;
  const QRect rect = view_->visualRect(target);
  // Example: a row rect with top 100 and height 20 gives an insert for y below 105 and a child
  // attach from 105 on.
  const TnmqTreeAttachMode mode = pos.y() < rect.top() + rect.height() / 4 ? tlamInsert : tlamAddChild;
  std::vector<int> nodes;
  for (const QString &key : keys)
    if (const int node = model_->Forest().FindKey(key); node >= 0) nodes.push_back(node);
  MoveNodes(attach, mode, nodes, false, modifiers.testFlag(Qt::ControlModifier));
  return true;
}

bool TnmqDBTreeList::CanHang(int moved, int newParent) const {
  // Walks from the new parent up to the root. Example: if 3 is moved under 8 and the chain of
  // parents is 8→5→3, the walk meets 3 and refuses, so a node can never hang below itself; a root
  // ends the walk at -1.
  for (int p = newParent; p >= 0; p = model_->Forest().Node(p).parent)
    if (p == moved) return false;
  return true;
}

// ---- Keys ---------------------------------------------------------------------------------

// An action of the tree's list decides by its state; before the actions
// exist, the rule that their check applies.
bool TnmqDBTreeList::ActionAllows(const char *name, bool rule) const {
  // findChild searches all descendants by object name; a disabled action refuses even when the
  // rule would allow the key.
  if (const auto *action = findChild<QAction *>(QString::fromLatin1(name))) return action->isEnabled();
  return rule;
}

// The tree's own keys come first; every key then goes on to the view.
bool TnmqDBTreeList::eventFilter(QObject *watched, QEvent *event) {
  // Only key presses on the view are handled here; every other event goes to the base filter.
  if (watched != view_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto *key = static_cast<QKeyEvent *>(event);
  // The keypad flag is dropped so that keypad keys match the same combinations as the main keys.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  const bool hasData = datasource_ && datasource_->HasData();
  const bool canMove = options_.Contains(nmqCanMove);
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
    if (key->key() == Qt::Key_X && ActionAllows("actnmqTreeCutNode", canMove && hasData)) CutCurrentNode();
    if (key->key() == Qt::Key_C && ActionAllows("actnmqTreeCopyNode", canMove && hasData)) CopyCurrentNode();
    // Paste needs a remembered key instead of data, so a clipboard node can be pasted into any
    // tree that allows moves.
    if (key->key() == Qt::Key_V && ActionAllows("actnmqTreePasteNode", canMove && !clipKey_.isEmpty())) PasteNode();
  } else if (mods == (Qt::ControlModifier | Qt::AltModifier) && key->key() == Qt::Key_C) {
    if (ActionAllows("actnmqTreeCopyCell", true)) GetFocusedCellText(true);
  } else if (mods == Qt::ControlModifier && key->key() == Qt::Key_A) {
    if (ActionAllows("actnmqTreeSelectAll", options_.Contains(nmqMultiSelect))) SelectAll();
  }
  // Returning false passes every key on to the view, including the ones handled above.
  return false;
}
