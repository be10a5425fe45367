// TnmqControlActions: what the command sets of the grid (TnmqGridActions)
// and the tree list (TnmqTreeActions) share: the action list with its
// actions by name, the popup menu (the control's own, or a form's menu that
// gets the control's "Tabelle" sub-menu), the tool panel beside the
// control, and opening the popup menu.
#pragma once

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QString>

#include "controls/actions.h"
#include "controls/menu_item_list.h"
#include "controls/panels.h"

class QAction;
class QPoint;

class TnmqControlActions {
 public:
  TnmqControlActions() = default;
  TnmqControlActions(const TnmqControlActions &) = delete;
  TnmqControlActions &operator=(const TnmqControlActions &) = delete;
  // Takes the control's "Tabelle" sub-menu out of a form's popup menu,
  // frees an own popup menu and the tool panel.
  virtual ~TnmqControlActions();

  TnmqActionList *ActionList() const { return actionList_; }
  // The action of that name, else null.
  QAction *Action(const QString &name) const { return actions_.value(name); }
  // Sets the actions' enabled and checked states.
  virtual void CheckActions() = 0;

  // A form's popup menu that the control extends by a "Tabelle" sub-menu;
  // set before the control is loaded. Without one the control builds its
  // own.
  void SetPopupMenu(QMenu *menu) { popup_ = menu; }
  QMenu *PopupMenu() const { return popup_; }
  const TnmqMenuItemList &MenuItems() const { return menuItems_; }
  // The "Tabelle" sub-menu in a form's popup menu, else null.
  QMenu *TableSubMenu() const { return tableMenu_; }
  // CheckActions, then the popup menu at a global position; false when
  // there is none. A form's menu shared by several controls gets this
  // control's "Tabelle" sub-menu first, so its commands act on this one.
  bool ContextPopup(const QPoint &globalPos);
  void ShowContextMenuAtToolPanel();
  TnmqPanel *ToolPanel() const { return toolPanel_; }

 protected:
  // Puts the built menu items into the popup menu: with a form's menu set,
  // into a "Tabelle" sub-menu (named subMenuName, owned by owner) added to
  // it, and answers true; else into an own popup menu named ownName.
  bool PlaceMenuItems(QWidget *owner, const QString &subMenuName, const QString &ownName);

  QPointer<TnmqActionList> actionList_;
  QHash<QString, QAction *> actions_;
  TnmqMenuItemList menuItems_;
  QPointer<QMenu> popup_;
  bool ownPopup_ = false;
  QPointer<QMenu> tableMenu_;
  QPointer<TnmqPanel> toolPanel_;
  bool glyphsDrawn_ = false;
};
