// Actions made from rows of an action table and kept in step with state
// rules: the part that the grid's and the tree list's command sets share.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

#include "controls/actions.h"

class QWidget;
class TImageList;
struct TnmqActionState;
struct TnmqGridActionDef;

// The class an action of a table is made as.
enum class TnmqActionClass { Plain, Grid, Tree };

// Makes the action of def with the one-call constructor, owned by owner,
// in list, category "beabeiten", running handler. Its shortcut acts while
// the focus is in owner or its children; owner lists the action.
TnmqAction *NewTableAction(QWidget *owner, TnmqActionList *list, const TnmqGridActionDef &def, TnmqActionClass kind,
                           TnmqAction::Handler handler);
// Sets the enabled, checked and visible states that the rules name; a rule
// for a menu item finds it by caption among menuItems and their sub-menus.
// Names that match nothing are skipped.
void ApplyActionStates(const std::vector<TnmqActionState> &states, const QHash<QString, QAction *> &actions,
                       const QList<QAction *> &menuItems);
// Gives every action its icon (ApplyActionImage, actions.h).
void ApplyActionImages(const QHash<QString, QAction *> &actions, TImageList *images);
