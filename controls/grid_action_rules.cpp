// The grid's action table and the state rules of CheckActions.
#include "controls/grid_action_rules.h"

#include <Qt>

namespace {

// Ctrl and Shift as one int, so a key can be or-ed in: kCtrlShift | Qt::Key_F gives Ctrl+Shift+F
// as one shortcut value.
constexpr int kCtrlShift = int(Qt::CTRL | Qt::SHIFT);

}  // namespace

// Built once on first call and kept for the program's life. Row order is the order InitActions
// creates the actions in. The image column is passed on as it stands, and several rows share an
// index. A shortcut of 0 means none. actGrid99GridConfig is the only row that uses Ctrl+Alt
// instead of kCtrlShift.
const std::vector<TnmqGridActionDef> &gridActionTable() {
  static const std::vector<TnmqGridActionDef> table = {
      {"actGrid99Search", false, "Suchen", "In aktuellem Feld suchen", 2, kCtrlShift | Qt::Key_F},
      {"actGrid99SearchOn", false, "Weitersuchen", "Nach letzem Suchwort weitersuchen", 17, kCtrlShift | Qt::Key_F3},
      {"actGrid99SelectAll", false, "Alles markieren", "Es werden alle Datensätze markiert", -1, 0},
      {"actnmqGridGroupPanel", true, "Gruppierungsleiste anzeigen", "Ermöglicht das Gruppieren nach Spalten", -1, 0},
      {"actnmqGridGroupCurrent", true, "Gruppieren aktuelle Spalte", "Gruppieren nach der aktuellen Spalte", -1, 0},
      {"actnmqGridGroupAdd", true, "Gruppierung hinzufügen", "Fügt die aktuelle Spalte zur Gruppierung hinzu", -1, 0},
      {"actnmqGridGroupDelete", true, "Gruppierung aufheben", "Hebt alle Gruppierungen auf", -1, 0},
      {"actnmqGridGroupExpand", true, "alle Knoten öffnen", "Öffnet alle Gruppierungsknoten", -1, 0},
      {"actnmqGridGroupCollapse", true, "alle Knoten schließen", "Schließt alle Gruppierungsknoten", -1, 0},
      {"actnmqGridSummeCurrent", true, "Summe aktuelle Spalte", "Fügt ein Summenfeld für die aktuelle Spalte ein", -1, 0},
      {"actnmqGridSummeAnzahl", true, "Anzahl aktuelle Spalte", "Zeigt die Anzahl der Datensätze in der Spalte an", -1,
       0},
      {"actnmqGridSummeDurchschnitt", true, "Durchschnitt für aktuelle Spalte",
       "Zeigt den Durchschnittswert für die aktuelle Spalte an", -1, 0},
      {"actnmqGridSummeDelete", true, "Summenfelder löschen", "Löscht die Leiste mit den Summenfeldern", -1, 0},
      {"actnmqGridEdit", true, "Editieren", "aktuellen Datensatz editieren", 15, kCtrlShift | Qt::Key_Return},
      {"actnmqGridGroupSumSumme", true, "Gruppensumme", "bildet eine Gruppensumme über die aktuelle Spalte", -1, 0},
      {"actnmqGridGroupSumCount", true, "Gruppenanzahl", "berechnet die Anzahl der Werte über die aktuelle Spalte", -1,
       0},
      {"actnmqGridGroupSumAvg", true, "Gruppendurchschnitt", "bildet den Gruppendurchschnitt über die aktuelle Spalte",
       -1, 0},
      {"actnmqGridGroupSumDel", true, "Gruppenwerte löschen", "Löscht alle Gruppenwerte", -1, 0},
      {"actGrid99FilterCurrField", false, "Filtern nach aktuellem Feld",
       "Es werden nur Datensätze angezeigt bei denen der Feldwert der aktuellen Spalte gleich dem aktuellen Feldwert "
       "sind",
       -1, 0},
      {"actGrid99FilterBy", false, "Autofilter &einblenden...",
       "Es wird eine Autofilterzeile eingeblendet, in der beliebige Filterbedingungen gesetzt werden können", -1, 0},
      {"actGrid99FilterAdd", false, "Filter hinzufügen",
       "Es wird eine weiter Filterbedingung aktiviert bei der der Feldwert der aktuellen Spalte gleich dem aktuellen "
       "Feldwert ist",
       -1, 0},
      {"actGrid99FilterDel", false, "Filter entfernen", "Es werden alle Benutzer-Filterbedingungen entfernt", -1, 0},
      {"actGrid99SortCurrField", false, "Sortieren nach aktueller Spalte",
       "Die Datensätze werden nach der aktuellen Spalte sortiert oder die Sortierung wird umgekehrt", 86, 0},
      {"actGrid99SortAdd", false, "Sortierung hinzufügen",
       "Es wird zusätzlich nach der aktuellen Spalte sortiert oder die Sortierung wird umgekehrt", 86, 0},
      {"actnmqGridSortDelete", true, "Sortierung(en) aufheben", "Löscht alle Spaltensortierungen", 86, 0},
      {"actnmqGridCutNode", true, "Knoten ausschneiden",
       "schneidet den aktuellen Knoten aus, um ihn woanders wieder einfügen zu können", -1, 0},
      {"actnmqGridCopyNode", true, "Knoten kopieren",
       "Kopiert den aktuellen Knoten, um ihn woanders wieder einfügen zu können", -1, 0},
      {"actnmqGridPasteNode", true, "Knoten einfügen",
       "fügt einen kopierten oder ausgeschnittenen Knoten an der aktuellen Stelle ein", -1, 0},
      {"actnmqGridReorgLfdNr", true, "Laufende Nr reorganisieren",
       "reorganisiert das Feld \"laufende Nr\" entsprechend der aktuellen Reihenfolge", 86, 0},
      {"actnmqGridLfdNrUp", true, "nach oben schieben", "schiebt den aktuellen Eintrag um eins nach oben", 6, 0},
      {"actnmqGridfdNrDown", true, "nach unten schieben", "schiebt den aktuellen Eintrag um eins nach unten", 7, 0},
      {"WidthCurrCol", false, "Optimale Spaltenbreite aktuelle Spalte",
       "Es wird die optimale Spaltenbreite für die aktuelle Spalte eingestellt.", -1, 0},
      {"WidthAllCol", false, "Optimale Spaltenbreite alle Spalten",
       "Es wird die optimale Spaltenbreite für alle Spalten eingestellt.", -1, kCtrlShift | Qt::Key_O},
      {"actGrid99Print", false, "Drucken", "Drucken der angezeigten Datenmenge", 23, kCtrlShift | Qt::Key_P},
      {"actGrid99Export", false, "Export", "Exportieren der angezeigten Datenmenge", -1, kCtrlShift | Qt::Key_E},
      {"actGrid99New", false, "Neu", "Fügt einen neuen Eintrag an", 0, kCtrlShift | Qt::Key_N},
      {"actGrid99Del", false, "Löschen", "Löscht den aktuellen Eintrag", 1, kCtrlShift | Qt::Key_Delete},
      {"actnmqGridUser1", true, "UserAktion 1", "Userdefinierte Aktion 1", -1, 0},
      {"actnmqGridUser2", true, "UserAktion 2", "Userdefinierte Aktion 2", -1, 0},
      {"actnmqGridUser3", true, "UserAktion 3", "Userdefinierte Aktion 3", -1, 0},
      {"actGrid99InternalConfig", true, "Grid-interne Parameter", "Zeigt die gridinternen Parameter an", -1, 0},
      {"actGrid99GridConfig", true, "Eigenschaften",
       "Ruft den Konfigurationsdialog für die Tabelle auf, um Spaltenweiten, -fonts, -farben usw. einzustellen", -1,
       int(Qt::CTRL | Qt::ALT) | Qt::Key_S},
      {"actnmqGridExtendMode", true, "Erweiterte Funktionen",
       "Lädt alle Daten komplett in das Grid, um erweiterte Funktionenwie Gruppieren und Summieren zu ermöglichen", -1,
       0},
      {"actGrid99FitColumnsInGrid", true, "Alle Spalten in Tabelle einpassen",
       "Setzt die Spaltenbreite aller Spalten so, dass alle Spalten in die Tabelle passen", -1, 0},
      {"actnmqGridKontextMenu", true, "Kontextmenü", "Kontextmenü anzeigen", 99, 0},
      {"actnmqFilterGridInsert", true, "Zeile einfügen", "Filterzeile einfügen", 91, 0},
      {"actnmqFilterGridDelete", true, "Zeile löschen", "Filterzeile löschen", 90, 0},
      {"actnmqFilterGridDeleteAll", true, "alle Zeilen löschen", "alle Filterzeilen löschen", 1, 0},
  };
  // The reference stays valid after return because the table is static.
  return table;
}

// One category string for every row of the table; it is returned as written.
QString gridActionCategory() { return QStringLiteral("beabeiten"); }

namespace {

using StateList = TnmqActionStateList;

// New needs only an enabled control and the toolbar's New option. Delete also needs records, and
// Edit and the three user actions need records but no toolbar option. For example, an empty
// datasource with ctrlEnabled and toolbarNew enables New and disables Delete and Edit.
void entryRules(StateList &out, const TnmqGridActionSnapshot &s) {
  out.enable("actGrid99New", s.ctrlEnabled && s.toolbarNew);
  out.enable("actGrid99Del", s.ctrlEnabled && s.toolbarDelete && s.hasData);
  for (const char *name : {"actnmqGridEdit", "actnmqGridUser1", "actnmqGridUser2", "actnmqGridUser3"})
    out.enable(name, s.ctrlEnabled && s.hasData);
}

// Sorting is offered only when there are records and all records are loaded. SortAdd and
// SortDelete check for at least one sorted column, not the sortable option. Filtering by the
// current field needs records but not loadAll. FilterDel stays enabled while the filter row shows
// or a user filter is active, even on an empty datasource.
void sortAndFilterRules(StateList &out, const TnmqGridActionSnapshot &s) {
  const bool dataAll = s.hasData && s.loadAll;
  out.enable("actGrid99SortCurrField", s.sortable && dataAll);
  out.enable("actGrid99SortAdd", s.sortedColumns > 0 && dataAll);
  out.enable("actnmqGridSortDelete", s.sortedColumns > 0 && dataAll);
  out.enable("actGrid99FilterCurrField", s.filterable && s.hasData);
  out.enable("actGrid99FilterAdd", s.filterable && s.userFilterActive && s.hasData);
  out.enableChecked("actGrid99FilterBy", s.filterable && dataAll, s.columnFiltering);
  out.enable("actGrid99FilterDel", s.columnFiltering || s.userFilterActive);
}

void summaryAndGroupRules(StateList &out, const TnmqGridActionSnapshot &s) {
  // The menu captions and the four summary actions get a state only when the popup is a menu. With
  // another popup kind they keep whatever state they had.
  if (s.popupIsMenu) {
    for (const char *caption : {"Summen", "Gruppieren", "Gruppensummen"}) out.item(caption, s.loadAll);
    for (const char *name : {"actnmqGridSummeCurrent", "actnmqGridSummeAnzahl", "actnmqGridSummeDurchschnitt",
                             "actnmqGridSummeDelete"})
      out.enable(name, s.loadAll);
  }
  // Moving and renumbering entries needs the move option, an active running number on the
  // datasource, and records, all three together.
  const bool moving = s.canMove && s.lfdNrActive && s.hasData;
  for (const char *name : {"actnmqGridReorgLfdNr", "actnmqGridLfdNrUp", "actnmqGridfdNrDown"}) out.enable(name, moving);
  // A grid counts as grouped once at least one column is grouped. GroupAdd therefore needs an
  // existing grouping, while GroupCurrent can start the first one.
  const bool grouped = s.groupedColumns > 0;
  out.enableChecked("actnmqGridGroupPanel", s.groupable && s.hasData && s.loadAll, s.groupByBox);
  out.enable("actnmqGridGroupCurrent", s.groupable && s.hasData && s.loadAll);
  out.enable("actnmqGridGroupAdd", s.groupable && grouped && s.loadAll);
  // Clearing, expanding and collapsing groups and the group sums depend only on existing groups,
  // not on loadAll or records.
  for (const char *name : {"actnmqGridGroupDelete", "actnmqGridGroupExpand", "actnmqGridGroupCollapse",
                           "actnmqGridGroupSumSumme", "actnmqGridGroupSumCount", "actnmqGridGroupSumAvg"})
    out.enable(name, grouped);
  // Removing group values follows only whether group footers are shown.
  out.enable("actnmqGridGroupSumDel", s.groupFootersShown);
}

}  // namespace

// The states come in a fixed order, and ApplyActionStates receives them in that order. An inactive
// datasource returns an empty list, so every action keeps its state.
std::vector<TnmqActionState> gridActionStates(const TnmqGridActionSnapshot &s) {
  StateList out;
  if (!s.dataSourceActive) return out.take();
  out.add("actGrid99InternalConfig", s.debugger, {});
  entryRules(out, s);
  sortAndFilterRules(out, s);
  summaryAndGroupRules(out, s);
  // Uses add instead of enableChecked, so the checked mark follows loadAll even while the action
  // is disabled by grouped columns.
  out.add("actnmqGridExtendMode", s.groupedColumns == 0, s.loadAll);
  // Enabled is left unset, so only the check mark is driven, by the grid's column auto-width.
  out.add("actGrid99FitColumnsInGrid", {}, s.columnAutoWidth);
  // The context menu stays reachable on a disabled control when popups on disabled grids are
  // allowed.
  out.enable("actnmqGridKontextMenu", s.ctrlEnabled || s.popupSwitch);
  std::vector<TnmqActionState> states = out.take();
  // The internal-config action is both enabled and visible only while a debugger is attached.
  states.front().visible = s.debugger;
  return states;
}
