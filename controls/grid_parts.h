// The inner parts of a TnmqDBGrid (not an API): its view and models, the
// link that follows the datasource, the columns, the summaries and the
// remembered search. The grid's source files share them.
#pragma once

#include <QPointer>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "controls/grid_column.h"
#include "controls/grid_models.h"
#include "controls/grid_summaries.h"
#include "controls/grid_view.h"
#include "platform/dataset/data_source.h"

class QAbstractItemDelegate;
class QLabel;
class TnmqDBGrid;
class TnmqDatasource;

// Follows the datasource: data changes reload the models, scrolls move the
// view's focus (the grid's guard keeps the two from chasing each other).
// The post of an edited record that kept its place in the dataset moves
// only that record in the view.
class TnmqGridDataLink : public TDataLink {
 public:
  explicit TnmqGridDataLink(TnmqDBGrid &grid) : grid_(grid) {}
  void DataEvent(TDataEvent event, TField *field) override;

 private:
  // The edited record's row and the record count when its post began.
  bool PostedInPlace(const TDataSet *ds) const;
  TnmqDBGrid &grid_;
  bool posting_ = false;
  int postRow_ = -1, postCount_ = 0;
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
  // The footer summaries' values, one tree per footer summary and its
  // model column, as the last UpdateFooter built them.
  std::vector<std::pair<int, TnmqGridSummaryTree>> footerTotals;
  bool groupFootersVisible = false;
  bool syncing = false;   // the focus and the cursor are being matched
  bool applying = false;  // the header's sizes are being set, not the user's
  int nextSortIndex = 0;
  // BeginUpdate/EndUpdate nesting and what waits for the last EndUpdate.
  int updateLock = 0;
  bool pendingRows = false, pendingHeader = false;
  // The cell delegate of each editor kind, made on first use (owned by
  // the grid), and how many columns got one last time.
  std::map<int, QAbstractItemDelegate *> cellDelegates;
  int delegatedColumns = 0;
  // The paths of the open groups while the group model resets.
  std::vector<QStringList> openGroups;
  // The remembered search.
  QString searchField, searchWord;
  bool searchWrapped = false;

  // Model column of a grid column (its position).
  int ModelColumn(const TnmqGridColumn *column) const;
  // Pushes columns, sorting, grouping, filters and summaries into the
  // models and the header; rebuilds the rows when rowsChange is set.
  void Apply(bool rowsChange);
  // The record of the dataset row was posted and nothing else changed: it
  // alone moves in the view (the groups rebuild when grouped).
  void RecordPosted(int row);
  // Around a reset of the group model: the open groups are remembered and
  // opened again afterwards, the group rows span the columns.
  void RememberOpenGroups();
  void ReopenGroups();
  // The view's focus onto the dataset's current record, and back.
  void FocusFromCursor(int column = -1);
  void CursorFromFocus(const QModelIndex &current);
  // The footer's summaries over every shown row, and its texts.
  void UpdateFooter();
  // The same after a post of one dataset row that changed nothing else:
  // that row's values alone are taken again.
  void UpdateFooterRow(int row);
  void UpdateGroupByBox();
  // The sections' visibility, widths (a column without a width of its own
  // sized to its caption and cells) and sort indicator.
  void ApplyHeader();
  // With fitting on, shares the view's width among the shown columns in
  // proportion to their widths (column_widths.h); nothing otherwise.
  void FitColumns();

 private:
  // The columns' editors: the model's view of the columns and each
  // column's delegate.
  void ApplyCellEditors();
  void CollectOpenGroups(const QModelIndex &parent);
  void SpanGroupRows(const QModelIndex &parent);
  std::vector<TnmqGridSortKey> SortKeys() const;
  // A dataset row's value for a footer summary: NaN when the row is not
  // shown or has no value, 1 for a count.
  double FooterValue(int row, int column, TnmqSummaryKind kind) const;
  void ShowFooterTexts();
};
