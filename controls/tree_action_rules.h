// The tree list's command set as data: its 31 actions (name, caption,
// hint, image, shortcut) in creation order, its popup-menu plan, and the
// rules by which CheckActions enables them from a snapshot of the tree's
// options and data. Pure values, tested as tables without widgets.
#pragma once

#include <vector>

#include "controls/grid_action_rules.h"
#include "controls/grid_menu_plan.h"

// Every action of a tree list, in creation order (all TnmqTreeAction).
const std::vector<TnmqGridActionDef> &treeActionTable();

// The items of the tree's popup menu; the new, new-child and delete items
// only with nmqEditModeable.
std::vector<TnmqGridMenuEntry> treeMenuPlan(bool editModeable);
// The name of the tree's own popup menu.
QString treePopupMenuName();

// What CheckActions looks at, read from the tree.
struct TnmqTreeActionSnapshot {
  bool multiSelect = false;     // nmqMultiSelect
  bool hasDataSet = false;      // a datasource with a dataset is bound
  bool hasData = false;         // the datasource has records
  bool canInsert = false, canModify = false, canDelete = false, canMove = false;
  bool editAllowed = true;      // false while the tree is disabled
  bool nodeRemembered = false;  // the node clipboard holds a node
  bool readOnlyDataSource = false;
};

// The states CheckActions sets; actions it does not name keep theirs.
std::vector<TnmqActionState> treeActionStates(const TnmqTreeActionSnapshot &s);
