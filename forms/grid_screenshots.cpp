// The framework grid in the screenshots: a plain grid and a grouped one
// with footer and group summaries, over KVD_DEMO_GRID, and an edit grid
// with a check-box, a date, a currency and a memo column over
// KVD_DEMO_TYPES, its memo cell's editor open.
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/date_edit.h"
#include "controls/db_grid.h"
#include "controls/edit_repository.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "forms/screenshot_registry.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/ui/control_align.h"
#include "platform/image_list.h"

namespace {

// A window holding a grid over the demonstration rows; the window owns the
// datasource and its dataset.
// With tool buttons the grid fills the window beside its tool panel.
TnmqDBGrid *gridWindow(TnmqCustomConnection *connection, QWidget *&window, TnmqToolbarOptions toolbar = {}) {
  window = new QWidget;
  window->setObjectName(QStringLiteral("frmGridDemo"));
  window->resize(520, 320);
  // The dataset is bound to the connection before the query runs. The static cast relies on the
  // dataset being a TnmqClientDataSet.
  TnmqDatasource *ds = demoDatasource(window, QStringLiteral("dsGridDemo"));
  static_cast<TnmqClientDataSet *>(ds->DataSet())->SetRemoteServer(connection);
  data_request(connection, ds, QStringLiteral("select * from KVD_DEMO_GRID order by ID"));
  // The format applies only when the query returned a numeric BETRAG. For example, 1234.5 is
  // displayed as 1,234.50.
  if (auto *amount = qobject_cast<TNumericField *>(ds->DataSet()->FindField(QStringLiteral("BETRAG"))))
    amount->SetDisplayFormat(QStringLiteral("#,##0.00"));
  auto *grid = new TnmqDBGrid(window);
  grid->setObjectName(QStringLiteral("gDemo"));
  grid->nmqToolbarOptions = toolbar;
  grid->SetnmqImageList(sharedSmallImages());
  // Without tool buttons, a layout fills the window with the grid. With them, the grid is aligned
  // as client so its tool panel can sit beside it.
  if (toolbar.IsEmpty()) (new QVBoxLayout(window))->addWidget(grid);
  else setAlign(grid, alClient);
  grid->AddColumn(QStringLiteral("ID"), QStringLiteral("Nr"), 50);
  grid->AddColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 140);
  grid->AddColumn(QStringLiteral("ORT"), QStringLiteral("Ort"), 120);
  grid->AddColumn(QStringLiteral("BETRAG"), QStringLiteral("Betrag"), 100);
  // The columns are added first; then the mode, the datasource, InitForForm and Loaded follow in
  // that order.
  grid->SetnmqGridModus(nmqShowGrid);
  grid->SetDatasource(ds);
  grid->InitForForm(true);
  grid->Loaded();
  return grid;
}

QWidget *plainGrid(TnmqCustomConnection *connection) {
  QWidget *window = nullptr;
  TnmqDBGrid *grid =
      gridWindow(connection, window, {nmqToolbarEnabled, nmqToolbarNew, nmqToolbarEdit, nmqToolbarDelete});
  // The rows are sorted ascending by name, and the cursor goes to the first row so the picture
  // starts there.
  grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
  grid->GotoFirst();
  return window;
}

QWidget *groupedGrid(TnmqCustomConnection *connection) {
  QWidget *window = nullptr;
  TnmqDBGrid *grid = gridWindow(connection, window);
  // Groups by column 2 (Ort), with a per-group sum of column 3 (Betrag). The footer counts column
  // 1 and sums column 3 in the given formats, and every group is expanded so its rows show.
  grid->DoAddGroupColumn(2);
  grid->DoAddGroupSumme(3, skSum);
  grid->DoAddFooterSumme(grid->Columns(1), skCount, QStringLiteral("0 Einträge"));
  grid->DoAddFooterSumme(grid->Columns(3), skSum, QStringLiteral("0.00"));
  grid->ExpandAllGroups();
  return window;
}

// Follows the same data path as gridWindow, but over KVD_DEMO_TYPES in edit mode, with an editor
// item owned by the window for four of its five columns.
QWidget *typedGrid(TnmqCustomConnection *connection) {
  auto *window = new QWidget;
  window->setObjectName(QStringLiteral("frmGridTypes"));
  window->resize(560, 200);
  TnmqDatasource *ds = demoDatasource(window, QStringLiteral("dsGridTypes"));
  static_cast<TnmqClientDataSet *>(ds->DataSet())->SetRemoteServer(connection);
  data_request(connection, ds, QStringLiteral("select * from KVD_DEMO_TYPES order by ID"));
  auto *grid = new TnmqDBGrid(window);
  grid->setObjectName(QStringLiteral("gTypes"));
  (new QVBoxLayout(window))->addWidget(grid);
  grid->AddColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 90);
  grid->AddColumn(QStringLiteral("AKTIV"), QStringLiteral("Aktiv"), 50)
      ->SetRepositoryItem(new TnmqEditRepositoryItem(cekCheckBox, window));
  grid->AddColumn(QStringLiteral("GEBOREN"), QStringLiteral("Geboren"), 90)
      ->SetRepositoryItem(new TnmqEditRepositoryDateItem(window));
  grid->AddColumn(QStringLiteral("BETRAG"), QStringLiteral("Betrag"), 100)
      ->SetRepositoryItem(new TnmqEditRepositoryItem(cekCurrency, window));
  TnmqGridColumn *note = grid->AddColumn(QStringLiteral("NOTIZ"), QStringLiteral("Notiz"), 180);
  note->SetRepositoryItem(new TnmqEditRepositoryItem(cekButtonMemo, window));
  grid->SetnmqGridModus(nmqEditGrid);
  grid->SetDatasource(ds);
  grid->InitForForm(true);
  grid->Loaded();
  grid->GotoFirst();
  // Focuses the memo column on the first row and opens an editor on the current index, so the
  // picture shows the memo editor open.
  grid->SetFocusedColumn(note);
  grid->View()->edit(grid->View()->currentIndex());
  return window;
}

}  // namespace

// Builds the plain grid without tool buttons and returns the new parentless window through the
// reference.
TnmqDBGrid *screenshotDemoGrid(TnmqCustomConnection *connection, QWidget *&window) {
  return gridWindow(connection, window);
}

// Registers the three demos by name. Each factory builds a new top-level window every time it is
// called.
void registerGridScreenshots() {
  registerScreenshot({QStringLiteral("db_grid"), plainGrid});
  registerScreenshot({QStringLiteral("db_grid_grouped"), groupedGrid});
  registerScreenshot({QStringLiteral("db_grid_typed"), typedGrid});
}
