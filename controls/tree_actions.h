// TnmqTreeActions: the commands of a TnmqDBTreeList: its 31 actions, the
// popup menu (its own "popupmenunmqTree", or a "Tabelle" sub-menu in a
// form's popup menu), the tool panel beside the tree and CheckActions. The
// tree owns one and builds it once when it is loaded.
//
// Files: tree_actions.cpp (actions, commands, CheckActions),
// tree_popup_menu.cpp, tree_tool_panel.cpp.
#pragma once

#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include "controls/actions.h"
#include "controls/menu_item_list.h"
#include "controls/panels.h"
#include "platform/image_list.h"

class QAction;
class QPoint;
class TnmqDBTreeList;

struct TnmqTreeActionSnapshot;

class TnmqTreeActions : public QObject {
 public:
  explicit TnmqTreeActions(TnmqDBTreeList &tree);
  // Takes the tree's "Tabelle" sub-menu out of a form's popup menu, frees
  // the tree's own popup menu and the tool panel.
  ~TnmqTreeActions() override;

  // ---- Actions --------------------------------------------------------------------
  // Creates the action list "actnmqTreeActionList_" + tree name and the
  // actions (children of the tree, named as listed), once; the tree's
  // context menu opens the popup menu.
  void InitActions();
  TnmqActionList *ActionList() const { return actionList_; }
  // The action of that name, else null.
  QAction *Action(const QString &name) const;
  // BeforeCheckActions, the enabling rules, AfterCheckActions; nothing
  // without an action list.
  void CheckActions();
  TnmqTreeActionSnapshot Snapshot() const;
  // The image list for the actions, the popup menu and the tool buttons.
  void SetImageList(TImageList *images);

  // ---- Popup menu (tree_popup_menu.cpp) -------------------------------------------
  // A form's popup menu that gets the tree's "Tabelle" sub-menu, or a menu
  // named "popupmenunmqTree" that is left as it is; set before loading.
  void SetPopupMenu(QMenu *menu) { popup_ = menu; }
  QMenu *PopupMenu() const { return popup_; }
  // Builds the menu items once.
  void InitPopupMenu();
  const TnmqMenuItemList &MenuItems() const { return menuItems_; }
  QMenu *TableSubMenu() const { return tableMenu_; }
  // CheckActions, then the popup menu at a global position; false when the
  // tree has none.
  bool ContextPopup(const QPoint &globalPos);
  void ShowContextMenuAtToolPanel();

  // ---- Tool panel (tree_tool_panel.cpp) ---------------------------------------------
  // With nmqToolbarEnabled: the panel left of the tree with the "Menue"
  // button and one for each of new, edit, delete and the user actions set.
  void InitToolBar();
  TnmqPanel *ToolPanel() const { return toolPanel_; }
  // Draws the buttons' glyphs once.
  void UpdateToolButtonGlyphs();

 private:
  void runCommand(const QString &name);
  void expandFocused(bool expand);

  TnmqDBTreeList &tree_;
  QPointer<TnmqActionList> actionList_;
  QHash<QString, QAction *> actions_;
  TnmqMenuItemList menuItems_;
  QPointer<QMenu> popup_;
  bool ownPopup_ = false;
  QPointer<QMenu> tableMenu_;
  QPointer<TnmqPanel> toolPanel_;
  QPointer<TImageList> images_;
  bool glyphsDrawn_ = false;
};
