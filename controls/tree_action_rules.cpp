// The tree list's action table, popup-menu plan and enabling rules.
#include "controls/tree_action_rules.h"

#include <Qt>

namespace {

// The modifiers are plain ints so a key can be or-ed in: kCtrlShift | Qt::Key_F is Ctrl+Shift+F.
constexpr int kCtrl = int(Qt::CTRL);
constexpr int kCtrlShift = int(Qt::CTRL | Qt::SHIFT);

}  // namespace

const std::vector<TnmqGridActionDef> &treeActionTable() {
  // Each entry gives, in order, the name, a flag that is true in every entry, caption, hint, an
  // image number and a shortcut, with 0 where there is no shortcut.
  static const std::vector<TnmqGridActionDef> table = {
      {"actnmqTreeWidthCurrCol", true, "Optimale Spaltenbreite aktuelle Spalte",
       "Es wird die optimale Spaltenbreite für die aktuelle Spalte eingestellt.", -1, 0},
      {"actnmqTreeWidthAllCol", true, "Optimale Spaltenbreite alle Spalten",
       "Es wird die optimale Spaltenbreite für alle Spalten eingestellt.", -1, 0},
      {"actnmqTreeSearch", true, "Suchen", "In aktuellem Feld suchen", -1, kCtrlShift | Qt::Key_F},
      {"actnmqTreeSearchOn", true, "Weitersuchen", "Nach letztem Suchwort weitersuchen", -1, kCtrlShift | Qt::Key_F3},
      {"actnmqTreeSelectAll", true, "Alles markieren", "Es werden alle Datensätze markiert", -1, 0},
      {"actnmqTreeNew", true, "Neu", "Fügt einen neuen Eintrag an", 0, kCtrlShift | Qt::Key_N},
      {"actnmqTreeNewUnter", true, "Neuer Untereintrag", "Fügt einen neuen Untereintrag an", -1, kCtrl | Qt::Key_U},
      {"actnmqTreeEdit", true, "Editieren", "aktuellen Knoten editieren", 15, kCtrlShift | Qt::Key_F2},
      {"actnmqTreeDel", true, "Löschen", "Löscht den aktuellen Eintrag", 1, kCtrlShift | Qt::Key_Delete},
      {"actnmqTreeUser1", true, "UserAktion 1", "Userdefinierte Aktion 1", -1, 0},
      {"actnmqTreeUser2", true, "UserAktion 2", "Userdefinierte Aktion 2", -1, 0},
      {"actnmqTreeUser3", true, "UserAktion 3", "Userdefinierte Aktion 3", -1, 0},
      {"actnmqTreePrint", true, "Drucken", "Drucken der angezeigten Datenmenge", -1, kCtrlShift | Qt::Key_P},
      {"actnmqTreeExport", true, "Export", "Exportieren der angezeigten Datenmenge", -1, 0},
      {"actnmqTreeGridConfig", true, "Eigenschaften",
       "Öffnet ein Fenster zur Bearbeitung der Baumansicht, ruft den Konfigurationsdialog für den Tree auf, um "
       "Spaltenweiten, -fonts, -farben usw. einzustellen",
       -1, 0},
      {"actnmqTreeFitColumnsInGrid", true, "Alle Spalten in Tabelle einpassen",
       "Setzt die Spaltenbreite aller Spalten so, dass alle Spalten in die Tabelle passen", -1, 0},
      {"actnmqTreeSortCurrField", true, "Sortieren nach aktueller Spalte",
       "Die Datensätze werden nach der aktuellen Spalte sortiert oder die Sortierung wird umgekehrt", 86, 0},
      {"actnmqTreeSortAdd", true, "Sortierung hinzufügen",
       "Es wird zusätzlich nach der aktuellen Spalte sortiert oder die Sortierung wird umgekehrt", 86, 0},
      {"actnmqTreeSortDel", true, "Sortierung(en) aufheben", "Löscht alle Spaltensortierungen", 86, 0},
      {"actnmqTreeCutNode", true, "Knoten ausschneiden",
       "schneidet den aktuellen Knoten aus, um ihn woanders wieder einfügen zu können", -1, 0},
      {"actnmqTreeCopyNode", true, "Knoten kopieren",
       "Kopiert den aktuellen Knoten, um ihn woanders wieder einfügen zu können", -1, 0},
      {"actnmqTreePasteNode", true, "Knoten einfügen",
       "fügt einen kopierten oder ausgeschnittenen Knoten an der aktuellen Stelle ein", -1, 0},
      {"actnmqTreeReCalcTreeFields", true, "Treefelder neu berechnen (aktuell)",
       "Berechnet die Werte der Treefelder TV_HC, TV_LVL, TV_POS, TV_CODE neu - nur für den aktuellen Eintrag", -1, 0},
      {"actnmqTreeReCalcTreeFieldsAll", true, "Treefelder neu berechnen (alle)",
       "Berechnet die Werte der Treefelder TV_HC, TV_LVL, TV_POS, TV_CODE neu - für alle Einträge", -1, 0},
      {"actnmqTreeCollapseAll", true, "Baum vollständig schließen",
       "Schliesst alle untergeordneten Knoten bis auf die erste Ebene", -1, 0},
      {"actnmqTreeExpandAll", true, "Baum vollständig öffnen", "Expandiert den Baum, so daß alle Knoten sichtbar sind",
       -1, 0},
      {"actnmqTreeCollapse", true, "Baumknoten schließen", "Schliesst den aktuellen Knoten", -1, kCtrl | Qt::Key_Up},
      {"actnmqTreeExpand", true, "Baumknoten öffnen", "Expandiert den aktuellen Knoten", -1, kCtrl | Qt::Key_Down},
      {"actnmqTreeInternalConfig", true, "Grid-interne Parameter", "Zeigt die gridinternen Parameter an", -1, 0},
      {"actnmqTreeKontextMenu", true, "Kontextmenü", "Kontextmenü anzeigen", 99, 0},
      {"actnmqTreeCopyCell", true, "Zelleninhalt kopieren",
       "Kopiert den aktuellen Inhalt der selektierten Zelle in das Clipboard", -1, 0},
  };
  // A function-local static is built once, even under concurrent first calls, so every caller
  // shares one table.
  return table;
}

QString treePopupMenuName() { return QStringLiteral("popupmenunmqTree"); }

std::vector<TnmqGridMenuEntry> treeMenuPlan(bool editModeable) {
  // A menu item and its action share a stem: "Del" gives the item popnmqTreeDel bound to
  // actnmqTreeDel.
  const auto item = [](const char *stem) {
    const QByteArray s(stem);
    return menuPlanItem(QByteArray("popnmqTree" + s).constData(), QByteArray("actnmqTree" + s).constData());
  };
  std::vector<TnmqGridMenuEntry> plan;
  // Each group ends in a separator, so the groups above need none of their own; the separator
  // after "SelectAll" parts it from the output submenu.
  const auto add = [&](std::initializer_list<const char *> stems) {
    for (const char *stem : stems) plan.push_back(item(stem));
    plan.push_back(menuPlanSeparator());
  };
  add({"SortCurrField", "SortAdd", "SortDel"});
  add({"CutNode", "CopyNode", "PasteNode", "CopyCell"});
  add({"ReCalcTreeFields", "ReCalcTreeFieldsAll"});
  // Without editModeable the whole new, new-child and delete group is left out, its separator
  // included, so no doubled separator appears.
  if (editModeable) add({"New", "NewUnter", "Del"});
  add({"WidthCurrCol", "WidthAllCol", "FitColumnsInGrid"});
  add({"Expand", "Collapse", "ExpandAll", "CollapseAll"});
  add({"Search", "SearchOn"});
  add({"SelectAll"});
  // Print and Export sit in an "Ausgabe" submenu; the plan ends with a separator and the two
  // configuration items. Edit, the three user actions and KontextMenu get no menu item.
  plan.push_back(
      menuPlanSubMenu("Ausgabe", "popnmqTreeOutput", {{"popnmqTreePrint", "actnmqTreePrint"}, {"popnmqTreeExport", "actnmqTreeExport"}}));
  plan.push_back(menuPlanSeparator());
  plan.push_back(item("InternalConfig"));
  plan.push_back(item("GridConfig"));
  return plan;
}

std::vector<TnmqActionState> treeActionStates(const TnmqTreeActionSnapshot &s) {
  // Actions named in neither call below, such as sorting, searching, column widths and Edit, keep
  // their state.
  TnmqActionStateList out;
  // Select-all depends only on multi-select, so it is set before the dataset check and holds with
  // no dataset bound.
  out.enable("actnmqTreeSelectAll", s.multiSelect);
  // Without a dataset, the data actions below are not named and keep whatever state they had.
  if (!s.hasDataSet) return out.take();
  out.enable("actnmqTreeNew", s.canInsert);
  out.enable("actnmqTreeNewUnter", s.canInsert);
  // Deleting, editing, expanding, collapsing and cutting or copying need a record. New and
  // NewUnter need only insert rights, so an empty dataset can get its first node.
  out.enable("actnmqTreeDel", s.canDelete && s.hasData);
  out.enable("actnmqTreeEdit", s.editAllowed && s.hasData);
  out.enable("actnmqTreeCollapseAll", s.hasData);
  out.enable("actnmqTreeExpandAll", s.hasData);
  out.enable("actnmqTreeCutNode", s.canMove && s.hasData);
  out.enable("actnmqTreeCopyNode", s.canMove && s.hasData);
  // Pasting needs a remembered node instead of records, so a node can go into an empty dataset.
  out.enable("actnmqTreePasteNode", s.canMove && s.nodeRemembered);
  // Recalculating needs modify rights, a writable datasource and records.
  const bool recalc = s.canModify && !s.readOnlyDataSource && s.hasData;
  out.enable("actnmqTreeReCalcTreeFields", recalc);
  out.enable("actnmqTreeReCalcTreeFieldsAll", recalc);
  // InternalConfig is set through add with two empty values and true rather than through enable,
  // and only once a dataset is bound.
  out.add("actnmqTreeInternalConfig", {}, {}, true);
  return out.take();
}
