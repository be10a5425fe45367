// The framework's action, action list and tool bar. Actions are Qt actions
// named as the forms document them; their states are set by the forms'
// enabling routines, and the list's update pass runs only when the
// application ini switches it on (UseActionListUpdateAction).
#pragma once

#include <QAction>
#include <QList>
#include <QPointer>
#include <QToolBar>
#include <functional>

#include "platform/image_list.h"
class QMenu;
class TnmqActionList;

class TnmqAction : public QAction {
  Q_OBJECT

 public:
  using Handler = std::function<void(TnmqAction *sender)>;

  explicit TnmqAction(QObject *owner = nullptr);
  // The one-call constructor: name, caption, hint, category, image index,
  // execute handler, list, and the shortcut of key with shift when key is
  // not 0.
  TnmqAction(QObject *owner, Qt::KeyboardModifiers shift, int key, TnmqActionList *list, Handler onExecute,
             int imageIndex, const QString &category, const QString &hint, const QString &caption,
             const QString &name);

  Handler OnExecute;
  Handler OnUpdate;
  QString Category;
  int ImageIndex = -1;
  int Tag = 0;
  TnmqActionList *ActionList() const { return list_; }
  void SetActionList(TnmqActionList *list);
  // Runs OnExecute when the action is enabled; True when it ran.
  bool Execute();

 private:
  QPointer<TnmqActionList> list_;
};

class TnmqTreeAction : public TnmqAction {
  Q_OBJECT

 public:
  using TnmqAction::TnmqAction;
};

class TnmqGridAction : public TnmqAction {
  Q_OBJECT

 public:
  using TnmqAction::TnmqAction;
};

class TnmqActionList : public QObject {
  Q_OBJECT

 public:
  explicit TnmqActionList(QObject *owner = nullptr) : QObject(owner) {}

  TImageList *Images() const { return images_; }
  // Every listed action gets its icon from images (ApplyActionImage).
  void SetImages(TImageList *images);
  const QList<QPointer<TnmqAction>> &Actions() const { return actions_; }
  void Add(TnmqAction *action);
  void Remove(TnmqAction *action);
  // The action of that name (exact), else null.
  TnmqAction *FindAction(const QString &name) const;

  // With UseActionListUpdateAction set, the action's own update handler;
  // otherwise nothing. Answers True (the update is handled).
  virtual bool UpdateAction(TnmqAction *action);

 private:
  QPointer<TImageList> images_;
  QList<QPointer<TnmqAction>> actions_;
};

// The icon of action's image index in images; without images or index,
// the icon theme's picture of the action's name (none when the icon table
// names none).
void ApplyActionImage(TnmqAction *action, TImageList *images);
// Every framework action in the menu and its sub-menus gets its icon as
// ApplyActionImage gives it with images (a popup menu's images).
void ApplyMenuImages(QMenu *menu, TImageList *images);

class TnmqToolBar : public QToolBar {
  Q_OBJECT

 public:
  using QToolBar::QToolBar;
};
