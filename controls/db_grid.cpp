// TnmqDBGrid: construction, options and mode, accessors, columns, sorting,
// entries and the enabled state. Search, grouping, printing and layouts
// have files of their own.
#include "controls/db_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "controls/control_walkers.h"
#include "controls/grid_actions.h"
#include "controls/grid_parts.h"
#include "controls/grid_tree_lib.h"
#include "data/datasource.h"
#include "foundation/clipboard.h"
#include "foundation/context.h"
#include "foundation/dataset_lookups.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

// The system's tooltip background colour.
constexpr TColor kInfoBk = systemColor(24);

// The question DoDelEntry asks before a delete when the grid's own nmqDeleteQuestion is empty.
const QString kDefaultDeleteQuestion = QStringLiteral("Wollen Sie den aktuellen Eintrag wirklich löschen?");

}  // namespace

// The list-paper colour starts as the tooltip background, and the parts are built before the body
// runs because every connection below reaches into them.
TnmqDBGrid::TnmqDBGrid(QWidget *parent)
    : QWidget(parent), nmqListpaperColor(kInfoBk), parts_(std::make_unique<TnmqGridParts>(*this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The group-by box sits above the view in a margin-free column, so the grid's area is just these
  // two widgets.
  layout->addWidget(parts_->groupByBox);
  layout->addWidget(parts_->view);
  TnmqGridView *view = parts_->view;
  // The open groups are read before the view forgets them at a reset and
  // opened again after the view has taken the new rows.
  connect(parts_->groupModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { parts_->RememberOpenGroups(); });
  // The model is set between the two reset connections on purpose: the grid's about-to-reset
  // handler was connected before the view's own, so it runs while the view still knows the open
  // groups; the reset handler comes after, so the view has its new rows when the groups are
  // reopened.
  view->setModel(parts_->groupModel);
  connect(parts_->groupModel, &QAbstractItemModel::modelReset, this, [this] {
    parts_->ReopenGroups();
    // Columns that size themselves follow the new rows.
    if (!parts_->applying) parts_->ApplyHeader();
  });
  // Group and footer rows are undecorated and indented by 12 pixels; whole rows are selected, and
  // the focus frame spans every column.
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setUniformRowHeights(true);
  view->setRootIsDecorated(false);
  view->setIndentation(12);
  view->setAllColumnsShowFocus(true);
  view->header()->setStretchLastSection(false);
  setFocusProxy(view);
  // The view, not the grid, gets the keyboard focus, so its key presses are routed through
  // eventFilter first.
  view->installEventFilter(this);
  connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current, const QModelIndex &previous) {
            // The dataset's cursor follows the focused row, and actions are refreshed only when
            // the move did not come from the grid's own syncing.
            parts_->CursorFromFocus(current);
            if (!parts_->syncing) CheckActions();
            // A move to another column of the same row does not count as a record change, so
            // focusedRecordChanged is emitted only when the row or its group parent differs.
            if (current.row() != previous.row() || current.parent() != previous.parent()) emit focusedRecordChanged();
          });
  connect(view->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    // A width the user drags becomes the column's fixed width and ends auto-sizing; widths the
    // grid sets itself while applying are ignored.
    if (TnmqGridColumn *c = Columns(logical); c && !parts_->applying) {
      c->width_ = size;
      c->autoWidth_ = false;
    }
  });
  connect(view->header(), &QHeaderView::sectionClicked, this, [this](int logical) {
    if (!settings_.customize.ColumnSorting) return;
    // With Shift or Ctrl held, a header click adds or flips this column's sort and keeps the other
    // columns' sort orders.
    const bool keep = QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    ToggleSortOrder(Columns(logical), keep);
  });
  // A column the user drags moves in the grid's column order; the header
  // itself keeps showing the model's order.
  connect(view->header(), &QHeaderView::sectionMoved, this, [this](int logical, int oldVisual, int newVisual) {
    TnmqGridColumn *moved = Columns(logical);
    {
      // The signals are blocked so that moving the section back does not re-enter this handler;
      // the header returns to the model's order and the column's own index carries the move.
      QSignalBlocker block(parts_->view->header());
      parts_->view->header()->moveSection(newVisual, oldVisual);
    }
    if (moved) moved->SetIndex(newVisual);
  });
  connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
    // Only a data row opens an entry, and only on an enabled grid; group and footer rows ignore
    // the double click.
    if (parts_->groupModel->KindOf(index) == TnmqGridGroupModel::DataRow && bCtrlEnabled)
      DoEditEntry();
  });
  view->OnMousePress = [this] { bMouseDown = true; };
  view->OnStartDrag = [this] { actions_->DoStartDrag(); };
  view->OnDragOver = [this] { return actions_->DragOver(); };
  view->OnEndDrag = [this] { actions_->DoEndDrag(); };
  // Any edit of the filter row rebuilds the rows, since the proxy filters on that text.
  view->OnFilterEdited = [this](int, const QString &) { ColumnsChanged(true); };
  view->OnResized = [this] { parts_->FitColumns(); };
  // The actions are created after all the view's hooks are wired, and the option reset last
  // applies the presets of the still-unspecified mode.
  actions_ = std::make_unique<TnmqGridActions>(*this);
  ResetGridViewOptions();
}

TnmqDBGrid::~TnmqDBGrid() {
  // Setting applying first blocks the header handlers from writing widths back into columns while
  // the view is torn down.
  parts_->applying = true;  // nothing is sized while the grid goes
  actions_.reset();
  // The link is detached before the view goes, so no dataset notification reaches a half-destroyed
  // grid.
  parts_->link.SetDataSource(nullptr);
  // The view is deleted here, while parts_ still exists; its child-widget deletion would otherwise
  // come after the members are gone.
  delete parts_->view;
}

void TnmqDBGrid::RunEvent(const TnmqGridNotifyEvent &event, bool &done) {
  // An unset handler is skipped and leaves done false, so callers then run their default
  // behaviour.
  if (event) event(this, done);
}

// ---- Options and mode ------------------------------------------------------------------

void TnmqDBGrid::SetnmqGridModus(int value) {
  // The value is stored and the presets applied before the range check, so an invalid mode stays
  // stored with the reset view.
  modus_ = TnmqGridModus(value);
  ResetGridViewOptions();
  if (value < nmqUnspecified || value > nmqDxDefault) {
    LogInternalError(QStringLiteral("TnmqDBGrid.SetnmqGridModus : _nmqGridModus ungueltig "), true);
    return;
  }
  if (modus_ == nmqEditGrid) {
    // Each of these two calls resets to the presets and maps the whole set again; the second
    // removes read-only after the first added the edit options.
    SetnmqGridOptions(options_ + TNmqGridOptions{nmqCanModify, nmqEditModeable});
    SetnmqGridOptions(options_ - TNmqGridOptions{nmqReadOnly});
  } else if (modus_ == nmqShowGrid) {
    SetnmqGridOptions(optionsForModus(options_, modus_));
  }
}

void TnmqDBGrid::SetnmqGridOptions(TNmqGridOptions value) {
  options_ = value;
  ResetGridViewOptions();
  TnmqGridOptionContext context;
  // The mapping gets the grid's current state as well: whether footer or group summaries exist,
  // whether this is a filter grid and whether its master is a grid.
  context.hasFooterSummary = !parts_->footerSummary.empty();
  context.hasGroupSummary = !parts_->groupSummary.empty();
  context.isFilterGrid = IsFilterGrid();
  context.masterIsGrid = qobject_cast<TnmqDBGrid *>(MasterControl.data()) != nullptr;
  // The settings were just reset to the mode's presets, so the options are always mapped onto a
  // clean base.
  applyGridOptions(settings_, options_, context);
  ApplySettingsToView();
}

void TnmqDBGrid::ResetGridViewOptions() {
  settings_ = gridPresets(modus_);
  ApplySettingsToView();
}

void TnmqDBGrid::ApplySettingsToView() {
  TnmqGridView *view = parts_->view;
  QHeaderView *header = view->header();
  // In grid mode the header cannot be clicked, so no sort can be started from it.
  header->setSectionsClickable(settings_.customize.ColumnSorting && !settings_.controller.GridMode);
  header->setSectionsMovable(settings_.customize.ColumnMoving);
  header->setVisible(settings_.view.Header);
  header->setSectionResizeMode(QHeaderView::Interactive);
  view->setSelectionMode(settings_.selection.MultiSelect ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::SingleSelection);
  parts_->dataModel->SetEditable(settings_.data.Editing);
  QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
  // Editing opens a cell by the edit key or any typed key; with ImmediateEditor, focusing a cell
  // or clicking a selected one opens it as well.
  if (settings_.data.Editing) triggers = QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
  if (settings_.data.Editing && settings_.behaviour.ImmediateEditor)
    triggers |= QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked;
  view->setEditTriggers(triggers);
  // Tab goes from cell to cell where cells are edited; elsewhere it leaves
  // the grid for the form's next control.
  view->setTabKeyNavigation(settings_.data.Editing);
  view->SetIncrementalSearch(settings_.behaviour.IncSearch);
  view->SetEntryDragging(nmqGridOptions().Contains(nmqCanMove));
  // Cells that grow with their text need word wrap and rows of differing heights, so uniform
  // heights are switched off.
  view->setUniformRowHeights(!settings_.view.CellAutoHeight);
  view->setWordWrap(settings_.view.CellAutoHeight);
  view->SetFilterRowVisible(settings_.customize.ColumnFiltering);
  const bool footers = settings_.view.GroupFooters != QLatin1String("gfInvisible");
  // Group footers are rows of the group model, so turning them on or off rebuilds the rows; the
  // check avoids a rebuild when nothing changed.
  if (footers != parts_->groupFootersVisible) {
    parts_->groupFootersVisible = footers;
    ColumnsChanged(true);
  }
  parts_->UpdateFooter();
  parts_->UpdateGroupByBox();
  parts_->ApplyHeader();
}

void TnmqDBGrid::BeginUpdate() { ++parts_->updateLock; }

void TnmqDBGrid::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored; nested pairs apply only when the count
  // drops back to 0.
  if (parts_->updateLock == 0 || --parts_->updateLock > 0) return;
  const bool rows = parts_->pendingRows, header = parts_->pendingHeader;
  parts_->pendingRows = parts_->pendingHeader = false;
  // Pending row and header changes merge into one Apply: for example, a header change and then a
  // row change inside the same pair give a single Apply(true) at the last EndUpdate.
  if (rows || header) parts_->Apply(rows);
}

void TnmqDBGrid::ColumnsChanged(bool rowsChange) {
  if (parts_->updateLock > 0) {
    (rowsChange ? parts_->pendingRows : parts_->pendingHeader) = true;
    return;
  }
  parts_->Apply(rowsChange);
}

void TnmqDBGrid::SetOnCustomDrawCell(TnmqCustomDrawCellEvent handler) {
  if (!handler) {
    parts_->dataModel->CellColors = nullptr;
    return;
  }
  // The model's column number is looked up as a grid column, and the cell's shown text is handed
  // over, so the handler can colour by column and content.
  parts_->dataModel->CellColors = [this, handler](int row, int column, TColor &background, TColor &text) {
    handler(this, Columns(column), parts_->dataModel->Text(row, column), background, text);
  };
}

void TnmqDBGrid::SetnmqImageList(TImageList *images) {
  imageList_ = images;
  actions_->SetImageList(images);
}

void TnmqDBGrid::SetnmqShowListpaper(bool on) {
  showListpaper_ = on;
  update();
}

void TnmqDBGrid::Loaded() {
  // The layout from the ini file is restored after the actions and popup menu exist and before the
  // tool panel; CheckActions runs last on the final state.
  InitActions();
  InitPopupMenu();
  RestoreLayoutFromIni();
  InitToolBar();
  CheckActions();
}

void TnmqDBGrid::InitActions() { actions_->InitActions(); }
void TnmqDBGrid::InitPopupMenu() { actions_->InitPopupMenu(); }
void TnmqDBGrid::InitToolBar() { actions_->InitToolBar(); }
void TnmqDBGrid::CheckActions() { actions_->CheckActions(); }

void TnmqDBGrid::InitForForm(bool loadAllRecords) {
  InitDefaultEvents();
  TNmqGridOptions options = options_;
  // This can only add nmqLoadAllRecords; a set that already holds it keeps it even when
  // loadAllRecords is false.
  if (loadAllRecords) options.Include(nmqLoadAllRecords);
  SetnmqGridOptions(options);
}

// The view's double click and focus change are wired in the constructor;
// the sort change focuses the first record while nmqSortGotoTop is set.
void TnmqDBGrid::InitDefaultEvents() {}

// ---- View and columns -----------------------------------------------------------------

QTreeView *TnmqDBGrid::View() const { return parts_->view; }
QHeaderView *TnmqDBGrid::Header() const { return parts_->view->header(); }
// Usable means only that a datasource is set; the dataset itself may still be inactive.
int TnmqDBGrid::IsGridOk() const { return parts_->datasource ? 0 : -1; }

TnmqGridColumn *TnmqDBGrid::AddColumn(const QString &fieldName, const QString &caption, int width) {
  auto *column = new TnmqGridColumn(this, fieldName);
  if (!caption.isEmpty()) column->caption_ = caption;
  if (width > 0) column->width_ = width;
  // A width of 0 or less leaves the default width and turns on auto-sizing to caption and cells.
  column->autoWidth_ = width <= 0;
  parts_->columns.push_back(column);
  ColumnsChanged(true);
  return column;
}

int TnmqDBGrid::ColumnCount() const { return int(parts_->columns.size()); }

TnmqGridColumn *TnmqDBGrid::Columns(int index) const {
  return index >= 0 && index < ColumnCount() ? parts_->columns[size_t(index)] : nullptr;
}

void TnmqDBGrid::ClearColumns() {
  // The list is emptied and the rows rebuilt before the old columns are deleted, so the rebuild
  // never sees a deleted column.
  std::vector<TnmqGridColumn *> old;
  old.swap(parts_->columns);
  parts_->footerSummary.clear();
  parts_->groupSummary.clear();
  ColumnsChanged(true);
  qDeleteAll(old);
}

TnmqGridColumn *TnmqDBGrid::FindColumnByFieldName(const QString &name, bool warn) const {
  for (TnmqGridColumn *c : parts_->columns)
    if (c->FieldName().compare(name, Qt::CaseInsensitive) == 0) return c;
  if (warn)
    LogInternalWarning(QStringLiteral("TnmqDBGrid.FindColumnByFieldName : Feld nicht gefunden : ") + name, this,
                       Datasource());
  return nullptr;
}

TnmqGridColumn *TnmqDBGrid::FocusedColumn() const {
  const QModelIndex current = parts_->view->currentIndex();
  return current.isValid() ? Columns(current.column()) : nullptr;
}

int TnmqDBGrid::FocusedColumnIndex() const {
  if (IsGridOk() != 0) return -1;
  const TnmqGridColumn *c = FocusedColumn();
  // -1 means the grid is not usable and -2 means no cell is focused; otherwise the column's own
  // index is returned, not its model position.
  return c ? c->Index() : -2;
}

void TnmqDBGrid::SetFocusedColumn(TnmqGridColumn *column) {
  const int index = parts_->ModelColumn(column);
  QModelIndex current = parts_->view->currentIndex();
  if (index < 0) return;
  // Without a focused cell, the first row of the grouped model is used; on an empty model nothing
  // is focused.
  if (!current.isValid()) current = parts_->groupModel->index(0, 0);
  if (current.isValid())
    parts_->view->selectionModel()->setCurrentIndex(current.siblingAtColumn(index), QItemSelectionModel::NoUpdate);
}

int TnmqDBGrid::GroupColumnCount() const {
  // A column counts as grouped when its group index is 0 or more.
  return int(std::count_if(parts_->columns.begin(), parts_->columns.end(), [](auto *c) { return c->GroupIndex() >= 0; }));
}

int TnmqDBGrid::SortedColumnCount() const {
  return int(std::count_if(parts_->columns.begin(), parts_->columns.end(), [](auto *c) { return c->SortOrder() != soNone; }));
}

// ---- Data -------------------------------------------------------------------------------

TnmqDatasource *TnmqDBGrid::Datasource() const { return parts_->datasource; }

void TnmqDBGrid::SetDatasource(TnmqDatasource *datasource) {
  parts_->datasource = datasource;
  // The pointer and the data link are set together, and the rows are rebuilt for the new data.
  parts_->link.SetDataSource(datasource);
  ColumnsChanged(true);
}

QString TnmqDBGrid::KeyField() const { return parts_->keyField; }
void TnmqDBGrid::SetKeyField(const QString &names) { parts_->keyField = names; }

// Counted on the sort proxy, so group and footer rows are excluded and filtered-out records are
// not counted.
int TnmqDBGrid::Count() const { return parts_->sortProxy->rowCount(); }

QModelIndex TnmqDBGrid::FocusedNode() const {
  const QModelIndex current = parts_->view->currentIndex();
  // Group and footer rows yield an invalid index, so callers can treat them as no record.
  return parts_->groupModel->KindOf(current) == TnmqGridGroupModel::DataRow ? current : QModelIndex();
}

int TnmqDBGrid::FocusedRecordIndex() const { return parts_->groupModel->SortedRow(parts_->view->currentIndex()); }

TField *TnmqDBGrid::FocusedField() const {
  const TnmqGridColumn *c = FocusedColumn();
  // The column's index selects the field in the data model.
  return c ? parts_->dataModel->Field(c->Index()) : nullptr;
}

int TnmqDBGrid::SelectedCount() const {
  const QModelIndexList rows = parts_->view->selectionModel()->selectedRows();
  // A selected group row does not count; only data rows do.
  return int(std::count_if(rows.begin(), rows.end(), [this](const QModelIndex &i) {
    return parts_->groupModel->KindOf(i) == TnmqGridGroupModel::DataRow;
  }));
}

bool TnmqDBGrid::IsLoadAllRecords() const { return !settings_.controller.GridMode; }
bool TnmqDBGrid::IsBanded() const { return false; }
void TnmqDBGrid::ClearSelection() { parts_->view->selectionModel()->clearSelection(); }

int TnmqDBGrid::RecNo() const {
  TDataSet *ds = parts_->dataModel->DataSet();
  // Gives 0 without a dataset or while it is inactive, so 0 also means no position.
  return ds && ds->Active() ? ds->RecNo() : 0;
}

void TnmqDBGrid::SetRecNo(int n) {
  TDataSet *ds = parts_->dataModel->DataSet();
  // Numbers below 1 are ignored, as is an inactive dataset.
  if (n > 0 && ds && ds->Active()) ds->SetRecNo(n);
}

void TnmqDBGrid::MakeFocusedVisible(bool clear) {
  if (clear) ClearSelection();
  const QModelIndex current = FocusedNode();
  if (!current.isValid()) return;
  // The focused row is added to the selection, so with clear false it joins the rows already
  // selected.
  parts_->view->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  parts_->view->scrollTo(current);
}

namespace {
enum Move { First, Next, Prior, Last };
}

static void moveFocus(TnmqGridParts &parts, int move) {
  const int count = parts.sortProxy->rowCount();
  if (count == 0) return;
  // Without a focused record the row is -1, so Next lands on 0 and Prior on max(0, -2) = 0.
  int row = parts.groupModel->SortedRow(parts.view->currentIndex());
  switch (move) {
    case First: row = 0; break;
    case Last: row = count - 1; break;
    // Moves clamp at the ends: with 5 rows and row 4 focused, Next gives min(4, 5) = 4 and the
    // focus stays put.
    case Next: row = std::min(count - 1, row + 1); break;
    case Prior: row = std::max(0, row - 1); break;
  }
  // The focused column is kept; without a current cell the first column is used.
  const QModelIndex index = parts.groupModel->IndexOfSortedRow(row, std::max(0, parts.view->currentIndex().column()));
  parts.view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// Each Goto clears the selection and then selects and shows the newly focused row.
void TnmqDBGrid::GotoFirst() { moveFocus(*parts_, First), MakeFocusedVisible(true); }
void TnmqDBGrid::GotoNext() { moveFocus(*parts_, Next), MakeFocusedVisible(true); }
void TnmqDBGrid::GotoPrior() { moveFocus(*parts_, Prior), MakeFocusedVisible(true); }
void TnmqDBGrid::GotoLast() { moveFocus(*parts_, Last), MakeFocusedVisible(true); }

bool TnmqDBGrid::VScrollBarVisible() const { return parts_->view->verticalScrollBar()->isVisible(); }
bool TnmqDBGrid::HScrollBarVisible() const { return parts_->view->horizontalScrollBar()->isVisible(); }

QString TnmqDBGrid::GetStatusText() const {
  const int row = FocusedRecordIndex();
  if (row < 0 || !parts_->dataModel->DataSet()) return {};
  // The position is 1-based over the rows in their shown order: the third of ten gives "3/10
  // Sätze".
  return QStringLiteral("%1/%2 Sätze").arg(row + 1).arg(Count());
}

QString TnmqDBGrid::GetFocusedCellText(bool copy) {
  const QModelIndex current = FocusedNode();
  if (!current.isValid()) return {};
  const QString text = current.data(Qt::DisplayRole).toString();
  // Only a data row's text is copied; on a group row nothing is returned or copied.
  if (copy) ::copyToClipboard(text);
  return text;
}

int TnmqDBGrid::SelectAll() {
  bool done = false;
  RunEvent(OnSelectAll, done);
  // A handler that sets done replaces the view's select-all; the result is 0 either way.
  if (!done) parts_->view->selectAll();
  return 0;
}

void TnmqDBGrid::SetFlat(bool flat) { parts_->view->setFrameShape(flat ? QFrame::Box : QFrame::StyledPanel); }

void TnmqDBGrid::DisableMultiSelect() { SetnmqGridOptions(options_ - TNmqGridOptions{nmqMultiSelect}); }

bool TnmqDBGrid::GroupByBoxVisible() const { return settings_.view.GroupByBox; }
bool TnmqDBGrid::ColumnFilteringOn() const { return settings_.customize.ColumnFiltering; }
bool TnmqDBGrid::FooterVisible() const { return settings_.view.Footer; }
bool TnmqDBGrid::GroupFootersVisible() const { return parts_->groupFootersVisible; }
bool TnmqDBGrid::ColumnAutoWidth() const { return settings_.view.ColumnAutoWidth; }

// ---- Sorting ------------------------------------------------------------------------------

int TnmqDBGrid::SetSortOrder(TnmqGridColumn *column, TnmqSortOrder order, bool keepOthers) {
  if (IsGridOk() != 0) return -1;
  // A nested call returns 0 at once, so column sort changes made while setting the order cannot
  // recurse.
  if (inSetSortOrder_) return 0;
  inSetSortOrder_ = true;
  BeginUpdate();
  for (TnmqGridColumn *c : parts_->columns) {
    // A null column sets the order on every column (ClearSortOrder uses that with soNone);
    // otherwise the others are kept or reset to soNone.
    if (!column || c == column) c->SetSortOrder(order);
    else if (!keepOthers) c->SetSortOrder(soNone);
  }
  EndUpdate();
  inSetSortOrder_ = false;
  // The jump to the top happens after EndUpdate, so it lands on the first row of the new order.
  if (nmqSortGotoTop) GotoFirst();
  return 0;
}

int TnmqDBGrid::SetSortOrderByField(const QString &name, TnmqSortOrder order, bool keepOthers) {
  // A missing field is already warned about with the datasource by the lookup, and then warned
  // about again here before -1 is returned.
  TnmqGridColumn *column = FindColumnByFieldName(name, true);
  if (!column) {
    LogInternalWarning(QStringLiteral("TnmqDBGrid.SetSortOrderByField : Feld nicht gefunden : ") + name, this);
    return -1;
  }
  return SetSortOrder(column, order, keepOthers);
}

void TnmqDBGrid::ToggleSortOrder(TnmqGridColumn *column, bool keepOthers) {
  if (!column) return;
  // Anything but ascending (none or descending) becomes ascending; ascending becomes descending.
  SetSortOrder(column, column->SortOrder() == soAscending ? soDescending : soAscending, keepOthers);
}

void TnmqDBGrid::ClearSortOrder() { SetSortOrder(nullptr, soNone, false); }

// ---- Entries -------------------------------------------------------------------------------

void TnmqDBGrid::DoNewEntry() {
  // The flag stays set across both events and the insert, so handlers can tell a new entry is in
  // progress.
  bInNewEntry = true;
  bool done = false;
  RunEvent(OnBeforeNewEntry, done);
  if (!done) {
    InternalNew();
    // The after event runs only when the before event left done false, and it sees done as false
    // again.
    RunEvent(OnAfterNewEntry, done);
  }
  bInNewEntry = false;
}

bool TnmqDBGrid::CursorOnFocusedRecord() {
  const QModelIndex focused = FocusedNode();
  if (!focused.isValid()) return false;
  parts_->CursorFromFocus(focused);
  return true;
}

void TnmqDBGrid::DoEditEntry() {
  // Nothing happens without data or a focused data row; the cursor is moved onto the focused
  // record first, so the handlers and InternalEdit work on the row the user sees.
  if (!Datasource() || !Datasource()->HasData() || !CursorOnFocusedRecord()) return;
  bool done = false;
  RunEvent(OnBeforeEditEntry, done);
  if (done) return;
  InternalEdit();
  RunEvent(OnAfterEditEntry, done);
}

void TnmqDBGrid::DoDelEntry() {
  if (!Datasource() || !Datasource()->HasData() || !CursorOnFocusedRecord()) return;
  bInDelEntry = true;
  bool done = false;
  RunEvent(OnBeforeDelEntry, done);
  const bool ask = options_.Contains(nmqDeleteAskUser);
  // An empty nmqDeleteQuestion falls back to the default question; without nmqDeleteAskUser
  // nothing is asked.
  if (!done && (!ask || askYesNo(nmqDeleteQuestion.isEmpty() ? kDefaultDeleteQuestion : nmqDeleteQuestion))) {
    // The focused widget is held by a QPointer because the delete may destroy it; when refocusing
    // it fails, the control before it is focused.
    QPointer<QWidget> focused = QApplication::focusWidget();
    InternalDelete(false);
    if (focused && !focus(focused))
      if (QWidget *prior = FindPriorControl(focused)) focus(prior);
    // OnAfterDelEntry runs only when the delete was not cancelled or answered no.
    RunEvent(OnAfterDelEntry, done);
  }
  bInDelEntry = false;
}

void TnmqDBGrid::DoUserAction1() {
  bool done = false;
  RunEvent(OnUserAction1, done);
  // A handler that sets done replaces the internal action, as for the other two user actions.
  if (!done) InternalUserAction1();
}

void TnmqDBGrid::DoUserAction2() {
  bool done = false;
  RunEvent(OnUserAction2, done);
  if (!done) InternalUserAction2();
}

void TnmqDBGrid::DoUserAction3() {
  bool done = false;
  RunEvent(OnUserAction3, done);
  if (!done) InternalUserAction3();
}

void TnmqDBGrid::InternalNew() {
  TnmqDatasource *ds = Datasource();
  if (!ds || !ds->DataSet()) return;
  // The new record is posted only when appendNmq reports success.
  if (ds->appendNmq(false)) ds->post();
}

void TnmqDBGrid::InternalDelete(bool hard) {
  TnmqDatasource *ds = Datasource();
  if (IsGridOk() != 0 || !ds || !ds->HasData()) return;
  // A hard delete removes the row from the dataset; otherwise the datasource's setInactive is
  // called instead; DoDelEntry always takes this second path.
  if (hard) ds->DataSet()->Delete();
  else ds->setInactive();
}

// ---- Enabled state, keys, popup -------------------------------------------------------------

void TnmqDBGrid::SetControlEnabled(bool enabled) {
  QWidget *content = parts_->view;
  fixListViewColour(content);  // the view starts with a system colour
  // The first call records the view's colour and whether the options held read-only, so enabling
  // later restores that original read-only state.
  if (!enabledOnce_) {
    enabledOnce_ = true;
    rememberedContentColor_ = widgetColor(content);
    bEnabledReadonly = options_.Contains(nmqReadOnly);
  }
  TNmqGridOptions options = options_;
  if (enabled) {
    if (rememberedContentColor_ < 0) rememberedContentColor_ = widgetColor(content);
    paintListViewEnabled(content, true, rememberedContentColor_);
    bCtrlEnabled = true;
    // Enabling restores the remembered read-only state, while disabling always forces read-only.
    bEnabledReadonly ? options.Include(nmqReadOnly) : options.Exclude(nmqReadOnly);
  } else {
    if (rememberedColor_ < 0) rememberedColor_ = widgetColor(content);
    paintListViewEnabled(content, false, rememberedContentColor_);
    bCtrlEnabled = false;
    options.Include(nmqReadOnly);
  }
  SetnmqGridOptions(options);
  CheckActions();
  const bool hasRecords = isDataSourceActive(Datasource()) && Datasource()->DataSet()->RecordCount() > 0;
  // A disabled grid, or one without records, takes no focus, so the keyboard skips it.
  parts_->view->setFocusPolicy(enabled && hasRecords ? Qt::StrongFocus : Qt::NoFocus);
}

void TnmqDBGrid::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  if (rememberedColor_ < 0) {
    // On first focus a system window colour is replaced by its RGB value before being remembered.
    if (widgetColor(parts_->view) == clWindow) setWidgetColor(parts_->view, ColorToRGB(clWindow));
    rememberedColor_ = widgetColor(parts_->view);
  }
}

// The view has the keyboard focus: its keys pass here first.
bool TnmqDBGrid::eventFilter(QObject *watched, QEvent *event) {
  if (watched != parts_->view || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  // The keypad modifier is dropped, so the numeric keypad's keys match the same shortcuts.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_A && mods == Qt::ControlModifier) {
    SelectAll();
    return true;
  }
  if (key->key() == Qt::Key_C && mods == (Qt::ControlModifier | Qt::AltModifier)) {
    GetFocusedCellText(true);
    return true;
  }
  // On a filter grid the Down key runs its own handling, yet is not consumed, so the view still
  // moves.
  if (key->key() == Qt::Key_Down && mods == Qt::NoModifier && IsFilterGrid()) FilterGridDownKey();
  return false;
}

void TnmqDBGrid::contextMenuEvent(QContextMenuEvent *event) {
  // Popups also open on a disabled grid while bPopupOnDisabled is set, and always on a filter
  // grid.
  if (bCtrlEnabled || bPopupOnDisabled || IsFilterGrid()) {
    CheckActions();
    actions_->ContextPopup(event->globalPos());
  }
  // The event is accepted even when no popup opens, so it never reaches the parent.
  event->accept();
}
