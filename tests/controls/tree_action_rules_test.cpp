// The tree list's action table, its popup-menu plan and the enabling rules
// of CheckActions, as tables.
#include "controls/tree_action_rules.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QStringList>
#include <functional>
#include <map>

namespace {

// The map keys each table entry by its name. A repeated name would overwrite the earlier one; the
// next test checks there are none.
std::map<QString, const TnmqGridActionDef *> treeActionsByName() {
  std::map<QString, const TnmqGridActionDef *> byName;
  for (const TnmqGridActionDef &def : treeActionTable()) byName[QString::fromLatin1(def.name)] = &def;
  return byName;
}

TEST(TreeActionTableTest, ThirtyOneActionsInOrderWithTheirShortcutsAndImages) {
  QStringList names;
  for (const TnmqGridActionDef &def : treeActionTable()) names << QString::fromLatin1(def.name);
  EXPECT_EQ(names.size(), 31);
  EXPECT_EQ(names.first(), "actnmqTreeWidthCurrCol");
  EXPECT_EQ(names.indexOf("actnmqTreeUser3"), 11);
  EXPECT_EQ(names.last(), "actnmqTreeCopyCell");
  // removeDuplicates returns how many names it dropped, so 0 means all 31 names are distinct.
  EXPECT_EQ(names.removeDuplicates(), 0);
  const auto byName = treeActionsByName();
  const struct {
    const char *name;
    QKeySequence shortcut;
    int image;
  } rows[] = {{"actnmqTreeSearch", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), -1},
              {"actnmqTreeSearchOn", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F3), -1},
              {"actnmqTreeNew", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), 0},
              {"actnmqTreeNewUnter", QKeySequence(Qt::CTRL | Qt::Key_U), -1},
              {"actnmqTreeEdit", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2), 15},
              {"actnmqTreeDel", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete), 1},
              {"actnmqTreePrint", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), -1},
              {"actnmqTreeCollapse", QKeySequence(Qt::CTRL | Qt::Key_Up), -1},
              {"actnmqTreeExpand", QKeySequence(Qt::CTRL | Qt::Key_Down), -1},
              {"actnmqTreeSortDel", QKeySequence(), 86},
              {"actnmqTreeKontextMenu", QKeySequence(), 99},
              {"actnmqTreeCopyCell", QKeySequence(), -1}};
  for (const auto &row : rows) {
    const TnmqGridActionDef &def = *byName.at(QString::fromLatin1(row.name));
    EXPECT_EQ(QKeySequence(def.shortcut), row.shortcut) << row.name;
    EXPECT_EQ(def.imageIndex, row.image) << row.name;
  }
  EXPECT_EQ(QString::fromUtf8(byName.at("actnmqTreeSearchOn")->hint), "Nach letztem Suchwort weitersuchen");
  EXPECT_EQ(QString::fromUtf8(byName.at("actnmqTreeExpandAll")->hint),
            "Expandiert den Baum, so daß alle Knoten sichtbar sind");
  EXPECT_EQ(QString::fromUtf8(byName.at("actnmqTreeReCalcTreeFields")->caption), "Treefelder neu berechnen (aktuell)");
}

// The plan is flattened to strings: "-" for a separator, and ">" before each item of a submenu,
// one level deep.
QStringList planNames(const std::vector<TnmqGridMenuEntry> &plan) {
  QStringList names;
  for (const TnmqGridMenuEntry &entry : plan) {
    if (entry.kind == TnmqGridMenuEntry::Separator) {
      names << "-";
      continue;
    }
    names << entry.name;
    for (const TnmqGridMenuEntry &child : entry.items) names << ">" + child.name;
  }
  return names;
}

TEST(TreeMenuPlanTest, EntryItemsOnlyWhenEditModeable) {
  const QStringList tail = {"popnmqTreeWidthCurrCol", "popnmqTreeWidthAllCol", "popnmqTreeFitColumnsInGrid", "-",
                            "popnmqTreeExpand", "popnmqTreeCollapse", "popnmqTreeExpandAll", "popnmqTreeCollapseAll",
                            "-", "popnmqTreeSearch", "popnmqTreeSearchOn", "-", "popnmqTreeSelectAll", "-",
                            "popnmqTreeOutput", ">popnmqTreePrint", ">popnmqTreeExport", "-",
                            "popnmqTreeInternalConfig", "popnmqTreeGridConfig"};
  const QStringList head = {"popnmqTreeSortCurrField", "popnmqTreeSortAdd", "popnmqTreeSortDel", "-",
                            "popnmqTreeCutNode", "popnmqTreeCopyNode", "popnmqTreePasteNode", "popnmqTreeCopyCell", "-",
                            "popnmqTreeReCalcTreeFields", "popnmqTreeReCalcTreeFieldsAll", "-"};
  // Without editing the plan is head + tail. With editing, the new, new-child and delete items
  // plus a separator sit between them.
  EXPECT_EQ(planNames(treeMenuPlan(false)), head + tail);
  const QStringList entries = {"popnmqTreeNew", "popnmqTreeNewUnter", "popnmqTreeDel", "-"};
  EXPECT_EQ(planNames(treeMenuPlan(true)), head + entries + tail);
  for (const TnmqGridMenuEntry &entry : treeMenuPlan(true)) {
    if (entry.kind == TnmqGridMenuEntry::Item) {
      // Each item's action name is "actnmqTree" followed by its own name with the 10-character
      // "popnmqTree" prefix removed.
      EXPECT_EQ(entry.action, "actnmqTree" + entry.name.mid(10));
    }
    if (entry.kind == TnmqGridMenuEntry::SubMenu) {
      // The one submenu in the plan is captioned "Ausgabe" and holds print and export.
      EXPECT_EQ(entry.caption, "Ausgabe");
    }
  }
}

// The enabled state each rule gives (-1: the rule leaves the action alone).
std::map<QString, int> enabledStates(const TnmqTreeActionSnapshot &s) {
  std::map<QString, int> states;
  // A rule that leaves enabled unset maps to -1, so left alone and disabled stay distinct.
  for (const TnmqActionState &state : treeActionStates(s)) states[state.name] = state.enabled ? int(*state.enabled) : -1;
  return states;
}

TEST(TreeActionStatesTest, RulesFollowOptionsDataAndClipboard) {
  TnmqTreeActionSnapshot none;
  none.multiSelect = true;
  // Even with no dataset, select-all is given a state, here enabled because of multiSelect.
  EXPECT_EQ(enabledStates(none), (std::map<QString, int>{{"actnmqTreeSelectAll", 1}}))
      << "without a dataset only select-all is set";

  TnmqTreeActionSnapshot all;
  all.hasDataSet = all.hasData = all.canInsert = all.canModify = all.canDelete = all.canMove = true;
  all.nodeRemembered = true;
  struct Case {
    const char *what;
    std::function<void(TnmqTreeActionSnapshot &)> change;
    std::map<QString, int> changed;  // states that differ from all on
  };
  const Case cases[] = {
      {"all on", [](TnmqTreeActionSnapshot &) {}, {}},
      {"no data",
       [](TnmqTreeActionSnapshot &s) { s.hasData = false; },
       {{"actnmqTreeDel", 0}, {"actnmqTreeEdit", 0}, {"actnmqTreeCollapseAll", 0}, {"actnmqTreeExpandAll", 0},
        {"actnmqTreeCutNode", 0}, {"actnmqTreeCopyNode", 0}, {"actnmqTreeReCalcTreeFields", 0},
        {"actnmqTreeReCalcTreeFieldsAll", 0}}},
      {"no insert", [](TnmqTreeActionSnapshot &s) { s.canInsert = false; },
       {{"actnmqTreeNew", 0}, {"actnmqTreeNewUnter", 0}}},
      {"no delete", [](TnmqTreeActionSnapshot &s) { s.canDelete = false; }, {{"actnmqTreeDel", 0}}},
      {"disabled tree", [](TnmqTreeActionSnapshot &s) { s.editAllowed = false; }, {{"actnmqTreeEdit", 0}}},
      {"no move",
       [](TnmqTreeActionSnapshot &s) { s.canMove = false; },
       {{"actnmqTreeCutNode", 0}, {"actnmqTreeCopyNode", 0}, {"actnmqTreePasteNode", 0}}},
      {"nothing remembered", [](TnmqTreeActionSnapshot &s) { s.nodeRemembered = false; }, {{"actnmqTreePasteNode", 0}}},
      {"read-only datasource", [](TnmqTreeActionSnapshot &s) { s.readOnlyDataSource = true; },
       {{"actnmqTreeReCalcTreeFields", 0}, {"actnmqTreeReCalcTreeFieldsAll", 0}}},
      {"no modify", [](TnmqTreeActionSnapshot &s) { s.canModify = false; },
       {{"actnmqTreeReCalcTreeFields", 0}, {"actnmqTreeReCalcTreeFieldsAll", 0}}},
  };
  // In the all-on snapshot multiSelect is off, so select-all is disabled. Internal config never
  // has its enabled state set.
  std::map<QString, int> base = {
      {"actnmqTreeSelectAll", 0},       {"actnmqTreeNew", 1},        {"actnmqTreeNewUnter", 1},
      {"actnmqTreeDel", 1},             {"actnmqTreeEdit", 1},       {"actnmqTreeCollapseAll", 1},
      {"actnmqTreeExpandAll", 1},       {"actnmqTreeCutNode", 1},    {"actnmqTreeCopyNode", 1},
      {"actnmqTreePasteNode", 1},       {"actnmqTreeReCalcTreeFields", 1}, {"actnmqTreeReCalcTreeFieldsAll", 1},
      {"actnmqTreeInternalConfig", -1}};
  for (const Case &c : cases) {
    // Each case flips one field of the all-on snapshot, and its expectation is base with that
    // case's differences laid over it.
    TnmqTreeActionSnapshot s = all;
    c.change(s);
    std::map<QString, int> expected = base;
    for (const auto &[name, value] : c.changed) expected[name] = value;
    EXPECT_EQ(enabledStates(s), expected) << c.what;
  }
  const std::vector<TnmqActionState> states = treeActionStates(all);
  EXPECT_EQ(states.back().name, "actnmqTreeInternalConfig");
  // The last state belongs to internal config, and it sets only visibility, to true.
  EXPECT_EQ(states.back().visible, std::optional<bool>(true));
}

}  // namespace
