// Actions from table rows, their states and their icons.
#include "controls/action_table.h"

#include <QWidget>

#include "controls/control_walkers.h"
#include "controls/grid_action_rules.h"
#include "platform/image_list.h"

TnmqAction *NewTableAction(QWidget *owner, TnmqActionList *list, const TnmqGridActionDef &def, TnmqActionClass kind,
                           TnmqAction::Handler handler) {
  const QString name = QString::fromLatin1(def.name);
  // def.shortcut holds key and modifiers in one int: masking the modifier bits off leaves the key,
  // keeping only them gives shift. Ctrl+F5, for example, splits into Qt::Key_F5 and
  // Qt::ControlModifier.
  const int key = def.shortcut & ~int(Qt::KeyboardModifierMask);
  const auto shift = Qt::KeyboardModifiers(def.shortcut & int(Qt::KeyboardModifierMask));
  const QString caption = QString::fromUtf8(def.caption), hint = QString::fromUtf8(def.hint);
  const QString category = gridActionCategory();
  TnmqAction *action = nullptr;
  if (kind == TnmqActionClass::Tree)
    action = new TnmqTreeAction(owner, shift, key, list, std::move(handler), def.imageIndex, category, hint, caption, name);
  else if (kind == TnmqActionClass::Grid)
    action = new TnmqGridAction(owner, shift, key, list, std::move(handler), def.imageIndex, category, hint, caption, name);
  else
    action = new TnmqAction(owner, shift, key, list, std::move(handler), def.imageIndex, category, hint, caption, name);
  // The control's keys act while the focus is in it, not anywhere on the form.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // A shortcut of an action only fires once the action is added to a widget, and with the
  // widget-with-children context that widget is owner.
  owner->addAction(action);
  return action;
}

void ApplyActionStates(const std::vector<TnmqActionState> &states, const QHash<QString, QAction *> &actions,
                       const QList<QAction *> &menuItems) {
  // Menu rules are searched by caption through each top menu item in turn, and the first hit wins;
  // other rules look the name up in the hash. Each of the three states is set only when the rule
  // holds a value for it, so a rule can change one state and leave the others as they are.
  for (const TnmqActionState &state : states) {
    QAction *target = nullptr;
    if (state.menuItem) {
      for (QAction *item : menuItems)
        if ((target = FindMenuItemByCaption(item, state.name))) break;
    } else {
      target = actions.value(state.name);
    }
    if (!target) continue;
    if (state.enabled) target->setEnabled(*state.enabled);
    if (state.checked) target->setChecked(*state.checked);
    if (state.visible) target->setVisible(*state.visible);
  }
}

void ApplyActionImages(const QHash<QString, QAction *> &actions, TImageList *images) {
  for (QAction *action : actions) ApplyActionImage(static_cast<TnmqAction *>(action), images);
}
