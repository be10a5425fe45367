// The grid's popup menu: its own, or a "Tabelle" sub-menu in a form's
// popup menu. A form menu shared by several grids shows the sub-menu of the
// grid that opened it, so its commands act on that grid.
#include <QMenu>

#include "controls/actions.h"
#include "controls/db_grid.h"
#include "controls/grid_actions.h"
#include "controls/grid_menu_plan.h"
#include "controls/panels.h"
#include "data/datasource.h"
#include "foundation/system_information.h"
#include "platform/image_list.h"

void TnmqGridActions::InitPopupMenu() {
  const QString name = gridPopupMenuName(grid_.IsFilterGrid());
  if (menuItems_.Count() > 0 || !actionList_) return;
  if (popup_ && popup_->objectName() == name) return;
  buildItems();
  if (PlaceMenuItems(&grid_, QStringLiteral("popGrid99Tabelle"), name))
    if (auto *menuAction = static_cast<TnmqAction *>(Action(QStringLiteral("actnmqGridKontextMenu"))))
      menuAction->ImageIndex = 98;
}

void TnmqGridActions::InitFilterGridMenu() {
  InitActions();
  if (popup_ && popup_->objectName() == gridPopupMenuName(true)) return;
  DetachTableSubMenu(popup_, tableMenu_);
  delete tableMenu_.data();
  if (ownPopup_) delete popup_.data();
  popup_ = nullptr;
  ownPopup_ = false;
  // The items and sub-menus were made with the grid as owner.
  for (QAction *item : menuItems_.Items()) {
    if (item && item->menu() && item->menu()->parent() == &grid_) item->menu()->deleteLater();
    else if (item && item->parent() == &grid_) item->deleteLater();
  }
  menuItems_.Clear();
  InitPopupMenu();
}

void TnmqGridActions::buildItems() {
  TnmqGridMenuInputs in;
  in.filterGrid = grid_.IsFilterGrid();
  in.canMove = grid_.nmqGridOptions().Contains(nmqCanMove);
  TnmqDatasource *ds = grid_.Datasource();
  in.runningNumberField = ds && ds->nmqStandardFieldParams() && ds->nmqStandardFieldParams()->HasFieldLfdNr;
  in.debugger = debuggerActive();
  FillMenuItems(menuItems_, &grid_, 60, gridMenuPlan(in), [this](const QString &name) { return Action(name); });
}

