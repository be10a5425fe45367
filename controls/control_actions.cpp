// The popup menu and tool panel that the grid's and the tree list's command
// sets share.
#include "controls/control_actions.h"

#include "controls/grid_menu_plan.h"

TnmqControlActions::~TnmqControlActions() {
  DetachTableSubMenu(popup_, tableMenu_);
  if (ownPopup_) delete popup_.data();
  // The panel stands beside the control on the form; its buttons run this
  // control's commands, so it goes with the control.
  delete toolPanel_.data();
}

bool TnmqControlActions::PlaceMenuItems(QWidget *owner, const QString &subMenuName, const QString &ownName) {
  if (popup_) {
    tableMenu_ = new QMenu(QStringLiteral("Tabelle"), owner);
    tableMenu_->setObjectName(subMenuName);
    tableMenu_->menuAction()->setObjectName(subMenuName);
    tableMenu_->addActions(menuItems_.Items());
    AttachTableSubMenu(popup_, tableMenu_);
    return true;
  }
  popup_ = new QMenu(owner);
  popup_->setObjectName(ownName);
  popup_->addActions(menuItems_.Items());
  ownPopup_ = true;
  return false;
}

bool TnmqControlActions::ContextPopup(const QPoint &globalPos) {
  if (!popup_) return false;
  CheckActions();
  AttachTableSubMenu(popup_, tableMenu_);
  popup_->popup(globalPos);
  return true;
}

void TnmqControlActions::ShowContextMenuAtToolPanel() {
  if (!popup_ || !toolPanel_) return;
  ContextPopup(toolPanel_->mapToGlobal(QPoint(toolPanel_->width() / 2, 20)));
}
