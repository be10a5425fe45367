// The attribute tree in the screenshots: one attribute per editor kind,
// bands over the attribute columns, sums and the filter row.
#include <QTableWidget>
#include <QTreeView>

#include "controls/attribute_tree.h"
#include "controls/panels.h"
#include "forms/screenshot_registry.h"
#include "platform/ui/control_align.h"

namespace {

// Builds a filled tree for the screenshot registry; the connection is not used.
QWidget *attributeTree(TnmqCustomConnection *) {
  auto *tree = new TnmqCustomMerkmalsBaum;
  tree->setObjectName(QStringLiteral("MerkmalsbaumDemo"));
  tree->resize(760, 420);
  TnmqMerkmalColumns &columns = tree->Columns;
  columns.BandCaption = QStringLiteral("Merkmal");
  columns.NameCaption = QStringLiteral("Name");
  columns.TextCaption = QStringLiteral("Art");
  columns.SumCaption = QStringLiteral("Summe");
  columns.ShowTextColumn = true;
  columns.ShowSumColumn = true;
  // Columns, items and editors are added between BeginUpdate and EndUpdate; the sums are
  // recalculated only after EndUpdate.
  tree->BeginUpdate();
  // The value and option columns share the second text "Angebot", while the note column has its
  // own.
  TnmqMerkmalColumn *value = tree->AddColumn(QStringLiteral("Wert"), QStringLiteral("Angebot"));
  TnmqMerkmalColumn *option = tree->AddColumn(QStringLiteral("Alternative"), QStringLiteral("Angebot"));
  TnmqMerkmalColumn *note = tree->AddColumn(QStringLiteral("Hinweis"), QStringLiteral("Prüfung"));
  // The chained assignment gives both columns a width of 70.
  value->Width = option->Width = 70;
  note->Width = 60;

  TnmqMerkmalItem *group = tree->AddItem(nullptr, QStringLiteral("Auftrag"));
  group->Description = QStringLiteral("Angaben zum Auftrag; Pflichtfelder und empfohlene Felder sind farbig markiert.");
  // Each row gives the shown text and the stored value separately; requirement goes into the
  // editor's Requirement.
  struct Row {
    const char *name;
    const char *kind;
    TnmqMerkmalEditorKind editorKind;
    Variant display;
    Variant value;
    quint8 requirement;
  };
  // One row for each editor kind, all under the group "Auftrag".
  const Row rows[] = {
      {"Bezeichnung", "Text", mekText, "Wartung Halle 3", Variant(), 0},
      {"Eilauftrag", "Auswahl", mekCheck, true, Variant(), 0},
      {"Menge", "Ganzzahl", mekInteger, "12", 12, 2},
      {"Preis", "Zahl", mekFloat, "149,9", 149.9, 0},
      {"Liefertermin", "Datum", mekDate, "15.03.2027", Variant(46461.0), 1},
      {"Uhrzeit", "Zeit", mekTime, "08:30:00", Variant(0.3541666), 0},
      {"Kunde", "Suche", mekLookup, "Berger GmbH", 4711, 2},
      {"Ansprechpartner", "Suche im Merkmal", mekItemLookup, "Frau Lenz", "P12", 0},
      {"Bemerkung", "Memo", mekMemo, "Zugang über Tor 2", Variant(), 0},
      {"Prüfstand", "Anzeige", mekLabel, "gesperrt", Variant(), 0},
  };
  for (const Row &row : rows) {
    TnmqMerkmalItem *item = tree->AddItem(group, QString::fromUtf8(row.name));
    item->Text2 = QString::fromUtf8(row.kind);
    // Every row's editor stands in the value column.
    TnmqMerkmalEditor *editor = tree->AddEditor(item, value, row.editorKind);
    editor->Requirement = row.requirement;
    editor->SetDisplayValue(row.display);
    editor->SetValue(row.value);
    // Only numeric editors get SumMode 2, so only they feed the sum column.
    if (row.editorKind == mekInteger || row.editorKind == mekFloat) editor->SumMode = 2;
    // The check row gets a second check editor in the option column; both are in ExclusiveGroup 1.
    if (row.editorKind == mekCheck) {
      editor->ExclusiveGroup = 1;
      TnmqMerkmalEditor *other = tree->AddEditor(item, option, mekCheck);
      other->ExclusiveGroup = 1;
    }
  }
  // A second top-level item holds a single check in the note column, shown unchecked.
  TnmqMerkmalItem *check = tree->AddItem(nullptr, QStringLiteral("Abnahme"));
  TnmqMerkmalEditor *done = tree->AddEditor(check, note, mekCheck);
  done->SetDisplayValue(false);
  tree->EndUpdate();
  // Recalculates the sum of each child of the group.
  for (int i = 0; i < group->Items.Count(); ++i) group->Items.Items(i)->RecalcSum();

  // The filter grid is moved into the main panel, docked at its top and shown.
  QTableWidget *filter = tree->FilterGrid();
  filter->setParent(tree->MainPanel());
  setAlign(filter, alTop);
  filter->show();
  // Makes the first row current.
  tree->TreeList()->setCurrentIndex(tree->TreeList()->model()->index(0, 0));
  return tree;
}

}  // namespace

void registerAttributeTreeScreenshots() {
  registerScreenshot({QStringLiteral("attribute_tree"), attributeTree});
}
