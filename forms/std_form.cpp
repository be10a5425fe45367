// The standard form's events and their firing patterns, its lifecycle
// (creation, reset, showing, hiding, closing) and the saving question.
#include "forms/std_form.h"

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_interfaces.h"
#include "controls/control_walkers.h"
#include "data/apply_updates.h"
#include "data/custom_connection.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/server_procedures.h"
#include "data/temp_datasource.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/ui/form_placement.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "platform/image_list.h"

namespace {

// One hook shared by all forms, held in a function-local static.
TFormDictionaryHook &dictionaryHook() {
  static TFormDictionaryHook hook;
  return hook;
}

}  // namespace

// Replaces the hook; an empty function turns it off for every form.
void setFormDictionaryHook(TFormDictionaryHook hook) { dictionaryHook() = std::move(hook); }
const TFormDictionaryHook &formDictionaryHook() { return dictionaryHook(); }

// --- Creation and reset -------------------------------------------------------

TfrmnmqStdForm::TfrmnmqStdForm(QWidget *owner)
    : TnmqForm(owner), timerNew(new QTimer(this)), timerS0141(new QTimer(this)) {
  timerNew->setObjectName(QStringLiteral("timerNew"));
  timerS0141->setObjectName(QStringLiteral("timerS0141"));
  // Both timers repeat every 250 ms, but each handler stops its timer first, so one start gives
  // one call from the event loop.
  for (QTimer *timer : {timerNew, timerS0141}) {
    timer->setInterval(250);
    timer->setSingleShot(false);
  }
  connect(timerNew, &QTimer::timeout, this, [this] { timerNewTimer(); });
  connect(timerS0141, &QTimer::timeout, this, [this] { timerS0141Timer(); });
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  setFont(tahoma);
}

TfrmnmqStdForm::TfrmnmqStdForm(TnmqContainerCreation, QWidget *owner) : TfrmnmqStdForm(owner) {}

// The filter is removed and the temporary datasource released before the members and the base
// class go.
TfrmnmqStdForm::~TfrmnmqStdForm() {
  qApp->removeEventFilter(this);
  tempDataSource_.reset();
}

// Guarded to run once. The current parameters become the design-value backups. If cancel_ is
// already set, the details stay as they are and the reset is skipped.
void TfrmnmqStdForm::AfterConstruction() {
  if (constructed_) return;
  constructed_ = true;
  paramsBackup_.Assign(&params_);
  gridParamsBackup_.Assign(&gridParams_);
  if (cancel_) return;
  detailsEnabled_ = true;
  ResetToDesignValues();
}

// Restores the parameters from the backups and then clears the state flags. InsertPending and
// Deleting are cleared after the Assign, so values stored in the backup do not survive the reset.
void TfrmnmqStdForm::ResetToDesignValues() {
  params_.Assign(&paramsBackup_);
  gridParams_.Assign(&gridParamsBackup_);
  cancel_ = scrollFlag_ = closeConfirmed_ = saveAsked_ = inNewEntry_ = saving_ = false;
  modified_ = shown_ = Maximized = ShowNormal = suppressActionEnabling_ = false;
  RefreshDetailsEnabled = LayoutSwitch = PlacementSwitch = true;
  stopStart_ = 0;
  stopNesting_ = 0;
  imageList_ = nullptr;
  PanelMoveMode = PanelHideMode = false;
  dictionaryLoaded_ = false;
  params_.InsertPending = false;
  params_.Deleting = false;
}

// --- Event patterns -------------------------------------------------------------

int TfrmnmqStdForm::firePatternA(const TEvent &event, const std::function<int()> &fallback) {
  int iResult = 0;
  bool bDone = false;
  if (event) event(this, iResult, bDone);
  return bDone ? iResult : fallback();
}

// With bDone, the result is iResult == 0. Without it, both the fallback and the handler must
// agree: a handler that leaves bDone false but sets iResult to 3 refuses, even when the default
// allows.
bool TfrmnmqStdForm::firePatternB(const TEvent &event, const std::function<bool()> &fallback) {
  int iResult = 0;
  bool bDone = false;
  if (event) event(this, iResult, bDone);
  if (bDone) return iResult == 0;
  return fallback() && iResult == 0;
}

int TfrmnmqStdForm::DoForminit() { return firePatternA(OnForminit, [this] { return DefaultForminit(); }); }
int TfrmnmqStdForm::DoForminitAfter() { return firePatternA(OnForminitAfter, [this] { return DefaultForminitAfter(); }); }

// inNewEntry_ stays set until DoAfterNew clears it.
int TfrmnmqStdForm::DoNewEntry() {
  inNewEntry_ = true;
  return firePatternA(OnNewEntry, [this] { return DefaultNewEntry(); });
}

int TfrmnmqStdForm::DoDelEntry() { return firePatternA(OnDelEntry, [this] { return DefaultDelEntry(); }); }
int TfrmnmqStdForm::DoDelQuery() { return firePatternA(OnDelQuery, [this] { return DefaultDelQuery(); }); }
bool TfrmnmqStdForm::DoCanShow() { return firePatternB(OnCanShow, [this] { return DefaultCanShow(); }); }
bool TfrmnmqStdForm::DoCanEdit() { return firePatternB(OnCanEdit, [this] { return DefaultCanEdit(); }); }
bool TfrmnmqStdForm::DoCanNew() { return firePatternB(OnCanNew, [this] { return DefaultCanNew(); }); }
bool TfrmnmqStdForm::DoCanDuplicate() { return firePatternB(OnCanDuplicate, [this] { return DefaultCanDuplicate(); }); }
bool TfrmnmqStdForm::DoCanDel() { return firePatternB(OnCanDel, [this] { return DefaultCanDel(); }); }

// The form parameter canSaveAlways skips the handler and the default entirely.
bool TfrmnmqStdForm::DoCanSave() {
  if (FormParamBool(QStringLiteral("canSaveAlways"), false)) return true;
  return firePatternB(OnCanSave, [this] { return CanSaveDefault(); });
}

// detailsEnabled_ records the request even when the handler takes over.
bool TfrmnmqStdForm::DoEnableDetails(bool bEnable) {
  detailsEnabled_ = bEnable;
  int iResult = 0;
  bool bDone = false;
  if (OnEnableDetails) OnEnableDetails(this, iResult, bEnable, bDone);
  return bDone ? iResult == 0 : DefaultEnableDetails(bEnable);
}

bool TfrmnmqStdForm::DoCanSaveData() {
  bool canSave = true;
  if (OnCanSaveData) OnCanSaveData(this, canSave);
  return canSave;
}

// 99 when saving is refused beforehand. The after-save step runs only on a result of 0.
int TfrmnmqStdForm::DoSaveData(const QString &sJN) {
  if (!DoCanSaveData()) return 99;
  int iResult = 0;
  bool bDone = false;
  if (OnSaveData) OnSaveData(this, iResult, sJN, bDone);
  const int result = bDone ? iResult : DefaultSaveData(sJN);
  if (result == 0) DoAfterSave();
  return result;
}

// The default save returns 1 under GloBenchmark, so a benchmark run never counts as saved.
int TfrmnmqStdForm::DefaultSaveData(const QString &) { return gloParamBool(QStringLiteral("GloBenchmark"), false) ? 1 : 0; }

int TfrmnmqStdForm::DoAfterNew() {
  const int result = firePatternA(OnAfterNew, [this] { return DefaultAfterNew(); });
  inNewEntry_ = false;
  return result;
}

int TfrmnmqStdForm::DoAfterDel() { return firePatternA(OnAfterDel, [this] { return DefaultAfterDel(); }); }
int TfrmnmqStdForm::DoAfterSave() { return firePatternA(OnAfterSave, [this] { return DefaultAfterSave(); }); }

// False before the first show, under GloBenchmark, or when saving is not allowed. With bDone the
// handler's iResult > 0 decides; otherwise either the default or an iResult > 0 means changed. A
// yes sets modified_, and this function never clears it.
bool TfrmnmqStdForm::DoCheckChangecount() {
  if (!shown_ || gloParamBool(QStringLiteral("GloBenchmark"), false) || !DoCanSave()) return false;
  int iResult = 0;
  bool bDone = false;
  if (OnCheckChangecount) OnCheckChangecount(this, iResult, bDone);
  const bool answer = bDone ? iResult > 0 : (DefaultCheckChangecount() || iResult > 0);
  if (answer) modified_ = true;
  return answer;
}

// Returns 0 without refreshing when disabled. Afterwards every grid that is a list control
// rechecks its actions against the new details.
int TfrmnmqStdForm::DoRefreshDetails() {
  if (!RefreshDetailsEnabled) return 0;
  const int result = firePatternA(OnRefreshDetails, [this] { return DefaultRefreshDetails(); });
  detailsRefreshed_ = true;
  for (QWidget *grid : gridList_)
    if (auto *list = dynamic_cast<TnmqListControl *>(grid)) list->CheckActions();
  return result;
}

int TfrmnmqStdForm::DoRefreshDetailsPages(int iPage) {
  if (!RefreshPagesEnabled) return 0;
  int iResult = 0;
  bool bDone = false;
  if (OnRefreshDetailsPages) OnRefreshDetailsPages(this, iResult, iPage, bDone);
  return bDone ? iResult : DefaultRefreshDetailsPages(iPage);
}

// The change count is asked only while modified_ is still false. The handler sees the result and
// may set cancel_ to keep the record. modified_ is cleared only when the change goes ahead, and
// the return value means go ahead.
bool TfrmnmqStdForm::DoRecordChange() {
  cancel_ = false;
  if (!modified_) modified_ = DoCheckChangecount();
  if (OnRecordChange) OnRecordChange(this, modified_, cancel_);
  if (!cancel_) modified_ = false;
  return !cancel_;
}

// --- Saving question ---------------------------------------------------------------

bool TfrmnmqStdForm::HideIfAllowed() {
  // A hidden form, or one already confirmed for closing, is hidden without asking. Otherwise
  // ConfirmSave runs only if DoRecordChange was not cancelled.
  if (!isVisible() || closeConfirmed_ || (DoRecordChange() && ConfirmSave(true))) {
    hide();
    return true;
  }
  return false;
}

// Returns true, meaning go on, when nothing changed. Without a context the question is asked; with
// the setting off, choice stays 0 and the changes are saved without asking. A failed save returns
// false so the form stays. In the two-way question, yes is 0 and no is 1; 99 (cancel) comes only
// from the three-way question.
bool TfrmnmqStdForm::ConfirmSave(bool threeWay) {
  if (!DoCheckChangecount()) return true;
  TnmqContext *context = nmqContext();
  const bool ask = !context || context->GetParamBool(QStringLiteral("Formulare"), QStringLiteral("Allgemein"),
                                                     QStringLiteral("Speichern_abfragen"), true);
  int choice = 0;  // 0 save, 1 discard, 99 cancel
  if (ask) choice = threeWay ? AskSaveChanges() : (askYesNo(QStringLiteral("Wollen Sie die Änderungen speichern?")) ? 0 : 1);
  if (choice == 0) {
    if (Save(QStringLiteral("j")) != 0) return false;
    params_.InsertPending = false;
    return true;
  }
  if (choice == 1) {
    DiscardChanges();
    return true;
  }
  return false;
}

// A record that was never saved is deleted again; otherwise everything is reloaded to drop the
// edits.
bool TfrmnmqStdForm::DiscardChanges() {
  if (params_.InsertPending) return Delete() == 0;
  return RefreshAll(true);
}

// The handler may set canClose to false to keep the form open.
bool TfrmnmqStdForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// --- Defaults and context ---------------------------------------------------------------

int TfrmnmqStdForm::DefaultForminit() {
  // The modal style leaves the stay-on-top flag as it is. The show mode forces read-only, and the
  // new mode marks an insert as pending.
  if (!params_.Title.isEmpty()) setWindowTitle(params_.Title);
  if (params_.Formstyle == stdffs_Stayontop) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  else if (params_.Formstyle != stdffs_Modal) setWindowFlag(Qt::WindowStaysOnTopHint, false);
  if (params_.Modus == stdfmod_Show) params_.ReadOnly = true;
  if (params_.Modus == stdfmod_New) params_.InsertPending = true;
  ShowTitle(QString(), true);
  return 0;
}

// The object code is also given to the database, but only when it has a value and the connection
// is a custom connection.
void TfrmnmqStdForm::ActivateFormContext() {
  setGloParamStr(QStringLiteral("GloObjCode"), params_.ObjectCode);
  setGloParamStr(QStringLiteral("GloObjSID"), params_.ObjectSID);
  setGloParamStr(QStringLiteral("GloObjFormname"), FormBaseName());
  if (!isNoValue(params_.ObjectCode) && CustomConnection()) setDBObjCode(CustomConnection(), params_.ObjectCode);
}

// Null when there is no connection or it is not a TnmqCustomConnection.
TnmqCustomConnection *TfrmnmqStdForm::CustomConnection() const {
  return qobject_cast<TnmqCustomConnection *>(connection_.data());
}

// --- Showing, hiding, closing ---------------------------------------------------------------

void TfrmnmqStdForm::showEvent(QShowEvent *event) {
  // The base class handles the event first; the form's own show steps run only for shows the
  // program asked for.
  TnmqForm::showEvent(event);
  if (!event->spontaneous()) DoShow();
}

// The window and label names get their defaults before the placement is restored, because the
// label is the key the placement is stored under. In stand-alone mode the window state is left
// alone; otherwise ShowNormal comes after Maximized and wins when both are set. The dictionary
// hook runs one 250 ms tick later, and new or duplicate mode starts its record on a tick as well.
void TfrmnmqStdForm::DoShow() {
  if (IsModalStyle() || isModal()) params_.Localmessage = true;
  if (!isNoValue(params_.ObjectCode)) setGloParamStr(QStringLiteral("Obj_Code"), params_.ObjectCode);
  if (params_.Winname.isEmpty()) params_.Winname = objectName();
  if (params_.Formname_Label.isEmpty()) params_.Formname_Label = params_.Winname;
  if (PlacementSwitch) restoreFormPlacement(this, params_.Inifile, params_.Formname_Label, QString(), false);
  if (!gloParamBool(QStringLiteral("GloStandAlone"), false)) {
    if (Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    if (ShowNormal) setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  }
  if (LayoutSwitch) RestoreLayouts(true);
  shown_ = true;
  QPixmap image;
  if (QWidget *ok = FindControlByName(this, QStringLiteral("btnOk")); ok && GetImageBitmap(27, image, ResolveImageList()))
    ok->setProperty("icon", QIcon(image));
  if (QWidget *cancel = FindControlByName(this, QStringLiteral("btnCancel")); cancel && GetImageBitmap(1, image, ResolveImageList()))
    cancel->setProperty("icon", QIcon(image));
  InitEditStyleController(this);
  qApp->removeEventFilter(this);
  qApp->installEventFilter(this);
  closeConfirmed_ = saveAsked_ = false;
  ActivateFormContext();
  timerS0141->start();
  LoadFormDictionary(false);
  ApplyFormDictionary();
  if (params_.Modus == stdfmod_New || params_.Modus == stdfmod_Dupli) timerNew->start();
}

void TfrmnmqStdForm::hideEvent(QHideEvent *event) {
  TnmqForm::hideEvent(event);
  if (!event->spontaneous()) DeactivateFormContext();
}

// closing_ blocks re-entry while DoClose and the base class run. A refusal from CloseQuery keeps
// the form open.
void TfrmnmqStdForm::done(int result) {
  if (closing_) return;
  if (!CloseQuery()) return;
  closing_ = true;
  DoClose();
  TnmqForm::done(result);
  closing_ = false;
}

// The same name defaults as in DoShow, so the placement is saved under the key it was restored
// from. A container form reports code 6 to its callback with empty parameters, and the hook is
// called with nulls.
void TfrmnmqStdForm::DoClose() {
  qApp->removeEventFilter(this);
  if (params_.Winname.isEmpty()) params_.Winname = objectName();
  if (params_.Formname_Label.isEmpty()) params_.Formname_Label = params_.Winname;
  saveFormPlacement(this, params_.Inifile, params_.Formname_Label);
  if (LayoutSwitch) StoreLayouts();
  if (!isNoValue(params_.ObjectCode)) setGloParamStr(QStringLiteral("Obj_Code"), QString());
  if (params_.Formstyle == stdffs_Container) {
    TnmqParams none;
    SendCallBack(6, none);
  }
  if (formDictionaryHook()) formDictionaryHook()(nullptr, nullptr, TnmqCallBack());
}

// Runs once per start. In a modal form, a failed New or Duplicate closes the form with Cancel.
void TfrmnmqStdForm::timerNewTimer() {
  timerNew->stop();
  int result = 0;
  if (params_.Modus == stdfmod_New) result = New(0);
  else if (params_.Modus == stdfmod_Dupli) result = Duplicate();
  if (result != 0 && IsModalStyle()) reject();
}

void TfrmnmqStdForm::timerS0141Timer() {
  timerS0141->stop();
  runDictionaryHook();
}

// Runs only when a hook is set, a context exists and the global S0141 is true, and never for the
// TfrmS0141 form itself. Afterwards Ok is disabled.
void TfrmnmqStdForm::runDictionaryHook() {
  TnmqContext *context = nmqContext();
  if (!formDictionaryHook() || !context || !context->GetGloVarBool(QStringLiteral("S0141"), false)) return;
  if (QString::fromLatin1(metaObject()->className()) == QLatin1String("TfrmS0141")) return;
  formDictionaryHook()(this, DefaultConnection(), callBack_);
  if (QWidget *ok = FindControlByName(this, QStringLiteral("btnOk"))) ok->setEnabled(false);
}

// --- Small operations --------------------------------------------------------------------

void TfrmnmqStdForm::ShowTitle(const QString &suffix, bool withTitle) {
  QString text = suffix;
  if (withTitle) {
    text = params_.Title;
    if (!suffix.isEmpty()) text += QStringLiteral(" \"") + suffix + QLatin1Char('"');
  }
  SetTitle(text);
}

// Calls nest: each BeginBusy needs its EndBusy.
void TfrmnmqStdForm::BeginBusy() {
  busy_ = true;
  ++busyCount_;
}

// The count never goes below zero, and busy_ is cleared only when it returns to 0.
void TfrmnmqStdForm::EndBusy() {
  busyCount_ = qMax(0, busyCount_ - 1);
  if (busyCount_ == 0) busy_ = false;
}

void TfrmnmqStdForm::SendCallBack(int code, TnmqParams &params) {
  if (callBack_) callBack_(code, params);
}

// If the class name minus its first letter equals the object name, ignoring case and spaces, the
// name is kept. Otherwise a suffix made only of digits after the last underscore is removed,
// unless it starts with 0: "frmKunde_2" gives "frmKunde", while "frmKunde_02" and "frmKunde_x"
// stay as they are.
QString formBaseName(const QString &className, const QString &componentName) {
  if (className.mid(1).trimmed().compare(componentName.trimmed(), Qt::CaseInsensitive) == 0) return componentName;
  const int underscore = int(componentName.lastIndexOf(QLatin1Char('_')));
  if (underscore < 0) return componentName;
  const QString digits = componentName.mid(underscore + 1);
  if (digits.isEmpty() || digits.startsWith(QLatin1Char('0'))) return componentName;
  for (QChar c : digits)
    if (!c.isDigit()) return componentName;
  return componentName.left(underscore);
}

QString TfrmnmqStdForm::FormBaseName() const {
  return formBaseName(QString::fromLatin1(metaObject()->className()), objectName());
}

// 0 gives "Ok"; 1 and 99 both give "Abbruch"; every other code gives "Fehler".
QString TfrmnmqStdForm::ResultWord(int code) {
  if (code == 0) return QStringLiteral("Ok");
  if (code == 1 || code == 99) return QStringLiteral("Abbruch");
  return QStringLiteral("Fehler");
}
