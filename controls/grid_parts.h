// The inner parts of a TnmqDBGrid (not an API): its view and models, the
// link that follows the datasource, the columns, the summaries and the
// remembered search. The grid's source files share them.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <vector>

#include "controls/grid_column.h"
#include "controls/grid_models.h"
#include "controls/grid_view.h"
#include "platform/dataset/data_source.h"

class QAbstractItemDelegate;
class QLabel;
class TnmqDBGrid;
class TnmqDatasource;

// Follows the datasource: data changes reload the models, scrolls move the
// view's focus (the grid's guard keeps the two from chasing each other).
class TnmqGridDataLink : public TDataLink {
 public:
  explicit TnmqGridDataLink(TnmqDBGrid &grid) : grid_(grid) {}
  void DataEvent(TDataEvent event, TField *field) override;

 private:
  TnmqDBGrid &grid_;
};

class TnmqGridParts {
 public:
  explicit TnmqGridParts(TnmqDBGrid &grid);

  TnmqDBGrid &grid;
  TnmqGridDataModel *dataModel;
  TnmqGridSortProxy *sortProxy;
  TnmqGridGroupModel *groupModel;
  TnmqGridView *view;
  QLabel *groupByBox;
  TnmqGridDataLink link;
  QPointer<TnmqDatasource> datasource;
  QString keyField;
  std::vector<TnmqGridColumn *> columns;  // in position order, owned by the grid
  std::vector<TnmqSummaryItem> footerSummary, groupSummary;
  bool groupFootersVisible = false;
  bool syncing = false;
  bool applying = false;  // the header's sizes are being set, not the user's  // the focus and the cursor are being matched
  int nextSortIndex = 0;
  // BeginUpdate/EndUpdate nesting and what waits for the last EndUpdate.
  int updateLock = 0;
  bool pendingRows = false, pendingHeader = false;
  // The cell delegate of each editor kind, made on first use (owned by
  // the grid), and how many columns got one last time.
  std::map<int, QAbstractItemDelegate *> cellDelegates;
  int delegatedColumns = 0;
  // The remembered search.
  QString searchField, searchWord;
  bool searchWrapped = false;

  // Model column of a grid column (its position).
  int ModelColumn(const TnmqGridColumn *column) const;
  // Pushes columns, sorting, grouping, filters and summaries into the
  // models and the header; rebuilds the rows when rowsChange is set.
  void Apply(bool rowsChange);
  // The view's focus onto the dataset's current record, and back.
  void FocusFromCursor(int column = -1);
  void CursorFromFocus(const QModelIndex &current);
  void UpdateFooter();
  void UpdateGroupByBox();

 private:
  void ApplyHeader();
  // The columns' editors: the model's view of the columns and each
  // column's delegate.
  void ApplyCellEditors();
  void SpanGroupRows(const QModelIndex &parent);
  std::vector<TnmqGridSortKey> SortKeys() const;
};
