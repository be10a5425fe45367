// A grid column: setters tell the grid what to rebuild.
#include "controls/grid_column.h"

#include <QAbstractItemDelegate>

#include "controls/db_grid.h"
#include "controls/grid_parts.h"
#include "platform/variant.h"

TnmqGridColumn::TnmqGridColumn(TnmqDBGrid *grid, const QString &fieldName)
    : QObject(grid), grid_(grid), fieldName_(fieldName), caption_(fieldName) {}

// Setters pass true when the change touches rows, order, grouping or captions (field, caption,
// position, sorting, grouping, summary), and false for view-only changes.
void TnmqGridColumn::Changed(bool rowsChange) {
  if (grid_) grid_->ColumnsChanged(rowsChange);
}

void TnmqGridColumn::SetFieldName(const QString &name) {
  fieldName_ = name;
  Changed(true);
}

void TnmqGridColumn::SetCaption(const QString &caption) {
  // The same caption again (a column copy) leaves rows and focus alone.
  if (caption_ == caption) return;
  caption_ = caption;
  Changed(true);
}

void TnmqGridColumn::SetVisible(bool visible) {
  visible_ = visible;
  Changed(false);
}

// An explicit width ends self-sizing: autoWidth_ stays false until something else sets it.
void TnmqGridColumn::SetWidth(int width) {
  width_ = width;
  autoWidth_ = false;
  Changed(false);
}

int TnmqGridColumn::Index() const { return grid_->Parts().ModelColumn(this); }

// An out-of-range target, a column not among the grid's columns, or the same position leaves
// everything alone. The column is taken out, then inserted at index: with A,B,C, A.SetIndex(2)
// gives B,C; inserting at 2 then gives B,C,A.
void TnmqGridColumn::SetIndex(int index) {
  auto &columns = grid_->Parts().columns;
  const int from = Index();
  if (from < 0 || index < 0 || index >= int(columns.size()) || index == from) return;
  columns.erase(columns.begin() + from);
  columns.insert(columns.begin() + index, this);
  Changed(true);
}

void TnmqGridColumn::SetSortOrder(TnmqSortOrder order) {
  // Only a column going from unsorted to sorted takes the next rank. Re-sorting keeps its rank,
  // and soNone keeps sortIndex_ hidden behind SortIndex() returning -1.
  if (order != soNone && sortOrder_ == soNone) sortIndex_ = grid_->Parts().nextSortIndex++;
  sortOrder_ = order;
  Changed(true);
}

void TnmqGridColumn::SetSortIndex(int index) {
  sortIndex_ = index;
  // Keeps nextSortIndex above every rank set by hand: index 5 makes the next new sort key 6.
  if (index >= grid_->Parts().nextSortIndex) grid_->Parts().nextSortIndex = index + 1;
  Changed(true);
}

void TnmqGridColumn::SetGroupIndex(int index) {
  groupIndex_ = index < 0 ? -1 : index;
  Changed(true);
}

void TnmqGridColumn::SetGroupSummary(TnmqSummaryKind kind, const QString &format) {
  groupSummaryKind_ = kind;
  groupSummaryFormat_ = format;
  Changed(true);
}

void TnmqGridColumn::SetRepositoryItem(TnmqEditRepositoryItem *item) {
  item_ = item;
  Changed(false);
}

QAbstractItemDelegate *TnmqGridColumn::CellDelegate() const { return delegate_; }

void TnmqGridColumn::SetCellDelegate(QAbstractItemDelegate *delegate) {
  delegate_ = delegate;
  Changed(false);
}

void TnmqGridColumn::SetEditing(bool on) {
  editing_ = on;
  Changed(false);
}

void TnmqGridColumn::SetHeaderAlignment(Qt::Alignment alignment) {
  // Vertical bits are dropped: AlignRight|AlignVCenter keeps only AlignRight.
  headerAlignment_ = alignment & Qt::AlignHorizontal_Mask;
  Changed(false);
}

QString TnmqGridColumn::DisplayText(TField *field, const Variant &value, const QString &text) {
  // The repository item's text comes first; the handler then may rewrite it in place.
  QString shown = item_ ? item_->DisplayText(value, text) : text;
  if (OnGetDisplayText) OnGetDisplayText(this, field, shown);
  return shown;
}
