// The structure of the grid's popup menu as data: which sub-menus and items
// a grid gets, in order, with the action each item is bound to. The grid
// turns the plan into menu items (FillMenuItems); the tree list builds its
// own plan from the same pieces.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QObject;
class TnmqMenuItemList;

struct TnmqGridMenuEntry {
  enum Kind { Item, SubMenu, Separator } kind = Item;
  QString name;     // item or sub-menu name
  QString caption;  // sub-menus only
  QString action;   // items only: the bound action's name
  std::vector<TnmqGridMenuEntry> items;  // sub-menus only
};

struct TnmqGridMenuInputs {
  bool filterGrid = false;
  bool canMove = false;           // nmqCanMove
  bool runningNumberField = false;  // the datasource declares one
  bool debugger = false;
};

// The popup menu's name: "popupmenuFilterGrid" or "popupmenuGrid99".
QString gridPopupMenuName(bool filterGrid);
// The entries in menu order.
std::vector<TnmqGridMenuEntry> gridMenuPlan(const TnmqGridMenuInputs &in);

// Pieces of a plan: an item bound to an action, a separator, a sub-menu
// of (item name, action name) pairs.
TnmqGridMenuEntry menuPlanItem(const char *name, const char *action);
TnmqGridMenuEntry menuPlanSeparator();
TnmqGridMenuEntry menuPlanSubMenu(const char *caption, const char *name,
                                  std::initializer_list<std::pair<const char *, const char *>> items);

// Fills items in add mode (owner of new items, starting capacity) from plan;
// actionOf gives the action an item is bound to.
void FillMenuItems(TnmqMenuItemList &items, QObject *owner, int capacity, const std::vector<TnmqGridMenuEntry> &plan,
                   const std::function<QAction *(const QString &)> &actionOf);
// Appends a "-" item and table's menu action to a form's popup menu, after
// taking out the first top-level "Tabelle" item (another control's, or one
// left from an earlier build) and then a trailing "-" item. Nothing when
// table is already in popup.
void AttachTableSubMenu(QMenu *popup, QMenu *table);
// Takes table out of popup, with the "-" item that then ends the menu.
void DetachTableSubMenu(QMenu *popup, QMenu *table);
