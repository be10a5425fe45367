// The grid's command set as data: the table of its actions (name, kind,
// caption, hint, image, shortcut) in the order the grid creates them, and
// the rules by which CheckActions sets their enabled and checked states
// from a snapshot of the grid's options, data and view. Pure values, so
// the rules are tested as a table without widgets.
#pragma once

#include <QString>
#include <optional>
#include <vector>

// One row of the action table. gridAction: made by the one-call
// constructor as a TnmqGridAction; the others are plain actions given the
// same attributes. shortcut: Qt modifiers | key, 0 for none.
struct TnmqGridActionDef {
  const char *name;
  bool gridAction;
  const char *caption;  // UTF-8
  const char *hint;     // UTF-8
  int imageIndex;
  int shortcut;
};

// Every action of a grid, in creation order.
const std::vector<TnmqGridActionDef> &gridActionTable();
// The category of every grid action, as the forms list it.
QString gridActionCategory();

// What CheckActions looks at, collected from the grid.
struct TnmqGridActionSnapshot {
  bool dataSourceActive = false;
  bool hasData = false;      // the datasource has records
  bool loadAll = false;      // IsLoadAllRecords
  bool ctrlEnabled = true;   // bCtrlEnabled
  bool debugger = false;     // a debugger is attached
  bool toolbarNew = false, toolbarDelete = false;
  bool sortable = false, filterable = false, groupable = false, canMove = false;
  bool lfdNrActive = false;  // the datasource's running number is active
  int sortedColumns = 0;
  int groupedColumns = 0;
  bool userFilterActive = false;
  bool columnFiltering = false;  // the auto-filter row shows
  bool groupByBox = false;
  bool groupFootersShown = false;
  bool columnAutoWidth = false;
  bool popupSwitch = true;   // popups allowed on a disabled grid
  bool popupIsMenu = true;   // the grid's popup is a menu
};

// The state one rule gives an action (or a menu item, by caption).
// Unset members stay as they are.
struct TnmqActionState {
  QString name;  // action name, or the caption of a menu item when menuItem
  bool menuItem = false;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<bool> visible;
};

// Collects the states that a set of rules gives; shared by the grid's and
// the tree list's CheckActions.
class TnmqActionStateList {
 public:
  void enable(const char *name, bool enabled) { add(name, enabled, {}); }
  // Checked follows the view only while the action is enabled.
  void enableChecked(const char *name, bool enabled, bool checked) {
    add(name, enabled, enabled ? std::optional<bool>(checked) : std::nullopt);
  }
  void add(const char *name, std::optional<bool> enabled, std::optional<bool> checked,
           std::optional<bool> visible = {}) {
    states_.push_back({QString::fromLatin1(name), false, enabled, checked, visible});
  }
  void item(const char *caption, bool enabled) {
    states_.push_back({QString::fromLatin1(caption), true, enabled, {}, {}});
  }
  std::vector<TnmqActionState> take() { return std::move(states_); }

 private:
  std::vector<TnmqActionState> states_;
};

// The states of CheckActions' step 2; empty when the datasource is not
// active. Actions the rules do not name keep their state.
std::vector<TnmqActionState> gridActionStates(const TnmqGridActionSnapshot &s);
