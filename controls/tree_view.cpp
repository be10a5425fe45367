// The tree list's QTreeView, which hands drags, drops and typed search
// text to its tree list.
#include "controls/tree_view.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QDragMoveEvent>
#include <QDropEvent>

#include "controls/db_tree_list.h"

TnmqTreeView::TnmqTreeView(TnmqDBTreeList &tree) : QTreeView(&tree), tree_(tree) {}

void TnmqTreeView::SetIncSearch(bool on, bool overAllNodes) {
  incSearch_ = on;
  overAllNodes_ = overAllNodes;
}

// Typed letters within the keyboard interval make one word.
void TnmqTreeView::keyboardSearch(const QString &search) {
  if (!incSearch_) return;
  if (!overAllNodes_) return QTreeView::keyboardSearch(search);
  if (!lastKey_.isValid() || lastKey_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
  lastKey_.start();
  typed_ += search;
  tree_.IncSearch(typed_);
}

// The focused node travels; the drop writes its rows, so nothing is
// removed here afterwards.
void TnmqTreeView::startDrag(Qt::DropActions) {
  const QModelIndex current = currentIndex();
  QMimeData *mime = current.isValid() ? model()->mimeData({current.siblingAtColumn(0)}) : nullptr;
  if (!mime) return;
  auto *drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->exec(Qt::MoveAction);
  tree_.SetDropTarget({});
}

void TnmqTreeView::dragEnterEvent(QDragEnterEvent *event) {
  if (tree_.IsOwnDrag(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void TnmqTreeView::dragMoveEvent(QDragMoveEvent *event) {
  if (tree_.DragOverAt(event->position().toPoint(), event->mimeData())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TnmqTreeView::dragLeaveEvent(QDragLeaveEvent *event) {
  tree_.SetDropTarget({});
  event->accept();
}

void TnmqTreeView::dropEvent(QDropEvent *event) {
  if (tree_.DropAt(event->position().toPoint(), event->mimeData(), event->modifiers())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}
