// The framework's data-aware tree list: construction, mode and options,
// sorting within the siblings, the bound datasource and columns, focus and
// cursor, the tree fields, ExecForAll, moving nodes and the enabled state.
#include "controls/db_tree_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/column_widths.h"
#include "controls/tree_actions.h"
#include "controls/tree_models.h"
#include "controls/tree_view.h"
#include "data/datasource.h"
#include "data/record_copy.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/dataset.h"

// Rebuilds on reset and when rows come or go (the data source hears nothing
// while controls are disabled, so that happens once after enableControls).
class TnmqTreeListLink : public TDataLink {
 public:
  explicit TnmqTreeListLink(TnmqDBTreeList &tree) : tree_(tree) {}
  void DataEvent(TDataEvent event, TField *) override {
    // Null without a datasource; only the record and field branch needs it.
    TDataSet *ds = tree_.datasource_ ? tree_.datasource_->DataSet() : nullptr;
    switch (event) {
      case deDataSetChange:
      case deLayoutChange:
        tree_.Rebuild();
        break;
      case deDataSetScroll:
        // The cursor moved; the focused node follows it.
        tree_.FocusFromCursor();
        break;
      case deRecordChange:
      case deFieldChange:
        // A record count that differs from the node count means rows came or went, so the whole
        // forest is rebuilt. Otherwise only the current row is refreshed; RecNo is 1-based and the
        // model's rows are 0-based, so RecNo 5 refreshes row 4.
        if (ds && ds->RecordCount() != tree_.model_->Forest().Count()) tree_.Rebuild();
        else if (ds) tree_.model_->RowChanged(ds->RecNo() - 1);
        break;
      default:
        break;
    }
  }

 private:
  TnmqDBTreeList &tree_;
};

TnmqDBTreeList::TnmqDBTreeList(QWidget *parent)
    : QWidget(parent), model_(new TnmqTreeModel(this)), view_(new TnmqTreeView(*this)),
      link_(std::make_unique<TnmqTreeListLink>(*this)) {
  nmqTreeFieldParams.Owner = this;
  // By default the sort field is TV_POS, the sibling position that CalcTreeFields writes.
  nmqTreeFieldParams.SortFieldName = QStringLiteral("TV_POS");
  view_->setObjectName(QStringLiteral("View"));
  view_->setModel(model_);
  view_->setUniformRowHeights(true);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->installEventFilter(this);
  // Focusing the tree widget focuses the view.
  setFocusProxy(view_);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnCurrentChanged(); });
  connect(view_->header(), &QHeaderView::sectionResized, this, [this](int logical) {
    // A column the user resizes stops being auto-sized; sizing_ keeps the resizes made by code
    // from clearing the flag.
    if (!sizing_ && logical < autoWidth_.size()) autoWidth_[logical] = false;
  });
  connect(view_->header(), &QHeaderView::sectionClicked, this, [this](int logical) {
    if (!settings_.behaviour.Sorting) return;
    // The current cell moves to the clicked column without touching the selection, because both
    // sort methods read their column from the current index.
    view_->selectionModel()->setCurrentIndex(view_->currentIndex().siblingAtColumn(logical),
                                             QItemSelectionModel::NoUpdate);
    // Shift or Ctrl adds the column to a multi-key sort or flips its direction; a plain click
    // replaces all keys.
    if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
      AddSortByCurrentColumn();
    else
      SortByCurrentColumn();
  });
  applyTreeBaseOptions(settings_, modus_);
  ApplySettingsToView();
}

QTreeView *TnmqDBTreeList::View() const { return view_; }

// ---- Mode and options ------------------------------------------------------------------

void TnmqDBTreeList::SetnmqTreeModus(int value) {
  modus_ = TnmqGridModus(value);
  applyTreeBaseOptions(settings_, modus_);
  ApplySettingsToView();
  // The base options are applied before the range check; an out-of-range mode logs an internal
  // error and skips the mode's own option sets.
  if (value < nmqUnspecified || value > nmqDxDefault) {
    LogInternalError(QStringLiteral("TnmqDBTreeList.SetnmqGridModus : _nmqGridModus ungueltig "), true);
    return;
  }
  // Each option set for the mode goes through SetnmqTreeOptions in turn, so OnAfterSetOptions
  // fires once per set.
  for (const TNmqGridOptions &options : treeOptionsForModus(options_, modus_)) SetnmqTreeOptions(options);
}

void TnmqDBTreeList::SetnmqTreeOptions(TNmqGridOptions value) {
  // The stored options are those that applyTreeOptions answers, which depend on the mode and the
  // sort-field flag.
  options_ = applyTreeOptions(settings_, value, modus_, nmqTreeFieldParams.SortFieldEnabled);
  ApplySettingsToView();
  bool done = false;
  // The event fires after the view already reflects the new settings.
  if (OnAfterSetOptions) OnAfterSetOptions(this, done);
}

void TnmqDBTreeList::ApplySettingsToView() {
  const TnmqTreeViewSettings &s = settings_;
  QHeaderView *header = view_->header();
  header->setSectionsClickable(s.behaviour.Sorting);
  // With auto width every section stretches; otherwise sections are resized interactively and only
  // the last one stretches.
  header->setStretchLastSection(!s.view.ColumnAutoWidth);
  header->setSectionResizeMode(s.view.ColumnAutoWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
  view_->setRootIsDecorated(s.view.ShowRoot);
  view_->setSelectionMode(s.selection.MultiSelect ? QAbstractItemView::ExtendedSelection
                                                  : QAbstractItemView::SingleSelection);
  // Editing needs both the setting and bCtrlEnabled, so a disabled tree is read-only whatever its
  // settings say.
  const bool editing = s.data.Editing && bCtrlEnabled;
  model_->Rows()->SetEditable(editing);
  QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
  if (editing) triggers = QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
  // ImmediateEditor also opens the editor as soon as the current cell changes.
  if (editing && s.behaviour.ImmediateEditor) triggers |= QAbstractItemView::CurrentChanged;
  view_->setEditTriggers(triggers);
  view_->SetIncSearch(s.behaviour.IncSearch, s.behaviour.ExpandOnIncSearch);
  // Auto-height cells need rows of differing height and word wrap.
  view_->setUniformRowHeights(!s.view.CellAutoHeight);
  view_->setWordWrap(s.view.CellAutoHeight);
  // Drags start by themselves with nmqCanMove; only this tree's drags land.
  view_->setDragEnabled(s.behaviour.DragModeAutomatic);
  view_->setAcceptDrops(s.behaviour.DragModeAutomatic);
  view_->viewport()->setAcceptDrops(s.behaviour.DragModeAutomatic);
  view_->setDragDropMode(s.behaviour.DragModeAutomatic ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

// ---- Sorting within the siblings -------------------------------------------------------

int TnmqDBTreeList::ColumnByFieldName(const QString &fieldName) const {
  // Matches field names case-insensitively and answers the first match, or -1.
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].compare(fieldName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TnmqDBTreeList::EnsureSortFieldOrder() {
  const TnmqTreeFieldParams &p = nmqTreeFieldParams;
  // Acts only when no sort keys are set. SetSortKeys rebuilds and Rebuild calls back here, so
  // inEnsureSort_ stops that re-entry.
  if (inEnsureSort_ || !sortKeys_.empty() || !p.Enabled || !p.SortFieldEnabled || p.SortFieldName.isEmpty()) return;
  const int column = ColumnByFieldName(p.SortFieldName);
  if (column < 0) return;
  inEnsureSort_ = true;
  // A single ascending key on the sort field's column.
  SetSortKeys({{column, false}});
  inEnsureSort_ = false;
}

bool TnmqDBTreeList::IsSortedBySortField() const {
  const int column = ColumnByFieldName(nmqTreeFieldParams.SortFieldName);
  // True when any key, not only the first, sorts that column ascending.
  return column >= 0 && std::any_of(sortKeys_.begin(), sortKeys_.end(), [column](const TnmqGridSortKey &k) {
           return k.column == column && !k.descending;
         });
}

void TnmqDBTreeList::SortByCurrentColumn() {
  const int column = view_->currentIndex().column();
  if (column < 0 || column >= fields_.size()) return;
  // A column already sorted ascending turns descending; any other state gives ascending. With key
  // {2, ascending}, clicking column 2 gives {2, descending}, and clicking again gives {2,
  // ascending}.
  const bool ascending = std::any_of(sortKeys_.begin(), sortKeys_.end(), [column](const TnmqGridSortKey &k) {
    return k.column == column && !k.descending;
  });
  SetSortKeys({{column, ascending}});
}

void TnmqDBTreeList::AddSortByCurrentColumn() {
  const int column = view_->currentIndex().column();
  if (column < 0 || column >= fields_.size()) return;
  std::vector<TnmqGridSortKey> keys = sortKeys_;
  const auto it = std::find_if(keys.begin(), keys.end(), [column](const TnmqGridSortKey &k) { return k.column == column; });
  // A new column is appended as ascending; a column already present flips its direction and keeps
  // its rank.
  if (it == keys.end()) keys.push_back({column, false});
  else it->descending = !it->descending;
  SetSortKeys(std::move(keys));
}

void TnmqDBTreeList::ClearSortOrder() {
  SetSortKeys({});
  // With enabled tree fields, clearing the order falls back to the sort field's ascending order.
  EnsureSortFieldOrder();
}

TnmqDBTreeList::~TnmqDBTreeList() {
  // The header outlives the members; its signals must not reach them.
  view_->header()->disconnect(this);
  // The link is detached so that no data event reaches a tree that is being destroyed.
  link_->SetDataSource(nullptr);
}

void TnmqDBTreeList::SetDatasource(TnmqDatasource *datasource) {
  datasource_ = datasource;
  link_->SetDataSource(datasource);
  // Each setter rebuilds at once, so setting several of them in a row rebuilds each time.
  Rebuild();
}

void TnmqDBTreeList::SetKeyField(const QString &name) {
  keyField_ = name;
  Rebuild();
}

void TnmqDBTreeList::SetParentField(const QString &name) {
  parentField_ = name;
  Rebuild();
}

void TnmqDBTreeList::AddColumn(const QString &fieldName, const QString &caption) {
  fields_ << fieldName;
  // An empty caption shows the field name.
  captions_ << (caption.isEmpty() ? fieldName : caption);
  // New columns start out auto-sized.
  autoWidth_ << true;
  Rebuild();
}

void TnmqDBTreeList::SetColumnCaption(int index, const QString &caption) {
  // An out-of-range index or an unchanged caption skips the rebuild.
  if (index < 0 || index >= captions_.size() || captions_[index] == caption) return;
  captions_[index] = caption;
  Rebuild();
}

void TnmqDBTreeList::ClearColumns() {
  fields_.clear();
  captions_.clear();
  autoWidth_.clear();
  Rebuild();
}

void TnmqDBTreeList::SetSortKeys(std::vector<TnmqGridSortKey> keys) {
  // Copied before it is moved into the model, so both hold the keys.
  sortKeys_ = keys;
  model_->SetSortKeys(std::move(keys));
  QHeaderView *header = view_->header();
  header->setSortIndicatorShown(!sortKeys_.empty());
  // The header shows only the first key's column and direction.
  if (!sortKeys_.empty())
    header->setSortIndicator(sortKeys_.front().column, sortKeys_.front().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  // The key and column are taken before the rebuild, because rebuilding renumbers the nodes.
  const QString focused = FocusedKey();
  // Column 0 when nothing is current.
  const int column = std::max(0, view_->currentIndex().column());
  Rebuild();
  // The focus stays on its node and column.
  if (const int node = model_->Forest().FindKey(focused); node >= 0 && !focused.isEmpty())
    view_->selectionModel()->setCurrentIndex(model_->IndexOf(node, column), QItemSelectionModel::NoUpdate);
}

QString TnmqDBTreeList::FocusedKey() const {
  const int node = FocusedNode();
  return node < 0 ? QString() : model_->Forest().Node(node).key;
}

void TnmqDBTreeList::SetImageList(TImageList *images) { TreeActions()->SetImageList(images); }

void TnmqDBTreeList::SetNodeImages(TImageList *images) {
  model_->SetNodeImages(images);
  view_->viewport()->update();
}

void TnmqDBTreeList::Rebuild() {
  // Skipped while the data set's controls are disabled, so the bulk writes in ReCalcTreeFieldsAll,
  // ExecForAll and MoveNodes do not rebuild for each row.
  if (datasource_ && datasource_->DataSet() && datasource_->DataSet()->ControlsDisabled()) return;
  // syncing_ keeps current-index changes during the rebuild from moving the cursor, and sizing_
  // keeps header resizes from clearing the auto-width flags.
  syncing_ = true;
  sizing_ = true;
  // TV_IMG is the field used for node images.
  model_->SetTreeFields(keyField_, parentField_, QStringLiteral("TV_IMG"));
  model_->Rows()->SetDataSet(datasource_ ? datasource_->DataSet() : nullptr);
  model_->Rows()->SetColumns(fields_, captions_);
  model_->Rebuild();
  sizing_ = false;
  syncing_ = false;
  // Sizing, then focus from the cursor, then the default sort; the sort rebuilds once more only
  // when no keys are set.
  SizeColumnsToContents();
  FocusFromCursor();
  EnsureSortFieldOrder();
}

void TnmqDBTreeList::SizeColumnsToContents() {
  // Stretched sections need no measuring.
  if (settings_.view.ColumnAutoWidth) return;
  QHeaderView *header = view_->header();
  sizing_ = true;
  for (int i = 0; i < autoWidth_.size() && i < header->count(); ++i)
    if (autoWidth_[i]) header->resizeSection(i, captionAndContentWidth(view_, i));
  sizing_ = false;
}

void TnmqDBTreeList::FocusFromCursor() {
  TDataSet *ds = datasource_ ? datasource_->DataSet() : nullptr;
  // syncing_ breaks the loop: setting the focus here fires OnCurrentChanged, which would otherwise
  // set RecNo again.
  if (syncing_ || !ds) return;
  syncing_ = true;
  // The cursor's 1-based RecNo becomes a 0-based row, and NodeOfRow maps that row to its node.
  const int node = model_->NodeOfRow(ds->RecNo() - 1);
  SetFocusedNode(node);
  syncing_ = false;
}

void TnmqDBTreeList::OnCurrentChanged() {
  TDataSet *ds = datasource_ ? datasource_->DataSet() : nullptr;
  const int node = FocusedNode();
  // The cursor follows the user's focus only when the change did not come from syncing; the node's
  // 0-based row becomes a 1-based RecNo.
  if (!syncing_ && ds && node >= 0) {
    syncing_ = true;
    ds->SetRecNo(model_->Forest().Node(node).row + 1);
    syncing_ = false;
  }
  const QString key = FocusedKey();
  // Only a different key counts as a new node, so a rebuild that just renumbers the nodes fires no
  // actions and no event.
  if (key == lastFocusedKey_) return;
  lastFocusedKey_ = key;
  EnsureSortFieldOrder();
  CheckActions();
  if (OnFocusedNodeChanged) OnFocusedNodeChanged(this);
}

int TnmqDBTreeList::FocusedNode() const { return model_->NodeOf(view_->currentIndex()); }

void TnmqDBTreeList::SetFocusedNode(int node) {
  const QModelIndex index = model_->IndexOf(node);
  // The parents of the focused node open, outermost first.
  std::vector<QModelIndex> parents;
  // Ancestors are collected innermost first, then walked in reverse so that the outermost opens
  // first.
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) parents.push_back(p);
  for (auto p = parents.rbegin(); p != parents.rend(); ++p) view_->setExpanded(*p, true);
  view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TnmqDBTreeList::GotoFirst() {
  const std::vector<int> &roots = model_->Forest().Roots();
  // An empty forest leaves the focus as it is.
  if (!roots.empty()) SetFocusedNode(roots.front());
}

QString TnmqDBTreeList::GetStatusText() const {
  const int node = FocusedNode();
  if (node < 0 || !datasource_ || !datasource_->DataSet()) return {};
  // The depth-first position counts from 0, so the third node of ten records shows "3/10 Sätze".
  const int position = model_->Forest().DepthFirstPosition(node);
  return QStringLiteral("%1/%2 Sätze").arg(position + 1).arg(datasource_->DataSet()->RecordCount());
}

bool TnmqDBTreeList::LocateNode(int node) { return node >= 0 && LocateRow(model_->Forest().Node(node)); }

bool TnmqDBTreeList::RowHoldsNode(const TnmqTreeNode &node) const {
  const TDataSet *ds = datasource_ ? datasource_->DataSet() : nullptr;
  const TField *key = ds ? ds->FindField(keyField_) : nullptr;
  // Checks, without moving the cursor, that the row the node was built from still holds its key;
  // false when there is no data set or key field.
  return key && ds->ViewRowValue(node.row, key).ToString() == node.key;
}

bool TnmqDBTreeList::LocateRow(const TnmqTreeNode &node) {
  TDataSet *ds = datasource_ ? datasource_->DataSet() : nullptr;
  if (!ds) return false;
  // Cheapest first: the current record, then the node's own row if it still holds the key, then a
  // locate by key.
  if (datasource_->asString(keyField_) == node.key) return true;
  if (RowHoldsNode(node)) {
    ds->SetRecNo(node.row + 1);
    return true;
  }
  return datasource_->locate(keyField_, Variant(node.key));
}

QString TnmqDBTreeList::CalcCode(int node) {
  const TnmqTreeForest &forest = model_->Forest();
  const int parent = forest.Node(node).parent;
  // The current record's TV_POS made 1-based, together with the sibling count, gives the position
  // text; a root's code is that text alone.
  const QString position =
      treePositionText(datasource_->AsInteger(QStringLiteral("TV_POS")) + 1, int(forest.Children(parent).size()));
  if (parent < 0) return position;
  // The parent's code as its row holds it now, read without moving there.
  if (RowHoldsNode(forest.Node(parent))) {
    TDataSet *ds = datasource_->DataSet();
    return ds->ViewRowValue(forest.Node(parent).row, ds->FindField(QStringLiteral("TV_CODE"))).ToString() + position;
  }
  // Otherwise the record is kept by ID while the parent is located under disabled controls, and
  // the ID brings the cursor back to the node's row.
  datasource_->saveID(keyField_);
  datasource_->disableControls();
  const bool found = datasource_->locate(keyField_, Variant(forest.Node(node).parentKey));
  const QString parentCode = found ? datasource_->asString(QStringLiteral("TV_CODE")) : QString();
  datasource_->enableControls();
  datasource_->resetID();
  // With the parent not found, a warning is logged and the code is the position only.
  if (!found) {
    LogInternalWarning(QStringLiteral("TnmqDBTreeList.CalcTV_Code : Parent-Knoten konnte nicht lokalisiert werden"), this);
    return position;
  }
  return parentCode + position;
}

void TnmqDBTreeList::CalcTreeFields(int node, TnmqTreeFieldSet fields) {
  if (node < 0 || !datasource_) return;
  // Each tree field is written on the node's own record, so that record must be current.
  if (!LocateNode(node)) {
    LogInternalWarning(QStringLiteral("TnmqDBTreeList.CalcTreeFields : Datensatz nicht gefunden "
                                      "(Hinweis : LoadAllRecords evtl. setzen ?" "?)"),
                       this);
    return;
  }
  const TnmqTreeForest &forest = model_->Forest();
  const auto wanted = [&](int member, const char *field) {
    // fields 0 means all of them; each one also needs to exist in the data set.
    return (fields == 0 || (fields & member)) && datasource_->FindField(QString::fromLatin1(field));
  };
  const auto write = [&](const char *field, int value) {
    // Posts only when asInteger answers true.
    if (datasource_->asInteger(QString::fromLatin1(field), value)) datasource_->post();
  };
  if (wanted(tfTV_LVL, "TV_LVL")) write("TV_LVL", forest.Depth(node));
  // TV_HC is 1 with children and 0 without.
  if (wanted(tfTV_HC, "TV_HC")) write("TV_HC", forest.Node(node).children.empty() ? 0 : 1);
  if (wanted(tfTV_POS, "TV_POS")) write("TV_POS", forest.SiblingIndex(node));
  // CalcCode reads TV_POS from the current record, so TV_CODE needs that field.
  if (wanted(tfTV_CODE, "TV_CODE") && datasource_->FindField(QStringLiteral("TV_POS"))) {
    const QString code = CalcCode(node);
    if (datasource_->asString(QStringLiteral("TV_CODE"), code)) datasource_->post();
  }
  // TV_OWN is only reported, never computed.
  if (fields & tfTV_OWN)
    LogInternalWarning(QStringLiteral("TnmqDBTreeList.CalcTreeFields : Neuberechnung TV_OWN ist nicht geplant/implementiert"), this);
}

void TnmqDBTreeList::RecalcSiblings(int node) {
  if (node < 0) return;
  const TnmqTreeForest &forest = model_->Forest();
  // A copy of the sibling list, so the loop does not depend on the forest while rows are written.
  for (int sibling : std::vector<int>(forest.Children(forest.Node(node).parent)))
    CalcTreeFields(sibling, tfTV_LVL | tfTV_HC | tfTV_POS | tfTV_CODE);
}

void TnmqDBTreeList::ReCalcTreeFieldsAll() {
  if (!datasource_) return;
  const QString focused = FocusedKey();
  // The focused key (not the node index) and the scroll position are restored afterwards.
  const int top = view_->verticalScrollBar()->value();
  hourGlassOn();
  // The nodes stay as they are while their rows are written.
  datasource_->disableControls();
  try {
    for (int node : model_->Forest().DepthFirst()) CalcTreeFields(node, 0);
  } catch (...) {
    datasource_->enableControls();
    hourGlassOff();
    throw;
  }
  datasource_->enableControls();
  SetFocusedNode(model_->Forest().FindKey(focused));
  view_->verticalScrollBar()->setValue(top);
  hourGlassOff();
}

void TnmqDBTreeList::ExecForAll(bool allRoots, bool recursive, const TnmqTreeNodeProc &callback, bool skipStartLevel,
                                int maxDepth, int startNode, bool childrenFirst) {
  TDataSet *ds = datasource_ ? datasource_->DataSet() : nullptr;
  const int focused = FocusedNode();
  if (!ds || !ds->Active() || focused < 0) return;
  // The walk uses its own copy of the forest.
  const TnmqTreeForest forest = model_->Forest();  // the walk survives rebuilds by the call-back
  // allRoots starts from every root; otherwise from startNode, or from the focused node when
  // startNode is negative.
  const std::vector<int> starts = allRoots ? forest.Roots() : std::vector<int>{startNode < 0 ? focused : startNode};
  datasource_->disableControls();
  // Brings the cursor back to the focused node's row, then enables the controls, which rebuilds
  // once.
  const auto restore = [&] {
    LocateRow(forest.Node(focused));
    datasource_->enableControls();
  };
  try {
    walkTree(forest, starts, {recursive, skipStartLevel, maxDepth, childrenFirst}, [&](int node, bool &stop) {
      // A node whose row cannot be found is skipped with a warning; the call-back gets the
      // datasource on the node's row, its key and parent values, and the stop flag.
      if (!LocateRow(forest.Node(node))) {
        LogInternalWarning(QStringLiteral("ExecForAll :  Node nicht gefunden"), this);
        return;
      }
      callback(datasource_, node, datasource_->asVariant(keyField_), datasource_->asVariant(parentField_), stop);
    });
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TnmqDBTreeList::MoveNodes(int attach, TnmqTreeAttachMode mode, const std::vector<int> &nodes, bool isCopy,
                               bool ctrl) {
  // Without Ctrl the mode is always insert.
  if (!ctrl) mode = tlamInsert;
  // The copy holds node indices that stay valid after the rows change.
  const TnmqTreeForest forest = model_->Forest();  // the nodes as they were before the rows change
  if (!datasource_ || nodes.empty() || attach < 0) return;
  const int moved = nodes.front();
  const std::vector<int> &siblings = forest.Children(forest.Node(moved).parent);
  const int at = forest.SiblingIndex(moved);
  // If the attach node is the moved node's next sibling (for example moved at index 2, attach at
  // index 3 under the same parent), nothing is done.
  if (at + 1 < int(siblings.size()) && siblings[size_t(at) + 1] == attach) return;  // already in place
  // A node moved under itself or one of its children would leave the tree.
  if (!isCopy && !CanHang(moved, mode == tlamInsert ? forest.Node(attach).parent : attach)) return;
  QString focusKey = forest.Node(moved).key;
  const int top = view_->verticalScrollBar()->value();
  hourGlassOn();
  // The rows are written under disabled controls; the nodes follow them
  // once, then the siblings of both places are renumbered, again at once.
  const auto underDisabledControls = [this](const std::function<void()> &write) {
    datasource_->disableControls();
    try {
      write();
    } catch (...) {
      datasource_->enableControls();
      hourGlassOff();
      throw;
    }
    datasource_->enableControls();
  };
  underDisabledControls([&] {
    // The rows are written only if the attach row is found; otherwise the focus stays on the moved
    // key.
    if (LocateRow(forest.Node(attach))) focusKey = WriteMove(forest, attach, mode, moved, isCopy);
  });
  // The enableControls between the two blocks rebuilds the forest that RecalcAfterMove reads.
  underDisabledControls([&] { RecalcAfterMove(forest, moved, focusKey, isCopy); });
  // Found by key, because the rebuild changed the node indices.
  SetFocusedNode(model_->Forest().FindKey(focusKey));
  hourGlassOff();
  view_->verticalScrollBar()->setValue(top);
}

// Steps 4 to 6 of a move on the attach node's row: the new position (the
// siblings from the attach node on renumbered, or the attach node made a
// folder), then the moved row or a new copy with parent and position.
// Answers the key of the row to focus.
QString TnmqDBTreeList::WriteMove(const TnmqTreeForest &forest, int attach, TnmqTreeAttachMode mode, int moved,
                                  bool isCopy) {
  const QString &sortField = nmqTreeFieldParams.SortFieldName;
  // A root's parent is stored as "-1".
  const QString attachParent = forest.Node(attach).parent < 0 ? QStringLiteral("-1") : forest.Node(attach).parentKey;
  const QString newParent = mode == tlamInsert ? attachParent : forest.Node(attach).key;
  int position;
  if (mode == tlamInsert) {
    // The caller located the attach row, so its sort value becomes the new position; the moved
    // node is skipped while its siblings are renumbered, because it gets its position below.
    position = datasource_->AsInteger(sortField);
    for (const auto &[node, value] : renumberForInsert(forest, attach, moved, position))
      if (node != moved && LocateRow(forest.Node(node)) && datasource_->asInteger(sortField, value)) datasource_->post();
  } else {
    // Posts when TvImgClear answers true; the new position is the last one, so with three children
    // it is 3.
    if (datasource_->TvImgClear()) datasource_->post();
    position = int(forest.Node(attach).children.size());
  }
  QString focusKey = forest.Node(moved).key;
  if (isCopy) {
    // A child mode puts the copy under the target, as its position says.
    LocateRow(forest.Node(attach));
    // The copy becomes the current record, and its key becomes the focus.
    datasource_->appendnmqTree(mode == tlamInsert ? 1 : 0, 0);
    focusKey = datasource_->asString(keyField_);
  } else {
    LocateRow(forest.Node(moved));
  }
  // Parent and position go onto the current record: the moved row or the new copy.
  datasource_->asString(parentField_, newParent);
  datasource_->asInteger(sortField, position);
  datasource_->post();
  if (isCopy) {
    // The copy gets the remembered copy values and is posted again.
    fieldsPutValues(datasource_->DataSet(), copyNames_, -1, copyValues_);
    datasource_->post();
  }
  return focusKey;
}

// Step 7 of a move on the rebuilt nodes: the siblings at the new place and
// the new parent's TV_HC; for a move also the siblings left behind (when
// they are others) and the old parent's TV_HC.
void TnmqDBTreeList::RecalcAfterMove(const TnmqTreeForest &before, int moved, const QString &focusKey, bool isCopy) {
  const TnmqTreeForest &now = model_->Forest();
  // The moved or copied node is found again by key in the rebuilt forest.
  const int node = now.FindKey(focusKey);
  RecalcSiblings(node);
  // The new parent's TV_HC; for a root the parent is -1 and CalcTreeFields returns at once.
  if (node >= 0) CalcTreeFields(now.Node(node).parent, tfTV_HC);
  if (isCopy) return;
  int reference = -1;
  if (before.Node(moved).parent >= 0) {
    const int oldParent = now.FindKey(before.Node(moved).parentKey);
    // The old parent's first remaining child stands for the siblings left behind; an old parent
    // with no children left only gets its TV_HC.
    if (oldParent >= 0 && !now.Children(oldParent).empty()) reference = now.Children(oldParent).front();
    CalcTreeFields(oldParent, tfTV_HC);
  } else if (!now.Roots().empty()) {
    reference = now.Roots().front();
  }
  // The siblings left behind are renumbered only when they are a different group from the new
  // place, so no group is done twice.
  if (reference >= 0 && (node < 0 || now.Node(reference).parent != now.Node(node).parent)) RecalcSiblings(reference);
}

// ---- Enabled state -----------------------------------------------------------------------

// Disabled, the tree stays usable for reading: it is coloured, read-only
// and its edit-allowed flag is off.
void TnmqDBTreeList::SetControlEnabled(bool enabled) {
  const TColor colour = fixListViewColour(view_);
  // The first call records the colour and read-only flag of the enabled tree; later calls restore
  // them.
  if (!enabledOnce_) {
    enabledOnce_ = true;
    rememberedColor_ = colour;
    enabledReadOnly_ = options_.Contains(nmqReadOnly);
  }
  TNmqGridOptions options = options_;
  if (enabled) {
    paintListViewEnabled(view_, true, rememberedColor_);
    bCtrlEnabled = true;
    // Enabling restores the read-only state recorded on the first call.
    enabledReadOnly_ ? options.Include(nmqReadOnly) : options.Exclude(nmqReadOnly);
  } else {
    paintListViewEnabled(view_, false, rememberedColor_);
    bCtrlEnabled = false;
    // bCtrlEnabled being false also turns editing off once SetnmqTreeOptions reapplies the view
    // settings.
    options.Include(nmqReadOnly);
  }
  SetnmqTreeOptions(options);
}
