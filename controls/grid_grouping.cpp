// The grid's grouping, footer and group summaries and column widths.
#include <QHeaderView>
#include <QLabel>

#include "controls/db_grid.h"
#include "controls/grid_parts.h"
#include "data/datasource.h"
#include "data/record_copy.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/field.h"

namespace {

// Shown by summaryField when a sum or average is asked for a non-numeric field; a count accepts
// any field type.
const QString kNumericOnly =
    QStringLiteral("Es können nur Spalten mit einem numerischen Datentyp summiert/gemittelt werden.");
// Display format of the count summary that DoAddGroupColumn puts on the column at group index 0.
const QString kCountFormat = QStringLiteral("0 Einträge");

}  // namespace

void TnmqDBGrid::DoAddGroupColumn(int index) {
  if (IsGridOk() != 0) {
    LogInternalWarning(QStringLiteral("DoAddGroupColumn : StatusIntern <> 0"), this, Datasource());
    return;
  }
  if (index == -1) {
    showInfo(QStringLiteral("Es ist keine Spalte fokussiert"));
    return;
  }
  TnmqGridColumn *column = Columns(index);
  if (!column) {
    LogInternalWarning(QStringLiteral("DoAddGroupColumn : ungueltiger ColumnIndex ") + QString::number(index), this,
                       Datasource());
    return;
  }
  BeginUpdate();
  // Appends the column after the existing group columns, one lower when it already has a group
  // index of its own. With two group columns, an ungrouped column gets index 2 and an already
  // grouped one gets 1.
  column->SetGroupIndex(GroupColumnCount() - (column->GroupIndex() >= 0 ? 1 : 0));
  // Only the first group column carries a count summary, and adding it again while it already
  // counts removes the count. Any other group index has its summary cleared.
  if (column->GroupIndex() != 0 || column->GroupSummaryKind() == skCount) column->SetGroupSummary(skNone, {});
  else column->SetGroupSummary(skCount, kCountFormat);
  EndUpdate();
}

void TnmqDBGrid::ClearGrouping() {
  BeginUpdate();
  for (TnmqGridColumn *c : Parts().columns) {
    c->SetGroupIndex(-1);
    c->SetGroupSummary(skNone, {});
  }
  EndUpdate();
}

void TnmqDBGrid::ExpandAllGroups() { Parts().view->expandAll(); }
void TnmqDBGrid::CollapseAllGroups() { Parts().view->collapseAll(); }

void TnmqDBGrid::ToggleGroupPanel() {
  // Does nothing on a grid in a bad state or one without nmqGroupable. Otherwise it flips the
  // stored setting and lets the parts show or hide the box.
  if (IsGridOk() != 0 || !options_.Contains(nmqGroupable)) return;
  settings_.view.GroupByBox = !settings_.view.GroupByBox;
  Parts().UpdateGroupByBox();
}

// The column's field when a summary of kind may sum it; nullptr (with the
// message or warning) otherwise.
static const TField *summaryField(TnmqDBGrid &grid, TnmqGridColumn *column, TnmqSummaryKind kind) {
  // The field comes from the data model by the column's Index. A missing one is logged as an
  // internal warning rather than shown to the user.
  const TField *field = grid.Parts().dataModel->Field(column->Index());
  if (!field) {
    LogInternalWarning(QStringLiteral("Das Feld fuer die Column ist nil"), &grid, grid.Datasource());
    return nullptr;
  }
  if (kind != skCount && !IsNumericField(field)) {
    showInfo(kNumericOnly);
    return nullptr;
  }
  return field;
}

void TnmqDBGrid::DoAddFooterSumme(TnmqGridColumn *column, TnmqSummaryKind kind, const QString &format) {
  if (IsGridOk() != 0) {
    LogInternalWarning(QStringLiteral("DoAddGroupColumn : StatusIntern <> 0"), this, Datasource());
    return;
  }
  if (!column || !summaryField(*this, column, kind)) return;
  // Items are appended with no duplicate check, so the same column may be summed twice. A blank or
  // whitespace-only format is stored empty.
  Parts().footerSummary.push_back({column, kind, format.trimmed().isEmpty() ? QString() : format});
  // Any added item switches the footer on, and ClearFooterSummary switches it off again.
  settings_.view.Footer = true;
  Parts().UpdateFooter();
}

void TnmqDBGrid::ClearFooterSummary() {
  Parts().footerSummary.clear();
  settings_.view.Footer = false;
  Parts().UpdateFooter();
}

void TnmqDBGrid::DoAddGroupSumme(int index, TnmqSummaryKind kind, const QString &format) {
  if (IsGridOk() != 0) {
    LogInternalWarning(QStringLiteral("DoAddGroupSumme : StatusIntern <> 0"), this, Datasource());
    return;
  }
  TnmqGridColumn *column = Columns(index);
  if (!column) {
    LogInternalWarning(QStringLiteral("DoAddGroupSumme : ungueltiger ColumnIdx ") + QString::number(index), this,
                       Datasource());
    return;
  }
  const TField *field = summaryField(*this, column, kind);
  if (!field) return;
  QString shown = format;
  // Without a format, a sum or average of a float field shows 0.00, while counts and integer
  // fields show 0.
  if (shown.isEmpty()) {
    const bool fraction = IsFloatFieldType(field->DataType());
    shown = kind != skCount && fraction ? QStringLiteral("0.00") : QStringLiteral("0");
  }
  Parts().groupSummary.push_back({column, kind, shown});
  // The settings string and the parts flag are set together here and reset together in
  // ClearGroupSummary, so they must stay in step.
  settings_.view.GroupFooters = QStringLiteral("gfVisibleWhenExpanded");
  Parts().groupFootersVisible = true;
  ColumnsChanged(true);
}

void TnmqDBGrid::ClearGroupSummary() {
  Parts().groupSummary.clear();
  settings_.view.GroupFooters = QStringLiteral("gfInvisible");
  Parts().groupFootersVisible = false;
  ColumnsChanged(true);
}

const std::vector<TnmqSummaryItem> &TnmqDBGrid::FooterSummary() const { return Parts().footerSummary; }
const std::vector<TnmqSummaryItem> &TnmqDBGrid::GroupSummary() const { return Parts().groupSummary; }

QString TnmqDBGrid::FooterText(int columnIndex) const {
  const auto &texts = Parts().view->FooterTexts();
  return columnIndex >= 0 && size_t(columnIndex) < texts.size() ? texts[size_t(columnIndex)] : QString();
}

// ---- Column widths -----------------------------------------------------------------

static void fitColumn(TnmqGridParts &parts, int index) {
  // Fits the section to its contents, then widens it to the header's size hint if that is larger.
  // The final width is stored on the column, so a written layout keeps it.
  parts.view->resizeColumnToContents(index);
  parts.view->header()->resizeSection(index,
                                      std::max(parts.view->header()->sectionSize(index),
                                               parts.view->header()->sectionSizeHint(index)));
  parts.columns[size_t(index)]->SetWidth(parts.view->header()->sectionSize(index));
}

// Returns -1 for a grid in a bad state, -2 with an error box for an unknown index, and 0 after
// fitting and syncing the filter columns.
int TnmqDBGrid::CalcOptWidthColumn(int index) {
  if (IsGridOk() != 0) return -1;
  if (!Columns(index)) {
    showError(QStringLiteral("CalcOptWidthColumn : ungueltiger Column-Index : ") + QString::number(index));
    return -2;
  }
  fitColumn(Parts(), index);
  SyncFilterColumns();
  return 0;
}

int TnmqDBGrid::CalcOptWidthAllColumns() {
  // Fitting columns into the grid is switched off first, even when the grid then turns out to be
  // in a bad state and -1 is returned.
  SetnmqGridOptions(options_ - TNmqGridOptions{nmqFitColumnsInGridActive});
  if (IsGridOk() != 0) return -1;
  for (int i = 0; i < ColumnCount(); ++i) fitColumn(Parts(), i);
  SyncFilterColumns();
  return 0;
}
