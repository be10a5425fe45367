// The grid's inner parts: pushing the columns' arrangement into the models
// and the header, and matching the view's focus with the dataset's cursor.
#include "controls/grid_parts.h"

#include <QHeaderView>
#include <QLabel>
#include <algorithm>
#include <limits>

#include "controls/column_widths.h"
#include "controls/db_grid.h"
#include "controls/grid_cell_delegates.h"
#include "data/datasource.h"
#include "platform/dataset/dataset.h"

// True only if the post began from edit state and the dataset is back in browse mode with the same
// record count and the same current row. For example, a post that began at RecNo 5 of 20 and ends
// at RecNo 5 of 20 counts as in place; an insert or a move does not.
bool TnmqGridDataLink::PostedInPlace(const TDataSet *ds) const {
  return posting_ && ds && ds->Active() && ds->State() == dsBrowse && ds->RecordCount() == postCount_ &&
         ds->RecNo() - 1 == postRow_;
}

// RecNo is 1-based and view rows are 0-based, hence the - 1. Every event except record and field
// changes clears posting_, so a pending post is never matched against a later change.
void TnmqGridDataLink::DataEvent(TDataEvent event, TField *) {
  TnmqGridParts &parts = grid_.Parts();
  TDataSet *ds = parts.dataModel->DataSet();
  switch (event) {
    case deUpdateRecord:  // a post begins
      posting_ = ds && ds->State() == dsEdit;
      postRow_ = posting_ ? ds->RecNo() - 1 : -1;
      postCount_ = posting_ ? ds->RecordCount() : 0;
      break;
    case deDataSetChange:
      if (PostedInPlace(ds)) {
        posting_ = false;
        parts.RecordPosted(postRow_);
        break;
      }
      posting_ = false;
      parts.Apply(true);
      break;
    case deLayoutChange:
      posting_ = false;
      parts.Apply(true);
      break;
    case deDataSetScroll:
      posting_ = false;
      parts.FocusFromCursor();
      break;
    case deRecordChange:
    case deFieldChange:
      // A record or field change only refreshes the current row of the data model; nothing is
      // re-sorted or re-grouped here.
      if (TDataSet *ds = parts.dataModel->DataSet()) parts.dataModel->RowChanged(ds->RecNo() - 1);
      break;
    default:
      break;
  }
}

// The models form a chain, dataModel → sortProxy → groupModel, and every part has the grid as its
// Qt parent. The group box stays hidden until UpdateGroupByBox shows it.
TnmqGridParts::TnmqGridParts(TnmqDBGrid &owner)
    : grid(owner),
      dataModel(new TnmqGridDataModel(&owner)),
      sortProxy(new TnmqGridSortProxy(dataModel, &owner)),
      groupModel(new TnmqGridGroupModel(sortProxy, &owner)),
      view(new TnmqGridView(&owner)),
      groupByBox(new QLabel(&owner)),
      link(owner) {
  view->setObjectName(QStringLiteral("View"));
  groupByBox->setObjectName(QStringLiteral("GroupByBox"));
  groupByBox->hide();
}

int TnmqGridParts::ModelColumn(const TnmqGridColumn *column) const {
  // This is a linear search. A column missing from the list gives -1, which UpdateFooter and
  // ShowFooterTexts skip.
  const auto it = std::find(columns.begin(), columns.end(), column);
  return it == columns.end() ? -1 : int(it - columns.begin());
}

// Grouped columns first (outermost first), then the sorted ones by rank.
std::vector<TnmqGridSortKey> TnmqGridParts::SortKeys() const {
  // A grouped column never enters the sorted list. With soNone it still gets a key, which is
  // ascending. stable_sort keeps equal ranks in position order.
  std::vector<TnmqGridColumn *> grouped, sorted;
  for (TnmqGridColumn *c : columns) {
    if (c->GroupIndex() >= 0) grouped.push_back(c);
    else if (c->SortOrder() != soNone) sorted.push_back(c);
  }
  std::stable_sort(grouped.begin(), grouped.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
  std::stable_sort(sorted.begin(), sorted.end(), [](auto *a, auto *b) { return a->SortIndex() < b->SortIndex(); });
  std::vector<TnmqGridSortKey> keys;
  for (auto *c : grouped) keys.push_back({ModelColumn(c), c->SortOrder() == soDescending});
  for (auto *c : sorted) keys.push_back({ModelColumn(c), c->SortOrder() == soDescending});
  return keys;
}

void TnmqGridParts::Apply(bool rowsChange) {
  // applying is saved and restored, not simply cleared, so nested calls such as ApplyHeader inside
  // Apply keep it set.
  const bool wasApplying = applying;
  applying = true;
  // Grouping, summaries, sort keys and filters are given to the proxies before SetColumns rebuilds
  // them. The focused column is read before the rebuild because FocusFromCursor then restores it.
  if (rowsChange) {
    std::vector<TnmqGridColumn *> grouped;
    for (TnmqGridColumn *c : columns)
      if (c->GroupIndex() >= 0) grouped.push_back(c);
    std::stable_sort(grouped.begin(), grouped.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
    std::vector<int> groupColumns;
    std::vector<TnmqGridSummarySpec> rowSummaries, footers;
    for (auto *c : grouped) {
      groupColumns.push_back(ModelColumn(c));
      rowSummaries.push_back({ModelColumn(c), c->GroupSummaryKind(), c->GroupSummaryFormat()});
    }
    for (const TnmqSummaryItem &item : groupSummary)
      footers.push_back({ModelColumn(item.Column), item.Kind, item.Format});
    groupModel->SetGrouping(std::move(groupColumns), std::move(rowSummaries));
    groupModel->SetFooters(std::move(footers), groupFootersVisible);
    sortProxy->SetSortKeys(SortKeys());
    QStringList filters;
    for (int c = 0; c < int(columns.size()); ++c) filters << view->FilterText(c);
    sortProxy->SetFilterTexts(filters);
    QStringList names, captions;
    for (TnmqGridColumn *c : columns) {
      names << c->FieldName();
      captions << c->Caption();
    }
    const int focusedColumn = std::max(0, view->currentIndex().column());
    ApplyCellEditors();
    dataModel->SetDataSet(datasource ? datasource->DataSet() : nullptr);
    dataModel->SetColumns(names, captions);  // rebuilds proxy and groups
    view->setRootIsDecorated(groupModel->GroupLevels() > 0);
    FocusFromCursor(focusedColumn);
  }
  // ApplyCellEditors runs once per Apply, either inside the rebuild or here.
  if (!rowsChange) ApplyCellEditors();
  ApplyHeader();
  UpdateFooter();
  UpdateGroupByBox();
  applying = wasApplying;
}

void TnmqGridParts::ApplyCellEditors() {
  dataModel->SetGridColumns({columns.begin(), columns.end()});
  const int count = int(columns.size());
  // Looping up to the larger of the old and new counts resets positions that no longer have a
  // column. Text columns and those positions get a null delegate, because the cekText entry is
  // never created. One delegate per kind is shared by all columns of that kind, and a column's own
  // CellDelegate takes precedence.
  for (int i = 0; i < std::max(count, delegatedColumns); ++i) {
    const TnmqGridColumn *column = i < count ? columns[size_t(i)] : nullptr;
    const TnmqCellEditKind kind = column ? column->EditKind() : cekText;
    QAbstractItemDelegate *&delegate = cellDelegates[kind];
    if (!delegate && kind != cekText) delegate = createGridCellDelegate(kind, &grid);
    QAbstractItemDelegate *wanted = column && column->CellDelegate() ? column->CellDelegate() : delegate;
    if (view->itemDelegateForColumn(i) != wanted) view->setItemDelegateForColumn(i, wanted);
  }
  delegatedColumns = count;
  view->viewport()->update();
}

void TnmqGridParts::RecordPosted(int row) {
  using Change = TnmqGridSortProxy::RowChange;
  // The change is planned before it is applied. A move in a flat view is wrapped so the view keeps
  // its layout, and a change that stays in place in a grouped view rebuilds the group model.
  const Change change = sortProxy->PlanSourceRowChange(row);
  const bool flat = groupModel->GroupLevels() == 0;
  if (change.kind == Change::Moves && flat)
    view->MoveRowsKeepingLayout([&] { sortProxy->ApplySourceRowChange(row, change); });
  else
    sortProxy->ApplySourceRowChange(row, change);
  if (change.kind == Change::Stays && !flat) groupModel->Rebuild();
  // Only this row's footer values are taken again, and only if any footer summaries exist.
  if (!footerSummary.empty()) UpdateFooterRow(row);
  FocusFromCursor();
}

// The walk is depth-first and visits a parent before its children. It descends only into expanded
// group rows, so the groups inside a collapsed group are not remembered.
void TnmqGridParts::CollectOpenGroups(const QModelIndex &parent) {
  for (int r = 0; r < groupModel->rowCount(parent); ++r) {
    const QModelIndex index = groupModel->index(r, 0, parent);
    if (groupModel->KindOf(index) != TnmqGridGroupModel::GroupRow || !view->isExpanded(index)) continue;
    openGroups.push_back(groupModel->GroupPath(index));
    CollectOpenGroups(index);
  }
}

void TnmqGridParts::RememberOpenGroups() {
  openGroups.clear();
  if (groupModel->GroupLevels() > 0) CollectOpenGroups({});
}

// Outer groups come first in the list, so a group's parents are open
// before it opens.
void TnmqGridParts::ReopenGroups() {
  // Spans are set first because the reset removed them. Paths that no longer match a group are
  // dropped, and the list is cleared so it cannot be reused.
  SpanGroupRows({});
  for (const QStringList &path : openGroups)
    if (const QModelIndex index = groupModel->GroupOfPath(path); index.isValid()) view->expand(index);
  openGroups.clear();
}

void TnmqGridParts::SpanGroupRows(const QModelIndex &parent) {
  if (groupModel->GroupLevels() == 0) return;
  for (int r = 0; r < groupModel->rowCount(parent); ++r) {
    const QModelIndex index = groupModel->index(r, 0, parent);
    if (groupModel->KindOf(index) != TnmqGridGroupModel::GroupRow) continue;
    view->setFirstColumnSpanned(r, parent, true);
    SpanGroupRows(index);
  }
}

void TnmqGridParts::ApplyHeader() {
  const bool wasApplying = applying;
  applying = true;
  QHeaderView *header = view->header();
  // A column is hidden if it is not visible, or if it is grouped while ColumnHidingOnGrouping is
  // on.
  const bool hideGrouped = grid.ViewSettings().customize.ColumnHidingOnGrouping;
  TnmqGridColumn *firstSorted = nullptr;
  const bool fit = grid.ViewSettings().view.ColumnAutoWidth;
  for (int i = 0; i < int(columns.size()) && i < header->count(); ++i) {
    TnmqGridColumn *c = columns[size_t(i)];
    header->setSectionHidden(i, !c->Visible() || (hideGrouped && c->GroupIndex() >= 0));
    // An auto-width column's width_ is recomputed from its caption and cells on every ApplyHeader.
    if (c->autoWidth_) c->width_ = captionAndContentWidth(view, i);
    if (!fit && header->sectionSize(i) != c->Width()) header->resizeSection(i, c->Width());
    // The sort indicator goes to the sorted column with the lowest SortIndex. Grouped columns
    // count here too, unlike in SortKeys.
    if (c->SortOrder() != soNone && (!firstSorted || c->SortIndex() < firstSorted->SortIndex())) firstSorted = c;
  }
  header->setSortIndicatorShown(firstSorted != nullptr);
  if (firstSorted)
    header->setSortIndicator(ModelColumn(firstSorted),
                             firstSorted->SortOrder() == soDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  if (!columns.empty()) emit dataModel->headerDataChanged(Qt::Horizontal, 0, int(columns.size()) - 1);
  FitColumns();
  applying = wasApplying;
}

void TnmqGridParts::FitColumns() {
  // Auto-width columns keep their width as a minimum and the others get 0. applying covers the
  // header resizes, so they are not taken as the user's.
  if (!grid.ViewSettings().view.ColumnAutoWidth) return;
  std::vector<int> widths, least;
  for (const TnmqGridColumn *c : columns) {
    widths.push_back(c->Width());
    least.push_back(c->AutoWidth() ? c->Width() : 0);
  }
  const bool wasApplying = applying;
  applying = true;
  fitColumnsToWidth(view->header(), widths, least, view->viewport()->width());
  applying = wasApplying;
}

void TnmqGridParts::FocusFromCursor(int column) {
  TDataSet *ds = dataModel->DataSet();
  // syncing stops CursorFromFocus from moving the cursor back while the focus is being set.
  if (syncing || !ds || !ds->Active() || !view->selectionModel()) return;
  if (column < 0) column = std::max(0, view->currentIndex().column());
  // The insert row sits after the last record, at row RecordCount. Otherwise RecNo 3 gives source
  // row 2, which is then mapped through the sort proxy to the group model. A filtered-out row
  // gives an invalid index and nothing changes.
  const int row = dataModel->IsInsertRow(ds->RecordCount()) ? ds->RecordCount() : ds->RecNo() - 1;
  const QModelIndex index = groupModel->IndexOfSortedRow(sortProxy->ProxyRow(row), column);
  if (!index.isValid() || index == view->currentIndex()) return;
  syncing = true;
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  syncing = false;
}

void TnmqGridParts::CursorFromFocus(const QModelIndex &current) {
  TDataSet *ds = dataModel->DataSet();
  if (syncing || !ds || !ds->Active()) return;
  // This is the reverse mapping of FocusFromCursor. Nothing happens for group or filtered rows
  // (source < 0), for the record that is already current, or for the insert row.
  const int source = sortProxy->SourceRow(groupModel->SortedRow(current));
  if (source < 0 || source + 1 == ds->RecNo() || dataModel->IsInsertRow(source)) return;
  syncing = true;
  ds->SetRecNo(source + 1);
  syncing = false;
}

double TnmqGridParts::FooterValue(int row, int column, TnmqSummaryKind kind) const {
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  if (sortProxy->ProxyRow(row) < 0) return none;
  const Variant v = dataModel->Value(row, column);
  if (v.IsNull() || v.IsEmpty()) return none;
  // A count adds 1 for each row that has a value, whatever that value is.
  return kind == skCount ? 1.0 : v.ToDouble();
}

void TnmqGridParts::UpdateFooter() {
  footerTotals.clear();
  const int rows = dataModel->rowCount();
  for (const TnmqSummaryItem &item : footerSummary) {
    const int column = ModelColumn(item.Column);
    // The values are indexed by dataset row, so footerTotals[i] lines up with footerSummary[i].
    // Rows that the proxy does not show stay NaN. A summary whose column is not in the list keeps
    // column -1 and an all-NaN tree.
    std::vector<double> values(size_t(rows), std::numeric_limits<double>::quiet_NaN());
    if (column >= 0)
      for (int r = 0; r < sortProxy->rowCount(); ++r)
        if (const int row = sortProxy->SourceRow(r); row >= 0 && row < rows)
          values[size_t(row)] = FooterValue(row, column, item.Kind);
    footerTotals.emplace_back(column, TnmqGridSummaryTree());
    footerTotals.back().second.Build(item.Kind, values);
  }
  ShowFooterTexts();
}

void TnmqGridParts::UpdateFooterRow(int row) {
  // The trees are reused only if each one still matches its summary's column, kind and row count.
  // For example, one added record changes the row count and leads to a full UpdateFooter.
  bool current = footerTotals.size() == footerSummary.size();
  for (size_t i = 0; current && i < footerSummary.size(); ++i) {
    const auto &[column, tree] = footerTotals[i];
    current = column == ModelColumn(footerSummary[i].Column) && tree.Kind() == footerSummary[i].Kind &&
              tree.Rows() == dataModel->rowCount();
  }
  if (!current) return UpdateFooter();
  for (auto &[column, tree] : footerTotals)
    if (column >= 0) tree.Set(row, FooterValue(row, column, tree.Kind()));
  ShowFooterTexts();
}

void TnmqGridParts::ShowFooterTexts() {
  std::vector<QString> texts(columns.size());
  for (size_t i = 0; i < footerSummary.size() && i < footerTotals.size(); ++i) {
    const int column = footerTotals[i].first;
    if (column < 0 || size_t(column) >= texts.size()) continue;
    const QString text = formatGridSummary(footerTotals[i].second.Value(), footerSummary[i].Format);
    // Several summaries on the same column are joined by a space, for example "12 3.5".
    texts[size_t(column)] = texts[size_t(column)].isEmpty() ? text : texts[size_t(column)] + QLatin1Char(' ') + text;
  }
  view->SetFooterTexts(std::move(texts));
  view->SetFooterVisible(grid.ViewSettings().view.Footer);
}

void TnmqGridParts::UpdateGroupByBox() {
  QStringList captions;
  std::vector<TnmqGridColumn *> grouped;
  for (TnmqGridColumn *c : columns)
    if (c->GroupIndex() >= 0) grouped.push_back(c);
  std::stable_sort(grouped.begin(), grouped.end(), [](auto *a, auto *b) { return a->GroupIndex() < b->GroupIndex(); });
  for (auto *c : grouped) captions << c->Caption();
  // The grouped captions are listed outermost first, for example "Country > City". The box's
  // visibility follows the GroupByBox setting even when the text is empty.
  groupByBox->setText(captions.join(QStringLiteral(" > ")));
  groupByBox->setVisible(grid.ViewSettings().view.GroupByBox);
}
