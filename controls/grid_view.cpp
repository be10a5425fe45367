// The grid's tree view with its auto-filter row and footer bar.
#include "controls/grid_view.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionFocusRect>

// Paints the footer summary texts, right-aligned under each visible column, on a button-coloured
// strip with a dividing line at the top.
class TnmqGridView::FooterBar : public QWidget {
 public:
  explicit FooterBar(TnmqGridView *view) : QWidget(view), view_(view) { setObjectName(QStringLiteral("GridFooter")); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QHeaderView *header = view_->header();
    // Converts viewport coordinates to the footer's own. sectionViewportPosition already accounts
    // for horizontal scrolling, so the texts follow the columns.
    const int left = view_->viewport()->x() - x();
    // footerTexts_ is indexed by logical column. Hidden or empty entries are skipped, and each
    // cell is inset 2 pixels on the left and 4 on the right.
    for (size_t c = 0; c < view_->footerTexts_.size(); ++c) {
      const int logical = int(c);
      if (header->isSectionHidden(logical) || view_->footerTexts_[c].isEmpty()) continue;
      const QRect cell(left + header->sectionViewportPosition(logical) + 2, 0, header->sectionSize(logical) - 6,
                       height());
      painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, view_->footerTexts_[c]);
    }
  }

 private:
  TnmqGridView *view_;
};

// The footer starts hidden; PlaceOverlays shows it once SetFooterVisible asks for it.
TnmqGridView::TnmqGridView(QWidget *parent) : QTreeView(parent), footer_(new FooterBar(this)) {
  footer_->hide();
}

// updateGeometries adds or removes the filter edits and resizes the margins.
void TnmqGridView::SetFilterRowVisible(bool visible) {
  filterVisible_ = visible;
  updateGeometries();
}

// Negative columns are ignored, and the text store grows as needed, even beyond the edits that
// exist. The edit is only written when its text differs. Typing calls back here with the edit's
// own text, so the edit and its cursor are left alone.
void TnmqGridView::SetFilterText(int column, const QString &text) {
  if (column < 0) return;
  if (size_t(column) >= filterTexts_.size()) filterTexts_.resize(size_t(column) + 1);
  filterTexts_[size_t(column)] = text;
  if (size_t(column) < filterEdits_.size() && filterEdits_[size_t(column)]->text() != text)
    filterEdits_[size_t(column)]->setText(text);
}

// A column out of range answers an empty text.
QString TnmqGridView::FilterText(int column) const {
  return column >= 0 && size_t(column) < filterTexts_.size() ? filterTexts_[size_t(column)] : QString();
}

void TnmqGridView::SetFooterVisible(bool visible) {
  footerVisible_ = visible;
  updateGeometries();
}

// Repaints only the footer; its height does not depend on the texts.
void TnmqGridView::SetFooterTexts(std::vector<QString> texts) {
  footerTexts_ = std::move(texts);
  footer_->update();
}

// One line edit per column while the filter row shows; none otherwise.
void TnmqGridView::SyncFilterEdits() {
  // Existing edits are kept, and only the surplus or missing ones are deleted or created. A new
  // edit starts with the stored text of its column.
  const int columns = filterVisible_ && model() ? model()->columnCount() : 0;
  while (int(filterEdits_.size()) > columns) {
    delete filterEdits_.back();
    filterEdits_.pop_back();
  }
  while (int(filterEdits_.size()) < columns) {
    const int column = int(filterEdits_.size());
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("GridFilterCell%1").arg(column));
    edit->setText(FilterText(column));
    // textEdited fires only on user input, not on setText, so OnFilterEdited reports only what the
    // user typed.
    connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &text) {
      SetFilterText(column, text);
      if (OnFilterEdited) OnFilterEdited(column, text);
    });
    filterEdits_.push_back(edit);
  }
}

// The base places the header in the top margin; the filter row goes
// between header and rows, the footer into the bottom margin.
void TnmqGridView::resizeEvent(QResizeEvent *event) {
  QTreeView::resizeEvent(event);
  if (OnResized) OnResized();
}

// The guard stops a nested call, made while the steps below run, from running them again.
void TnmqGridView::updateGeometries() {
  if (inGeometries_) return;
  inGeometries_ = true;
  SyncFilterEdits();
  QTreeView::updateGeometries();
  const int headerHeight = header()->isHidden() ? 0 : header()->height();
  // The top margin holds the header plus the filter row, and the bottom margin holds the footer.
  setViewportMargins(0, headerHeight + FilterHeight(), 0, FooterHeight());
  const QRect vp = viewport()->geometry();
  // The header is placed above the filter row. Example: with a header of 24 and a filter row of
  // 22, the top margin is 46. The header then starts 46 above the viewport and the filter row 22
  // above it.
  header()->setGeometry(vp.left(), vp.top() - FilterHeight() - headerHeight, vp.width(), headerHeight);
  PlaceOverlays();
  inGeometries_ = false;
}

// Both bands are the font height plus 8, and 0 while hidden.
int TnmqGridView::FilterHeight() const { return filterVisible_ ? fontMetrics().height() + 8 : 0; }
int TnmqGridView::FooterHeight() const { return footerVisible_ ? fontMetrics().height() + 8 : 0; }

// Each filter edit covers its column's section within the filter band and is hidden with its
// column. The footer is placed directly below the viewport.
void TnmqGridView::PlaceOverlays() {
  const QRect vp = viewport()->geometry();
  const QHeaderView *h = header();
  const int filterHeight = FilterHeight();
  for (size_t c = 0; c < filterEdits_.size(); ++c) {
    QLineEdit *edit = filterEdits_[c];
    const int logical = int(c);
    edit->setVisible(!h->isSectionHidden(logical));
    edit->setGeometry(vp.x() + h->sectionViewportPosition(logical), vp.y() - filterHeight, h->sectionSize(logical),
                      filterHeight);
  }
  footer_->setVisible(footerVisible_);
  if (footerVisible_) footer_->setGeometry(vp.x(), vp.bottom() + 1, vp.width(), FooterHeight());
}

// Steps through visual positions from the cell's column in the given direction, skipping hidden
// sections. Answers an invalid index when no visible column lies that way.
QModelIndex TnmqGridView::SideCell(const QModelIndex &index, int direction) const {
  const QHeaderView *h = header();
  for (int visual = h->visualIndex(index.column()) + direction; visual >= 0 && visual < h->count(); visual += direction) {
    const int logical = h->logicalIndex(visual);
    if (!h->isSectionHidden(logical)) return index.siblingAtColumn(logical);
  }
  return {};
}

// Answers the first visible cell from the left for a positive direction, or from the right
// otherwise. It falls back to the outermost cell when every column is hidden.
QModelIndex TnmqGridView::EdgeCell(const QModelIndex &row, int direction) const {
  const QHeaderView *h = header();
  const QModelIndex outside = row.siblingAtColumn(h->logicalIndex(direction > 0 ? 0 : h->count() - 1));
  if (!h->isSectionHidden(outside.column())) return outside;
  const QModelIndex inside = SideCell(outside, direction);
  return inside.isValid() ? inside : outside;
}

// Left and right stay within the row and stop at its edges. Next and previous walk the cells, then
// go to the edge cell of the row below or above. A group row skips straight to the next row. Any
// other move is left to the base.
QModelIndex TnmqGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || !model()) return QTreeView::moveCursor(action, modifiers);
  // A group row holds rows, not cells.
  const bool cells = !model()->hasChildren(current.siblingAtColumn(0));
  const int direction = action == MoveRight || action == MoveNext ? 1 : -1;
  switch (action) {
    case MoveRight:
    case MoveLeft: {
      if (!cells) break;
      const QModelIndex side = SideCell(current, direction);
      return side.isValid() ? side : current;
    }
    case MoveNext:
    case MovePrevious: {
      if (const QModelIndex side = cells ? SideCell(current, direction) : QModelIndex(); side.isValid()) return side;
      const QModelIndex row = QTreeView::moveCursor(direction > 0 ? MoveDown : MoveUp, modifiers);
      // The base returns the same row at the top or bottom end. Together with an invalid row, this
      // ends the walk with an invalid index.
      if (!row.isValid() || (row.row() == current.row() && row.parent() == current.parent())) return {};
      return EdgeCell(row, direction);
    }
    default:
      break;
  }
  return QTreeView::moveCursor(action, modifiers);
}

// After the base paints the row, draws a focus frame inset by 1 pixel around the current cell.
// This happens only in the current row, only while the view has focus and never on a group row.
void TnmqGridView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QTreeView::drawRow(painter, option, index);
  const QModelIndex current = currentIndex();
  if (!hasFocus() || !current.isValid() || current.row() != index.row() || current.parent() != index.parent() ||
      model()->hasChildren(current.siblingAtColumn(0)))
    return;
  QStyleOptionFocusRect frame;
  frame.initFrom(this);
  frame.rect = visualRect(current).adjusted(1, 1, -1, -1);
  frame.backgroundColor = palette().color(QPalette::Highlight);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, this);
}

// Only horizontal scrolling moves the filter edits and the footer texts.
void TnmqGridView::scrollContentsBy(int dx, int dy) {
  QTreeView::scrollContentsBy(dx, dy);
  if (dx != 0) PlaceOverlays();
  if (dx != 0) footer_->update();
}

// The handler runs before the base press handling changes the current index or selection.
void TnmqGridView::mousePressEvent(QMouseEvent *event) {
  if (OnMousePress) OnMousePress();
  QTreeView::mousePressEvent(event);
}


namespace {

// The drag carries nothing: the grid remembers the entry it started on.
const QString kEntryMimeType = QStringLiteral("application/x-nmq-grid-entry");

}  // namespace

// The viewport must accept drops too, because drops land on it rather than on the view.
void TnmqGridView::SetEntryDragging(bool on) {
  setDragEnabled(on);
  setAcceptDrops(on);
  viewport()->setAcceptDrops(on);
  setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

// Calls OnStartDrag, then starts a drag with an empty payload of the entry type. The offered
// actions are ignored, and exec blocks until the drag ends.
void TnmqGridView::startDrag(Qt::DropActions) {
  if (OnStartDrag) OnStartDrag();
  auto *mime = new QMimeData;
  mime->setData(kEntryMimeType, QByteArray());
  auto *drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->exec(Qt::MoveAction);
}

void TnmqGridView::dragEnterEvent(QDragEnterEvent *event) {
  if (event->source() == this && event->mimeData()->hasFormat(kEntryMimeType)) event->acceptProposedAction();
  else event->ignore();
}

// Accepts only this view's own entry drag, only over an item, and only when OnDragOver is unset or
// agrees.
void TnmqGridView::dragMoveEvent(QDragMoveEvent *event) {
  const bool ours = event->source() == this && event->mimeData()->hasFormat(kEntryMimeType);
  if (ours && indexAt(event->position().toPoint()).isValid() && (!OnDragOver || OnDragOver()))
    event->acceptProposedAction();
  else event->ignore();
}

// Makes the target row current before OnEndDrag runs. The base drop handling is not called, so the
// view moves no rows itself.
void TnmqGridView::dropEvent(QDropEvent *event) {
  if (event->source() != this || !event->mimeData()->hasFormat(kEntryMimeType)) return event->ignore();
  const QModelIndex target = indexAt(event->position().toPoint());
  if (target.isValid()) setCurrentIndex(target);
  if (OnEndDrag) OnEndDrag();
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

// Pending layout is flushed first. With uneven row heights, change simply runs. Otherwise
// keepLayout_ routes layouts through the lighter path in doItemsLayout, and the scope guard clears
// the flag even when change throws.
void TnmqGridView::MoveRowsKeepingLayout(const std::function<void()> &change) {
  executeDelayedItemsLayout();
  if (!uniformRowHeights()) return change();
  keepLayout_ = true;
  const auto release = qScopeGuard([this] { keepLayout_ = false; });
  change();
  // The layout the move asked for runs now, while it is kept.
  executeDelayedItemsLayout();
}

// While the layout is kept, QTreeView's full relayout is skipped; otherwise each full layout is
// counted in fullLayouts_.
void TnmqGridView::doItemsLayout() {
  if (keepLayout_) return QAbstractItemView::doItemsLayout();
  ++fullLayouts_;
  QTreeView::doItemsLayout();
}

void TnmqGridView::keyboardSearch(const QString &search) {
  // Type-ahead search works only while incSearch_ is set.
  if (incSearch_) QTreeView::keyboardSearch(search);
}
