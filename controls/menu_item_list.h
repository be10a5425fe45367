// Menu items of the framework: a growable list of items filled in an add
// mode (the grid fills it once and hands it to its popup menu or to the
// form's "Tabelle" sub-menu), and three item factories. A menu item is a
// QAction; a separator is one with the caption "-".
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QObject;

// A separator item owned by owner, caption "-".
QAction *NewSeparatorItem(QObject *owner);
// An item owned by owner, named name, bound to action: it shows the
// action's caption, hint, icon, enabled and checked state and triggers it.
QAction *NewActionMenuItem(QObject *owner, const QString &name, QAction *action);
// An item owned by owner with name, caption, shortcut and click handler.
QAction *NewClickMenuItem(QObject *owner, const QString &name, const QString &caption, int shortCut,
                          std::function<void(QAction *sender)> onClick);

class TnmqMenuItemList {
 public:
  TnmqMenuItemList() { Reset(); }
  // The items belong to their owner; the list only drops its array.
  ~TnmqMenuItemList() = default;

  // The array gets capacity entries, new items get owner, add mode on;
  // the index of the last item is kept.
  void BeginAdd(QObject *owner, int capacity);
  // Cuts the array to Count, add mode off.
  void EndAdd();
  // Outside add mode: the internal error "TnmqMenuItemList.AddMenuItem :
  // nicht im Add-Modus" is raised and nothing is added. Otherwise the item
  // follows the last one; a full array grows by 10 entries.
  void AddMenuItem(QAction *item);
  void AddActionItem(const QString &name, QAction *action) { AddMenuItem(NewActionItem(name, action)); }
  void AddSeparator() { AddMenuItem(NewSeparator()); }
  int Count() const { return lastIndex_ + 1; }
  // New items with the list's owner; nothing is added.
  QAction *NewSeparator() const { return NewSeparatorItem(owner_); }
  QAction *NewActionItem(const QString &name, QAction *action) const {
    return NewActionMenuItem(owner_, name, action);
  }
  // Index -1, add mode off, no owner.
  void Reset();
  // Empties the array, then Reset.
  void Clear();

  // The array as the owner reads it (its length may exceed Count while
  // adding).
  const QList<QAction *> &Items() const { return items_; }
  bool InAddMode() const { return adding_; }

 private:
  QList<QAction *> items_;
  int lastIndex_ = -1;
  bool adding_ = false;
  QObject *owner_ = nullptr;
};
