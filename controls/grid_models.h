// The three models behind the framework grid's view:
//   TnmqGridDataModel   the dataset's view rows as a table, read by row
//                       index (TDataSet::ViewRowText) without moving the
//                       cursor; one column per grid column.
//   TnmqGridSortProxy   keeps the rows that pass the auto-filter texts and
//                       orders them by several keys (numbers and dates by
//                       value, texts by German collation, case ignored);
//                       the identity costs nothing per row. A changed row
//                       moves alone to its new place.
//   TnmqGridGroupModel  the sorted rows under group rows (one level per
//                       grouped column) with a footer row per group when
//                       group summaries show; flat without grouping.
// None of them keeps an object per row: the proxy holds two int vectors
// while it sorts or filters, the group model one node per group.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "controls/grid_column.h"
#include "platform/ui/tcolor.h"
#include "platform/variant.h"

class TDataSet;
class TField;

class TnmqGridDataModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TnmqGridDataModel(QObject *parent = nullptr);

  // The dataset (read from the next Reload) and the field names of the
  // columns, in column order.
  void SetDataSet(TDataSet *dataSet);
  TDataSet *DataSet() const { return dataSet_; }
  void SetColumns(const QStringList &fieldNames, const QStringList &captions);
  // The grid's columns in model order: their editor kind, display text,
  // editing switch and header alignment (a freed column counts as plain).
  void SetGridColumns(std::vector<QPointer<TnmqGridColumn>> columns) { gridColumns_ = std::move(columns); }
  TnmqGridColumn *GridColumn(int column) const;
  // Re-reads everything (rows and fields changed).
  void Reload();
  // The row's cells changed (a field change or a post).
  void RowChanged(int row);
  void SetEditable(bool on) { editable_ = on; }
  // A record being inserted shows as a last row (a filter grid's new row
  // stays unposted until it is left).
  void SetShowsInsertRow(bool on) { showsInsertRow_ = on; }
  bool IsInsertRow(int row) const;
  // Asked for the colours of each data cell the view paints (background
  // and foreground roles): a handler sets the colours it wants and leaves
  // the others at kGridColorKeep for the view's own.
  static constexpr TColor kGridColorKeep = -1;
  std::function<void(int row, int column, TColor &background, TColor &text)> CellColors;

  TField *Field(int column) const;
  Variant Value(int row, int column) const;
  // The cell's display text (by the field's display format), and the text
  // an editor starts from and writes back.
  QString Text(int row, int column) const;
  QString EditText(int row, int column) const;
  bool IsNumeric(int column) const;
  // Right for numbers and amounts, centred for check boxes, none (the
  // view's own, left) for the rest.
  Qt::Alignment CellAlignment(int column) const;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

 private:
  void ResolveFields();

  TDataSet *dataSet_ = nullptr;
  QStringList fieldNames_, captions_;
  std::vector<TField *> fields_;
  std::vector<QPointer<TnmqGridColumn>> gridColumns_;
  bool editable_ = false;
  bool showsInsertRow_ = false;
};

// One key of the sort order: a column and its direction.
struct TnmqGridSortKey {
  int column = 0;
  bool descending = false;
};

class TnmqGridSortProxy : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TnmqGridSortProxy(TnmqGridDataModel *source, QObject *parent = nullptr);

  TnmqGridDataModel *Source() const { return source_; }
  // The keys (outermost first) and the filter text of each column (empty:
  // no filter); both take effect with Rebuild.
  void SetSortKeys(std::vector<TnmqGridSortKey> keys) { keys_ = std::move(keys); }
  void SetFilterTexts(QStringList texts) { filters_ = std::move(texts); }
  // Recomputes the rows (a model reset).
  void Rebuild();
  // What new values of one source row do to the rows: it stays, moves
  // from row `from` to row `to`, enters the filtered rows at `to` or
  // leaves them from `from`.
  struct RowChange {
    enum Kind { Stays, Moves, Enters, Leaves };
    Kind kind = Stays;
    int from = -1, to = -1;
  };
  // The source row's values changed and no other row did: where the row
  // goes (binary search, ties by source row as the full sort orders
  // them). Changes nothing.
  RowChange PlanSourceRowChange(int sourceRow) const;
  // Carries out a change planned for sourceRow, with the signals of a row
  // move, insert or remove in place of a reset.
  void ApplySourceRowChange(int sourceRow, const RowChange &change);
  // Both in one: true when the rows changed, false when the row stays.
  bool SourceRowChanged(int sourceRow);
  // The source row of a row of this model, and back (-1 when filtered out).
  int SourceRow(int row) const;
  int ProxyRow(int sourceRow) const;
  bool IsIdentity() const { return identity_; }

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

 private:
  std::vector<int> FilteredRows() const;
  bool PassesFilters(int sourceRow) const;
  void SortRows(std::vector<int> &rows) const;
  // The place of sourceRow among rows_ without the entry at skip (-1: none).
  int PlaceOf(int sourceRow, int skip) const;
  // inverse_ again for rows_[from, to].
  void Renumber(int from, int to);
  void OnSourceDataChanged(const QModelIndex &from, const QModelIndex &to);

  TnmqGridDataModel *source_;
  std::vector<TnmqGridSortKey> keys_;
  QStringList filters_;
  bool identity_ = true;
  std::vector<int> rows_;       // source row of each row
  mutable std::vector<int> inverse_;  // row of each source row, built on demand
};

// A summary to show: the column, the kind and the display format.
struct TnmqGridSummarySpec {
  int column = 0;
  TnmqSummaryKind kind = skNone;
  QString format;
};

class TnmqGridGroupModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum RowKind { DataRow, GroupRow, FooterRow, NoRow };
  // The role that answers the RowKind of an index.
  static constexpr int RowKindRole = Qt::UserRole + 1;

  explicit TnmqGridGroupModel(TnmqGridSortProxy *source, QObject *parent = nullptr);
  ~TnmqGridGroupModel() override;

  TnmqGridSortProxy *Source() const { return source_; }
  // The grouped columns, outermost first, with the caption and the summary
  // shown in their group rows; the group-footer summaries and whether the
  // footers show. Take effect with Rebuild.
  void SetGrouping(std::vector<int> columns, std::vector<TnmqGridSummarySpec> rowSummaries);
  void SetFooters(std::vector<TnmqGridSummarySpec> summaries, bool visible);
  void Rebuild();
  int GroupLevels() const { return int(groupColumns_.size()); }
  int GroupCount() const;

  RowKind KindOf(const QModelIndex &index) const;
  // A group row's values as texts, outermost first: what finds the group
  // again after a rebuild. Empty for other rows.
  QStringList GroupPath(const QModelIndex &index) const;
  // The group row of such a path, invalid when the rows have none.
  QModelIndex GroupOfPath(const QStringList &path) const;
  // The sorted row (row of the sort proxy) of a data row, -1 for others.
  int SortedRow(const QModelIndex &index) const;
  // The index of a sorted row in column (invalid outside).
  QModelIndex IndexOfSortedRow(int row, int column) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  bool hasChildren(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

 private:
  struct Group;
  Group *NodeOf(const QModelIndex &parent) const;
  Group *GroupAt(const QModelIndex &index) const;
  bool IsLeaf(const Group *group) const;
  bool HasFooter(const Group *group) const;
  void BuildChildren(Group *group);
  QString GroupValueText(const Group *group) const;
  QString GroupText(const Group *group) const;
  // The sort proxy's rows moved, came or went: a flat model passes the
  // change on, a grouped one rebuilds.
  void FollowSourceRows();
  QString FooterText(const Group *group, int column) const;

  TnmqGridSortProxy *source_;
  std::vector<int> groupColumns_;
  std::vector<TnmqGridSummarySpec> rowSummaries_, footerSummaries_;
  bool footersVisible_ = false;
  std::unique_ptr<Group> root_;
};

// A summary over rows [from, to) of the sort proxy, as a number.
double gridSummaryValue(const TnmqGridSortProxy &rows, int from, int to, int column, TnmqSummaryKind kind);
// The number in a display format ("0.00", "0", "0 Einträge"; FormatFloat's,
// platform/float_format.h), a count of one with its unit in the singular
// ("1 Eintrag").
QString formatGridSummary(double value, const QString &format);
