// The structure of the grid's popup menu as data: which sub-menus and items
// a grid gets, in order, with the action each item is bound to. The grid
// turns the plan into menu items (grid_commands.cpp).
#pragma once

#include <QString>
#include <vector>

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
