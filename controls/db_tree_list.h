// TnmqDBTreeList: the framework's data-aware tree list. The rows of a
// TnmqDatasource shown as a tree by key and parent field (root -1), with the
// grid's data model and sort proxy underneath; the focused node and the
// dataset's cursor follow each other; the tree fields TV_LVL, TV_HC, TV_POS
// and TV_CODE are recalculated from the tree; ExecForAll walks the nodes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/control_interfaces.h"
#include "controls/grid_models.h"
#include "platform/variant.h"

class QTreeView;
class TnmqDBGrid;
class TnmqDatasource;
class TnmqTreeModel;
class TnmqTreeListLink;
class TMemIniFile;
class TStringList;

// Members of the set of tree fields to recalculate; the empty set stands
// for TV_LVL, TV_HC, TV_POS and TV_CODE.
enum TnmqTreeField { tfTV_LVL = 1, tfTV_HC = 2, tfNone = 4, tfTV_POS = 8, tfTV_CODE = 16, tfTV_OWN = 32 };
using TnmqTreeFieldSet = int;

// Where moved nodes go relative to the attach node.
enum TnmqTreeAttachMode { tlamAdd, tlamAddFirst, tlamAddChild, tlamAddChildFirst, tlamInsert };

// The call-back of ExecForAll: datasource on the node's row, the node,
// its key and parent value; setting stop ends the walk after this node.
using TnmqTreeNodeProc =
    std::function<void(TnmqDatasource *ds, int node, const Variant &key, const Variant &parent, bool &stop)>;

class TnmqDBTreeList : public QWidget, public TnmqListControl {
  Q_OBJECT

 public:
  explicit TnmqDBTreeList(QWidget *parent = nullptr);
  ~TnmqDBTreeList() override;

  // ---- Data and columns ---------------------------------------------------
  TnmqDatasource *Datasource() const { return datasource_; }
  void SetDatasource(TnmqDatasource *datasource);
  QString KeyField() const { return keyField_; }
  void SetKeyField(const QString &name);
  QString ParentField() const { return parentField_; }
  void SetParentField(const QString &name);
  void AddColumn(const QString &fieldName, const QString &caption = {});
  int ColumnCount() const { return int(fields_.size()); }
  void ClearColumns();
  QString ColumnFieldName(int index) const { return fields_.value(index); }
  QString ColumnCaption(int index) const { return captions_.value(index); }
  void SetColumnCaption(int index, const QString &caption);
  // Siblings sorted by these columns (outermost first); empty: row order.
  void SetSortKeys(std::vector<TnmqGridSortKey> keys);

  QTreeView *View() const { return view_; }
  TnmqTreeModel *Model() const { return model_; }
  // Rebuilds the nodes from the rows and focuses the cursor's node.
  void Rebuild();
  // The cursor's node got focus.
  void FocusFromCursor();

  // ---- Nodes ----------------------------------------------------------------
  // The focused node (index into the model's forest), -1 without one.
  int FocusedNode() const;
  void SetFocusedNode(int node);
  void GotoFirst();
  // "%d/%d Sätze": the focused node's depth-first position over all nodes
  // (collapsed ones included) and the record count; empty without focus.
  QString GetStatusText() const;
  int SelectedCount() const { return 0; }

  // ---- Tree fields and walks ------------------------------------------------------
  void CalcTreeFields(int node, TnmqTreeFieldSet fields);
  void RecalcSiblings(int node);
  void ReCalcTreeFieldsAll();
  // Moves (or copies) the first of nodes before attach (tlamInsert, always
  // without ctrl) or under it, writing the parent and sort fields; the
  // tree follows from the rows.
  void MoveNodes(int attach, TnmqTreeAttachMode mode, const std::vector<int> &nodes, bool isCopy, bool ctrl);
  QString SortFieldName = QStringLiteral("TV_POS");
  void ExecForAll(bool allRoots, bool recursive, const TnmqTreeNodeProc &callback, bool skipStartLevel = false,
                  int maxDepth = -1, int startNode = -1, bool childrenFirst = false);

  // ---- Search in the focused column ----------------------------------------
  // Asks for the word ("#", "*" or "?" first: contains), then FindNextMatch.
  void Search();
  // FindNextMatch with the last word in the same column, else Search.
  void SearchNext();
  // Focuses the next node (depth first, collapsed ones included) whose text
  // matches; on a miss offers a restart from the first node.
  void FindNextMatch();

  // ---- Filter grid (filter_grid.cpp) ----------------------------------------
  // The filter grid above the tree, set by SetFilterGrid.
  QPointer<TnmqDBGrid> FilterGrid;
  // Copies the columns' visibility, widths and captions to the filter grid.
  void SyncFilterColumns();

  // ---- The form's interfaces ------------------------------------------------------
  void SetControlEnabled(bool enabled) override;
  QString IniFileName() const override { return iniFileName_; }
  void SetIniFileName(const QString &name) override { iniFileName_ = name; }
  bool IsTreeList() const override { return true; }
  void SetFlat(bool) override {}
  void CopyFocusedCell() override {}
  void CheckActions() override {}
  void SetImageList(TImageList *images) override;
  void InitForForm(bool) override {}
  // Layouts as ini text under the tree's name (the grid's format);
  // restoring from the ini file may add and remove columns, from a list not.
  QString LayoutText() const override;
  void SetLayoutText(const QString &text) override;
  void RestoreLayoutFromIni() override;
  void StoreLayoutToIni() override;
  void StoreLayoutToList(TStringList *list, const QString &layout);
  void RestoreLayoutFromList(TStringList *list, const QString &layout);

 private:
  friend class TnmqTreeListLink;
  void OnCurrentChanged();
  bool LocateNode(int node);
  QString CalcCode(int node);
  int MatchFrom(const std::vector<int> &order, size_t from) const;
  void FocusMatch(int node);
  void WriteLayout(TMemIniFile &ini, const QString &layout) const;
  bool ApplyLayout(const TMemIniFile &ini, const QString &layout, bool addAndRemove);

  TnmqDatasource *datasource_ = nullptr;
  QString keyField_ = QStringLiteral("SID"), parentField_ = QStringLiteral("TV_OWN");
  QStringList fields_, captions_;
  std::vector<TnmqGridSortKey> sortKeys_;
  QString searchInput_;
  int searchColumn_ = -1;
  bool searchFromFirst_ = false;  // the search began at a first node
  QString iniFileName_;
  TnmqTreeModel *model_;
  QTreeView *view_;
  std::unique_ptr<TnmqTreeListLink> link_;
  bool syncing_ = false;  // the focus and the cursor do not chase each other
};
