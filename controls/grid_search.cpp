// The grid's search and filters: the search dialog on the focused column,
// the condition of the focused cell, the user filters of the datasource
// and the auto-filter row.

#include <algorithm>

#include "controls/db_grid.h"
#include "controls/grid_parts.h"
#include "data/datasource.h"
#include "foundation/ui/form_placement.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/input_query.h"
#include "platform/ui_service.h"

namespace {

QString notFound(const QString &word) { return QLatin1Char('\'') + word + QStringLiteral("' wurde nicht gefunden."); }

bool isQuotedType(TFieldType type) {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftMemo: case ftWideMemo:
    case ftFmtMemo: case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The first shown row from `from` on whose text in column matches the
// mask, -1 for none. Only what the view shows is searched, in its order.
static int findShownRow(const TnmqGridParts &parts, int column, const TSearchMask &mask, int from) {
  for (int row = std::max(from, 0); row < parts.sortProxy->rowCount(); ++row)
    if (mask.Matches(parts.dataModel->Text(parts.sortProxy->SourceRow(row), column))) return row;
  return -1;
}

static void focusShownRow(TnmqGridParts &parts, int row, int column) {
  const QModelIndex index = parts.groupModel->IndexOfSortedRow(row, column);
  if (index.isValid())
    parts.view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Steps 3 to 5 of a search over the shown rows: from the focused row (or
// the one after it), then (asked) from the first one.
static void runSearch(TnmqDBGrid &grid, TnmqGridParts &parts, bool fromNext) {
  const int column = parts.ModelColumn(grid.FindColumnByFieldName(parts.searchField, false));
  if (column < 0) return;
  const QString &word = parts.searchWord;
  const TSearchMask mask(word, true);
  const int focused = grid.FocusedRecordIndex();
  int row = findShownRow(parts, column, mask, fromNext ? focused + 1 : focused);
  if (row < 0 && parts.searchWrapped) {
    showInfo(notFound(word));
  } else if (row < 0) {
    parts.searchWrapped = true;
    if (askYesNo(notFound(word) + QStringLiteral(" Wollen Sie die Suche vom Anfang erneut beginnen?"))) {
      focusShownRow(parts, 0, column);
      row = findShownRow(parts, column, mask, 0);
      if (row < 0) showInfo(notFound(word));
    }
  }
  if (row >= 0) focusShownRow(parts, row, column);
  grid.MakeFocusedVisible(true);
}

void TnmqDBGrid::Search() {
  TnmqDatasource *ds = Datasource();
  if (!ds || !ds->DataSet()) return;
  const TField *field = FocusedField();
  TnmqGridColumn *column = field ? FindColumnByFieldName(field->FieldName(), true) : nullptr;
  if (!column) return;
  QString word = Parts().searchWord;
  if (!InputQuery(QStringLiteral("Suche in ") + column->Caption(), QStringLiteral("Suchwort ( #* möglich):"), word))
    return;
  Parts().searchField = field->FieldName();
  Parts().searchWord = word;
  Parts().searchWrapped = FocusedRecordIndex() <= 0;
  runSearch(*this, Parts(), false);
}

void TnmqDBGrid::SearchNext() {
  TnmqDatasource *ds = Datasource();
  if (!ds || !ds->DataSet() || Parts().searchField.isEmpty() || Parts().searchWord.isEmpty()) return;
  runSearch(*this, Parts(), true);
}

// Quotes in a text value are doubled, a null value tests IS NULL and a
// fractional number keeps its decimal point, so the condition is always a
// valid statement part whatever the cell holds.
QString TnmqDBGrid::GetFocusedFieldCondition() const {
  const TnmqGridColumn *column = FocusedColumn();
  TnmqDatasource *ds = Datasource();
  TDataSet *dataSet = ds ? ds->DataSet() : nullptr;
  const TField *field = column && dataSet ? dataSet->FindField(column->FieldName()) : nullptr;
  if (!field) return {};
  const QString name = column->FieldName();
  if (field->IsNull()) return name + QStringLiteral(" IS NULL");
  QString value = field->AsString();
  if (IsFloatFieldType(field->DataType())) value = QString::number(field->AsFloat(), 'g', 15);
  if (isQuotedType(field->DataType()))
    value = QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  return name + QStringLiteral(" = ") + value;
}

static void addCurrentFieldFilter(TnmqDBGrid &grid, bool replace) {
  TnmqDatasource *ds = grid.Datasource();
  if (!ds) return;
  grid.ClearSelection();
  const QString condition = grid.GetFocusedFieldCondition();
  const TField *field = grid.FocusedField();
  const QString name = field ? field->FieldName() : QString();
  const QString value = field ? field->AsString() : QString();
  if (replace) ds->ClearFiltersOfLevel(0, false);
  ds->AddFilter(condition, true,
                replace ? QStringLiteral("Filter auf aktuelles Feld") : QStringLiteral("Filter auf aktuelles Feld (dazu)"),
                0, 6, value, name);
}

void TnmqDBGrid::FilterByCurrentField() { addCurrentFieldFilter(*this, true); }
void TnmqDBGrid::AddFilterByCurrentField() { addCurrentFieldFilter(*this, false); }

void TnmqDBGrid::RemoveUserFilters() {
  ClearSelection();
  for (int c = 0; c < ColumnCount(); ++c) Parts().view->SetFilterText(c, {});
  ColumnsChanged(true);
  if (TnmqDatasource *ds = Datasource()) ds->ClearFiltersOfLevel(0, true);
  ClearFilterGridRows();
}

void TnmqDBGrid::ToggleAutoFilter() {
  ClearSelection();
  settings_.customize.ColumnFiltering = !settings_.customize.ColumnFiltering;
  Parts().view->SetFilterRowVisible(settings_.customize.ColumnFiltering);
}

QString TnmqDBGrid::AutoFilterText(int columnIndex) const { return Parts().view->FilterText(columnIndex); }

void TnmqDBGrid::SetAutoFilterText(int columnIndex, const QString &text) {
  Parts().view->SetFilterText(columnIndex, text);
  ColumnsChanged(true);
}
