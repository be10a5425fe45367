// The seam to the export dialog: the grid's Export calls the installed
// dialog with no owner, the grid, its datasource, an empty file name, the
// flag True and the visibility of each column of the view. Until a dialog
// is installed, Export shows the "not available" box.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;
class TnmqDatasource;

using ShowExportDialogProc = std::function<void(QWidget *owner, QWidget *grid, TnmqDatasource *datasource,
                                                const QString &fileName, bool flag,
                                                const std::vector<bool> &visibleColumns)>;
void setShowExportDialog(ShowExportDialogProc proc);
const ShowExportDialogProc &showExportDialogProc();
// Runs the installed dialog for control (a grid or a tree list); until one
// is installed, the "not available" box.
void RunExportDialog(QWidget *owner, QWidget *control, TnmqDatasource *datasource, const QString &fileName, bool flag,
                     const std::vector<bool> &visibleColumns);
