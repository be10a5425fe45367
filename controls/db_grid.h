// TnmqDBGrid: the data grid of every form. One table view over a
// TnmqDatasource, shown by a QTreeView on three models: a table model that
// reads the dataset's rows by index (no object per row, the cursor never
// moves), a proxy that filters and sorts by several columns and a proxy
// that adds group and group-footer rows. The focused record and the
// dataset's cursor follow each other.
//
// The grid adds its option set and mode (mapped onto the view settings,
// grid_view_settings.h), the entry operations with their before/after
// events, search, filters, grouping, summaries, printing and layouts as
// ini text. Actions, popup menu, tool panel, ordered entries and the
// options dialog live in TnmqGridActions (grid_actions.h), which the grid
// owns and calls at the documented points.
//
// Files: db_grid.cpp (construction, options, accessors, entries, enabling),
// grid_search.cpp, grid_grouping.cpp (grouping and summaries),
// grid_print.cpp, grid_layout.cpp, grid_models.* and grid_view.*.
#pragma once

#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "controls/control_interfaces.h"
#include "controls/grid_column.h"
#include "controls/grid_types.h"
#include "controls/grid_view_settings.h"
#include "platform/ui/tcolor.h"

class QHeaderView;
class QTreeView;
class TField;
class TImageList;
class TMemIniFile;
class TStringList;
class TnmqDatasource;
class TnmqGridActions;
class TnmqGridParts;

class TnmqDBGrid : public QWidget, public TnmqListControl, public TnmqFieldBoundControl {
  Q_OBJECT

 public:
  explicit TnmqDBGrid(QWidget *parent = nullptr);
  ~TnmqDBGrid() override;

  // ---- Properties ---------------------------------------------------------
  TnmqGridModus nmqGridModus() const { return modus_; }
  // Stores the mode, resets the view to the presets and adds the mode's
  // options; a value outside 0 to 3 stays stored and raises the internal
  // error "TnmqDBGrid.SetnmqGridModus : _nmqGridModus ungueltig ".
  void SetnmqGridModus(int value);
  TNmqGridOptions nmqGridOptions() const { return options_; }
  // Stores the set, resets the view to the presets and maps the set on it.
  void SetnmqGridOptions(TNmqGridOptions value);
  // Writing any value runs ResetGridViewOptions; reading answers false.
  bool nmqResetGridOptions() const { return false; }
  void SetnmqResetGridOptions(bool) { ResetGridViewOptions(); }
  TImageList *nmqImageList() const { return imageList_; }
  void SetnmqImageList(TImageList *images);
  bool nmqShowAsTree = false;
  bool nmqShowListpaper() const { return showListpaper_; }
  void SetnmqShowListpaper(bool on);
  TColor nmqListpaperColor;
  QString nmqDeleteQuestion;
  TnmqToolbarOptions nmqToolbarOptions;
  bool nmqSortGotoTop = false;

  TnmqGridNotifyEvent OnBeforeNewEntry, OnAfterNewEntry, OnBeforeDelEntry, OnAfterDelEntry;
  TnmqGridNotifyEvent OnBeforeEditEntry, OnAfterEditEntry;
  TnmqGridNotifyEvent OnAfterClipPaste, OnBeforeClipPaste, OnAfterConfig;
  TnmqGridNotifyEvent OnUserAction1, OnUserAction2, OnUserAction3;
  TnmqGridNotifyEvent OnStatusCloseButton;
  TnmqGridNotifyEvent BeforeCheckActions, AfterCheckActions;
  TnmqGridNotifyEvent OnSelectAll;
  // The colours of a data cell as the view paints it: the handler gets the
  // column and the cell's text and may set the background and the text
  // colour (TnmqGridDataModel::kGridColorKeep keeps the grid's own).
  using TnmqCustomDrawCellEvent = std::function<void(TnmqDBGrid *sender, TnmqGridColumn *column, const QString &text,
                                                     TColor &background, TColor &textColor)>;
  void SetOnCustomDrawCell(TnmqCustomDrawCellEvent handler);

  // ---- Public state -------------------------------------------------------
  bool bCtrlEnabled = true;
  bool bEnabledReadonly = false;
  bool bMouseDown = false;
  bool bInNewEntry = false;
  bool bInDelEntry = false;
  // Popups are allowed on a disabled grid.
  bool bPopupOnDisabled = true;
  QString PrintTitle;

  // ---- Loading --------------------------------------------------------------
  // After the form set the properties and columns: actions, popup menu,
  // the layout of the ini file, tool panel, CheckActions.
  void Loaded();
  void ResetGridViewOptions();
  // Column changes between them rebuild the rows once, at the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  // The settings of the view as presets and options left them.
  const TnmqGridViewSettings &ViewSettings() const { return settings_; }

  // ---- The view ---------------------------------------------------------------
  QTreeView *View() const;
  QHeaderView *Header() const;
  // 0 when usable (a view over a datasource), else -1.
  int IsGridOk() const;

  // ---- Columns --------------------------------------------------------------
  // A new last column bound to the field; the caption defaults to the name.
  // A column without a width (0) sizes itself to its caption and cells.
  TnmqGridColumn *AddColumn(const QString &fieldName, const QString &caption = {}, int width = 0);
  int ColumnCount() const;
  // The column at position index (0-based), nullptr outside.
  TnmqGridColumn *Columns(int index) const;
  void ClearColumns();
  TnmqGridColumn *FindColumnByFieldName(const QString &name, bool warn) const;
  TnmqGridColumn *FocusedColumn() const;
  // -2 without a focused column, -1 on a grid that is not usable.
  int FocusedColumnIndex() const;
  void SetFocusedColumn(TnmqGridColumn *column);
  int GroupColumnCount() const;
  int SortedColumnCount() const;

  // ---- Data ---------------------------------------------------------------
  TnmqDatasource *Datasource() const;
  void SetDatasource(TnmqDatasource *datasource);
  QString KeyField() const;
  void SetKeyField(const QString &names);
  // Records of the view's data (after the auto-filter).
  int Count() const;
  // The view's focused data row, invalid without one.
  QModelIndex FocusedNode() const;
  // The focused record's position among the view's records (0-based), -1
  // without one.
  int FocusedRecordIndex() const;
  TField *FocusedField() const;
  int SelectedCount() const;
  bool IsLoadAllRecords() const;
  bool IsBanded() const;
  void ClearSelection();
  int RecNo() const;
  void SetRecNo(int n);
  void MakeFocusedVisible(bool clear);
  void GotoFirst();
  void GotoNext();
  void GotoPrior();
  void GotoLast();
  bool VScrollBarVisible() const;
  bool HScrollBarVisible() const;
  // "3/10 Sätze" by the rows in their shown order; empty without a view,
  // a focused record or data.
  QString GetStatusText() const;
  QString GetFocusedCellText(bool copy);
  int SelectAll();
  void SetFlat(bool flat) override;
  void DisableMultiSelect();
  // The view's settings that the user switches at run time.
  bool GroupByBoxVisible() const;
  bool ColumnFilteringOn() const;
  bool FooterVisible() const;
  bool GroupFootersVisible() const;
  bool ColumnAutoWidth() const;

  // ---- Entries ----------------------------------------------------------------
  // Edit and delete act on the focused record (the dataset's cursor is put
  // on it first) and do nothing without one, so that a record the view
  // does not show is never touched.
  virtual void DoNewEntry();
  virtual void DoEditEntry();
  virtual void DoDelEntry();
  virtual void DoUserAction1();
  virtual void DoUserAction2();
  virtual void DoUserAction3();
  virtual void InternalNew();
  virtual void InternalEdit() {}
  virtual void InternalDelete(bool hard);
  virtual void InternalUserAction1() {}
  virtual void InternalUserAction2() {}
  virtual void InternalUserAction3() {}

  // ---- Sorting ------------------------------------------------------------------
  int SetSortOrder(TnmqGridColumn *column, TnmqSortOrder order, bool keepOthers);
  int SetSortOrderByField(const QString &name, TnmqSortOrder order, bool keepOthers);
  void ToggleSortOrder(TnmqGridColumn *column, bool keepOthers);
  void ClearSortOrder();

  // ---- Search, filters, grouping, summaries, output --------------------------
  void Search();
  void SearchNext();
  QString GetFocusedFieldCondition() const;
  void FilterByCurrentField();
  void AddFilterByCurrentField();
  void RemoveUserFilters();
  void ToggleAutoFilter();
  // The auto-filter row's text of a column (rows whose text contains it).
  QString AutoFilterText(int columnIndex) const;
  void SetAutoFilterText(int columnIndex, const QString &text);
  void DoAddGroupColumn(int index);
  void ClearGrouping();
  void ExpandAllGroups();
  void CollapseAllGroups();
  void ToggleGroupPanel();
  void DoAddFooterSumme(TnmqGridColumn *column, TnmqSummaryKind kind, const QString &format = {});
  void ClearFooterSummary();
  void DoAddGroupSumme(int index, TnmqSummaryKind kind, const QString &format = {});
  void ClearGroupSummary();
  const std::vector<TnmqSummaryItem> &FooterSummary() const;
  const std::vector<TnmqSummaryItem> &GroupSummary() const;
  // The footer's text under a column (empty without a summary there).
  QString FooterText(int columnIndex) const;
  int CalcOptWidthColumn(int index);
  int CalcOptWidthAllColumns();
  void PrepareExport();
  void Export();
  void PreparePrinter();
  void Print();
  // The HTML that Print sends to the printer.
  QString PrintHtml() const;

  // ---- Layouts ---------------------------------------------------------------
  void StoreLayoutToList(TStringList *list, const QString &layout);
  void RestoreLayoutFromList(TStringList *list, const QString &layout);
  void LoadOldLayout(TStringList *list);
  void RenameColumnsForLayout(const QString &layout);
  void RestoreLayoutFromIni() override;
  void StoreLayoutToIni() override;
  QString IniFileName() const override { return iniFileName_; }
  void SetIniFileName(const QString &name) override { iniFileName_ = name; }

  // ---- Actions, menu, tool panel (grid_actions.h) ---------------------------
  TnmqGridActions *GridActions() const { return actions_.get(); }
  void InitActions();
  void InitPopupMenu();
  void InitToolBar();
  void CheckActions() override;

  // ---- Enabling and the form's interfaces ------------------------------------
  void SetControlEnabled(bool enabled) override;
  bool IsTreeList() const override { return false; }
  void CopyFocusedCell() override { GetFocusedCellText(true); }
  void SetImageList(TImageList *images) override { SetnmqImageList(images); }
  void InitForForm(bool loadAllRecords) override;
  QString LayoutText() const override;
  void SetLayoutText(const QString &text) override;
  QString ControlFieldName() const override { return {}; }
  void InitDefaultEvents();

  // ---- Filter grid (filter_grid.cpp) -------------------------------------------
  // On a filter grid: the master grid or tree list and its datasource; on a
  // master grid: its filter grid. While the lock is above 0 the filter
  // dataset's hooks do nothing.
  QPointer<QWidget> MasterControl;
  QPointer<TnmqDatasource> MasterDatasource;
  QPointer<TnmqDBGrid> FilterGrid;
  int FilterRowUpdateLock = 0;
  // Around the rebuild of a row's condition; done skips the rebuild.
  TnmqGridNotifyEvent OnBeforeFilterRowChange, OnAfterFilterRowChange;
  bool IsFilterGrid() const { return !MasterControl.isNull(); }
  // Makes this grid the filter grid of master (a TnmqDBGrid or a
  // TnmqDBTreeList) over masterDatasource: -1 when the grid is not usable,
  // SetFilterGrid's code when that failed, -3 when the first row could not
  // be posted, else 0.
  int InitAsFilterGrid(QWidget *master, TnmqDatasource *masterDatasource);
  // Copies the columns to the filter grid (and fits its height), or from a
  // filter grid to its master.
  void SyncFilterColumns();
  // Header plus the rows (and four tenths of one); the parent gets the
  // same height.
  void FitHeightToRows();
  // The filter-row commands; they act only on a filter grid.
  void InsertFilterRow();
  void DeleteFilterRow();
  void DeleteAllFilterRows();
  // On a master: all rows of its filter grid go.
  void ClearFilterGridRows();

  // For the parts of the grid (models, view, search, layout): not an API.
  TnmqGridParts &Parts() const { return *parts_; }
  // Rebuilds rows (sorting, grouping, filtering changed) or repaints.
  void ColumnsChanged(bool rowsChange);

 signals:
  // The focus went to another row, or its row moved (a sort, a filter).
  void focusedRecordChanged();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;

 private:
  void FilterRowAfterInsert();
  void FilterRowAfterPost();
  void FilterFieldChanged(TField *field);
  void FilterGridDownKey();
  bool ApplyLayout(const TMemIniFile &ini, const QString &layout);
  void WriteLayoutList(TStringList &list, const QString &layout) const;
  void ApplySettingsToView();
  // The cursor onto the focused record; false without one.
  bool CursorOnFocusedRecord();
  void RunEvent(const TnmqGridNotifyEvent &event, bool &done);

  TnmqGridModus modus_ = nmqUnspecified;
  TNmqGridOptions options_;
  TnmqGridViewSettings settings_;
  TImageList *imageList_ = nullptr;
  bool showListpaper_ = false;
  QString iniFileName_;
  TColor rememberedColor_ = -1;
  TColor rememberedContentColor_ = -1;
  bool enabledOnce_ = false;
  bool inSetSortOrder_ = false;
  std::vector<bool> exportColumns_;
  std::unique_ptr<TnmqGridParts> parts_;
  std::unique_ptr<TnmqGridActions> actions_;
};
