// Sample input dialogs for scripts/screenshots, in one and in two columns.
#include "forms/input_dialog.h"
#include "forms/input_dialog_form.h"
#include "forms/screenshot_registry.h"
#include "platform/date_time.h"

namespace {

TnmqInputControl *addItem(TnmqInputDialog &dialog, const char *name, TnmqDlgControlType kind, const char *caption,
                          const char *panel, TnmqDlgColumn column = dcLeft) {
  // All four strings are taken as UTF-8, and the new control is returned so that the caller can
  // set its Value or Width.
  return dialog.Controls().Add(QString::fromUtf8(name), kind, QString::fromUtf8(caption), QString::fromUtf8(panel),
                               column);
}

// The form owns its sample dialog, so freeing the form frees both.
QWidget *formOf(TnmqInputDialog *dialog) {
  // The form is built from the items at construction, so every item has to be added before this
  // call.
  auto *form = new TnmqInputDialogForm(*dialog);
  dialog->setParent(form);
  return form;
}

// The sample needs no connection, so the parameter goes unused.
QWidget *singleColumn(TnmqCustomConnection *) {
  auto *dialog = new TnmqInputDialog;
  dialog->setObjectName(QStringLiteral("idlgDemo"));
  dialog->Caption = QStringLiteral("Eingabe");
  dialog->Width = 320;
  // The four items of panel "Eintrag" form one named group; "Notiz" has a blank panel and lands in
  // the blank group below it, spanning the usable width through -1.
  addItem(*dialog, "Bez", dctEdit, "Bezeichnung", "Eintrag")->Value = QStringLiteral("Erster Eintrag");
  addItem(*dialog, "Anzahl", dctSpinEdit, "Anzahl", "Eintrag")->Value = 3;
  addItem(*dialog, "Datum", dctDate, "Datum", "Eintrag")->Value = TDateTime(EncodeDate(2026, 2, 15));
  addItem(*dialog, "Aktiv", dctCheckBox, "Aktiv", "Eintrag")->Value = true;
  addItem(*dialog, "Notiz", dctMemo, "Notiz", "")->SetWidth(-1);
  return formOf(dialog);
}

QWidget *doubleColumn(TnmqCustomConnection *) {
  auto *dialog = new TnmqInputDialog;
  dialog->setObjectName(QStringLiteral("idlgOptionsDemo"));
  dialog->Caption = QStringLiteral("Einstellungen");
  // In double style, "Lauf" and "Dateien" fill the left column, and the right column holds
  // "Protokoll" and then the blank group with the label.
  dialog->ColumnStyle = dcsDouble;
  // With the buttons on the right, no button bar height is added to the client height.
  dialog->ButtonStyle = dbsRight;
  dialog->ShowHelpButton = true;
  dialog->Width = 560;
  addItem(*dialog, "Intervall", dctSpinEdit, "Intervall", "Lauf")->Value = 15;
  addItem(*dialog, "Start", dctTime, "Startzeit", "Lauf")->Value = TDateTime(EncodeTime(6, 30, 0, 0));
  addItem(*dialog, "Pfad", dctEdit, "Ausgabepfad", "Dateien")->SetWidth(-1);
  addItem(*dialog, "Protokoll", dctCheckBox, "Protokoll schreiben", "Protokoll", dcRight)->Value = true;
  addItem(*dialog, "Tage", dctSpinEdit, "Aufbewahren", "Protokoll", dcRight)->Value = 30;
  addItem(*dialog, "Hinweis", dctLabel, "Werte gelten ab dem nächsten Lauf", "", dcRight);
  return formOf(dialog);
}

}  // namespace

void registerInputDialogScreenshots() {
  // The first field is the screenshot's name; the second is the function that builds its widget.
  registerScreenshot({QStringLiteral("input_dialog_single"), singleColumn});
  registerScreenshot({QStringLiteral("input_dialog_double"), doubleColumn});
}
