// The filter grid (see filter_grid.h): set-up, column copies, the row
// conditions, the filter dataset's hooks and the row commands.
#include "controls/filter_grid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <vector>

#include "controls/control_walkers.h"
#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/filter_row_condition.h"
#include "controls/grid_actions.h"
#include "controls/grid_parts.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/record_copy.h"
#include "foundation/dataset_lookups.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

// A filter row starts empty; its cells keep the height of a line of text.
class TnmqFilterRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Takes the style's own size hint and raises its height to at least one text line plus 4 pixels,
  // so an empty filter cell is never lower than a typed one; with a font height of 16 and a base
  // hint of 10, the cell is 20 high.
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4));
    return size;
  }
};

// One warning text shared by ResizeFilterColsToTree and ResizeFilterColsFromTree, logged whenever
// their arguments cannot be used.
const QString kWrongObject = QStringLiteral("ResizeFilterColsToTree : ungueltiges Objekt");

// Yields nullptr when the grid, its datasource or a dataset of type TnmqClientDataSet is missing;
// SetFilterGrid calls it only after checkFilterGrid has confirmed all three, so the pointer it
// passes on is set.
TnmqClientDataSet *filterDataSet(TnmqDBGrid *grid) {
  TnmqDatasource *ds = grid ? grid->Datasource() : nullptr;
  return ds ? dynamic_cast<TnmqClientDataSet *>(ds->DataSet()) : nullptr;
}

// The checks of SetFilterGrid in their order: the code and its warning.
struct Refusal {
  // 0 means every check passed; any other value is the code SetFilterGrid returns unchanged.
  int code = 0;
  QString text;
};

// The checks run in a fixed order and the first failing one decides, so a filter grid without
// datasource answers -1 even when master is also of a wrong class; -3 never comes from here,
// InitAsFilterGrid uses it for a failed first post.
Refusal checkFilterGrid(QWidget *master, TnmqDBGrid *filterGrid, TnmqDatasource *masterDatasource) {
  const QString place = QStringLiteral("TnmqDBGrid.SetFilterGrid : ");
  TnmqDatasource *ds = filterGrid ? filterGrid->Datasource() : nullptr;
  if (!ds) return {-1, place + QStringLiteral("die DataSource des Filtergrids muss gesetzt sein")};
  if (!ds->DataSet()) return {-2, place + QStringLiteral("das DataSet des Filtergrids muss gesetzt sein")};
  if (!dynamic_cast<TnmqClientDataSet *>(ds->DataSet()))
    return {-4, place + QStringLiteral("das DataSet des Filtergrids muss vom Typ TnmqClientDataSet sein")};
  if (!isDataSourceActive(masterDatasource))
    return {-5, place + QStringLiteral("die DataSource dsMaster muss aktiv sein")};
  // The cast is kept for the band check below; a TnmqDBTreeList passes the class check and has no
  // band check.
  auto *grid = qobject_cast<TnmqDBGrid *>(master);
  if (!grid && !qobject_cast<TnmqDBTreeList *>(master))
    return {-6, QStringLiteral("SetFilterGrid : ungueltige Klasse fuer Master-Control : ") +
                    (master ? QString::fromLatin1(master->metaObject()->className()) : QString())};
  if (grid && grid->IsBanded())
    return {-7, QStringLiteral("FilterGrid : momentan werden keine Grids mit Bands unterstuetzt")};
  return {};
}

// The filter dataset: the row ID, then a wide string per master field.
void redefineFilterDataSet(TnmqClientDataSet *rows, const TDataSet &master) {
  // The field definitions are cleared first, so calling SetFilterGrid again replaces the filter
  // dataset's fields instead of adding to them.
  ClearFieldDefs(rows);
  AddFieldDef(rows, ftString, filterGridIdField(), 32);
  // Every master field, whatever its type, becomes a string of 250, so a cell holds condition text
  // such as ">=10" rather than a typed value, under the master field's own name.
  for (int i = 0; i < master.FieldCount(); ++i) AddFieldDef(rows, ftString, master.Fields()[i]->FieldName(), 250);
  CreateMemDataSet(rows);
}

TnmqGridColumn *addFilterColumn(TnmqDBGrid *filterGrid, const QString &field, const QString &caption, int width,
                                bool visible) {
  TnmqGridColumn *column = filterGrid->AddColumn(field, caption, width);
  column->SetVisible(visible);
  return column;
}

// The check box of a filter cell under a check-box column: checked (1),
// unchecked (0) and grayed (2, no condition), which an empty cell shows.
TnmqEditRepositoryItem *filterCheckBoxItem(TnmqDBGrid *filterGrid) {
  // Looked up by object name among the grid's direct children, so one repository item is made per
  // filter grid and shared by every check-box column, also across repeated SetFilterGrid calls.
  const QString name = QStringLiteral("nmqFilterCheckBoxItem");
  auto *item = filterGrid->findChild<TnmqEditRepositoryItem *>(name, Qt::FindDirectChildrenOnly);
  if (item) return item;
  item = new TnmqEditRepositoryItem(cekCheckBox, filterGrid, name);
  // The grayed value "2" with NullStyleGrayed makes an empty cell show grayed, and "2" is the
  // value numericPiece turns into no condition.
  item->CheckBox.AllowGrayed = true;
  item->CheckBox.ValueGrayed = QStringLiteral("2");
  item->CheckBox.NullStyleGrayed = true;
  return item;
}

// A master grid hands over field name, caption, width and visibility per column, and its check-box
// columns get the grayed check box; a tree list's widths and visibility come from its view's
// header sections, indexed like its columns. The tree branch relies on checkFilterGrid having
// refused every other class, since tree would be null otherwise.
void copyMasterColumns(QWidget *master, TnmqDBGrid *filterGrid) {
  if (auto *grid = qobject_cast<TnmqDBGrid *>(master)) {
    for (int i = 0; i < grid->ColumnCount(); ++i) {
      const TnmqGridColumn *c = grid->Columns(i);
      TnmqGridColumn *column = addFilterColumn(filterGrid, c->FieldName(), c->Caption(), c->Width(), c->Visible());
      if (c->EditKind() == cekCheckBox) column->SetRepositoryItem(filterCheckBoxItem(filterGrid));
    }
    return;
  }
  auto *tree = qobject_cast<TnmqDBTreeList *>(master);
  const QHeaderView *header = tree->View()->header();
  for (int i = 0; i < tree->ColumnCount(); ++i)
    addFilterColumn(filterGrid, tree->ColumnFieldName(i), tree->ColumnCaption(i), header->sectionSize(i),
                    !header->isSectionHidden(i));
}

// The tree's fit-to-width shows as stretched header sections.
bool treeFitsWidth(const TnmqDBTreeList *tree) {
  const QHeaderView *header = tree->View()->header();
  // Only section 0's resize mode is read; a header without sections counts as not fitting the
  // width.
  return header->count() > 0 && header->sectionResizeMode(0) == QHeaderView::Stretch;
}

void setTreeFitsWidth(TnmqDBTreeList *tree, bool on) {
  // Without a section index, setSectionResizeMode switches all sections at once.
  tree->View()->header()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

// Returns before SetnmqGridOptions when the option already has the wanted state, so the grid
// options are only rewritten on a real change.
void setFitColumns(TnmqDBGrid *grid, bool on) {
  TNmqGridOptions options = grid->nmqGridOptions();
  if (options.Contains(nmqFitColumnsInGridActive) == on) return;
  on ? options.Include(nmqFitColumnsInGridActive) : options.Exclude(nmqFitColumnsInGridActive);
  grid->SetnmqGridOptions(options);
}

// The numeric test comes first, then date-time; any other field is filtered as text.
FilterFieldKind kindOf(const TField *masterField) {
  if (IsNumericField(masterField)) return FilterFieldKind::Numeric;
  if (IsDateTimeField(masterField)) return FilterFieldKind::DateTime;
  return FilterFieldKind::Text;
}

// Reads the ID of whichever filter row is current at the time of the call.
QString rowId(TnmqDatasource *filterDatasource) { return filterDatasource->asString(filterGridIdField()); }

}  // namespace

QString filterGridIdField() { return QStringLiteral("NMQ_FILTER_GRID_ID"); }

// Order matters: the key field and the redefined dataset come before the columns, and the hidden
// ID column (width 64) is appended after the master's columns, so the filter grid's columns keep
// the master's positions, which the ResizeFilterCols routines copy by index. Nothing is changed
// before the checks pass.
int SetFilterGrid(QWidget *master, TnmqDBGrid *filterGrid, TnmqDatasource *masterDatasource) {
  const Refusal refusal = checkFilterGrid(master, filterGrid, masterDatasource);
  if (refusal.code != 0) {
    LogInternalWarning(refusal.text, master, filterGrid);
    return refusal.code;
  }
  filterGrid->SetKeyField(filterGridIdField());
  redefineFilterDataSet(filterDataSet(filterGrid), *masterDatasource->DataSet());
  filterGrid->BeginUpdate();
  filterGrid->ClearColumns();
  copyMasterColumns(master, filterGrid);
  addFilterColumn(filterGrid, filterGridIdField(), filterGridIdField(), 64, false);
  filterGrid->EndUpdate();
  // Recording the filter grid on the master lets the master's SyncFilterColumns reach it; the else
  // branch relies on check -6 having refused anything but these two classes.
  if (auto *grid = qobject_cast<TnmqDBGrid *>(master)) grid->FilterGrid = filterGrid;
  else qobject_cast<TnmqDBTreeList *>(master)->FilterGrid = filterGrid;
  return 0;
}

// ---- Column copies ----------------------------------------------------------------------

void ResizeFilterColsToGrid(TnmqDBGrid *source, TnmqDBGrid *target) {
  // Unlike the two tree copies, this returns without a warning when either grid is missing or
  // IsGridOk reports a nonzero code.
  if (!source || !target || source->IsGridOk() != 0 || target->IsGridOk() != 0) return;
  // Positions beyond the smaller count are left alone: a master of 6 columns and its filter grid
  // of 7 (6 plus the hidden ID) copy 6, and the ID column keeps its settings.
  const int count = std::min(source->ColumnCount(), target->ColumnCount());
  target->BeginUpdate();
  for (int i = 0; i < count; ++i) {
    const TnmqGridColumn *from = source->Columns(i);
    TnmqGridColumn *to = target->Columns(i);
    to->SetVisible(from->Visible());
    to->SetWidth(from->Width());
    to->SetCaption(from->Caption());
  }
  target->EndUpdate();
  // The fit-to-width option is set after EndUpdate, and setFitColumns skips it when it already
  // matches the source.
  setFitColumns(target, source->nmqGridOptions().Contains(nmqFitColumnsInGridActive));
}

void ResizeFilterColsToTree(TnmqDBGrid *grid, QWidget *tree) {
  auto *target = qobject_cast<TnmqDBTreeList *>(tree);
  if (!grid || grid->IsGridOk() != 0 || !target) {
    LogInternalWarning(kWrongObject, grid, tree);
    return;
  }
  QHeaderView *header = target->View()->header();
  const int count = std::min(grid->ColumnCount(), target->ColumnCount());
  // The fit mode is set before the widths: stretched sections are then no longer Interactive and
  // the width copy below skips them, so a fitted tree keeps its stretched widths.
  setTreeFitsWidth(target, grid->nmqGridOptions().Contains(nmqFitColumnsInGridActive));
  // A new caption rebuilds the tree, so the sizes come after.
  for (int i = 0; i < count; ++i) target->SetColumnCaption(i, grid->Columns(i)->Caption());
  // Only sections in Interactive mode take the grid's width; visibility is copied for every
  // section within the count.
  for (int i = 0; i < count; ++i) {
    const TnmqGridColumn *from = grid->Columns(i);
    header->setSectionHidden(i, !from->Visible());
    if (header->sectionResizeMode(i) == QHeaderView::Interactive) header->resizeSection(i, from->Width());
  }
}

// The widths come from the tree's header section sizes; a banded target is refused here as
// SetFilterGrid refuses a banded master.
void ResizeFilterColsFromTree(TnmqDBTreeList *tree, QWidget *grid) {
  auto *target = qobject_cast<TnmqDBGrid *>(grid);
  if (!tree || !target || target->IsGridOk() != 0 || target->IsBanded()) {
    LogInternalWarning(kWrongObject, tree, grid);
    return;
  }
  const QHeaderView *header = tree->View()->header();
  const int count = std::min(tree->ColumnCount(), target->ColumnCount());
  target->BeginUpdate();
  for (int i = 0; i < count; ++i) {
    TnmqGridColumn *to = target->Columns(i);
    to->SetVisible(!header->isSectionHidden(i));
    to->SetWidth(header->sectionSize(i));
    to->SetCaption(tree->ColumnCaption(i));
  }
  target->EndUpdate();
  // The grid's fit option follows section 0's mode in the tree (see treeFitsWidth).
  setFitColumns(target, treeFitsWidth(tree));
}

void TnmqDBTreeList::SyncFilterColumns() {
  // Nothing happens until SetFilterGrid has recorded a filter grid on this tree.
  if (FilterGrid) ResizeFilterColsFromTree(this, FilterGrid);
}

// ---- Row conditions ------------------------------------------------------------------------

void BuildFilterRowCondition(TnmqDatasource *masterDatasource, TnmqDatasource *filterDatasource,
                             TnmqDBGrid *filterGrid, TField *field) {
  // field serves only as a guard: the condition is always built from every cell of the current
  // filter row, not only the changed one.
  if (!field || !masterDatasource || !filterDatasource || !filterGrid || !filterDatasource->DataSet()) return;
  const TDataSet &rows = *filterDatasource->DataSet();
  std::vector<FilterCell> cells;
  for (int i = 0; i < rows.FieldCount(); ++i) {
    const TField *cell = rows.Fields()[i];
    const QString name = cell->FieldName();
    const TnmqGridColumn *column = filterGrid->FindColumnByFieldName(name, false);
    // The ID field and any dataset field without a column in the filter grid are skipped; the kind
    // comes from the master field of the same name.
    if (name == filterGridIdField() || !column) continue;
    cells.push_back({name, kindOf(masterDatasource->FindField(name)), column->EditKind() == cekCheckBox, cell->AsString()});
  }
  const FilterRowCondition row = buildFilterRowCondition(cells);
  // Warnings and information boxes come before the condition is applied; a wrong cell has emptied
  // only what was built before it, so the applied condition then holds the later cells, or is
  // empty and removes the row's item.
  for (const QString &warning : row.warnings) LogInternalWarning(warning, filterGrid, masterDatasource);
  for (const QString &box : row.infoBoxes) showInfo(box);
  applyFilterRowCondition(*masterDatasource, rowId(filterDatasource), row);
}

void SyncFilterRowDelete(TnmqDatasource *masterDatasource, TnmqDatasource *filterDatasource) {
  TDataSet *rows = filterDatasource ? filterDatasource->DataSet() : nullptr;
  // With one record or fewer nothing happens, which keeps the last filter row; a row with any
  // non-empty cell besides the ID returns at the first such cell.
  if (!masterDatasource || !rows || !rows->Active() || rows->RecordCount() <= 1) return;
  for (int i = 0; i < rows->FieldCount(); ++i) {
    const QString name = rows->Fields()[i]->FieldName();
    if (name != filterGridIdField() && !filterDatasource->isEmptyField(name)) return;
  }
  // The row's ID is read before Delete, while the empty row is still current, so the filter item
  // removed is its own.
  masterDatasource->DelFilterByID(rowId(filterDatasource), true);
  filterDatasource->Delete(false);
}

// ---- The grid as filter grid ---------------------------------------------------------------

int TnmqDBGrid::InitAsFilterGrid(QWidget *master, TnmqDatasource *masterDatasource) {
  // Answers -1 before anything is set when IsGridOk fails; otherwise SetFilterGrid's code, or -3
  // when the first empty row cannot be posted.
  if (IsGridOk() != 0) return -1;
  MasterControl = master;
  MasterDatasource = masterDatasource;
  actions_->InitFilterGridMenu();
  SetnmqGridModus(nmqEditGrid);
  SetnmqGridOptions({nmqCanInsert, nmqCanModify, nmqCanDelete, nmqEditModeable, nmqImmediateAutoEditable,
                     nmqImmediateAutoEditActive});
  parts_->dataModel->SetShowsInsertRow(true);
  // The type check keeps repeated calls from installing a new delegate each time; the delegate is
  // parented to the view.
  if (!dynamic_cast<TnmqFilterRowDelegate *>(View()->itemDelegate()))
    View()->setItemDelegate(new TnmqFilterRowDelegate(View()));
  const int code = SetFilterGrid(master, this, masterDatasource);
  if (code != 0) return code;
  // The dataset may outlive the grid.
  TDataSet *rows = Datasource()->DataSet();
  // Each hook tests this QPointer, so hooks left on a dataset that outlives the grid do nothing
  // once the grid is gone.
  const QPointer<TnmqDBGrid> self(this);
  rows->AfterInsert = [self](TDataSet *) {
    if (self) self->FilterRowAfterInsert();
  };
  rows->AfterPost = [self](TDataSet *) {
    if (self) self->FilterRowAfterPost();
  };
  // The ID field gets no change hook, so setting the ID in FilterRowAfterInsert builds no
  // condition.
  for (int i = 0; i < rows->FieldCount(); ++i) {
    TField *field = rows->Fields()[i];
    if (field->FieldName() == filterGridIdField()) continue;
    field->OnChange = [self](TField *f) {
      if (self) self->FilterFieldChanged(f);
    };
  }
  // Appending runs AfterInsert, which gives the row its GUID; the post then stores the first,
  // empty filter row.
  Datasource()->append();
  return Datasource()->post() ? 0 : -3;
}

void TnmqDBGrid::FilterRowAfterInsert() {
  // While FilterRowUpdateLock is above 0, this hook and the other two do nothing.
  if (FilterRowUpdateLock > 0) return;
  // Each inserted row gets a new GUID, the ID its filter item is stored under in the master
  // datasource.
  Datasource()->DataSet()->FieldByName(filterGridIdField())->SetAsString(NewGuidString());
  FitHeightToRows();
}

void TnmqDBGrid::FilterRowAfterPost() {
  if (FilterRowUpdateLock > 0) return;
  // After every post, an empty row among several is removed together with its filter item
  // (SyncFilterRowDelete).
  SyncFilterRowDelete(MasterDatasource, Datasource());
  FitHeightToRows();
}

void TnmqDBGrid::FilterFieldChanged(TField *field) {
  if (FilterRowUpdateLock > 0) return;
  bool done = false;
  // A handler of OnBeforeFilterRowChange that sets done stops the rebuild, and
  // OnAfterFilterRowChange then does not run either.
  RunEvent(OnBeforeFilterRowChange, done);
  if (done) return;
  BuildFilterRowCondition(MasterDatasource, Datasource(), this, field);
  RunEvent(OnAfterFilterRowChange, done);
}

// ---- Row commands ----------------------------------------------------------------------------

void TnmqDBGrid::InsertFilterRow() {
  // Only a filter grid appends; AfterInsert gives the new row its ID.
  if (IsFilterGrid()) Datasource()->append();
}

void TnmqDBGrid::DeleteFilterRow() {
  TnmqDatasource *ds = Datasource();
  // A pending, unposted row is cancelled; a posted row loses its filter item in the master first,
  // then the row is deleted.
  if (!IsFilterGrid() || !isDataSourceActive(ds)) return;
  TDataSet *rows = ds->DataSet();
  // A new row not yet posted has no filter item.
  if (rows->State() == dsInsert) {
    rows->Cancel();
  } else {
    // The ID is read before Delete moves the current record.
    if (MasterDatasource) MasterDatasource->DelFilterByID(rowId(ds), true);
    ds->Delete(false);
  }
  // Deleting the last row leaves the dataset empty, so a fresh empty row is posted to keep at
  // least one row.
  if (rows->RecordCount() == 0) {
    ds->append();
    ds->post();
  }
  FitHeightToRows();
}

void TnmqDBGrid::DeleteAllFilterRows() {
  TnmqDatasource *ds = Datasource();
  if (!IsFilterGrid() || !isDataSourceActive(ds)) return;
  // A pending insert is cancelled first, then all rows go and the master's filter items of kind 5
  // are cleared in one call instead of by row ID; one empty row is posted again.
  if (ds->DataSet()->State() == dsInsert) ds->DataSet()->Cancel();
  ds->DeleteAllRecords();
  if (MasterDatasource) MasterDatasource->ClearFiltersOfKind({5}, true);
  ds->append();
  ds->post();
}

void TnmqDBGrid::ClearFilterGridRows() {
  // Called on a master grid, it empties the rows of its recorded filter grid; without one nothing
  // happens.
  if (FilterGrid) FilterGrid->DeleteAllFilterRows();
}

void TnmqDBGrid::FilterGridDownKey() {
  TnmqDatasource *ds = Datasource();
  // Only acts in browse state with an active master datasource; the focus moves to the master only
  // when its kind-5 filter text, joined by " AND ", is blank, that is when no filter row holds a
  // condition.
  if (!ds || !ds->DataSet() || ds->DataSet()->State() != dsBrowse || !isDataSourceActive(MasterDatasource)) return;
  if (MasterDatasource->GetFilterText({5}, QStringLiteral(" AND ")).trimmed().isEmpty()) focus(MasterControl);
}

// ---- Columns and height ------------------------------------------------------------------------

void TnmqDBGrid::SyncFilterColumns() {
  // A master grid pushes its columns to its filter grid and refits that grid's height; a grid with
  // MasterControl set pushes its columns back to the master grid or tree. A grid with both does
  // both.
  if (IsGridOk() != 0) return;
  if (FilterGrid) {
    ResizeFilterColsToGrid(this, FilterGrid);
    FilterGrid->FitHeightToRows();
  }
  if (auto *grid = qobject_cast<TnmqDBGrid *>(MasterControl.data())) ResizeFilterColsToGrid(this, grid);
  else if (MasterControl) ResizeFilterColsToTree(this, MasterControl);
}

void TnmqDBGrid::FitHeightToRows() {
  TnmqDatasource *ds = Datasource();
  if (!isDataSourceActive(ds)) return;
  QTreeView *view = View();
  const TDataSet *rows = ds->DataSet();
  // An unposted insert row is not in RecordCount yet, so it is counted by the dataset state.
  const int records = rows->RecordCount() + (rows->State() == dsInsert ? 1 : 0);
  // The first row's size hint is used when the model has rows; otherwise a text line plus 4, the
  // same minimum the filter-row delegate keeps.
  const int rowHeight = view->model()->rowCount() > 0 ? view->sizeHintForRow(0) : view->fontMetrics().height() + 4;
  const int header = view->header()->isVisibleTo(view) ? view->header()->sizeHint().height() : 0;
  // Rounded to the nearest, halves to even.
  int height = header + int(std::nearbyint(rowHeight * (records + 0.4))) + 2 * view->frameWidth();
  if (HScrollBarVisible()) height += view->horizontalScrollBar()->sizeHint().height();
  setFixedHeight(height);
  // The parent takes the same fixed height, so a host panel such as the strip's follows the grid.
  if (parentWidget()) parentWidget()->setFixedHeight(height);
}
