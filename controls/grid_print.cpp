// The grid's output: printing through Qt PrintSupport (an HTML table of the
// visible columns in view order, with group rows, on A4) and the export.
#include <QHeaderView>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include "controls/db_grid.h"
#include "controls/grid_export.h"
#include "controls/grid_parts.h"
#include "foundation/message_output.h"
#include "platform/ui_service.h"

namespace {

ShowExportDialogProc &exportDialog() {
  static ShowExportDialogProc proc;
  return proc;
}

// The visible columns in the order the header shows them.
std::vector<int> printedColumns(const TnmqGridParts &parts) {
  std::vector<int> columns;
  const QHeaderView *header = parts.view->header();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical)) columns.push_back(logical);
  }
  return columns;
}

void appendRows(const TnmqGridParts &parts, const QModelIndex &parent, const std::vector<int> &columns,
                const QItemSelectionModel *selection, bool selectedOnly, QString &html) {
  const TnmqGridGroupModel *model = parts.groupModel;
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex index = model->index(r, 0, parent);
    switch (model->KindOf(index)) {
      case TnmqGridGroupModel::GroupRow:
        html += QStringLiteral("<tr><td colspan=\"%1\"><b>%2</b></td></tr>")
                    .arg(columns.size())
                    .arg(index.data().toString().toHtmlEscaped());
        appendRows(parts, index, columns, selection, selectedOnly, html);
        break;
      case TnmqGridGroupModel::DataRow:
        if (selectedOnly && !selection->isRowSelected(r, parent)) break;
        [[fallthrough]];
      case TnmqGridGroupModel::FooterRow:
        html += QStringLiteral("<tr>");
        for (int c : columns)
          html += QStringLiteral("<td>") + model->index(r, c, parent).data().toString().toHtmlEscaped() +
                  QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
        break;
      default:
        break;
    }
  }
}

}  // namespace

void setShowExportDialog(ShowExportDialogProc proc) { exportDialog() = std::move(proc); }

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
  QString html = QStringLiteral("<html><body>");
  if (!PrintTitle.trimmed().isEmpty()) html += QStringLiteral("<h3>") + PrintTitle.toHtmlEscaped() + QStringLiteral("</h3>");
  html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
  for (int c : columns)
    html += QStringLiteral("<th>") + Columns(c)->Caption().toHtmlEscaped() + QStringLiteral("</th>");
  html += QStringLiteral("</tr>");
  appendRows(Parts(), {}, columns, Parts().view->selectionModel(), SelectedCount() > 1, html);
  return html + QStringLiteral("</table></body></html>");
}

static void printOn(const TnmqDBGrid &grid, QPrinter &printer) {
  QTextDocument document;
  document.setHtml(grid.PrintHtml());
  document.print(&printer);
}

static void setUpPrinter(const TnmqDBGrid &grid, QPrinter &printer) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setDocName(grid.PrintTitle.trimmed().isEmpty() ? QStringLiteral("Tabelle") : grid.PrintTitle);
}

void TnmqDBGrid::PreparePrinter() {}

void TnmqDBGrid::Print() {
  PreparePrinter();
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(*this, printer);
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  if (uiService().execDialog(dialog) != mrOk) return;
  printOn(*this, printer);
}

void TnmqDBGrid::PrepareExport() {
  exportColumns_.clear();
  for (TnmqGridColumn *c : Parts().columns) exportColumns_.push_back(c->Visible());
}

void TnmqDBGrid::Export() {
  PrepareExport();
  RunExportDialog(nullptr, this, Datasource(), QString(), true, exportColumns_);
}
