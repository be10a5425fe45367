// Menu plans turned into menu items, and the "Tabelle" sub-menu that a grid
// or tree list puts into a form's popup menu.
#include <QMenu>

#include "controls/grid_menu_plan.h"
#include "controls/menu_item_list.h"

namespace {

// The caption looked for among a popup's top-level items; another grid's table sub-menu shows
// under this caption too.
const QString kTableCaption = QStringLiteral("Tabelle");

// Compares exact texts, including any "&", and searches only the popup's own items, not those of
// its sub-menus.
QAction *firstTopLevel(QMenu *menu, const QString &caption) {
  for (QAction *item : menu->actions())
    if (item->text() == caption) return item;
  return nullptr;
}

// A separator created by the popup has the popup as parent and is deleted; one parented elsewhere
// is only taken out of the popup.
void removeTrailingSeparator(QMenu *menu) {
  const QList<QAction *> items = menu->actions();
  if (items.isEmpty() || !items.last()->isSeparator()) return;
  menu->removeAction(items.last());
  if (items.last()->parent() == menu) delete items.last();
}

}  // namespace

// Only top-level entries count in the list. A sub-menu's children are made with the list's owner
// but are not added; only the sub-menu's own action is.
void FillMenuItems(TnmqMenuItemList &items, QObject *owner, int capacity, const std::vector<TnmqGridMenuEntry> &plan,
                   const std::function<QAction *(const QString &)> &actionOf) {
  items.BeginAdd(owner, capacity);
  for (const TnmqGridMenuEntry &entry : plan) {
    if (entry.kind == TnmqGridMenuEntry::Separator) {
      items.AddSeparator();
    } else if (entry.kind == TnmqGridMenuEntry::Item) {
      items.AddActionItem(entry.name, actionOf(entry.action));
    } else {
      // For an owner that is not a widget, the cast yields null and the sub-menu has no parent.
      auto *sub = new QMenu(entry.caption, qobject_cast<QWidget *>(owner));
      sub->setObjectName(entry.name);
      sub->menuAction()->setObjectName(entry.name);
      for (const TnmqGridMenuEntry &child : entry.items)
        sub->addAction(items.NewActionItem(child.name, actionOf(child.action)));
      items.AddMenuItem(sub->menuAction());
    }
  }
  items.EndAdd();
}

// Example: [Copy, -, Tabelle (another grid)] loses the other table item and its separator, giving
// [Copy], then becomes [Copy, -, Tabelle]. So repeated attaching keeps one separator and one table
// item.
void AttachTableSubMenu(QMenu *popup, QMenu *table) {
  if (!popup || !table || popup->actions().contains(table->menuAction())) return;
  if (QAction *other = firstTopLevel(popup, kTableCaption)) {
    popup->removeAction(other);
    removeTrailingSeparator(popup);
  }
  popup->addSeparator();
  popup->addAction(table->menuAction());
}

// Only the separator left at the end is removed, which is the one AttachTableSubMenu put before
// the table item.
void DetachTableSubMenu(QMenu *popup, QMenu *table) {
  if (!popup || !table || !popup->actions().contains(table->menuAction())) return;
  popup->removeAction(table->menuAction());
  removeTrailingSeparator(popup);
}
