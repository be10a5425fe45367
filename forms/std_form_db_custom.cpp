// The design layer of the data forms: title panel, status bar, actions,
// menus, flat look and the clipboard actions.
#include "forms/std_form_db_custom.h"

#include <QActionGroup>
#include <QKeySequence>

#include "controls/control_walkers.h"
#include "controls/date_edit.h"
#include "controls/db_grid.h"
#include "controls/edit_repository.h"
#include "controls/memo_controls.h"
#include "data/datasource.h"
#include "data/remote_connection.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "platform/ui/control_align.h"
#include "platform/dataset/field.h"
#include "platform/image_list.h"

namespace {

// Created on first call. EditMemoCell returns false until setEditMemoTextProc installs a
// procedure.
TEditMemoTextProc &editMemoText() {
  static TEditMemoTextProc proc;
  return proc;
}

// One keyed action: captions are UTF-8 and read with fromUtf8, and an empty {} key means no
// shortcut.
struct ActionRow {
  const char *name;
  const char *caption;
  QKeyCombination key;
};

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// The standard actions with a caption or key of their own. actNewDocOpen
// documents Ctrl+O too, but two actions on one key fire neither, so the key
// belongs to actOpen alone.
const ActionRow kKeyedActions[] = {
    {"actNew", "&Neu", QKeyCombination(kCtrl, Qt::Key_N)},
    {"actEdit", "&Ändern", QKeyCombination(kCtrl, Qt::Key_F2)},
    {"actCut", "A&uschneiden", {}},
    {"actCopy", "&Kopieren", QKeyCombination(kCtrl, Qt::Key_C)},
    {"actPaste", "E&infügen", {}},
    {"actSave", "&Speichern", QKeyCombination(kCtrl, Qt::Key_S)},
    {"actFind", "&Suchen...", QKeyCombination(kCtrl, Qt::Key_F)},
    {"actHelp", "&Vademekum", QKeyCombination(kCtrl, Qt::Key_H)},
    {"actPrint", "Liste &drucken", QKeyCombination(kCtrlShift, Qt::Key_P)},
    {"actExport", "Liste &exportieren", QKeyCombination(kNone, Qt::Key_F12)},
    {"actExit", "Fenster schließen", QKeyCombination(kCtrl, Qt::Key_F4)},
    {"actOpen", "Ö&ffnen", QKeyCombination(kCtrl, Qt::Key_O)},
    {"actOK", "Speichern und Schließen", QKeyCombination(kCtrl, Qt::Key_Return)},
    {"actCancel", "Änderungen rückgängig machen", QKeyCombination(kCtrl, Qt::Key_W)},
    {"actExecute", "Ausführen", QKeyCombination(kCtrl, Qt::Key_E)},
    {"actFirst", "Zum Anfang", QKeyCombination(kCtrl, Qt::Key_F5)},
    {"actPrior", "Zurück", QKeyCombination(kCtrl, Qt::Key_F6)},
    {"actNext", "Vor", QKeyCombination(kCtrl, Qt::Key_F7)},
    {"actLast", "Zum Letzten", QKeyCombination(kCtrl, Qt::Key_F8)},
    {"actImport", "&Importieren", QKeyCombination(kCtrlShift, Qt::Key_I)},
    {"actRefresh", "Aktualisieren", QKeyCombination(kNone, Qt::Key_F5)},
    {"actFilter", "Filter bearbeiten...", QKeyCombination(kNone, Qt::Key_F8)},
    {"actFindNext", "Weitersuchen", QKeyCombination(kNone, Qt::Key_F3)},
    {"actToggleFocus", "Focus wechseln", QKeyCombination(kNone, Qt::Key_F6)},
    {"actDuplicate", "Duplizieren", QKeyCombination(kCtrl, Qt::Key_D)},
    {"actNewDoc", "Neues Dokument", QKeyCombination(kCtrl, Qt::Key_P)},
    {"actReport", "Auswertungen", QKeyCombination(kCtrl, Qt::Key_R)},
    {"actFilterDel", "Standardfilter anwenden", QKeyCombination(kNone, Qt::Key_F9)},
    {"actLayout", "Listenansicht auswählen...", QKeyCombination(kCtrl, Qt::Key_L)},
    {"actFilterDlg", "Filter auswählen...", QKeyCombination(kNone, Qt::Key_F10)},
    {"actRedo", "Widerrufen", QKeyCombination(kCtrlShift, Qt::Key_Z)},
    {"actFilterSaveAs", "aktuellen Filter speichern unter...", QKeyCombination(kNone, Qt::Key_F11)},
    {"actUndo", "Rückgängig", QKeyCombination(kCtrl, Qt::Key_Z)},
    {"actToggleFocusDetail", "Detail-Focus wechseln", QKeyCombination(kCtrlShift, Qt::Key_F6)},
    {"actNewDocOpen", "Dokument öffnen", {}},
    {"actManual", "Handbuch", QKeyCombination(kCtrl, Qt::Key_F1)},
    {"actHelpUse", "Bedienungshinweise", QKeyCombination(Qt::ShiftModifier, Qt::Key_F1)},
    {"actFlatmode", "Steuerelemente flach anzeigen", {}},
    {"actCopyGrid", "Markierte Einträge kopieren", {}},
};

// Actions with neither caption nor key: the caption becomes the name without its first three
// letters.
const char *const kOtherActions[] = {
    "actDel", "actMoveUp", "actMoveDown", "actPreview", "actClose", "actEditCopy", "actEditCut", "actEditPaste",
    "actConfig", "actViewToggle", "actViewDetail", "actViewListe", "actViewAll", "actFinish", "actImportExport",
    "actFilterEdit", "actFilterSave", "actFilterStd", "actLayoutDlg", "actLayoutSave", "actLayoutSaveAs",
    "actLayoutStd", "actLayoutEdit", "actLinks", "actNewDocExtern", "actNewDocDel", "actRecordInfo",
    "actFilterMenu0", "actFilterMenu1", "actFilterMenu2", "actFilterMenu3", "actFilterMenu4", "actTransReplicaExp",
    "actTransReplicaImp", "actSaveFormProperties", "actLoadFormProperties", "actLayoutUserSave",
    "actLayoutUserRestore", "actFilterDelete", "actFilterzeile", "actTransImportScript", "actFilterDesc",
    "actKorrekturScripte", "actKontrollabfragen", "actQMDoc"};

QMenu *newMenu(QWidget *owner, const char *name) {
  auto *menu = new QMenu(owner);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

bool matches(const QKeySequence &sequence, QKeyCombination pressed) {
  // Only one-chord sequences can match, with exactly the same modifiers, since RunShortcut passes
  // one key press at a time.
  return sequence.count() == 1 && sequence[0] == pressed;
}

}  // namespace

void setEditMemoTextProc(TEditMemoTextProc proc) { editMemoText() = std::move(proc); }
const TEditMemoTextProc &editMemoTextProc() { return editMemoText(); }

TfrmnmqStdFormDBCustom::TfrmnmqStdFormDBCustom(QWidget *owner) : TfrmnmqStdForm(owner) {
  // The order matters. The title and status bar come first; the actions must exist before
  // buildMenus looks them up; the derived constructor then relies on all of them.
  buildTitleAndStatus();
  connForm = new TnmqConnection(this);
  connForm->setObjectName(QStringLiteral("connForm"));
  // The tree nodes' pictures: a folder and an entry.
  imgTree = new TnmqImageList(this);
  imgTree->setObjectName(QStringLiteral("imgTree"));
  imgTree->AddImages(*sharedTreeNodeImages());
  ImgList1 = new TnmqImageList(this);
  ImgList1->setObjectName(QStringLiteral("ImgList1"));
  // The form's small icons (the framework's shared images) are its design
  // value of IconsSmall: menus, actions, grids and tree lists show them
  // unless the caller hands over images of its own.
  ImgList1->AddImages(*sharedSmallImages());
  nmqStdFormParamsObj().IconsSmall = ImgList1;
  timerScroll = new QTimer(this);
  timerScroll->setObjectName(QStringLiteral("timerScroll"));
  timerScroll->setSingleShot(true);
  // A single-shot timer of 600 ms; it is not started here.
  timerScroll->setInterval(600);
  for (const char *name : {"styleCheck", "styleEdit", "styleEditNew"})
    (new QObject(this))->setObjectName(QString::fromLatin1(name));
  buildEditRepository();
  buildActions();
  buildMenus();
}

TfrmnmqStdFormDBCustom::TfrmnmqStdFormDBCustom(TnmqContainerCreation, QWidget *owner)
    : TfrmnmqStdFormDBCustom(owner) {}

void TfrmnmqStdFormDBCustom::buildTitleAndStatus() {
  // The design size is 600 by 400. The status bar starts hidden and is shown by the stand-alone
  // start or ShowStatusText.
  resize(600, 400);
  panelTitle = new TnmqPanel(this);
  panelTitle->setObjectName(QStringLiteral("panelTitle"));
  panelTitle->setFrameStyle(QFrame::Box | QFrame::Plain);
  panelTitle->resize(width(), 33);
  setWidgetColor(panelTitle, clNavy);
  setAlign(panelTitle, alTop);
  labelTitle = new TnmqLabel(panelTitle);
  labelTitle->setObjectName(QStringLiteral("labelTitle"));
  labelTitle->setText(QStringLiteral("Titel"));
  QFont title(QStringLiteral("Tahoma"));
  title.setPixelSize(19);
  title.setBold(true);
  labelTitle->GetFont() = title;
  labelTitle->ApplyFont();
  labelTitle->setGeometry(8, 4, 560, 25);
  setWidgetFontColor(labelTitle, clWhite);
  statusbar1 = new TnmqStatusBar(this);
  statusbar1->setObjectName(QStringLiteral("statusbar1"));
  statusbar1->SetPanelWidths({100, 100, 400, 100, 100});
  statusbar1->hide();
  setAlign(statusbar1, alBottom);
}

TnmqAction *TfrmnmqStdFormDBCustom::OwnAction(const QString &name, const QString &caption) {
  // An existing action of that name is reused, and only its caption is replaced.
  TnmqAction *action = Action(name);
  if (!action) {
    action = new TnmqAction(this);
    action->setObjectName(name);
    action->SetActionList(Actionlist1);
  }
  action->setText(caption);
  return action;
}

void TfrmnmqStdFormDBCustom::buildActions() {
  Actionlist1 = new TnmqActionList(this);
  Actionlist1->setObjectName(QStringLiteral("Actionlist1"));
  for (const ActionRow &row : kKeyedActions) {
    auto *action = new TnmqAction(this);
    action->setObjectName(QString::fromLatin1(row.name));
    action->setText(QString::fromUtf8(row.caption));
    // A default QKeyCombination holds Key_unknown, so rows with {} get no shortcut.
    if (row.key.key() != Qt::Key_unknown && row.key.toCombined() != 0) action->setShortcut(QKeySequence(row.key));
    action->SetActionList(Actionlist1);
  }
  for (const char *name : kOtherActions) {
    auto *action = new TnmqAction(this);
    action->setObjectName(QString::fromLatin1(name));
    // Pointer arithmetic skips "act": "actMoveUp" gets the caption "MoveUp".
    action->setText(QString::fromLatin1(name + 3));
    action->SetActionList(Actionlist1);
  }
  Action(QStringLiteral("actPrint"))->setToolTip(QStringLiteral("aktuelles Dokument auf Standarddrucker drucken"));
  // RunShortcut compares modifiers exactly, so keypad Enter, which arrives with KeypadModifier,
  // needs its own sequence next to Return and Enter.
  Action(QStringLiteral("actOK"))->setShortcuts({QKeySequence(QKeyCombination(kCtrl, Qt::Key_Return)),
                                                 QKeySequence(QKeyCombination(kCtrl, Qt::Key_Enter)),
                                                 QKeySequence(QKeyCombination(kCtrl | Qt::KeypadModifier, Qt::Key_Enter))});
  // Being checkable, the action flips its check mark on trigger, and actFlatmodeExecute reads the
  // new state.
  Action(QStringLiteral("actFlatmode"))->setCheckable(true);
  Action(QStringLiteral("actFlatmode"))->OnExecute = [this](TnmqAction *) { actFlatmodeExecute(); };
  Action(QStringLiteral("actCut"))->OnExecute = [this](TnmqAction *) { actCutExecute(); };
  Action(QStringLiteral("actCopy"))->OnExecute = [this](TnmqAction *) { actCopyExecute(); };
  Action(QStringLiteral("actPaste"))->OnExecute = [this](TnmqAction *) { actPasteExecute(); };
}

void TfrmnmqStdFormDBCustom::buildMenus() {
  popViewToggle = newMenu(this, "popViewToggle");
  for (const char *name : {"actViewListe", "actViewDetail", "actViewAll"}) popViewToggle->addAction(Action(QString::fromLatin1(name)));
  // popFind holds Find and Find Next; the other menus start empty here.
  popFind = newMenu(this, "popFind");
  popFind->addAction(Action(QStringLiteral("actFind")));
  popFind->addAction(Action(QStringLiteral("actFindNext")));
  popFilter = newMenu(this, "popFilter");
  popNewDoc = newMenu(this, "popNewDoc");
  popReport = newMenu(this, "popReport");
  popImportExport = newMenu(this, "popImportExport");
  popLayout = newMenu(this, "popLayout");
  popLinks = newMenu(this, "popLinks");
  popHelp = newMenu(this, "popHelp");
  buildStyleMenu();
}

void TfrmnmqStdFormDBCustom::buildStyleMenu() {
  popStyle = newMenu(this, "popStyle");
  // Border and Button each get an exclusive group of 3D, Flat and None, with Flat checked.
  for (const char *group : {"Border", "Button"}) {
    QMenu *sub = popStyle->addMenu(QString::fromLatin1(group));
    auto *choice = new QActionGroup(sub);
    for (const char *caption : {"3D", "Flat", "None"}) {
      QAction *item = sub->addAction(QString::fromLatin1(caption));
      item->setCheckable(true);
      item->setChecked(QLatin1String(caption) == QLatin1String("Flat"));
      choice->addAction(item);
    }
  }
  QMenu *grids = popStyle->addMenu(QStringLiteral("Grids"));
  QAction *grids3d = grids->addAction(QStringLiteral("3D"));
  grids3d->setCheckable(true);
  grids3d->setChecked(true);
  connect(grids3d, &QAction::toggled, this, [this](bool on) { SetGridsFlat(this, on); });
  QAction *flat = popStyle->addAction(QStringLiteral("Flatmode"));
  // The Flatmode entry goes through actFlatmode, so the ini entry and the check mark change along
  // with the look.
  connect(flat, &QAction::triggered, this, [this] { Action(QStringLiteral("actFlatmode"))->trigger(); });
}

void TfrmnmqStdFormDBCustom::buildEditRepository() {
  nmqEditRepository = new QObject(this);
  nmqEditRepository->setObjectName(QStringLiteral("nmqEditRepository"));
  QObject *owner = nmqEditRepository;
  // Every repository item is owned by nmqEditRepository and goes with it.
  nmqEditRepositoryDateItem = new TnmqEditRepositoryDateItem(owner, QStringLiteral("nmqEditRepositoryDateItem"));
  nmqEditRepositoryCheckBoxItem =
      new TnmqEditRepositoryItem(cekCheckBox, owner, QStringLiteral("nmqEditRepositoryCheckBoxItem"));
  nmqEditRepositoryDateTimeItem =
      new TnmqEditRepositoryItem(cekDateTime, owner, QStringLiteral("nmqEditRepositoryDateTimeItem"));
  nmqEditRepositoryMemoItem_OhneButton =
      new TnmqEditRepositoryMemoItem(owner, QStringLiteral("nmqEditRepositoryMemoItem_OhneButton"));
  nmqEditRepositoryCurrencyItem =
      new TnmqEditRepositoryItem(cekCurrency, owner, QStringLiteral("nmqEditRepositoryCurrencyItem"));
  nmqEditRepositoryMemoItem = new TnmqEditRepositoryItem(cekButtonMemo, owner, QStringLiteral("nmqEditRepositoryMemoItem"));
  // The button of a memo cell opens the text editor for the focused field of the grid.
  nmqEditRepositoryMemoItem->OnButtonClick = EditMemoCellOfGrid;
}

QList<QMenu *> TfrmnmqStdFormDBCustom::popupMenus() const {
  // popStyle is not in this list, so InitFromCallRecord gives it no images.
  return {popViewToggle, popFind, popFilter, popNewDoc, popReport, popImportExport, popLayout, popLinks, popHelp};
}

int TfrmnmqStdFormDBCustom::InitFromCallRecord(TnmqCallParams &record) {
  // Without a caller's connection the form's own connForm is used, and without a form image list
  // ImgList1.
  if (!record.Connection) record.Connection = connForm;
  if (!FormImageList()) SetFormImageList(ImgList1);
  const int result = TfrmnmqStdForm::InitFromCallRecord(record);
  // The icons are read after the base initialisation, so images handed over by the caller reach
  // the menus and actions.
  auto *icons = qobject_cast<TImageList *>(nmqStdFormParamsObj().IconsSmall);
  for (QMenu *menu : popupMenus()) ApplyMenuImages(menu, icons);
  Actionlist1->SetImages(icons);
  return result;
}

bool TfrmnmqStdFormDBCustom::RunShortcut(int key, Qt::KeyboardModifiers shift) {
  // Disabled actions and destroyed ones, where the QPointer is null, are skipped, and the first
  // match in list order fires. F5 alone gives actRefresh, Ctrl+F5 gives actFirst.
  const QKeyCombination pressed(shift, Qt::Key(key));
  for (const QPointer<TnmqAction> &action : Actionlist1->Actions()) {
    if (!action || !action->isEnabled()) continue;
    for (const QKeySequence &sequence : action->shortcuts()) {
      if (!matches(sequence, pressed)) continue;
      action->trigger();
      return true;
    }
  }
  return false;
}

bool TfrmnmqStdFormDBCustom::KeyDown(int key, Qt::KeyboardModifiers shift) {
  // The base key handling comes first; only keys it leaves go to the shortcuts.
  if (TfrmnmqStdForm::KeyDown(key, shift)) return true;
  return RunShortcut(key, shift);
}

void TfrmnmqStdFormDBCustom::SetFlatMode(bool flat) {
  // Grids, buttons and page controls switch together, and then the caller is told through callback
  // 38 with "1" or "0".
  SetGridsFlat(this, flat);
  SetBitBtnsFlat(this, flat);
  SetPageControlsFlat(this, flat);
  TnmqParams params{flat ? QStringLiteral("1") : QStringLiteral("0")};
  SendCallBack(38, params);
}

void TfrmnmqStdFormDBCustom::ShowTitleActive() {
  setWidgetColor(panelTitle, clActiveCaption);
  setWidgetFontColor(labelTitle, clCaptionText);
}

void TfrmnmqStdFormDBCustom::ShowTitleInactive() {
  setWidgetColor(panelTitle, clInactiveCaption);
  setWidgetFontColor(labelTitle, clInactiveCaptionText);
}

// Runs after the checkable action has toggled its check mark.
void TfrmnmqStdFormDBCustom::actFlatmodeExecute() {
  TnmqAction *flat = Action(QStringLiteral("actFlatmode"));
  // The check state is stored in the Inifile under FormStyle, Flatmode, and then applied.
  writeIniBool(nmqStdFormParamsObj().Inifile, QStringLiteral("FormStyle"), QStringLiteral("Flatmode"), flat->isChecked());
  SetFlatMode(flat->isChecked());
}

void TfrmnmqStdFormDBCustom::actCutExecute() {
  // invokeMethod calls the slot by name and does nothing when the focused widget has no cut slot;
  // copy and paste below work the same way.
  if (QWidget *active = GetActiveControl(this)) QMetaObject::invokeMethod(active, "cut");
}

void TfrmnmqStdFormDBCustom::actCopyExecute() {
  QWidget *active = GetActiveControl(this);
  // A grid cell is copied first; only when CopyCellToClipboard declines does the widget's own copy
  // slot run.
  if (active && !CopyCellToClipboard(active)) QMetaObject::invokeMethod(active, "copy");
}

void TfrmnmqStdFormDBCustom::actPasteExecute() {
  if (QWidget *active = GetActiveControl(this)) QMetaObject::invokeMethod(active, "paste");
}

bool EditMemoCell(TnmqDatasource *datasource, const QString &fieldName, const QString &formName, bool editGrid) {
  // Returns false without a source or without an installed editor procedure.
  if (!datasource || !editMemoText()) return false;
  hourGlassOn();
  QString text = datasource->asString(fieldName);
  // The editor works on a copy of the field text, and only a reported change is written back to
  // the field.
  const bool changed = editMemoText()(QStringLiteral("Texteingabe"), text, fieldName, formName, editGrid);
  hourGlassOff();
  if (changed) datasource->asString(fieldName, text);
  return changed;
}

bool EditMemoCellOfGrid(TnmqDBGrid *grid) {
  TField *field = grid ? grid->FocusedField() : nullptr;
  if (!field) return false;
  const QWidget *form = FindParentForm(grid);
  // The owning form's name, empty without one, goes to the editor. editGrid is true only for grids
  // in nmqEditGrid mode.
  return EditMemoCell(grid->Datasource(), field->FieldName(), form ? form->objectName() : QString(),
                      grid->nmqGridModus() == nmqEditGrid);
}
