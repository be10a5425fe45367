// Exporting what a grid or tree list shows: the shown columns and the
// display texts of all or of the selected rows, as a spreadsheet (.xlsx),
// an HTML table or XML.
//
// HTML: a UTF-8 document (declared in its head) with one <table>, a header
// row of <th> and one <tr> of <td> per row; texts escaped.
// XML: <?xml version="1.0" encoding="UTF-8"?>, root <rows>, one <row> per
// row holding one element per column, named after the column's caption
// made a valid XML name (invalid characters as "_"), its text the cell's.
// Spreadsheet: one sheet, the captions in the first row, then the rows, all
// cells as text.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;

// The texts to export: the captions of the shown columns and the rows.
struct GridExportTable {
  QStringList captions;
  QList<QStringList> rows;
};

// The view's shown columns in their visual order and its rows (a tree's
// nodes depth first, collapsed ones included) as display texts; with
// selectedOnly just the selected rows.
GridExportTable gridExportTable(const QAbstractItemView &view, bool selectedOnly);

// Each writes the file anew; False when it cannot be written.
bool exportGridToXlsx(const GridExportTable &table, const QString &fileName);
bool exportGridToHtml(const GridExportTable &table, const QString &fileName);
bool exportGridToXml(const GridExportTable &table, const QString &fileName);
