// What the walkers and the standard forms ask of controls that later parts
// of the framework add (grids, tree lists, edits, lookups, splitters, the
// input dialog). Each such class implements the interfaces that fit it;
// the walkers find them with dynamic_cast and leave other widgets alone.
#pragma once

#include <QString>

class QObject;
class TImageList;

// A control with its own enabling operation (edits, grids, tree lists).
class TnmqEnableControl {
 public:
  virtual ~TnmqEnableControl() = default;
  virtual void SetControlEnabled(bool enabled) = 0;
};

// A data-aware control: "table.field" of the field it is bound to (only the
// field when the table is empty), empty when unbound.
class TnmqFieldBoundControl {
 public:
  virtual ~TnmqFieldBoundControl() = default;
  virtual QString ControlFieldName() const = 0;
};

// A control that keeps settings in an ini file (grids, tree lists,
// splitters).
class TnmqIniControl {
 public:
  virtual ~TnmqIniControl() = default;
  virtual QString IniFileName() const = 0;
  virtual void SetIniFileName(const QString &name) = 0;
};

// A grid or tree list as the forms use it.
class TnmqListControl : public TnmqEnableControl, public TnmqIniControl {
 public:
  virtual bool IsTreeList() const = 0;
  virtual void SetFlat(bool flat) = 0;
  // Copies the focused cell's text to the clipboard.
  virtual void CopyFocusedCell() = 0;
  virtual void CheckActions() = 0;
  virtual void SetImageList(TImageList *images) = 0;
  // The grid's part of the form's wiring: default events, the option to
  // load all records and the date display of its columns.
  virtual void InitForForm(bool loadAllRecords) = 0;
  // The layout as ini text ("s17_Layout" list), and its ini file.
  virtual QString LayoutText() const = 0;
  virtual void SetLayoutText(const QString &text) = 0;
  virtual void RestoreLayoutFromIni() = 0;
  virtual void StoreLayoutToIni() = 0;
};

// A control that takes the form's connection (lookup edits, the input
// dialog, data-aware lookup controls).
class TnmqConnectedControl {
 public:
  virtual ~TnmqConnectedControl() = default;
  virtual void SetFormConnection(QObject *connection) = 0;
};
