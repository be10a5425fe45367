// The menu-item list and the menu-item factories.
#include "controls/menu_item_list.h"

#include <QAction>
#include <QKeySequence>

#include "foundation/message_output.h"

// The caption "-" stands for the separator line; the menu draws a line
// alone only for a separator without text.
QAction *NewSeparatorItem(QObject *owner) {
  auto *item = new QAction(owner);
  // An item whose only setting is the separator flag.
  item->setSeparator(true);
  return item;
}

QAction *NewActionMenuItem(QObject *owner, const QString &name, QAction *action) {
  auto *item = new QAction(owner);
  item->setObjectName(name);
  auto follow = [item, action] {
    item->setText(action->text());
    item->setToolTip(action->toolTip());
    item->setIcon(action->icon());
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
    item->setCheckable(action->isCheckable());
    item->setChecked(action->isChecked());
  };
  // Copies the action's state at once and again on each change signal of the action; the
  // connection ends when the item or the action is destroyed.
  follow();
  QObject::connect(action, &QAction::changed, item, follow);
  // Triggering the menu item triggers the action, so the action's handlers do the work.
  QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
  return item;
}

QAction *NewClickMenuItem(QObject *owner, const QString &name, const QString &caption, int shortCut,
                          std::function<void(QAction *sender)> onClick) {
  auto *item = new QAction(caption, owner);
  item->setObjectName(name);
  // A shortcut of 0 means none.
  if (shortCut != 0) item->setShortcut(QKeySequence(shortCut));
  // The handler is optional; the item passes itself as sender.
  if (onClick) QObject::connect(item, &QAction::triggered, item, [item, onClick] { onClick(item); });
  return item;
}

void TnmqMenuItemList::BeginAdd(QObject *owner, int capacity) {
  // Reserves capacity slots at the start so that adding does not grow the list each time.
  items_.resize(capacity);
  owner_ = owner;
  adding_ = true;
}

void TnmqMenuItemList::EndAdd() {
  // Drops the reserved slots that were not used.
  if (Count() < items_.size()) items_.resize(Count());
  adding_ = false;
}

void TnmqMenuItemList::AddMenuItem(QAction *item) {
  if (!adding_) {
    // An item added outside BeginAdd and EndAdd is logged as an internal error and dropped.
    LogInternalError(QStringLiteral("TnmqMenuItemList.AddMenuItem : nicht im Add-Modus"), true);
    return;
  }
  ++lastIndex_;
  // Grows by 10 slots whenever the reserved ones run out.
  if (items_.size() <= lastIndex_) items_.resize(items_.size() + 10);
  items_[lastIndex_] = item;
}

void TnmqMenuItemList::Reset() {
  lastIndex_ = -1;
  adding_ = false;
  // Keeps the stored items; Clear also removes them.
  owner_ = nullptr;
}

void TnmqMenuItemList::Clear() {
  items_.clear();
  Reset();
}
