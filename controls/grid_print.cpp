// The grid's output: printing through Qt PrintSupport (an HTML table of the
// visible columns in view order, with group rows, on A4) and the export.
#include <QHeaderView>

#include "controls/db_grid.h"
#include "controls/grid_export.h"
#include "controls/grid_parts.h"
#include "controls/print_html.h"
#include "foundation/message_output.h"

namespace {

// Built on the first call, so both the setter and RunExportDialog reach the same procedure; it
// stays empty until setShowExportDialog stores one.
ShowExportDialogProc &exportDialog() {
  static ShowExportDialogProc proc;
  return proc;
}

// The visible columns in the order the header shows them.
std::vector<int> printedColumns(const TnmqGridParts &parts) {
  // Walks the header's visual positions and maps each to its logical column, so a moved column
  // prints where the user sees it; hidden sections are skipped. Example: with column 2 dragged to
  // the front and column 1 hidden, the result is {2, 0}.
  std::vector<int> columns;
  const QHeaderView *header = parts.view->header();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical)) columns.push_back(logical);
  }
  return columns;
}

// Walks the group model below parent, recursing into each group row after printing its heading
// across all printed columns. Data rows are printed, or skipped when selectedOnly is set and the
// row is not selected. Footer rows are always printed, and rows of any other kind are left out.
void appendRows(const TnmqGridParts &parts, const QModelIndex &parent, const std::vector<int> &columns,
                const QItemSelectionModel *selection, bool selectedOnly, QString &html) {
  const TnmqGridGroupModel *model = parts.groupModel;
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex index = model->index(r, 0, parent);
    switch (model->KindOf(index)) {
      case TnmqGridGroupModel::GroupRow:
        html += printGroupRowHtml(int(columns.size()), index.data().toString());
        appendRows(parts, index, columns, selection, selectedOnly, html);
        break;
      case TnmqGridGroupModel::DataRow:
        // Only data rows are tested against the selection; a footer row is reached below this test
        // and always prints.
        if (selectedOnly && !selection->isRowSelected(r, parent)) break;
        [[fallthrough]];
      case TnmqGridGroupModel::FooterRow: {
        QStringList cells;
        // Each cell is read from the same row at the logical column, in the printed order.
        for (int c : columns) cells << model->index(r, c, parent).data().toString();
        html += printRowHtml(cells);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

void setShowExportDialog(ShowExportDialogProc proc) { exportDialog() = std::move(proc); }
const ShowExportDialogProc &showExportDialogProc() { return exportDialog(); }

// Without a registered procedure the user sees the not-available message; otherwise every argument
// is passed on unchanged.
void RunExportDialog(QWidget *owner, QWidget *control, TnmqDatasource *datasource, const QString &fileName, bool flag,
                     const std::vector<bool> &visibleColumns) {
  if (!exportDialog()) {
    showNotAvailable();
    return;
  }
  exportDialog()(owner, control, datasource, fileName, flag, visibleColumns);
}

QString TnmqDBGrid::PrintHtml() const {
  const std::vector<int> columns = printedColumns(Parts());
  QStringList captions;
  for (int c : columns) captions << Columns(c)->Caption();
  QString rows;
  // The root index starts at the top level. Only more than one selected row switches to
  // selected-only printing, so a single selected row still prints the whole grid.
  appendRows(Parts(), {}, columns, Parts().view->selectionModel(), SelectedCount() > 1, rows);
  return printDocumentHtml(PrintTitle, captions, rows);
}

// Empty hook that Print calls before it builds the document.
void TnmqDBGrid::PreparePrinter() {}

void TnmqDBGrid::Print() {
  PreparePrinter();
  printHtmlDocument(this, PrintTitle, PrintHtml());
}

// Rebuilt on every export, with one visibility flag per column in Parts().columns order.
void TnmqDBGrid::PrepareExport() {
  exportColumns_.clear();
  for (TnmqGridColumn *c : Parts().columns) exportColumns_.push_back(c->Visible());
}

void TnmqDBGrid::Export() {
  PrepareExport();
  // Passes no owner widget, an empty file name and true as the flag.
  RunExportDialog(nullptr, this, Datasource(), QString(), true, exportColumns_);
}
