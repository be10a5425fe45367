// The lookup's selection dialog in grid, tree and multi-select mode, and an
// input dialog with lookup, department and file chooser edits, for
// scripts/screenshots over the demonstration table KVD_A0101.
#include <QTreeView>

#include "controls/db_tree_list.h"
#include "controls/match_edit.h"
#include "data/match_control.h"
#include "forms/input_dialog.h"
#include "forms/input_dialog_form.h"
#include "forms/match_dialog.h"
#include "forms/screenshot_registry.h"
#include "foundation/context.h"
#include "foundation/fb_rights.h"

namespace {

// The definition lives as long as the program: the dialog keeps it.
TMatchControl &definition(TnmqCustomConnection *connection) {
  // Every call clears and refills the one shared definition, so each dialog builder starts from
  // the same table, key, parent and search fields and then sets only its own fields; what one
  // builder sets afterwards does not carry over to the next one.
  static TMatchControl mc;
  mc.ClearDefinition(true);
  mc.SetConnection(connection);
  mc.RefTableName = QStringLiteral("KVD_A0101");
  mc.RefKeyField = QStringLiteral("SID");
  mc.ParentField = QStringLiteral("TV_OWN");
  mc.SearchField = QStringLiteral("BEZ");
  mc.SetFilterFB = false;
  mc.VIPSearch = false;
  return mc;
}

// The candidates of a real run in the dialog, shown as the run shows them.
QWidget *runDialog(TMatchControl &mc) {
  TMatchRunOutputs outputs;
  mc.Match(nullptr, nullptr, false, true, QString(), outputs);
  // The selection dialog is fetched through MatchDialog(); only when none exists yet is it
  // prepared from this definition and fetched again.
  TfrmMatchDlg *dialog = MatchDialog();
  if (!dialog) {
    PrepareDialog(&mc);
    dialog = MatchDialog();
  }
  dialog->InitDialog(QString(), false, 0, nullptr);
  return dialog;
}

// Builds the dialog in grid mode with three columns, returning the SID key.
QWidget *gridDialog(TnmqCustomConnection *connection) {
  TMatchControl &mc = definition(connection);
  mc.RefSKZ = 7;
  // The three semicolon lists line up by position: BEZ with "Bezeichnung" at 200, CODE with
  // "Kennung" at 80, BESCHREIBUNG with "Beschreibung" at 250.
  mc.FieldList = QStringLiteral("BEZ;CODE;BESCHREIBUNG");
  mc.ColumnLabelList = QStringLiteral("Bezeichnung;Kennung;Beschreibung");
  mc.ColumnWidthList = QStringLiteral("200;80;250");
  mc.ResultFields = QStringLiteral("SID");
  mc.Title = QStringLiteral("Standort auswählen");
  return runDialog(mc);
}

// Builds the dialog in tree mode; the rows nest through the TV_OWN parent field set in the shared
// definition.
QWidget *treeDialog(TnmqCustomConnection *connection) {
  TMatchControl &mc = definition(connection);
  mc.RefSKZ = 7;
  mc.FieldList = QStringLiteral("BEZ;CODE");
  mc.ColumnLabelList = QStringLiteral("Bezeichnung;Kennung");
  mc.ResultFields = QStringLiteral("SID");
  mc.TreeListable = true;
  mc.TreeListActive = true;
  mc.Title = QStringLiteral("Standorte");
  QWidget *dialog = runDialog(mc);
  // Expanded after the run, once the tree holds its rows, so every level is open in the picture.
  MatchDialog()->tvMatch->View()->expandAll();
  return dialog;
}

// Builds the dialog in multi-select mode, returning CODE values rather than SID.
QWidget *multiDialog(TnmqCustomConnection *connection) {
  TMatchControl &mc = definition(connection);
  mc.RefSKZ = 6;
  mc.FieldList = QStringLiteral("BEZ;KURZB");
  mc.ColumnLabelList = QStringLiteral("Bezeichnung;Kennung");
  mc.ColumnWidthList = QStringLiteral("200;50");
  mc.ResultFields = QStringLiteral("CODE");
  mc.SetMultiSelable(true);
  mc.MultiSelActive = true;
  mc.MultiSelFieldName = QStringLiteral("DELETED");  // selected with the rows; the marks are kept apart
  // Two values separated by a semicolon, given as the current value before the run.
  mc.CurrentValue = QStringLiteral("H;F");
  mc.Title = QStringLiteral("Fachbereiche");
  return runDialog(mc);
}

// Builds an input dialog with three controls on one panel: a lookup edit filtered in the dialog, a
// department edit and a file chooser.
QWidget *lookupEdits(TnmqCustomConnection *connection) {
  // Only applied when a context exists; without one the dialog is built all the same.
  if (TnmqContext *context = nmqContext()) context->SetFBMask(flMenu, faRead, 7);
  auto *dialog = new TnmqInputDialog;
  dialog->setObjectName(QStringLiteral("idlgLookupDemo"));
  dialog->Caption = QStringLiteral("Zuordnung");
  dialog->Width = 420;
  dialog->SetConnection(connection);
  // Each added control gets the same panel and width -1; the item is returned so a caller can set
  // more, as the department and file lines set Value on it directly.
  auto add = [dialog](const char *name, TnmqDlgControlType kind, const char *caption) {
    TnmqInputControl *item = dialog->Controls().Add();
    item->SetName(QString::fromUtf8(name));
    item->ControlType = kind;
    item->Caption = QString::fromUtf8(caption);
    item->Panel = QStringLiteral("Zuordnung");
    item->SetWidth(-1);
    return item;
  };
  TnmqInputControl *site = add("Standort", dctMatchEdit, "Standort");
  site->Properties().MatchFilter = QStringLiteral("SKZ = 7");
  site->Properties().MatchFBFilter = tbFalse;
  add("FB", dctFBMatchEdit, "Fachbereiche")->Value = QStringLiteral("HF");
  add("Datei", dctFileSelect, "Anlage")->Value = QStringLiteral("/daten/anlagen/bericht.pdf");
  // The form is built from the filled dialog; reparenting the dialog to the form ties the dialog's
  // lifetime to the form's through Qt ownership.
  auto *form = new TnmqInputDialogForm(*dialog);
  dialog->setParent(form);
  // The lookup edit shows the text of its key.
  if (auto *edit = form->findChild<TnmqMatchEdit *>(QStringLiteral("edStandort"))) {
    // Table, result and display fields are set before SetValue, so the key given next can be shown
    // as its BEZ text.
    TMatchControl *mc = edit->MatchControl();
    mc->RefTableName = QStringLiteral("KVD_A0101");
    mc->ResultFields = QStringLiteral("SID");
    mc->DisplayFields = QStringLiteral("BEZ");
    edit->SetValue(QStringLiteral("12"));
  }
  return form;
}

}  // namespace

// Registers the four builders under the names the screenshot run asks for.
void registerLookupScreenshots() {
  registerScreenshot({QStringLiteral("match_dialog_grid"), gridDialog});
  registerScreenshot({QStringLiteral("match_dialog_tree"), treeDialog});
  registerScreenshot({QStringLiteral("match_dialog_multi"), multiDialog});
  registerScreenshot({QStringLiteral("lookup_edits"), lookupEdits});
}
