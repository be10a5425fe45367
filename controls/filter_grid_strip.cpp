// The filter grid with its spacer above a master list (see filter_grid_strip.h).
#include "controls/filter_grid_strip.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/panels.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/dataset_lookups.h"

namespace {

// The filter grid's own datasource when the owner gives none; the grid owns
// it, so it goes only after the grid let go of it.
TnmqDatasource *ownFilterDatasource(TnmqDBGrid *owner, const QString &gridName) {
  // The datasource is a child of the grid and the client dataset a child of the datasource, so
  // both are destroyed with the grid; their names are "ds" and "cds" followed by gridName.
  auto *ds = new TnmqDatasource(owner);
  ds->setObjectName(QStringLiteral("ds") + gridName);
  ds->nmqStandardFieldParams()->Enabled = false;
  auto *rows = new TnmqClientDataSet(ds);
  rows->setObjectName(QStringLiteral("cds") + gridName);
  ds->SetDataSet(rows);
  return ds;
}

QTreeView *viewOf(QWidget *master) {
  if (auto *grid = qobject_cast<TnmqDBGrid *>(master)) return grid->View();
  if (auto *tree = qobject_cast<TnmqDBTreeList *>(master)) return tree->View();
  return nullptr;
}

}  // namespace

TnmqFilterGridStrip::TnmqFilterGridStrip(QWidget *host, const QString &gridName, const QString &spacerName,
                                         TnmqDatasource *filterDatasource)
    : QObject(host) {
  // A horizontal box already on host gets the two widgets appended; only a host without one gets a
  // new box without margins and spacing.
  auto *row = qobject_cast<QHBoxLayout *>(host->layout());
  if (!row) {
    row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
  }
  grid_ = new TnmqDBGrid(host);
  grid_->setObjectName(gridName);
  grid_->SetDatasource(filterDatasource ? filterDatasource : ownFilterDatasource(grid_, gridName));
  spacer_ = new TnmqPanel(host);
  spacer_->setObjectName(spacerName);
  spacer_->hide();
  // The grid takes stretch 1 and the spacer its own width, so the grid fills what the spacer
  // leaves.
  row->addWidget(grid_, 1);
  row->addWidget(spacer_);
  // Watching the grid's horizontal scroll bar lets eventFilter refit the height when the bar
  // appears or goes.
  grid_->View()->horizontalScrollBar()->installEventFilter(this);
  // A width changed in the filter grid flows back to the master through SyncColumnsFrom(grid_).
  connect(grid_->Header(), &QHeaderView::sectionResized, this, [this] { SyncColumnsFrom(grid_); });
}

// Unbinding on destruction clears the master's link and its kind-5 filter items.
TnmqFilterGridStrip::~TnmqFilterGridStrip() { Unbind(); }

TnmqDBGrid *TnmqFilterGridStrip::Grid() const { return grid_; }
TnmqPanel *TnmqFilterGridStrip::Spacer() const { return spacer_; }

QHeaderView *TnmqFilterGridStrip::masterHeader() const {
  QTreeView *view = viewOf(master_);
  return view ? view->header() : nullptr;
}

QWidget *TnmqFilterGridStrip::masterVScrollBar() const {
  QTreeView *view = viewOf(master_);
  return view ? view->verticalScrollBar() : nullptr;
}

int TnmqFilterGridStrip::Bind(QWidget *master, TnmqDatasource *masterDatasource) {
  // syncing_ is held during InitAsFilterGrid, so column changes made while it sets up trigger no
  // copy; master_ is set only after success, so a failure leaves nothing bound.
  Unbind();
  if (!grid_) return -1;
  int code;
  {
    const QScopedValueRollback<bool> quiet(syncing_, true);
    code = grid_->InitAsFilterGrid(master, masterDatasource);
  }
  if (code != 0) return code;
  master_ = master;
  masterDatasource_ = masterDatasource;
  if (QHeaderView *header = masterHeader())
    masterLinks_ << connect(header, &QHeaderView::sectionResized, this, [this] { SyncColumnsFrom(master_); });
  if (QWidget *bar = masterVScrollBar()) bar->installEventFilter(this);
  if (QTreeView *view = viewOf(master)) view->installEventFilter(this);
  SyncColumnsFrom(master);
  UpdateSpacer();
  return 0;
}

void TnmqFilterGridStrip::Unbind() {
  // Both QPointers also become null when their objects are destroyed; then nothing is done.
  if (!master_ && !masterDatasource_) return;
  for (const QMetaObject::Connection &link : masterLinks_) disconnect(link);
  masterLinks_.clear();
  if (QWidget *bar = masterVScrollBar()) bar->removeEventFilter(this);
  if (QTreeView *view = viewOf(master_)) view->removeEventFilter(this);
  // The master's link is cleared only while it still points at this strip's grid.
  if (auto *grid = qobject_cast<TnmqDBGrid *>(master_.data()); grid && grid->FilterGrid == grid_)
    grid->FilterGrid = nullptr;
  if (auto *tree = qobject_cast<TnmqDBTreeList *>(master_.data()); tree && tree->FilterGrid == grid_)
    tree->FilterGrid = nullptr;
  // The filter items of kind 5 are removed only while the master datasource is active.
  if (isDataSourceActive(masterDatasource_)) masterDatasource_->ClearFiltersOfKind({5}, true);
  master_ = nullptr;
  masterDatasource_ = nullptr;
}

bool TnmqFilterGridStrip::MasterShowsVScrollBar() const {
  if (auto *grid = qobject_cast<TnmqDBGrid *>(master_.data())) return grid->VScrollBarVisible();
  if (auto *tree = qobject_cast<TnmqDBTreeList *>(master_.data())) return tree->IsVScrollBarVisible();
  return false;
}

void TnmqFilterGridStrip::UpdateSpacer() {
  if (!spacer_) return;
  const bool shown = MasterShowsVScrollBar();
  if (shown) {
    QWidget *bar = masterVScrollBar();
    // The spacer's width is the style's scroll-bar extent for the master's own bar.
    spacer_->setFixedWidth(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar));
  }
  spacer_->setVisible(shown);
  if (grid_ && master_) grid_->FitHeightToRows();
}

void TnmqFilterGridStrip::SyncColumnsFrom(QWidget *source) {
  // A copy resizes columns on the other side, which emits sectionResized and calls back here;
  // syncing_ stops that echo.
  if (syncing_ || !grid_ || !master_ || !source) return;
  const QScopedValueRollback<bool> quiet(syncing_, true);
  // New columns open the filter grid's editor, which takes the focus; a
  // copy of widths leaves the focus where the user has it.
  const QPointer<QWidget> focused = grid_->window()->focusWidget();
  // A grid, master or filter grid, copies its columns to the other.
  if (auto *grid = qobject_cast<TnmqDBGrid *>(source)) {
    // For the master grid, its SyncFilterColumns pushes to its FilterGrid; for grid_, which has
    // MasterControl set, it pushes back to the master.
    grid->SyncFilterColumns();
  } else if (auto *tree = qobject_cast<TnmqDBTreeList *>(source)) {
    tree->SyncFilterColumns();
    grid_->FitHeightToRows();
  }
  QWidget *now = grid_->window()->focusWidget();
  // The focus is restored only when it moved into the filter grid during the copy.
  if (focused && now != focused && grid_->isAncestorOf(now)) focused->setFocus();
}

bool TnmqFilterGridStrip::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  const bool shownOrHidden = type == QEvent::Show || type == QEvent::Hide;
  // The master's vertical bar showing or hiding, or a resize of its view, updates the spacer; the
  // grid's own horizontal bar showing or hiding refits its height. The event is always passed on,
  // never consumed.
  if (master_ && ((watched == masterVScrollBar() && shownOrHidden) ||
                  (type == QEvent::Resize && watched == viewOf(master_))))
    UpdateSpacer();
  else if (grid_ && master_ && shownOrHidden && watched == grid_->View()->horizontalScrollBar())
    grid_->FitHeightToRows();
  return QObject::eventFilter(watched, event);
}
