// TnmqDBTreeList: the framework's data-aware tree list. The rows of a
// TnmqDatasource shown as a tree by key and parent field (root -1), with the
// grid's data model and sort proxy underneath; the focused node and the
// dataset's cursor follow each other; the tree fields TV_LVL, TV_HC, TV_POS
// and TV_CODE are recalculated from the tree; ExecForAll walks the nodes.
// Mode and options map onto the view (tree_options.h); nodes move through
// a one-node clipboard and by drag and drop within the tree, always by
// writing their rows' parent and sort fields.
//
// Files: db_tree_list.cpp (construction, options, sorting, tree fields,
// moves, enabling), tree_node_ops.cpp (entries, clipboard, drag and drop,
// keys), tree_search.cpp, tree_layout.cpp, tree_print.cpp, tree_view.*,
// tree_models.* and tree_forest.*.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/control_interfaces.h"
#include "controls/grid_models.h"
#include "controls/grid_tree_lib.h"
#include "controls/grid_types.h"
#include "controls/tree_options.h"
#include "platform/ui/tcolor.h"
#include "platform/variant.h"

class QMimeData;
class QPrinter;
class QTreeView;
class TnmqTreeView;
class TnmqDBGrid;
class TnmqDatasource;
class TnmqTreeModel;
class TnmqTreeListLink;
class TnmqTreeForest;
struct TnmqTreeNode;
class TnmqTreeActions;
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

// Before printing: the printer stands for the report link; done skips it.
using TnmqTreePrintNotifyEvent = std::function<void(QObject *sender, QPrinter *printer, bool &done)>;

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
  QString ColumnFieldName(int index) const { return fields_.value(index); }
  QString ColumnCaption(int index) const { return captions_.value(index); }
  void SetColumnCaption(int index, const QString &caption);
  void ClearColumns();
  // Siblings sorted by these columns (outermost first); empty: row order.
  void SetSortKeys(std::vector<TnmqGridSortKey> keys);

  QTreeView *View() const;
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
  bool IsVScrollBarVisible() const;

  // ---- Tree fields and walks ------------------------------------------------------
  void CalcTreeFields(int node, TnmqTreeFieldSet fields);
  void RecalcSiblings(int node);
  void ReCalcTreeFieldsAll();
  // Moves (or copies) the first of nodes before attach (tlamInsert, always
  // without ctrl) or under it, writing the parent and sort fields; the
  // tree follows from the rows.
  void MoveNodes(int attach, TnmqTreeAttachMode mode, const std::vector<int> &nodes, bool isCopy, bool ctrl);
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

  // ---- Mode, options and properties (tree_options.h) -------------------------
  TnmqGridModus nmqTreeModus() const { return modus_; }
  // Stores the mode, applies the base settings and the mode's options; a
  // value outside 0 to 3 stays stored and raises the internal error.
  void SetnmqTreeModus(int value);
  TNmqGridOptions nmqTreeOptions() const { return options_; }
  void SetnmqTreeOptions(TNmqGridOptions value);
  bool nmqResetTreeOptions() const { return false; }
  void SetnmqResetTreeOptions(bool) {}
  const TnmqTreeViewSettings &ViewSettings() const { return settings_; }
  // Sort field (SortFieldName "TV_POS") and image entries kept for the forms.
  TnmqTreeFieldParams nmqTreeFieldParams;
  TnmqToolbarOptions nmqToolbarOptions;
  bool nmqShowAsGrid = false;  // stored for the forms, no effect
  bool &ShowAsGrid() { return nmqShowAsGrid; }
  QString PrintTitle;
  bool NodeClipboardEnabled = true;
  // The edit-allowed flag: false while the tree is disabled.
  bool bCtrlEnabled = true;

  TnmqGridNotifyEvent OnBeforeNewEntry, OnAfterNewEntry, OnBeforeDelEntry, OnAfterDelEntry;
  TnmqGridNotifyEvent OnBeforeEditEntry, OnAfterEditEntry, OnBeforeClipPaste, OnAfterClipPaste;
  TnmqGridNotifyEvent OnUserAction1, OnUserAction2, OnUserAction3, OnSelectAll, OnAfterSetOptions;
  TnmqTreePrintNotifyEvent OnBeforePrint;
  std::function<void(QObject *sender)> OnSortChange;  // for the forms; the tree does not raise it
  // Raised when another node (or none) got the focus, after the cursor
  // followed it; not for a rebuild that keeps the focused node.
  std::function<void(QObject *sender)> OnFocusedNodeChanged;
  // A drag of this tree over node: the form may refuse it (accept false).
  std::function<void(QObject *sender, int node, bool &accept)> OnDragOver;

  // ---- Sorting within the siblings ------------------------------------------
  // The column of the sort field ascending when no column is sorted and
  // the field parameters switch the sort field on.
  void EnsureSortFieldOrder();
  bool IsSortedBySortField() const;
  void SortByCurrentColumn();
  void AddSortByCurrentColumn();
  void ClearSortOrder();
  // The column bound to the field (case ignored), -1 without one.
  int ColumnByFieldName(const QString &fieldName) const;
  const std::vector<TnmqGridSortKey> &SortKeys() const { return sortKeys_; }

  // ---- Entries ----------------------------------------------------------------
  virtual void DoNewEntry();
  virtual void DoDelEntry();
  virtual void DoEditEntry();
  virtual void DoUserAction1();
  virtual void DoUserAction2();
  virtual void DoUserAction3();
  virtual void InternalNew();
  virtual void InternalDelete(bool hard);
  virtual void InternalEdit() {}
  virtual void InternalUserAction1() {}
  virtual void InternalUserAction2() {}
  virtual void InternalUserAction3() {}
  void NewSubEntry();
  void SelectAll();
  QString GetFocusedCellText(bool copyToClipboard);

  // ---- Node clipboard and drag and drop ---------------------------------------
  void CutCurrentNode();
  void CopyCurrentNode();
  void PasteNode();
  // The remembered node's key, empty when none; whether it was cut.
  QString ClipboardKey() const { return clipKey_; }
  bool ClipboardIsCut() const { return clipCut_; }
  // The node under a drag of this tree, -1 outside a drag.
  int DropTarget() const;

  // ---- Column widths, printing, diagnostics -----------------------------------
  int CalcOptWidthColumn(int index);
  int CalcOptWidthAllColumns();
  void PreparePrinter() {}
  void Print();
  // The HTML that Print sends to the printer: the nodes depth first,
  // indented by level.
  QString PrintHtml() const;
  void ShowInternalConfig();

  // ---- The form's interfaces ------------------------------------------------------
  void SetControlEnabled(bool enabled) override;
  QString IniFileName() const override { return iniFileName_; }
  void SetIniFileName(const QString &name) override { iniFileName_ = name; }
  bool IsTreeList() const override { return true; }
  void SetFlat(bool flat) override;
  void CopyFocusedCell() override { GetFocusedCellText(true); }
  void CheckActions() override;
  // The images of the actions, the popup menu and the tool buttons.
  void SetImageList(TImageList *images) override;
  // The pictures of the nodes by their image field (TV_IMG); the shared
  // tree node images (a folder and an entry) until a form sets its own.
  void SetNodeImages(TImageList *images);
  void InitForForm(bool) override {}
  // Layouts as ini text under the tree's name (the grid's format);
  // restoring from the ini file may add and remove columns, from a list not.
  QString LayoutText() const override;
  void SetLayoutText(const QString &text) override;
  void RestoreLayoutFromIni() override;
  void StoreLayoutToIni() override;
  void StoreLayoutToList(TStringList *list, const QString &layout);
  void RestoreLayoutFromList(TStringList *list, const QString &layout);

  // ---- Actions, popup menu and tool panel (tree_actions.h) ---------------------
  // Completes the tree once its owner has set it up: actions, popup menu,
  // the layout from the ini file, tool panel.
  void Loaded();
  void InitActions();
  void InitPopupMenu();
  void InitToolBar();
  void UpdateToolButtonGlyphs();
  void ShowContextMenuAtToolPanel();
  // The tree's command set, made on first use (a form sets its popup menu
  // there before loading).
  TnmqTreeActions *TreeActions();
  // ShowTreeOptions for the form that holds the tree; OnAfterConfig when
  // confirmed.
  void ShowConfig();
  TnmqGridNotifyEvent BeforeCheckActions, AfterCheckActions, OnAfterConfig;
  // ---- Filter grid (filter_grid.cpp) ----------------------------------------
  // The filter grid above the tree, set by SetFilterGrid.
  QPointer<TnmqDBGrid> FilterGrid;
  // Copies the columns' visibility, widths and captions to the filter grid.
  void SyncFilterColumns();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  friend class TnmqTreeListLink;
  friend class TnmqTreeView;
  void ApplySettingsToView();
  bool ActionAllows(const char *name, bool rule) const;
  QString FocusedKey() const;
  void SetDropTarget(const QString &key);
  // Whether moved may go under newParent (-1: the top level) without
  // becoming its own ancestor.
  bool CanHang(int moved, int newParent) const;
  bool IsOwnDrag(const QMimeData *mime) const;
  // The drag's answers: accepted over the point; the drop with its keys.
  bool DragOverAt(const QPoint &pos, const QMimeData *mime);
  bool DropAt(const QPoint &pos, const QMimeData *mime, Qt::KeyboardModifiers modifiers);
  void IncSearch(const QString &text);
  void OnCurrentChanged();
  bool LocateNode(int node);
  // Makes the node's row current: its own view row while that holds the
  // node's key (no search), else the row found by the key.
  bool LocateRow(const TnmqTreeNode &node);
  bool RowHoldsNode(const TnmqTreeNode &node) const;
  QString WriteMove(const TnmqTreeForest &forest, int attach, TnmqTreeAttachMode mode, int moved, bool isCopy);
  void RecalcAfterMove(const TnmqTreeForest &before, int moved, const QString &focusKey, bool isCopy);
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
  TnmqTreeView *view_;
  std::unique_ptr<TnmqTreeListLink> link_;
  bool syncing_ = false;  // the focus and the cursor do not chase each other
  // Per column: it sizes itself to its caption and cells (column_widths.h)
  // until the user or a layout sizes it; sizing_ while the tree sizes it.
  QList<bool> autoWidth_;
  bool sizing_ = false;
  void SizeColumnsToContents();
  TnmqGridModus modus_ = nmqUnspecified;
  TNmqGridOptions options_;
  TnmqTreeViewSettings settings_;
  bool enabledOnce_ = false, enabledReadOnly_ = false;
  TColor rememberedColor_ = -1;
  QString lastFocusedKey_;
  bool inEnsureSort_ = false;
  QString clipKey_, dropKey_;
  bool clipCut_ = false;
  QStringList copyNames_;
  std::vector<Variant> copyValues_;
  std::unique_ptr<TnmqTreeActions> actions_;
};
