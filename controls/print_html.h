// Printing of grids and tree lists: an HTML table of the shown columns on
// A4 paper through the print dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

// One data row; indent puts that many levels of space before the first cell.
QString printRowHtml(const QStringList &cells, int indent = 0);
// A row across all columns holding text in bold (a group row).
QString printGroupRowHtml(int columns, const QString &text);
// The document: the title as heading when not blank, the captions as the
// table's head, then the rows.
QString printDocumentHtml(const QString &title, const QStringList &captions, const QString &rows);
// A4, the document name (the title, "Tabelle" when blank), beforeDialog
// (false skips printing), the print dialog through the UI service, then
// the document printed.
void printHtmlDocument(QWidget *parent, const QString &title, const QString &html,
                       const std::function<bool(QPrinter &printer)> &beforeDialog = {});
