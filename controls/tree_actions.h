// TnmqTreeActions: the commands of a TnmqDBTreeList: its 31 actions, the
// popup menu (its own "popupmenunmqTree", or a "Tabelle" sub-menu in a
// form's popup menu), the tool panel beside the tree and CheckActions. The
// tree owns one and builds it once when it is loaded.
//
// Files: tree_actions.cpp (actions, commands, CheckActions),
// control_actions.h (what it shares with the grid's actions),
// tree_popup_menu.cpp, tree_tool_panel.cpp.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "controls/control_actions.h"
#include "platform/image_list.h"

class TnmqDBTreeList;

struct TnmqTreeActionSnapshot;

class TnmqTreeActions : public QObject, public TnmqControlActions {
 public:
  explicit TnmqTreeActions(TnmqDBTreeList &tree);

  // ---- Actions --------------------------------------------------------------------
  // Creates the action list "actnmqTreeActionList_" + tree name and the
  // actions (children of the tree, named as listed), once; the tree's
  // context menu opens the popup menu.
  void InitActions();
  // BeforeCheckActions, the enabling rules, AfterCheckActions; nothing
  // without an action list.
  void CheckActions() override;
  TnmqTreeActionSnapshot Snapshot() const;
  // The image list for the actions, the popup menu and the tool buttons.
  void SetImageList(TImageList *images);

  // ---- Popup menu (tree_popup_menu.cpp) -------------------------------------------
  // Builds the menu items once; a popup menu set before that is named
  // "popupmenunmqTree" is left as it is.
  void InitPopupMenu();

  // ---- Tool panel (tree_tool_panel.cpp) ---------------------------------------------
  // With nmqToolbarEnabled: the panel left of the tree with the "Menue"
  // button and one for each of new, edit, delete and the user actions set.
  void InitToolBar();
  // Draws the buttons' glyphs once.
  void UpdateToolButtonGlyphs();

 private:
  void runCommand(const QString &name);

  TnmqDBTreeList &tree_;
  QPointer<TImageList> images_;
};
