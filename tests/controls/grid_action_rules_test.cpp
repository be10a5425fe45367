// The grid's action table, the state rules of CheckActions and the popup
// menu plan, as tables.
#include "controls/grid_action_rules.h"
#include "controls/grid_menu_plan.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QSet>
#include <map>

namespace {

// The table must hold 48 distinct names. Each name is checked against the set before it is
// inserted, so a duplicate fails with its own name. This matters for the map built next, where a
// duplicate would silently replace the earlier row. The spot checks then compare single rows
// character for character: the delete row's caption, shortcut and grid flag, the config shortcut,
// the context menu's image index, the running-number flag and the extend-mode hint.
TEST(GridActionTableTest, NamesAreUniqueAndKeyRowsAreExact) {
  QSet<QString> names;
  for (const TnmqGridActionDef &def : gridActionTable()) {
    EXPECT_FALSE(names.contains(QString::fromLatin1(def.name))) << def.name;
    names.insert(QString::fromLatin1(def.name));
  }
  EXPECT_EQ(gridActionTable().size(), 48u);
  EXPECT_EQ(gridActionCategory(), "beabeiten");
  std::map<QString, const TnmqGridActionDef *> byName;
  for (const TnmqGridActionDef &def : gridActionTable()) byName[QString::fromLatin1(def.name)] = &def;
  const TnmqGridActionDef &del = *byName["actGrid99Del"];
  EXPECT_EQ(QString::fromUtf8(del.caption), "Löschen");
  EXPECT_EQ(QKeySequence(del.shortcut), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
  EXPECT_FALSE(del.gridAction);
  EXPECT_EQ(QKeySequence(byName["actGrid99GridConfig"]->shortcut), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  EXPECT_EQ(byName["actnmqGridKontextMenu"]->imageIndex, 99);
  EXPECT_TRUE(byName["actnmqGridfdNrDown"]->gridAction);
  EXPECT_EQ(QString::fromUtf8(byName["actnmqGridExtendMode"]->hint),
            "Lädt alle Daten komplett in das Grid, um erweiterte Funktionenwie Gruppieren und Summieren zu ermöglichen");
}

// 1 means on, 0 means off, and -1 means the rules leave that property alone.
struct Expect {
  const char *name;
  int enabled;  // -1: untouched
  int checked;  // -1: untouched
};

// Menu items are keyed with a "menu:" prefix, so a submenu entry such as "menu:Summen" cannot
// collide with an action of the same name. If two states share a key, the later one wins.
std::map<QString, TnmqActionState> statesOf(const TnmqGridActionSnapshot &s) {
  std::map<QString, TnmqActionState> map;
  for (const TnmqActionState &state : gridActionStates(s)) map[(state.menuItem ? "menu:" : "") + state.name] = state;
  return map;
}

// A missing state and an unset optional both fold to -1, so "untouched" compares the same in
// either case. Otherwise the optional's bool becomes 0 or 1. The scenario text and action name
// label each failure.
void check(const TnmqGridActionSnapshot &s, std::initializer_list<Expect> expects, const char *scenario) {
  const auto states = statesOf(s);
  for (const Expect &e : expects) {
    const auto it = states.find(QString::fromLatin1(e.name));
    const int enabled = it == states.end() || !it->second.enabled ? -1 : int(*it->second.enabled);
    const int checked = it == states.end() || !it->second.checked ? -1 : int(*it->second.checked);
    EXPECT_EQ(enabled, e.enabled) << scenario << ": " << e.name;
    EXPECT_EQ(checked, e.checked) << scenario << ": " << e.name;
  }
}

// This is the baseline each scenario alters: an active source with data in load-all mode that may
// sort, filter and group, with no toolbar, moving or debugger options.
TnmqGridActionSnapshot showGrid() {
  TnmqGridActionSnapshot s;
  s.dataSourceActive = s.hasData = s.loadAll = true;
  s.sortable = s.filterable = s.groupable = true;
  return s;
}

// An inactive data source yields no states at all. Each later scenario changes one group of
// snapshot fields and checks only the listed actions.
TEST(GridActionRulesTest, StatesFollowOptionsDataAndView) {
  TnmqGridActionSnapshot inactive = showGrid();
  inactive.dataSourceActive = false;
  EXPECT_TRUE(gridActionStates(inactive).empty());

  // Without nmqToolbarNew the new action is off although no panel shows.
  check(showGrid(), {{"actGrid99New", 0, -1}, {"actGrid99Del", 0, -1}, {"actnmqGridEdit", 1, -1},
                     {"actGrid99SortCurrField", 1, -1}, {"actGrid99SortAdd", 0, -1},
                     {"actGrid99FilterBy", 1, 0}, {"actGrid99FilterDel", 0, -1},
                     {"actnmqGridGroupPanel", 1, 0}, {"actnmqGridGroupAdd", 0, -1},
                     {"actnmqGridExtendMode", 1, 1}, {"menu:Summen", 1, -1}, {"actnmqGridSummeCurrent", 1, -1},
                     {"actGrid99InternalConfig", 0, -1}, {"actnmqGridCutNode", -1, -1}},
        "show grid");

  // Grid mode (not all records): sorting, grouping, summaries and the
  // auto-filter are off; the extend mode is on and unchecked.
  TnmqGridActionSnapshot gridMode = showGrid();
  // Without loadAll the grid is in grid mode, which the rules treat as the opposite of extend
  // mode.
  gridMode.loadAll = false;
  gridMode.columnFiltering = true;  // keeps its check while disabled
  check(gridMode, {{"actGrid99SortCurrField", 0, -1}, {"actnmqGridGroupPanel", 0, -1},
                   {"actnmqGridGroupCurrent", 0, -1}, {"actGrid99FilterBy", 0, -1},
                   {"actnmqGridSummeAnzahl", 0, -1}, {"menu:Gruppensummen", 0, -1},
                   {"actnmqGridExtendMode", 1, 0}, {"actGrid99FilterCurrField", 1, -1},
                   {"actGrid99FilterDel", 1, -1}},
        "grid mode");

  // The grid is grouped by one column, sorted by two and shows the group-by box. Group add, group
  // sums and removing the sort are available, and the group panel is checked. Extend mode is
  // disabled but stays checked. The fit-columns check follows columnAutoWidth while its enabled
  // state is left alone.
  TnmqGridActionSnapshot grouped = showGrid();
  grouped.groupedColumns = 1;
  grouped.sortedColumns = 2;
  grouped.groupByBox = true;
  grouped.columnAutoWidth = true;
  grouped.groupFootersShown = true;
  check(grouped, {{"actnmqGridGroupAdd", 1, -1}, {"actnmqGridGroupSumAvg", 1, -1}, {"actnmqGridGroupSumDel", 1, -1},
                  {"actnmqGridGroupPanel", 1, 1}, {"actnmqGridExtendMode", 0, 1},
                  {"actGrid99FitColumnsInGrid", -1, 1}, {"actnmqGridSortDelete", 1, -1}},
        "grouped");

  // The snapshot starts from defaults, so loadAll and sortable are off. It turns on the new and
  // delete buttons, moving with an active running number, the debugger and a user filter.
  TnmqGridActionSnapshot editing;
  editing.dataSourceActive = editing.hasData = true;
  editing.toolbarNew = editing.toolbarDelete = editing.canMove = editing.lfdNrActive = true;
  editing.debugger = true;
  editing.userFilterActive = true;
  editing.filterable = true;
  check(editing, {{"actGrid99New", 1, -1}, {"actGrid99Del", 1, -1}, {"actnmqGridLfdNrUp", 1, -1},
                  {"actnmqGridReorgLfdNr", 1, -1}, {"actGrid99InternalConfig", 1, -1},
                  {"actGrid99FilterAdd", 1, -1}, {"actnmqGridKontextMenu", 1, -1}},
        "editing");
  // The debugger flag also makes the internal config action visible, not only enabled.
  EXPECT_EQ(statesOf(editing)["actGrid99InternalConfig"].visible, true);

  // This copy of the editing snapshot switches the control and the popup switch off and drops the
  // data. The entry, user and running-number actions, the context menu and filter add all go off.
  TnmqGridActionSnapshot disabled = editing;
  disabled.ctrlEnabled = false;
  disabled.popupSwitch = false;
  disabled.hasData = false;
  check(disabled, {{"actGrid99New", 0, -1}, {"actnmqGridUser2", 0, -1}, {"actnmqGridfdNrDown", 0, -1},
                   {"actnmqGridKontextMenu", 0, -1}, {"actGrid99FilterAdd", 0, -1}},
        "disabled, empty");
}

}  // namespace

namespace {

// A separator becomes "-", so the order and the separators compare as one list.
QStringList planNames(const TnmqGridMenuInputs &in) {
  QStringList names;
  for (const TnmqGridMenuEntry &entry : gridMenuPlan(in)) names << (entry.kind == TnmqGridMenuEntry::Separator ? "-" : entry.name);
  return names;
}

// A filter grid gets only its three insert and delete entries and its own menu name. A plain grid
// leaves out the editing, running-number and internal-config submenus. With all three inputs on,
// editing sits at index 2, the running number at 3, and internal config comes third from last.
TEST(GridMenuPlanTest, SubMenusFollowMovingRunningNumberAndDebugger) {
  TnmqGridMenuInputs filterGrid;
  filterGrid.filterGrid = true;
  EXPECT_EQ(planNames(filterGrid),
            (QStringList{"popnmqFilterGridInsert", "popnmqFilterGridDelete", "popnmqFilterGridDeleteAll"}));
  EXPECT_EQ(gridPopupMenuName(true), "popupmenuFilterGrid");
  TnmqGridMenuInputs plain;
  EXPECT_FALSE(planNames(plain).contains("popnmqGridEditieren"));
  EXPECT_FALSE(planNames(plain).contains("popnmqGridLfdNr"));
  EXPECT_FALSE(planNames(plain).contains("popGrid99InternalConfig"));
  TnmqGridMenuInputs all;
  all.canMove = all.runningNumberField = all.debugger = true;
  const QStringList names = planNames(all);
  EXPECT_EQ(names.indexOf("popnmqGridEditieren"), 2);
  EXPECT_EQ(names.indexOf("popnmqGridLfdNr"), 3);
  EXPECT_EQ(names.mid(names.size() - 3),
            (QStringList{"popGrid99InternalConfig", "popnmqGridExtendMode", "popGrid99GridConfig"}));
  // Index 3 is the running-number submenu asserted above. Its third item, at index 2, is the
  // move-down entry, which is bound to actnmqGridfdNrDown.
  const TnmqGridMenuEntry lfdNr = gridMenuPlan(all)[3];
  EXPECT_EQ(lfdNr.caption, "Laufende Nr");
  EXPECT_EQ(lfdNr.items[2].name, "popnmqGridNachUnten");
  EXPECT_EQ(lfdNr.items[2].action, "actnmqGridfdNrDown");
}

}  // namespace
