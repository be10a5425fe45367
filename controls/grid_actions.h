// TnmqGridActions: the commands of a TnmqDBGrid: its action list, popup
// menu, tool panel, ordered entries and options dialog. The grid owns one
// and calls it at the documented points (loading, focus changes, popups,
// enabling, the image list).
#pragma once

#include <memory>

class QPoint;
class TImageList;
class TnmqDBGrid;

class TnmqGridActions {
 public:
  explicit TnmqGridActions(TnmqDBGrid &grid);
  virtual ~TnmqGridActions();

  TnmqDBGrid &Grid() const { return grid_; }
  void InitActions();
  void InitPopupMenu();
  void InitToolBar();
  void CheckActions();
  // The grid's image list changed.
  void SetImageList(TImageList *images);
  // A context-menu request at a global position; false when no menu opened.
  bool ContextPopup(const QPoint &globalPos);

 private:
  TnmqDBGrid &grid_;
};
