// Grid and tree-list export into spreadsheet, HTML and XML files.
#include "platform/ui/grid_export.h"

#include <xlsxwriter.h>

#include <QAbstractItemView>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QXmlStreamWriter>

#include "platform/durable_file.h"

namespace {

// Tables use their horizontal header and trees their header; other views have no header, so each
// visual column is its own logical one and none is hidden.
QHeaderView *headerOf(const QAbstractItemView &view) {
  if (auto *table = qobject_cast<const QTableView *>(&view)) return table->horizontalHeader();
  if (auto *tree = qobject_cast<const QTreeView *>(&view)) return tree->header();
  return nullptr;
}

// The logical columns shown, in visual order.
QList<int> shownColumns(const QAbstractItemView &view) {
  QList<int> columns;
  const QAbstractItemModel *model = view.model();
  const QHeaderView *header = headerOf(view);
  for (int visual = 0; visual < model->columnCount(); ++visual) {
    // logicalIndex answers -1 for a position the header does not have, and such positions are
    // skipped.
    const int logical = header ? header->logicalIndex(visual) : visual;
    if (logical >= 0 && !(header && header->isSectionHidden(logical))) columns << logical;
  }
  return columns;
}

// Pre-order walk: each node is added, by its column-0 index, before its children, whether or not
// it is expanded; the recursion goes as deep as the tree.
void addRows(const QAbstractItemModel *model, const QModelIndex &parent, QList<QModelIndex> &rows) {
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    rows << index;
    addRows(model, index, rows);
  }
}

QString cellText(const QModelIndex &rowIndex, int column) {
  // Other columns are reached through the row's column-0 index, so a tree node's cells come from
  // its own level.
  return rowIndex.sibling(rowIndex.row(), column).data(Qt::DisplayRole).toString();
}

// An XML element name from a caption.
QString elementName(const QString &caption) {
  QString name;
  // Every character other than a letter, digit, underscore, hyphen or dot becomes an underscore:
  // "Net price (€)" gives "Net_price____".
  for (const QChar c : caption) name += c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') ? c : QLatin1Char('_');
  // A name that is empty or starts with a digit, hyphen or dot gets a leading underscore: "1st"
  // gives "_1st" and an empty caption gives "_". Equal captions give equal element names.
  if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_'))) name.prepend(QLatin1Char('_'));
  return name;
}

bool writeFile(const QString &fileName, const QByteArray &bytes) {
  QString reason;
  // The reason is dropped; callers see only success or failure.
  return writeFileDurably(fileName, bytes, reason);
}

}  // namespace

GridExportTable gridExportTable(const QAbstractItemView &view, bool selectedOnly) {
  GridExportTable table;
  const QAbstractItemModel *model = view.model();
  // A view without a model gives an empty table.
  if (!model) return table;
  const QList<int> columns = shownColumns(view);
  for (int column : columns) table.captions << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  QList<QModelIndex> rows;
  addRows(model, QModelIndex(), rows);
  const QItemSelectionModel *selection = view.selectionModel();
  for (const QModelIndex &index : rows) {
    // The row is tested under its parent index. With no selection model no row counts as selected,
    // so selectedOnly then gives no rows.
    if (selectedOnly && !(selection && selection->isRowSelected(index.row(), index.parent()))) continue;
    QStringList texts;
    for (int column : columns) texts << cellText(index, column);
    table.rows << texts;
  }
  return table;
}

bool exportGridToXlsx(const GridExportTable &table, const QString &fileName) {
  // The workbook writes a file of its own by name, unsynced: it is made
  // aside and goes to its place whole.
  const QTemporaryDir aside;
  // The temporary folder and the workbook in it are removed when aside goes out of scope, after
  // the bytes have been copied.
  if (!aside.isValid()) return false;
  const QString made = aside.filePath(QStringLiteral("export.xlsx"));
  lxw_workbook *workbook = workbook_new(QFile::encodeName(made).constData());
  if (!workbook) return false;
  // A null name lets the library choose its default sheet name.
  lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
  auto writeRow = [sheet](int row, const QStringList &texts) {
    for (int column = 0; column < texts.size(); ++column)
      worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), texts[column].toUtf8().constData(), nullptr);
  };
  writeRow(0, table.captions);
  // The captions fill row 0, so data row n goes to sheet row n + 1.
  for (int row = 0; row < table.rows.size(); ++row) writeRow(row + 1, table.rows[row]);
  // Closing the workbook writes its file and frees the workbook.
  if (workbook_close(workbook) != LXW_NO_ERROR) return false;
  QFile file(made);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // A read error also fails the export.
  return file.error() == QFileDevice::NoError && writeFile(fileName, bytes);
}

bool exportGridToHtml(const GridExportTable &table, const QString &fileName) {
  QString html = QStringLiteral(
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n</head>\n<body>\n<table border=\"1\">\n<tr>");
  for (const QString &caption : table.captions) html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
  html += QStringLiteral("</tr>\n");
  for (const QStringList &row : table.rows) {
    html += QStringLiteral("<tr>");
    // Each row writes as many cells as it has texts, whatever the number of captions.
    for (const QString &text : row) html += QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>");
    html += QStringLiteral("</tr>\n");
  }
  html += QStringLiteral("</table>\n</body>\n</html>\n");
  return writeFile(fileName, html.toUtf8());
}

bool exportGridToXml(const GridExportTable &table, const QString &fileName) {
  QByteArray bytes;
  // Written into a QByteArray, the output is UTF-8, and the declaration says so.
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument(QStringLiteral("1.0"));
  xml.writeStartElement(QStringLiteral("rows"));
  QStringList names;
  for (const QString &caption : table.captions) names << elementName(caption);
  for (const QStringList &row : table.rows) {
    xml.writeStartElement(QStringLiteral("row"));
    // Cells beyond the last caption are left out, since they have no element name.
    for (int column = 0; column < row.size() && column < names.size(); ++column)
      xml.writeTextElement(names[column], row[column]);
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return writeFile(fileName, bytes);
}
