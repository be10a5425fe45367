// The tree list's members behind its actions: loading, the command set's
// entry points, the options dialog, editing and the user actions, a child
// entry, select-all, the focused cell's text and the columns as the
// options dialog edits them.
#include <QApplication>
#include <QClipboard>
#include <QTreeView>

#include "controls/control_walkers.h"
#include "controls/db_tree_list.h"
#include "controls/tree_actions.h"
#include "controls/tree_models.h"
#include "data/datasource.h"
#include "forms/grid_options_dialog.h"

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
}

void TnmqDBTreeList::InitActions() { TreeActions()->InitActions(); }
void TnmqDBTreeList::InitPopupMenu() { TreeActions()->InitPopupMenu(); }
void TnmqDBTreeList::InitToolBar() { TreeActions()->InitToolBar(); }
void TnmqDBTreeList::UpdateToolButtonGlyphs() { TreeActions()->UpdateToolButtonGlyphs(); }
void TnmqDBTreeList::ShowContextMenuAtToolPanel() { TreeActions()->ShowContextMenuAtToolPanel(); }
void TnmqDBTreeList::CheckActions() { TreeActions()->CheckActions(); }

void TnmqDBTreeList::ShowConfig() {
  if (ShowTreeOptions(FindParentForm(this), this) != 1) return;
  proceed(OnAfterConfig, this);
}

void TnmqDBTreeList::DoEditEntry() {
  if (!datasource_ || !datasource_->HasData() || !proceed(OnBeforeEditEntry, this)) return;
  InternalEdit();
  proceed(OnAfterEditEntry, this);
}

void TnmqDBTreeList::DoUserAction1() {
  if (proceed(OnUserAction1, this)) InternalUserAction1();
}

void TnmqDBTreeList::DoUserAction2() {
  if (proceed(OnUserAction2, this)) InternalUserAction2();
}

void TnmqDBTreeList::DoUserAction3() {
  if (proceed(OnUserAction3, this)) InternalUserAction3();
}

void TnmqDBTreeList::NewSubEntry() {
  if (datasource_) datasource_->appendnmqTree(0, 1);
}

void TnmqDBTreeList::SelectAll() {
  // The view selects only with multi-selection on.
  if (proceed(OnSelectAll, this)) view_->selectAll();
}

QString TnmqDBTreeList::GetFocusedCellText(bool copyToClipboard) {
  const QModelIndex current = view_->currentIndex();
  if (!current.isValid()) return {};
  const QString text = current.data(Qt::DisplayRole).toString();
  if (copyToClipboard) QApplication::clipboard()->setText(text);
  return text;
}

QString TnmqDBTreeList::ColumnFieldName(int index) const { return fields_.value(index); }

QString TnmqDBTreeList::ColumnCaption(int index) const { return captions_.value(index); }

void TnmqDBTreeList::SetColumnCaption(int index, const QString &caption) {
  if (index < 0 || index >= captions_.size() || captions_[index] == caption) return;
  captions_[index] = caption;
  model_->Rows()->SetColumns(fields_, captions_);
  emit model_->headerDataChanged(Qt::Horizontal, index, index);
}
