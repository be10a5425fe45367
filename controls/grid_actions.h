// TnmqGridActions: the commands of a TnmqDBGrid: its action list, popup
// menu (its own, or a "Tabelle" sub-menu in a form's popup menu), tool
// panel, the state rules of CheckActions, ordered entries (moving, cut,
// copy and paste of an entry) and the options dialog. The grid owns one
// and calls it at the documented points (loading, focus changes, popups,
// enabling, the image list).
//
// Files: grid_actions.cpp (actions, CheckActions, diagnostics),
// control_actions.h (what it shares with the tree list's actions),
// grid_popup_menu.cpp, grid_tool_panel.cpp, grid_entries.cpp.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "controls/bit_btn.h"
#include "controls/control_actions.h"
#include "platform/variant.h"

class QPoint;
class TImageList;
class TnmqDBGrid;
class TRunningNumberWrites;
struct TnmqGridActionSnapshot;

class TnmqGridActions : public TnmqControlActions {
 public:
  explicit TnmqGridActions(TnmqDBGrid &grid);

  TnmqDBGrid &Grid() const { return grid_; }

  // ---- Actions ----------------------------------------------------------------
  // Creates the action list "actGrid99List1" + grid name and the actions,
  // once. They act while the focus is in the grid or its children.
  void InitActions();
  // Sets enabled and checked states from the options, data and view.
  void CheckActions() override;
  // What CheckActions looks at, read from the grid.
  TnmqGridActionSnapshot Snapshot() const;
  // The grid's image list changed: actions, menu and tool panel.
  void SetImageList(TImageList *images);

  // ---- Popup menu (grid_popup_menu.cpp) ---------------------------------------
  // Builds the menu items, once.
  void InitPopupMenu();
  // The grid became a filter grid: its popup menu and menu items go, the
  // filter-grid menu takes their place (once).
  void InitFilterGridMenu();

  // ---- Tool panel (grid_tool_panel.cpp) -----------------------------------------
  void InitToolBar();
  // Ctrl+Shift with Enter, E, N or Del runs edit, export, new or delete.
  void ToolButtonKeyDown(int key, Qt::KeyboardModifiers shift);
  void UpdateToolButtonGlyphs(bool reset);
  void RefreshToolButtons();

  // ---- Commands -------------------------------------------------------------------
  // The options dialog; OnAfterConfig when it was confirmed.
  void ShowConfig();
  // The view settings and the grid's state as lines of the debug window.
  void ShowInternalConfig();
  // The lines that ShowInternalConfig writes.
  QStringList InternalConfigLines() const;
  void ToggleLoadAllRecords();
  void ToggleFitColumnsInGrid();

  // ---- Ordered entries (grid_entries.cpp) ---------------------------------------
  // The grid shows the entries sorted ascending by the running number; else
  // false, and with showMessages an information box with text first.
  bool CheckLfdNrSorted(bool showMessages, const QString &text);
  // 0 first, 1 prior, 2 next, 3 last: swaps the running numbers with the
  // neighbour; -1 when the check refused or a post failed (the numbers
  // then stay as they were).
  int MoveEntry(int direction);
  void ReorgLfdNr();
  void CutCurrentNode();
  void CopyCurrentNode();
  // False when a post of the paste was refused (the first refused post
  // ends it); true otherwise, also when there was nothing to paste.
  bool PasteNode();
  // An entry is remembered for pasting.
  bool HasClipEntry() const { return clipMode_ != ClipNone; }
  // Dragging an entry onto another: the focused record when the drag starts
  // (none while a column is grouped), whether a drop is accepted, and the
  // drop, which moves the start entry to the focused one.
  void DoStartDrag();
  bool DragOver() const;
  void DoEndDrag();

 private:
  enum ClipMode { ClipNone, ClipCut, ClipCopy };
  void createAction(const struct TnmqGridActionDef &def);
  void runCommand(const QString &name);
  void applyStates(const TnmqGridActionSnapshot &snapshot);
  void buildItems();
  void addToolButton(const QString &name, const char *action);
  QString runningNumberField() const;
  Variant keyValue() const;
  bool pasteCut();
  // Moves the entry with movedKey from view index from to the place of the
  // entry targetKey at view index to, walking the running-number order;
  // false when the datasource could not.
  bool moveEntryTo(const QString &movedKey, int from, int to, const QString &targetKey);
  bool pasteCopy();
  bool makeRoomAt(TRunningNumberWrites &writes, int place);

  TnmqDBGrid &grid_;
  QPointer<TnmqBitBtn> userButtons_[3];
  // The remembered entry of a cut or copy.
  ClipMode clipMode_ = ClipNone;
  int clipViewIndex_ = -1;
  Variant clipKey_;
  int clipLfdNr_ = 0;
  Variant dragStartKey_;
  int dragStartIndex_ = -1;
  QHash<QString, Variant> copyBuffer_;
};
