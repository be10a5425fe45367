// TnmqGridView: the QTreeView of the framework grid. Besides the rows it
// shows, aligned with the header sections, the auto-filter row (one line
// edit per column, under the header) and the footer bar with the footer
// summaries; both take room from the viewport's margins. A move of rows in
// a flat model keeps the view's layout of its rows (MoveRowsKeepingLayout).
#pragma once

#include <QTreeView>
#include <functional>
#include <vector>

class QLineEdit;

class TnmqGridView : public QTreeView {
  Q_OBJECT

 public:
  explicit TnmqGridView(QWidget *parent = nullptr);

  // The auto-filter row: shown or not; its cells report typed text.
  void SetFilterRowVisible(bool visible);
  bool FilterRowVisible() const { return filterVisible_; }
  void SetFilterText(int column, const QString &text);
  QString FilterText(int column) const;
  std::function<void(int column, const QString &text)> OnFilterEdited;
  // The footer bar: shown or not, and its text under each column.
  void SetFooterVisible(bool visible);
  bool FooterVisible() const { return footerVisible_; }
  void SetFooterTexts(std::vector<QString> texts);
  const std::vector<QString> &FooterTexts() const { return footerTexts_; }
  // Typing jumps to the matching row (incremental search) when on.
  void SetIncrementalSearch(bool on) { incSearch_ = on; }
  void keyboardSearch(const QString &search) override;
  // Called for a press with the mouse (before the view handles it).
  std::function<void()> OnMousePress;
  // Called after the view changed its size.
  std::function<void()> OnResized;
  // Dragging a row onto another inside the view (on with SetEntryDragging):
  // the hooks run when the drag starts, while it is over a row (the answer
  // accepts the drop) and at the drop, with the row under the mouse focused.
  void SetEntryDragging(bool on);
  std::function<void()> OnStartDrag;
  std::function<bool()> OnDragOver;
  std::function<void()> OnEndDrag;
  // Runs change, which moves rows of a flat model within their parent (the
  // count of rows and every index stay, persistent indexes follow the
  // moved rows), and keeps the view's layout of its rows, which such a
  // move leaves right, in place of laying out every row again: the cost
  // follows the rows moved and shown, not all rows. A layout that was
  // pending before runs in full first. Only for rows of one height, whose
  // heights the view does not keep row by row.
  void MoveRowsKeepingLayout(const std::function<void()> &change);
  // Lays out every row, unless a move keeps the layout.
  void doItemsLayout() override;
  // How often the view laid out every row.
  int FullLayouts() const { return fullLayouts_; }

 protected:
  // Right and Left go from cell to cell of a row in the shown order of
  // the columns (a group row opens and closes as in a tree); Tab and
  // Backtab too, on to the next row's first cell (the previous row's last)
  // and out of the grid after its last cell.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // The focused cell of the focused row gets a focus frame of its own, so
  // that the keys' way from cell to cell shows.
  void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void updateGeometries() override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The shown cell beside index in the direction (+1 right, -1 left);
  // invalid at the row's end.
  QModelIndex SideCell(const QModelIndex &index, int direction) const;
  // The row's first (+1) or last (-1) shown cell.
  QModelIndex EdgeCell(const QModelIndex &row, int direction) const;
  void SyncFilterEdits();
  void PlaceOverlays();
  int FilterHeight() const;
  int FooterHeight() const;

  class FooterBar;
  bool filterVisible_ = false;
  bool footerVisible_ = false;
  bool inGeometries_ = false;
  bool incSearch_ = false;
  bool keepLayout_ = false;
  int fullLayouts_ = 0;
  std::vector<QLineEdit *> filterEdits_;
  std::vector<QString> filterTexts_;
  std::vector<QString> footerTexts_;
  FooterBar *footer_;
};
