// The grid's popup menu plan.
#include "controls/grid_menu_plan.h"

namespace {

using Entry = TnmqGridMenuEntry;
using Pair = std::pair<const char *, const char *>;  // item name, action name

// Short local names for the public builders, so that the plans below read as plain lists.
Entry item(const char *name, const char *action) { return menuPlanItem(name, action); }

Entry separator() { return menuPlanSeparator(); }

Entry subMenu(const char *caption, const char *name, std::initializer_list<Pair> items) {
  return menuPlanSubMenu(caption, name, items);
}

// A filter grid gets only its three row actions, none of the submenus or other items of the main
// plan.
std::vector<Entry> filterGridPlan() {
  return {item("popnmqFilterGridInsert", "actnmqFilterGridInsert"),
          item("popnmqFilterGridDelete", "actnmqFilterGridDelete"),
          item("popnmqFilterGridDeleteAll", "actnmqFilterGridDeleteAll")};
}

// The filter and sort menus are always present. The edit menu for cut, copy and paste appears only
// when entries can move, and the running-number menu only when the inputs report such a field.
void addDataSubMenus(std::vector<Entry> &plan, const TnmqGridMenuInputs &in) {
  plan.push_back(subMenu("Filter", "popGrid99Filter",
                         {{"popGrid99FilterCurrField", "actGrid99FilterCurrField"},
                          {"popGrid99FilterAdd", "actGrid99FilterAdd"},
                          {"popGrid99FilterBy", "actGrid99FilterBy"},
                          {"popGrid99FilterDel", "actGrid99FilterDel"}}));
  plan.push_back(subMenu("Sortierung", "popGrid99Sort",
                         {{"popGrid99SortCurrField", "actGrid99SortCurrField"},
                          {"popGrid99SortAdd", "actGrid99SortAdd"},
                          {"popnmqGridSortDelete", "actnmqGridSortDelete"}}));
  if (in.canMove)
    plan.push_back(subMenu("Editieren", "popnmqGridEditieren",
                           {{"popnmqGridCutNode", "actnmqGridCutNode"},
                            {"popnmqGridCopyNode", "actnmqGridCopyNode"},
                            {"popnmqGridPasteNode", "actnmqGridPasteNode"}}));
  if (in.runningNumberField)
    plan.push_back(subMenu("Laufende Nr", "popnmqGridLfdNr",
                           {{"popnmqGridReorg", "actnmqGridReorgLfdNr"},
                            {"popnmqGridNachOben", "actnmqGridLfdNrUp"},
                            {"popnmqGridNachUnten", "actnmqGridfdNrDown"}}));
}

// Column width, sums, grouping, group sums and output are added unconditionally, in this order,
// after the data menus.
void addViewSubMenus(std::vector<Entry> &plan) {
  plan.push_back(subMenu("Spaltenbreite", "popnmqGridColumnWidth",
                         {{"popGrid99WidthCurrCol", "WidthCurrCol"},
                          {"popGrid99WidthAllCol", "WidthAllCol"},
                          {"popGrid99FitColumnsInGrid", "actGrid99FitColumnsInGrid"}}));
  plan.push_back(subMenu("Summen", "popnmqGridSummen",
                         {{"popnmqGridSummeCurrent", "actnmqGridSummeCurrent"},
                          {"popnmqGridSummeAnzahl", "actnmqGridSummeAnzahl"},
                          {"popnmqGridSummeDurchschnitt", "actnmqGridSummeDurchschnitt"},
                          {"popnmqGridSummeDelete", "actnmqGridSummeDelete"}}));
  plan.push_back(subMenu("Gruppieren", "popnmqGridGruppenBilden",
                         {{"popnmqGridGroupCurrent", "actnmqGridGroupCurrent"},
                          {"popnmqGridGroupAdd", "actnmqGridGroupAdd"},
                          {"popnmqGridGroupPanel", "actnmqGridGroupPanel"},
                          {"popnmqGridGroupDelete", "actnmqGridGroupDelete"},
                          {"popnmqGridGroupExpand", "actnmqGridGroupExpand"},
                          {"popnmqGridGroupCollapse", "actnmqGridGroupCollapse"}}));
  plan.push_back(subMenu("Gruppensummen", "popnmqGridGruppenSummen",
                         {{"popnmqGridGroupSumSumme", "actnmqGridGroupSumSumme"},
                          {"popnmqGridGroupSumCount", "actnmqGridGroupSumCount"},
                          {"popnmqGridGroupSumAvg", "actnmqGridGroupSumAvg"},
                          {"popnmqGridGroupSumDel", "actnmqGridGroupSumDel"}}));
  plan.push_back(subMenu("Ausgabe", "popnmqGridOutput",
                         {{"popGrid99Print", "actGrid99Print"}, {"popGrid99Export", "actGrid99Export"}}));
}

}  // namespace

// An item has a name and an action but no caption and no children; both strings are read as
// Latin-1.
TnmqGridMenuEntry menuPlanItem(const char *name, const char *action) {
  return {Entry::Item, QString::fromLatin1(name), {}, QString::fromLatin1(action), {}};
}

// A separator carries only its kind; all its strings and its child list stay empty.
TnmqGridMenuEntry menuPlanSeparator() { return {Entry::Separator, {}, {}, {}, {}}; }

// The caption is decoded as UTF-8, unlike the Latin-1 names, so captions may hold non-ASCII text.
// Each pair becomes an item, in the order given.
TnmqGridMenuEntry menuPlanSubMenu(const char *caption, const char *name, std::initializer_list<Pair> items) {
  Entry entry{Entry::SubMenu, QString::fromLatin1(name), QString::fromUtf8(caption), {}, {}};
  for (const Pair &pair : items) entry.items.push_back(menuPlanItem(pair.first, pair.second));
  return entry;
}

// The popup's object name depends only on whether the grid is a filter grid.
QString gridPopupMenuName(bool filterGrid) {
  return filterGrid ? QStringLiteral("popupmenuFilterGrid") : QStringLiteral("popupmenuGrid99");
}

std::vector<TnmqGridMenuEntry> gridMenuPlan(const TnmqGridMenuInputs &in) {
  // For a filter grid, all other inputs are ignored.
  if (in.filterGrid) return filterGridPlan();
  std::vector<Entry> plan;
  addDataSubMenus(plan, in);
  addViewSubMenus(plan);
  // After the submenus come the search, select-all and configuration items, split into groups by
  // separators.
  plan.push_back(separator());
  plan.push_back(item("popGrid99Search", "actGrid99Search"));
  plan.push_back(item("popGrid99SearchOn", "actGrid99SearchOn"));
  plan.push_back(separator());
  plan.push_back(item("popGrid99SelectAll", "actGrid99SelectAll"));
  plan.push_back(separator());
  // The internal configuration item exists only when the debugger input is set; extend mode and
  // grid configuration always follow it.
  if (in.debugger) plan.push_back(item("popGrid99InternalConfig", "actGrid99InternalConfig"));
  plan.push_back(item("popnmqGridExtendMode", "actnmqGridExtendMode"));
  plan.push_back(item("popGrid99GridConfig", "actGrid99GridConfig"));
  return plan;
}
