// The settings dialog idlgOptions ("Einstellungen"): its items in two
// columns, and the command that fills it from the run settings, runs it and
// writes the answers back. Lines the dialog does not know stay as they are.
#include "controls/memo_controls.h"
#include "forms/input_dialog.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_form.h"

namespace {

// One row per dialog control: panel and column place it, kind picks the control, and for setting
// rows name is also the key read from and written to the run settings.
struct OptionItem {
  const char *panel;
  TnmqDlgColumn column;
  TnmqDlgControlType kind;
  const char *name;  // the setting's name; labels and the spacer have none of their own
  const char *caption;
  const char *hint;
  // Only spin edits copy these, as the control's range: time_int, for example, accepts 1 to 3600
  // seconds, prot_days 0 to 100000.
  int min, max;  // spin edits only
};

// Kept apart because the mandant hint built in buildOptionsDialog quotes this caption, so both
// texts stay the same.
const char kMandantCodeCaption[] = "Mandantfilter aus Teilnehmernummer generieren";

// Controls are added in this order, and LoadOptionsDialog and actConfigExecute walk the settings
// in the same order.
const OptionItem kOptionItems[] = {
    {"p1", dcLeft, dctLabel, "lblAllgemein", "Allgemein", "", 0, 0},
    {"p1", dcLeft, dctCheckBox, "mandant_query", "Abfrage vor jeder Replikation", "", 0, 0},
    {"p1", dcLeft, dctCheckBox, "record_info", "nur Info-Modus, keine Replikation", "", 0, 0},
    {"p1", dcLeft, dctCheckBox, "use_ins_date", "beim Export INS_DATE verwenden", "", 0, 0},
    {"p1", dcLeft, dctSpinEdit, "prot_days", "Protokoll-Tage",
     "Anzeige der Protokolldaten bei Programmstart für die letzten n Tage", 0, 100000},
    {"p1", dcLeft, dctCheckBox, "prot_no", "kein Protokoll laden", "Beim Programmstart kein Protokoll laden", 0, 0},
    {"p2", dcRight, dctLabel, "lblZeitsteuerung", "Zeitsteuerung", "", 0, 0},
    {"p2", dcRight, dctSpinEdit, "time_int", "Timer-Intervall", "Intervall in s für die Prüfung ob Replikation fällig ist",
     1, 3600},
    {"p2", dcRight, dctCheckBox, "ignore_starttime", "nach jedem Timer-Intervall sofort replizieren", "", 0, 0},
    {"p2", dcRight, dctCheckBox, "autostart", "nach Programmstart sofort replizieren", "", 0, 0},
    {"p2", dcRight, dctCheckBox, "terminate", "sofort starten und beenden",
     "nach Programmstart sofort replizieren und Programm beenden", 0, 0},
    {"p2", dcRight, dctCheckBox, "cbSpacer", ".", "", 0, 0},
    {"p3", dcLeft, dctLabel, "lblMandantFilter", "Mandant-Filter", "", 0, 0},
    {"p3", dcLeft, dctCheckBox, "use_mandant_code", kMandantCodeCaption, "", 0, 0},
    {"p3", dcLeft, dctEdit, "mandant", "Mandant-Code", "", 0, 0},
    {"p4", dcRight, dctLabel, "lblFehlerbehandlung", "Fehlerbehandlung", "", 0, 0},
    {"p4", dcRight, dctCheckBox, "reconcile", "bei SQL-Fehler Meldungsfenster anzeigen", "", 0, 0},
    {"p4", dcRight, dctCheckBox, "OpenRelations", "fehlende Referenzen ignorieren (-2 eintragen)", "", 0, 0},
};

// Labels and the spacer only lay out the dialog and map to no setting: lblAllgemein and cbSpacer
// give false, record_info gives true.
bool isSetting(const OptionItem &item) {
  return item.kind != dctLabel && QLatin1String(item.name) != QLatin1String("cbSpacer");
}

// These three controls hold text (two spin edits and the mandant edit) and go through
// getParam/setParam; every other setting row is a checkbox handled as a boolean.
bool isText(const QString &name) {
  return name == QLatin1String("time_int") || name == QLatin1String("prot_days") || name == QLatin1String("mandant");
}

}  // namespace

// Creates the dialog and its controls; LoadOptionsDialog and actConfigExecute both use
// idlgOptions, so this has to run before either of them.
void TfrmSyncomat::buildOptionsDialog() {
  idlgOptions = new TnmqInputDialog(this);
  idlgOptions->setObjectName(QStringLiteral("idlgOptions"));
  idlgOptions->Caption = QStringLiteral("Einstellungen");
  idlgOptions->ColumnStyle = dcsDouble;
  idlgOptions->ShowCancelButton = true;
  idlgOptions->ShowHelpButton = false;
  idlgOptions->Width = 640;
  for (const OptionItem &row : kOptionItems) {
    TnmqInputControl *item = idlgOptions->Controls().Add(QString::fromLatin1(row.name), row.kind,
                                                         QString::fromUtf8(row.caption),
                                                         QString::fromLatin1(row.panel), row.column);
    item->Hint = QString::fromUtf8(row.hint);
    if (row.kind == dctSpinEdit) {
      item->Properties().MinValue = row.min;
      item->Properties().MaxValue = row.max;
    }
    // The spacer gets width 1; isSetting skips it, so its value is never loaded or saved.
    if (QLatin1String(row.name) == QLatin1String("cbSpacer")) item->SetWidth(1);
  }
  // Set after the loop because the hint is built from kMandantCodeCaption; FindByName finds the
  // control because the table has a mandant row.
  idlgOptions->Controls().FindByName(QStringLiteral("mandant"))->Hint =
      QStringLiteral("Replikation immer nur für einen Mandanten ausführen, wird bei \"") +
      QString::fromUtf8(kMandantCodeCaption) + QStringLiteral("\" ignoriert");
}

void TfrmSyncomat::actConfigExecute() {
  // The dialog is filled from the current settings first; if Execute returns false, the loop below
  // never runs and no setting changes.
  LoadOptionsDialog();
  if (!idlgOptions->Execute()) return;
  TSyncomatCore &core = *core_;
  for (const OptionItem &row : kOptionItems) {
    if (!isSetting(row)) continue;
    const QString name = QString::fromLatin1(row.name);
    // Text settings are stored as their string value, and checkboxes through setParamBool, which
    // matches how LoadOptionsDialog read them.
    if (isText(name)) core.setParam(name, idlgOptions->GetValue(name).ToString());
    else core.setParamBool(name, idlgOptions->GetValue(name).ToBool());
  }
  // setparams(false) runs once, after every setting is written, and then the parameter edit shows
  // the core's resulting text.
  core.setparams(false);
  edParam->SetText(core.edParam().Text());
}

// Booleans as the settings read them, so a missing line shows unchecked.
void TfrmSyncomat::LoadOptionsDialog() {
  TSyncomatCore &core = *core_;
  for (const OptionItem &row : kOptionItems) {
    if (!isSetting(row)) continue;
    const QString name = QString::fromLatin1(row.name);
    if (!isText(name)) {
      idlgOptions->SetValue(name, core.getParamBool(name));
      continue;
    }
    QString value = core.getParam(name);
    // An empty numeric setting appears as "0" in its spin edit (a missing prot_days shows 0),
    // while an empty mandant stays empty in its text edit.
    if (value.isEmpty() && name != QLatin1String("mandant")) value = QStringLiteral("0");
    idlgOptions->SetValue(name, value);
  }
}
