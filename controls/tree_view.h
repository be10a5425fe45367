// The tree list's QTreeView: it hands drags, drops and typed search text to
// its tree list, which decides; the model never moves rows itself.
#pragma once

#include <QElapsedTimer>
#include <QTreeView>

class TnmqDBTreeList;

class TnmqTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit TnmqTreeView(TnmqDBTreeList &tree);
  void SetIncSearch(bool on, bool overAllNodes);
  void keyboardSearch(const QString &search) override;
  // An in-place editor is open.
  bool IsEditing() const { return state() == EditingState; }

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

 private:
  TnmqDBTreeList &tree_;
  bool incSearch_ = false, overAllNodes_ = false;
  QString typed_;
  QElapsedTimer lastKey_;
};
