// The tree list's popup menu: its own "popupmenunmqTree", or a "Tabelle"
// sub-menu in a form's popup menu (one at a time: a later build replaces
// an earlier one).
#include <QMenu>

#include "controls/db_tree_list.h"
#include "controls/panels.h"
#include "controls/tree_action_rules.h"
#include "controls/tree_actions.h"

void TnmqTreeActions::InitPopupMenu() {
  if (menuItems_.Count() > 0 || !actionList_) return;
  // A menu of that name was built for the tree before and stays as it is.
  if (popup_ && popup_->objectName() == treePopupMenuName()) return;
  const bool editModeable = tree_.nmqTreeOptions().Contains(nmqEditModeable);
  FillMenuItems(menuItems_, &tree_, 50, treeMenuPlan(editModeable), [this](const QString &name) { return Action(name); });
  PlaceMenuItems(&tree_, QStringLiteral("popnmqTreeTabelle"), treePopupMenuName());
}
