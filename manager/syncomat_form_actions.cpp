// The manager window's commands: its actions with menus, tool bar and the
// participants' popup; the run commands, cancel, refresh and error reset;
// the grids' events; the participant tools (folders, field correction)
// and the file tools; the SQL log switch. Each calls the core.
//
// Divisions: actions and menus; events; run commands; participant tools;
// file tools and SQL log.
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/grid_actions.h"
#include "controls/page_control.h"
#include "data/apply_updates.h"
#include "data/datasource.h"
#include "forms/memo_edit_form.h"
#include "foundation/context.h"
#include "foundation/file_dialogs.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/process_routines.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_form.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/input_query.h"
#include "replication/dialogs/last_file_dialogs.h"
#include "replication/file/archives.h"

namespace {

// The green of an OK row.
constexpr TColor kOkGreen = 0x80FF00;
// The size of the parts a transport file is split into.
constexpr qint64 kSplitPartSize = 1048576;

// The separator is a QAction owned by owner.
QAction *separator(QObject *owner) {
  auto *item = new QAction(owner);
  item->setSeparator(true);
  return item;
}

QAction *menuItem(QWidget *owner, const char *name, const QString &caption) {
  auto *item = new QAction(caption, owner);
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

}  // namespace

// --- Actions and menus -----------------------------------------------------------------

void TfrmSyncomat::buildActions() {
  // own creates a named action of this form. on wraps a plain handler into the action's OnExecute,
  // dropping the action argument.
  auto own = [this](const char *name, const QString &caption) { return OwnAction(QString::fromLatin1(name), caption); };
  auto on = [](TnmqAction *action, std::function<void()> handler) {
    action->OnExecute = [handler](TnmqAction *) { handler(); };
  };
  TnmqAction *toggle = own("actTimeToggle", QStringLiteral("Timer anhalten/starten"));
  toggle->setCheckable(true);
  // Starts checked; ShowTimerSwitch later sets it to the core's state.
  toggle->setChecked(true);
  on(toggle, [this] { actTimeToggleExecute(); });
  on(own("actExecute", QStringLiteral("Replikation ausführen (Import und Export)")), [this] { actExecuteExecute(); });
  on(own("actImport", QStringLiteral("Replikation ausführen (nur &Import)")), [this] { actImportExecute(); });
  on(own("actExport", QStringLiteral("Replikation ausführen (nur &Export)")), [this] { actExportExecute(); });
  on(own("actExportTeilnehmer", QStringLiteral("Export aktueller Teilnehmer")),
     [this] { actExportTeilnehmerExecute(); });
  on(own("actInfo", QStringLiteral("Info aktualisieren")), [this] { actInfoExecute(); });
  TnmqAction *reset = own("actResetError", QStringLiteral("Fehlerstatus zurücksetzen"));
  reset->setEnabled(false);
  on(reset, [this] { actResetErrorExecute(); });
  on(own("actConfig", QStringLiteral("Einstellungen")), [this] { actConfigExecute(); });
  // actRefresh already exists in the base form and only gets this form's handler here.
  on(Action(QStringLiteral("actRefresh")), [this] { actRefreshExecute(); });
  // actEdit, actSave and actCancel stay hidden with empty handlers, but they remain in the menus,
  // the tool bar and EnableCommands' lists.
  TnmqAction *edit = own("actEdit", QStringLiteral("Bearbeiten"));
  edit->setVisible(false);
  on(edit, [] {});
  for (const char *name : {"actSave", "actCancel"}) {
    Action(QString::fromLatin1(name))->setVisible(false);
    on(Action(QString::fromLatin1(name)), [] {});
  }
  // Ctrl+P prints the protocol here; no other command of this window uses it.
  Action(QStringLiteral("actNewDoc"))->setShortcut(QKeySequence());
  TnmqAction *print = Action(QStringLiteral("actPrint"));
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // Ctrl+P prints the protocol grid.
  on(print, [this] { gD1722->Print(); });
}

// MainMenu1's first four top-level entries are used by position: 0 for runs, 1 for editing, 2 for
// refresh and info, 3 for the extras.
void TfrmSyncomat::buildMenus() {
  const QList<QAction *> menus = MainMenu1->actions();
  auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
    for (const char *name : names) {
      // An empty name stands for a separator; the first list, for example, ends with "" and so
      // ends on a separator.
      if (!*name) menu->addAction(separator(menu));
      else menu->addAction(Action(QString::fromLatin1(name)));
    }
  };
  add(menus.value(0)->menu(), {"actTimeToggle", "actExecute", "actImport", "actExport", "", "actResetError", ""});
  add(menus.value(1)->menu(), {"actEdit", "actSave", "actCancel", ""});
  add(menus.value(2)->menu(), {"actRefresh", "", "actInfo"});
  Extras1 = menus.value(3)->menu();
  Extras1->setObjectName(QStringLiteral("Extras1"));
  // The handler for opening the menu does nothing.
  connect(Extras1, &QMenu::aboutToShow, this, &TfrmSyncomat::Extras1Click);
  // Kept for the operator's support; nothing shows them.
  Dateisplitten1 = menuItem(Extras1, "Dateisplitten1", QStringLiteral("Datei splitten"));
  Dateisplitten1->setVisible(false);
  connect(Dateisplitten1, &QAction::triggered, this, &TfrmSyncomat::Dateisplitten1Click);
  Dateienjoinen1 = menuItem(Extras1, "Dateienjoinen1", QStringLiteral("Dateien joinen"));
  Dateienjoinen1->setVisible(false);
  connect(Dateienjoinen1, &QAction::triggered, this, &TfrmSyncomat::Dateienjoinen1Click);
  PondoServerProtokoll1 = menuItem(Extras1, "PondoServerProtokoll1", QStringLiteral("PondoServer-Protokoll ausgeben"));
  // Starts unchecked; the check mark then tracks the SQL log through PondoServerProtokoll1Click.
  PondoServerProtokoll1->setCheckable(true);
  PondoServerProtokoll1->setChecked(false);
  connect(PondoServerProtokoll1, &QAction::triggered, this, &TfrmSyncomat::PondoServerProtokoll1Click);
  Extras1->addActions({Dateisplitten1, Dateienjoinen1, separator(Extras1), PondoServerProtokoll1, separator(Extras1),
                       Action(QStringLiteral("actConfig"))});
  // Help is appended after the menus that already exist.
  Hilfe1 = MainMenu1->addMenu(QStringLiteral("Hilfe"));
  Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
  Hilfe1->addAction(Action(QStringLiteral("actHelp")));

  // The framework's form tool bar is used under this name. Empty names become separators as in the
  // menus.
  toolbarSyncomat = toolBarForm;
  for (const char *name : {"actTimeToggle", "actExecute", "actResetError", "", "actRefresh", "", "actInfo", "",
                           "actEdit", "actSave", "actCancel", "actConfig"}) {
    if (!*name) toolBarForm->addSeparator();
    else toolBarForm->addAction(Action(QString::fromLatin1(name)));
  }

  popS1722 = new QMenu(this);
  popS1722->setObjectName(QStringLiteral("popS1722"));
  Eingangsverzeichnisffnen1 = menuItem(popS1722, "Eingangsverzeichnisffnen1", QStringLiteral("Eingangsverzeichnis öffnen"));
  connect(Eingangsverzeichnisffnen1, &QAction::triggered, this, &TfrmSyncomat::Eingangsverzeichnisffnen1Click);
  Ausgangsverzeichnisffnen1 = menuItem(popS1722, "Ausgangsverzeichnisffnen1", QStringLiteral("Ausgangsverzeichnis öffnen"));
  connect(Ausgangsverzeichnisffnen1, &QAction::triggered, this, &TfrmSyncomat::Ausgangsverzeichnisffnen1Click);
  DatumLetzteReplikationndern1 =
      menuItem(popS1722, "DatumLetzteReplikationndern1", QStringLiteral("Datum 'Letzte Replikation' ändern"));
  connect(DatumLetzteReplikationndern1, &QAction::triggered, this, &TfrmSyncomat::DatumLetzteReplikationndern1Click);
  popS1722->addActions({Eingangsverzeichnisffnen1, Ausgangsverzeichnisffnen1, separator(popS1722),
                        DatumLetzteReplikationndern1});
  // The context menu with the folder and date tools belongs to the participants grid only.
  gS1722->GridActions()->SetPopupMenu(popS1722);
  // Both grids are finalised only after their actions and the popup are in place.
  for (TnmqDBGrid *grid : {gD1722, gS1722}) grid->Loaded();
}

// --- Events ------------------------------------------------------------------------------

void TfrmSyncomat::wireEvents() {
  // Every move of the participants dataset runs cdsS1722AfterScroll, which updates the core and
  // then expands the tree.
  core_->dsS1722().DataSet()->AfterScroll = [this](TDataSet *) { cdsS1722AfterScroll(); };
  // The core's close request goes through the form's ordinary close.
  connect(core_.get(), &TSyncomatCore::closeRequested, this, [this] { close(); });
  connect(gS1711->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { gS1711FocusedNodeChanged(); });
  connect(gS1722->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { gS1722_TableViewFocusedRecordChanged(); });
  connect(gD1722->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { gD1722_TableViewFocusedRecordChanged(); });
  connect(gD1722->View(), &QAbstractItemView::doubleClicked, this, [this] { gD1722_TableViewDblClick(); });
  gD1722->View()->installEventFilter(this);
  gS1722->View()->installEventFilter(this);
  // Only the type column is coloured: FEHLER gets white on red, APP black on button face and OK
  // black on green. The column name is compared without case, the cell text exactly; any other
  // text keeps the default colours.
  gD1722->SetOnCustomDrawCell([](TnmqDBGrid *, TnmqGridColumn *column, const QString &text, TColor &background,
                                 TColor &textColor) {
    // gD1722_TableViewCustomDrawCell: the type column only.
    if (!column || column->FieldName().compare(QLatin1String("CODE"), Qt::CaseInsensitive) != 0) return;
    if (text == QLatin1String("FEHLER")) {
      background = clRed;
      textColor = clWhite;
    } else if (text == QLatin1String("APP")) {
      background = clBtnFace;
      textColor = clBlack;
    } else if (text == QLatin1String("OK")) {
      background = kOkGreen;
      textColor = clBlack;
    }
  });
}

bool TfrmSyncomat::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && (watched == gD1722->View() || watched == gS1722->View())) {
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is dropped, so Ctrl+Shift from any key still compares equal in
    // gS1722_TableViewKeyDown.
    const Qt::KeyboardModifiers shift = key->modifiers() & ~Qt::KeypadModifier;
    // Returning true consumes the key. Unhandled keys go on to the base class.
    if (watched == gD1722->View() && gD1722_TableViewEditKeyDown(key->key())) return true;
    if (watched == gS1722->View() && gS1722_TableViewKeyDown(key->key(), shift)) return true;
  }
  return TfrmnmqStdFormDB::eventFilter(watched, event);
}

void TfrmSyncomat::pc1Change() {
  // Index 0 is the protocol page; any other index shows the participants grid's status.
  ShowStatusText(0, pc1->currentIndex() == 0 ? gD1722->GetStatusText() : gS1722->GetStatusText());
}

void TfrmSyncomat::gS1711FocusedNodeChanged() { ShowStatusText(0, gS1711->GetStatusText()); }
void TfrmSyncomat::gS1722_TableViewFocusedRecordChanged() { ShowStatusText(0, gS1722->GetStatusText()); }
void TfrmSyncomat::gD1722_TableViewFocusedRecordChanged() { ShowStatusText(0, gD1722->GetStatusText()); }

void TfrmSyncomat::gD1722_TableViewDblClick() {
  TnmqDatasource &protocol = core_->dsD1722();
  const QString text = protocol.asString(QStringLiteral("prot"));
  // A protocol row with no prot text opens nothing. Otherwise the text is shown with the row's bez
  // as its caption.
  if (text.isEmpty()) return;
  ShowMemoText(protocol.asString(QStringLiteral("bez")), text, true, QString(), QString());
}

bool TfrmSyncomat::gD1722_TableViewEditKeyDown(int key) {
  // Both Return and the keypad's Enter count.
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  gD1722_TableViewDblClick();
  return true;
}

bool TfrmSyncomat::gS1722_TableViewKeyDown(int key, Qt::KeyboardModifiers shift) {
  // Only Ctrl+Shift+F12 with no other modifier counts; Ctrl+Alt+Shift+F12, for example, passes
  // through.
  if (key != Qt::Key_F12 || shift != (Qt::ControlModifier | Qt::ShiftModifier)) return false;
  TnmqGridColumn *column = gS1722->FocusedColumn();
  // Without a focused column the key is not consumed.
  if (!column) return false;
  EditParticipantField(column->FieldName());
  return true;
}

// --- Run commands ------------------------------------------------------------------------

void TfrmSyncomat::actTimeToggleExecute() { core_->actTimeToggleExecute(); }

namespace {

// Only the exact text "1" turns the setting on; an empty value or any other text leaves it off.
bool informationSetting(TSyncomatCore &core) { return core.getParam(QStringLiteral("record_info")) == QLatin1String("1"); }

}  // namespace

// Forced runs are real runs, even while the settings ask for information.
void TfrmSyncomat::actExecuteExecute() {
  // The three run commands differ only in their kind: import and export, import only, or export
  // only.
  core_->ReplicateParticipants(true, informationSetting(*core_), true, rkImportExport);
}

void TfrmSyncomat::actImportExecute() {
  core_->ReplicateParticipants(true, informationSetting(*core_), true, rkImportOnly);
}

void TfrmSyncomat::actExportExecute() {
  core_->ReplicateParticipants(true, informationSetting(*core_), true, rkExportOnly);
}

// A pass of the current participant alone: under the pass lock, its row
// saved right after the run.
void TfrmSyncomat::actExportTeilnehmerExecute() {
  core_->ReplicateParticipants(true, informationSetting(*core_), false, rkExportOnly);
}

// Every participant gets an information run, whatever record_info says:
// refreshing the counts must never replicate.
void TfrmSyncomat::actInfoExecute() { core_->ReplicateParticipants(false, true, true, rkImportExport); }

void TfrmSyncomat::actResetErrorExecute() { core_->ResetErrorState(); }

void TfrmSyncomat::actRefreshExecute() { OpenManagerData(); }

void TfrmSyncomat::btnCancelClick() {
  // Cancelling only sets the global GloCancel flag after the operator agrees. The running pass has
  // to read that flag to stop.
  if (askYesNo(QStringLiteral("Wollen Sie die Replikation abbrechen?")))
    nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), true);
}

// Commands that start runs or change what a run reads stay off during a
// run; the three tagged ones come back only while their Tag is 1.
void TfrmSyncomat::EnableCommands(bool on) {
  for (const char *name : {"actTimeToggle", "actExecute", "actImport", "actExport", "actExportTeilnehmer", "actInfo",
                           "actConfig", "actRefresh", "actEdit", "actExit"})
    Action(QString::fromLatin1(name))->setEnabled(on);
  for (const char *name : {"actResetError", "actSave", "actCancel"}) {
    TnmqAction *action = Action(QString::fromLatin1(name));
    // These come back only when their Tag is 1. For example, actResetError with Tag 1 and on true
    // is enabled, and with Tag 0 it stays off.
    action->setEnabled(on && action->Tag == 1);
  }
  // The SQL log switch follows the other commands.
  PondoServerProtokoll1->setEnabled(on);
}

// --- Participant tools -------------------------------------------------------------------

void TfrmSyncomat::EditParticipantField(const QString &fieldName) {
  TnmqDatasource &participants = core_->dsS1722();
  TField *field = participants.DataSet() ? participants.DataSet()->FindField(fieldName) : nullptr;
  // Nothing happens without an open dataset or without a field of that name.
  if (!field) return;
  QString value = field->AsString();
  // The field name serves as both the caption and the prompt. Cancelling the input leaves the row
  // untouched.
  if (!InputQuery(fieldName, fieldName, value)) return;
  participants.asString(fieldName, value);
  // The changed row is written to the core's connection right away.
  apply_updates_ds(core_->Connection(), &participants, false);
}

void TfrmSyncomat::DatumLetzteReplikationndern1Click() { EditParticipantField(QStringLiteral("last_repli")); }

QString TfrmSyncomat::participantFolder(const char *field) const {
  // Reads the field from the current participant row as text.
  return core_->dsS1722().asString(QString::fromLatin1(field));
}

void TfrmSyncomat::Eingangsverzeichnisffnen1Click() { shellOpen(participantFolder("in_path")); }
void TfrmSyncomat::Ausgangsverzeichnisffnen1Click() { shellOpen(participantFolder("out_path")); }

// --- File tools and SQL log -----------------------------------------------------------------

void TfrmSyncomat::Dateisplitten1Click() {
  QString file;
  openDialogLastfileSimple(this, Dateisplitten1->text(), participantFolder("out_path"), file,
                           QStringLiteral("Transport-Datei"), QStringLiteral("trp"), QString());
  // A cancelled file choice returns an empty name and ends here. After a successful split, the
  // folder holding the parts is opened.
  if (file.isEmpty()) return;
  QString partsFolder;
  if (splitAndZipFile(partsFolder, file, kSplitPartSize)) shellOpen(partsFolder);
}

void TfrmSyncomat::Dateienjoinen1Click() {
  const QString folder = selectFolder(Dateienjoinen1->text(), applicationPath());
  if (folder.isEmpty()) return;
  QString target = folder;
  while (target.size() > 1 && (target.endsWith(u'/') || target.endsWith(u'\\'))) target.chop(1);
  target += QStringLiteral(".trp");
  if (unzipAndJoinFiles(target, folder)) shellOpen(QFileInfo(target).path());
}

void TfrmSyncomat::PondoServerProtokoll1Click() {
  // The item's own click has flipped the check mark already.
  const bool checked = PondoServerProtokoll1->isChecked();
  const QString word = checked ? QStringLiteral("eingeschaltet") : QStringLiteral("ausgeschaltet");
  // A missing ProtUseSwitch counts as a failed switch.
  if (ProtUseSwitch && ProtUseSwitch(checked)) {
    showInfo(QStringLiteral("Die PondoServer-Protokollierung wurde ") + word + QStringLiteral("."));
    return;
  }
  // On failure the check mark goes back to the connection's unchanged state before the operator is
  // told.
  PondoServerProtokoll1->setChecked(!checked);
  showInfo(QStringLiteral("Die PondoServer-Protokollierung konnte nicht ") + word +
           QStringLiteral(" werden. Benachrichtigen Sie bitte Ihren System-Administrator."));
}
