// The tree list's members behind its actions: loading, the command set's
// entry points and the options dialog.

#include "controls/control_walkers.h"
#include "controls/db_tree_list.h"
#include "controls/tree_actions.h"
#include "controls/form_dialogs.h"

namespace {

// Runs event with done false; true when the operation goes on.
bool proceed(const TnmqGridNotifyEvent &event, QObject *sender) {
  bool done = false;
  if (event) event(sender, done);
  return !done;
}

}  // namespace

TnmqTreeActions *TnmqDBTreeList::TreeActions() {
  if (!actions_) actions_ = std::make_unique<TnmqTreeActions>(*this);
  return actions_.get();
}

void TnmqDBTreeList::Loaded() {
  InitActions();
  InitPopupMenu();
  RestoreLayoutFromIni();
  InitToolBar();
  PreparePrinter();
}

void TnmqDBTreeList::InitActions() { TreeActions()->InitActions(); }
void TnmqDBTreeList::InitPopupMenu() { TreeActions()->InitPopupMenu(); }
void TnmqDBTreeList::InitToolBar() { TreeActions()->InitToolBar(); }
void TnmqDBTreeList::UpdateToolButtonGlyphs() { TreeActions()->UpdateToolButtonGlyphs(); }
void TnmqDBTreeList::ShowContextMenuAtToolPanel() { TreeActions()->ShowContextMenuAtToolPanel(); }
void TnmqDBTreeList::CheckActions() { TreeActions()->CheckActions(); }

void TnmqDBTreeList::ShowConfig() {
  if (openTreeOptions(FindParentForm(this), this) != 1) return;
  proceed(OnAfterConfig, this);
}
