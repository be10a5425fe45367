// The action's one-call constructor and the list's update switch.
#include "controls/actions.h"

#include <QIcon>
#include <QMenu>

#include "foundation/controls_services.h"
#include "platform/image_list.h"
#include "platform/theme_icons.h"

// The lambda reads OnExecute when the action triggers, not when it is built, so a handler set
// later (as the one-call constructor does) still runs. Without a handler a trigger does nothing.
TnmqAction::TnmqAction(QObject *owner) : QAction(owner) {
  connect(this, &QAction::triggered, this, [this] {
    if (OnExecute) OnExecute(this);
  });
}

TnmqAction::TnmqAction(QObject *owner, Qt::KeyboardModifiers shift, int key, TnmqActionList *list,
                       Handler onExecute, int imageIndex, const QString &category, const QString &hint,
                       const QString &caption, const QString &name)
    : TnmqAction(owner) {
  setObjectName(name);
  setText(caption);
  setToolTip(hint);
  Category = category;
  ImageIndex = imageIndex;
  OnExecute = std::move(onExecute);
  // Set after ImageIndex, because joining a list gives the action its icon from the list's images
  // at once.
  SetActionList(list);
  // shift and key are joined into one combination: Qt::ControlModifier with Qt::Key_S gives
  // Ctrl+S.
  if (key != 0) setShortcut(QKeySequence(QKeyCombination(shift, Qt::Key(key))));
}

void TnmqAction::SetActionList(TnmqActionList *list) {
  // Joining the same list again changes nothing, icon included; moving to another list takes the
  // action off the old one first.
  if (list_ == list) return;
  if (list_) list_->Remove(this);
  list_ = list;
  if (list) list->Add(this);
  if (list) ApplyActionImage(this, list->Images());
}

bool TnmqAction::Execute() {
  if (!isEnabled() || !OnExecute) return false;
  OnExecute(this);
  return true;
}

void TnmqActionList::Add(TnmqAction *action) {
  // Duplicates are ignored, so the images pass and FindAction see each action once.
  if (!actions_.contains(action)) actions_.append(action);
}

void TnmqActionList::Remove(TnmqAction *action) { actions_.removeAll(action); }

TnmqAction *TnmqActionList::FindAction(const QString &name) const {
  // Entries are QPointers: actions deleted in the meantime read as null and are skipped.
  for (const QPointer<TnmqAction> &action : actions_)
    if (action && action->objectName() == name) return action;
  return nullptr;
}

void TnmqActionList::SetImages(TImageList *images) {
  images_ = images;
  for (const QPointer<TnmqAction> &action : actions_)
    if (action) ApplyActionImage(action, images);
}

bool TnmqActionList::UpdateAction(TnmqAction *action) {
  // Answers true even when the switch is off or no handler ran.
  if (UseActionListUpdateAction() && action && action->OnUpdate) action->OnUpdate(action);
  return true;
}

void ApplyActionImage(TnmqAction *action, TImageList *images) {
  QPixmap image;
  // The image list wins only when it exists, the index is not negative and GetBitmap finds a
  // picture; any other case falls back to the theme icon of the object name.
  if (images && action->ImageIndex >= 0 && images->GetBitmap(action->ImageIndex, image))
    action->setIcon(QIcon(image));
  else
    action->setIcon(themeIcon(TIconKind::Action, action->objectName()));
}

void ApplyMenuImages(QMenu *menu, TImageList *images) {
  if (!menu) return;
  for (QAction *item : menu->actions()) {
    if (auto *action = qobject_cast<TnmqAction *>(item)) ApplyActionImage(action, images);
    // For a plain item menu() gives null, which the check at the top of the call ends.
    ApplyMenuImages(item->menu(), images);
  }
}
