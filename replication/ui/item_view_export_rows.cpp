// The export rows of an item view: its selection and its shown columns.
#include "replication/ui/item_view_export_rows.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTreeView>

#include "platform/ui/grid_export.h"

// qobject_cast also accepts subclasses of QTreeView, so any tree-derived view counts as a tree.
bool TItemViewExportRows::isTree() const { return qobject_cast<QTreeView *>(view_) != nullptr; }

int TItemViewExportRows::selectedCount() const {
  // A view without a selection model reports 0 rather than dereferencing null.
  return view_->selectionModel() ? int(view_->selectionModel()->selectedRows().size()) : 0;
}

void TItemViewExportRows::clearSelection() { view_->clearSelection(); }

bool TItemViewExportRows::exportRows(const QString &fileName, const QString &format, bool allRows) {
  // The flag passed on is the inverse of allRows.
  const GridExportTable table = gridExportTable(*view_, !allRows);
  if (format == QStringLiteral("xls")) return exportGridToXlsx(table, fileName);
  if (format == QStringLiteral("htm")) return exportGridToHtml(table, fileName);
  // The format test is exact and case-sensitive: any text other than "xls" or "htm", empty
  // included, produces XML.
  return exportGridToXml(table, fileName);
}
