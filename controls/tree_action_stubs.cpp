// Stand-ins for the tree list's option, entry, clipboard, sort and output
// routines that its actions call. The tree's own versions replace this
// file; until then the options are only kept and the routines do nothing.
#include <QHeaderView>
#include <QTreeView>

#include "controls/db_tree_list.h"

void TnmqDBTreeList::SetnmqTreeOptions(TNmqGridOptions value) { treeOptions_ = value; }
bool TnmqDBTreeList::HasClipNode() const { return false; }
void TnmqDBTreeList::DoNewEntry() {}
void TnmqDBTreeList::DoDelEntry() {}
void TnmqDBTreeList::CutCurrentNode() {}
void TnmqDBTreeList::CopyCurrentNode() {}
void TnmqDBTreeList::PasteNode() {}
void TnmqDBTreeList::SortByCurrentColumn() {}
void TnmqDBTreeList::AddSortByCurrentColumn() {}
void TnmqDBTreeList::ClearSortOrder() {}
void TnmqDBTreeList::EnsureSortFieldOrder() {}
int TnmqDBTreeList::CalcOptWidthColumn(int index) {
  view_->resizeColumnToContents(index);
  return 0;
}
int TnmqDBTreeList::CalcOptWidthAllColumns() {
  for (int i = 0; i < ColumnCount(); ++i) view_->resizeColumnToContents(i);
  return 0;
}
void TnmqDBTreeList::SyncFilterColumns() {}
void TnmqDBTreeList::Print() {}
void TnmqDBTreeList::ShowInternalConfig() {}
