// Printing of grids and tree lists as an HTML table on A4 paper.
#include "controls/print_html.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include "platform/ui_service.h"

// Each level adds four non-breaking spaces, only in the first cell; example: indent 2 gives eight.
// Cell texts are escaped, so markup in the data prints as text.
QString printRowHtml(const QStringList &cells, int indent) {
  QString html = QStringLiteral("<tr>");
  for (qsizetype i = 0; i < cells.size(); ++i) {
    html += QStringLiteral("<td>");
    if (i == 0) html += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;").repeated(indent);
    html += cells[i].toHtmlEscaped() + QStringLiteral("</td>");
  }
  return html + QStringLiteral("</tr>");
}

// columns should equal the number of captions for the row to span the table.
QString printGroupRowHtml(int columns, const QString &text) {
  return QStringLiteral("<tr><td colspan=\"%1\"><b>%2</b></td></tr>").arg(columns).arg(text.toHtmlEscaped());
}

// rows are inserted unescaped, as built by the two row functions. The head row is written even
// when there are no captions.
QString printDocumentHtml(const QString &title, const QStringList &captions, const QString &rows) {
  QString html = QStringLiteral("<html><body>");
  if (!title.trimmed().isEmpty()) html += QStringLiteral("<h3>") + title.toHtmlEscaped() + QStringLiteral("</h3>");
  html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
  for (const QString &caption : captions) html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
  html += QStringLiteral("</tr>");
  return html + rows + QStringLiteral("</table></body></html>");
}

void printHtmlDocument(QWidget *parent, const QString &title, const QString &html,
                       const std::function<bool(QPrinter &printer)> &beforeDialog) {
  // The page size is set before beforeDialog, so the callback can still change it.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setDocName(title.trimmed().isEmpty() ? QStringLiteral("Tabelle") : title);
  // A false answer ends printing before the dialog is shown.
  if (beforeDialog && !beforeDialog(printer)) return;
  QPrintDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  // Any result but mrOk prints nothing; the document is built only after the dialog is accepted.
  if (uiService().execDialog(dialog) != mrOk) return;
  QTextDocument document;
  document.setHtml(html);
  document.print(&printer);
}
