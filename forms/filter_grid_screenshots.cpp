// The filter grid in the screenshots: above the demonstration grid and
// above a tree list over KVD_DEMO_TREE, each with a typed condition.
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "forms/screenshot_registry.h"
#include "platform/image_list.h"

namespace {

// Puts a filter grid on a panel above the master (first in the window's
// layout) and types text into the cell of column.
void addFilterGrid(QWidget *window, QWidget *master, TnmqDatasource *masterDatasource, int column,
                   const QString &text) {
  // The window must already have a vertical layout: the static_cast below is not checked, and
  // index 0 puts the panel above the master.
  auto *panel = new QWidget(window);
  panel->setObjectName(QStringLiteral("panelMatchFilterGrid"));
  auto *panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  auto *filter = new TnmqDBGrid(panel);
  filter->setObjectName(QStringLiteral("gMatchFilterGrid"));
  filter->SetDatasource(demoDatasource(window, QStringLiteral("dsMatchFilterGrid")));
  panelLayout->addWidget(filter);
  static_cast<QVBoxLayout *>(window->layout())->insertWidget(0, panel);
  // The filter grid is tied to the master and its datasource only after it is in the layout.
  filter->InitAsFilterGrid(master, masterDatasource);
  QAbstractItemModel *model = filter->View()->model();
  // Row 0 of the filter grid's model holds the conditions, so setting column's cell there with the
  // edit role types the text as a user would; for example, column 2 gets "Köln" over the
  // demonstration grid.
  model->setData(model->index(0, column), text, Qt::EditRole);
}

QWidget *gridWithFilterGrid(TnmqCustomConnection *connection) {
  // The window starts null and is filled by screenshotDemoGrid, because addFilterGrid uses its
  // layout.
  QWidget *window = nullptr;
  TnmqDBGrid *grid = screenshotDemoGrid(connection, window);
  addFilterGrid(window, grid, grid->Datasource(), 2, QStringLiteral("Köln"));
  // The columns are synced once the filter grid is in place and holds its text.
  grid->SyncFilterColumns();
  return window;
}

QWidget *treeWithFilterGrid(TnmqCustomConnection *connection) {
  auto *window = new QWidget;
  window->setObjectName(QStringLiteral("frmTreeDemo"));
  window->resize(520, 320);
  TnmqDatasource *ds = demoDatasource(window, QStringLiteral("dsTreeDemo"));
  // The remote server is set before data_request, which loads the rows in TV_POS order.
  static_cast<TnmqClientDataSet *>(ds->DataSet())->SetRemoteServer(connection);
  data_request(connection, ds, QStringLiteral("select * from KVD_DEMO_TREE order by TV_POS"));
  auto *tree = new TnmqDBTreeList(window);
  tree->setObjectName(QStringLiteral("tvDemo"));
  tree->SetImageList(sharedSmallImages());
  tree->AddColumn(QStringLiteral("BEZ"), QStringLiteral("Bezeichnung"));
  tree->AddColumn(QStringLiteral("CODE"), QStringLiteral("Code"));
  tree->SetDatasource(ds);
  tree->View()->header()->resizeSection(0, 260);
  (new QVBoxLayout(window))->addWidget(tree);
  // The vertical layout made just above is the one addFilterGrid inserts into; column 0 is BEZ,
  // filtered with "*er".
  addFilterGrid(window, tree, ds, 0, QStringLiteral("*er"));
  // Every node is expanded so that the picture shows the whole tree.
  tree->View()->expandAll();
  tree->SyncFilterColumns();
  return window;
}

}  // namespace

void registerFilterGridScreenshots() {
  // Each screenshot key is paired with the function that builds its window.
  registerScreenshot({QStringLiteral("filter_grid_over_grid"), gridWithFilterGrid});
  registerScreenshot({QStringLiteral("filter_grid_over_tree"), treeWithFilterGrid});
}
