// The filter grid in the screenshots: above a grid over KVD_DEMO_GRID and
// above a tree list over KVD_DEMO_TREE, each with a typed condition.
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/filter_grid.h"
#include "controls/grid_column.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "forms/screenshot_registry.h"
#include "platform/image_list.h"

namespace {

TnmqDatasource *demoDatasource(QWidget *window, TnmqCustomConnection *connection, const QString &name,
                               const QString &sql) {
  auto *ds = new TnmqDatasource(window);
  ds->setObjectName(name);
  auto *cds = new TnmqClientDataSet(ds);
  ds->SetDataSet(cds);
  ds->nmqStandardFieldParams()->Enabled = false;
  if (connection) {
    cds->SetRemoteServer(connection);
    data_request(connection, ds, sql);
  }
  return ds;
}

// A window with the filter panel on top; the master is added below it.
QWidget *filterWindow(QVBoxLayout *&layout, TnmqDBGrid *&filter) {
  auto *window = new QWidget;
  window->setObjectName(QStringLiteral("frmFilterGridDemo"));
  window->resize(520, 320);
  layout = new QVBoxLayout(window);
  layout->setSpacing(2);
  auto *panel = new QWidget(window);
  panel->setObjectName(QStringLiteral("panelMatchFilterGrid"));
  auto *panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  filter = new TnmqDBGrid(panel);
  filter->setObjectName(QStringLiteral("gMatchFilterGrid"));
  filter->SetDatasource(demoDatasource(window, nullptr, QStringLiteral("dsMatchFilterGrid"), {}));
  panelLayout->addWidget(filter);
  layout->addWidget(panel);
  return window;
}

void typeCell(TnmqDBGrid *filter, int column, const QString &text) {
  QAbstractItemModel *model = filter->View()->model();
  model->setData(model->index(0, column), text, Qt::EditRole);
}

QWidget *gridWithFilterGrid(TnmqCustomConnection *connection) {
  QVBoxLayout *layout = nullptr;
  TnmqDBGrid *filter = nullptr;
  QWidget *window = filterWindow(layout, filter);
  auto *grid = new TnmqDBGrid(window);
  grid->setObjectName(QStringLiteral("gDemo"));
  grid->SetnmqImageList(sharedSmallImages());
  grid->AddColumn(QStringLiteral("ID"), QStringLiteral("Nr"), 50);
  grid->AddColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 140);
  grid->AddColumn(QStringLiteral("ORT"), QStringLiteral("Ort"), 120);
  grid->AddColumn(QStringLiteral("BETRAG"), QStringLiteral("Betrag"), 100);
  grid->SetnmqGridModus(nmqShowGrid);
  grid->SetDatasource(demoDatasource(window, connection, QStringLiteral("dsGridDemo"),
                                     QStringLiteral("select * from KVD_DEMO_GRID order by ID")));
  grid->InitForForm(true);
  grid->Loaded();
  layout->addWidget(grid);
  filter->InitAsFilterGrid(grid, grid->Datasource());
  typeCell(filter, 2, QStringLiteral("Köln"));
  grid->SyncFilterColumns();
  return window;
}

QWidget *treeWithFilterGrid(TnmqCustomConnection *connection) {
  QVBoxLayout *layout = nullptr;
  TnmqDBGrid *filter = nullptr;
  QWidget *window = filterWindow(layout, filter);
  auto *tree = new TnmqDBTreeList(window);
  tree->setObjectName(QStringLiteral("tvDemo"));
  tree->SetImageList(sharedSmallImages());
  tree->AddColumn(QStringLiteral("BEZ"), QStringLiteral("Bezeichnung"));
  tree->AddColumn(QStringLiteral("CODE"), QStringLiteral("Code"));
  tree->SetDatasource(demoDatasource(window, connection, QStringLiteral("dsTreeDemo"),
                                     QStringLiteral("select * from KVD_DEMO_TREE order by TV_POS")));
  tree->View()->header()->resizeSection(0, 260);
  layout->addWidget(tree);
  filter->InitAsFilterGrid(tree, tree->Datasource());
  typeCell(filter, 0, QStringLiteral("*er"));
  tree->View()->expandAll();
  tree->SyncFilterColumns();
  return window;
}

}  // namespace

void registerFilterGridScreenshots() {
  registerScreenshot({QStringLiteral("filter_grid_over_grid"), gridWithFilterGrid});
  registerScreenshot({QStringLiteral("filter_grid_over_tree"), treeWithFilterGrid});
}
