// The standard data form: saving, deleting, refreshing and navigating its
// data source, the standard actions after the data state, the status bar,
// help, the external-applications menu and the stand-alone start-up.
//
// Divisions: creation; initialisation; data operations; actions and
// navigation; status bar, keys and links.
#include "forms/std_form_db.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <algorithm>
#include <optional>

#include "controls/control_walkers.h"
#include "controls/db_grid.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/table_cache.h"
#include "forms/option_merge.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/file_routines.h"
#include "foundation/ui/form_placement.h"
#include "foundation/glo_ini_options.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/process_routines.h"
#include "foundation/standard_filters.h"
#include "platform/ui/control_align.h"
#include "platform/dataset/dataset.h"
#include "platform/scope_exit.h"
#include "platform/ui/status_bar.h"

namespace {

// Created on first call and kept for the program's life. It stays an empty function until
// setInformationDialogProc installs one, and actHelpExecute tests it before calling.
std::function<void(QWidget *)> &informationDialog() {
  static std::function<void(QWidget *)> proc;
  return proc;
}

// The button is owned by the bar and added at its end, so the call order gives the left-to-right
// order. Its object name lets KeyDown find it with findChild. A null action leaves a bare button
// with no text or command.
QToolButton *toolButton(TnmqToolBar *bar, const char *name, QAction *action) {
  auto *button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(name));
  if (action) button->setDefaultAction(action);
  bar->addWidget(button);
  return button;
}

// A button the bar keeps but does not show: its place on the bar goes too.
void hideToolButton(TnmqToolBar *bar, QToolButton *button) {
  // addWidget wraps the button in a QAction of the bar, and the bar shows or hides the button
  // through that action. The loop finds that action with widgetForAction and hides it. The button
  // stays a child of the form, so KeyDown can still find it by name.
  for (QAction *place : bar->actions())
    if (bar->widgetForAction(place) == button) place->setVisible(false);
}

TnmqToolBar *newToolBar(QWidget *parent, const char *name) {
  auto *bar = new TnmqToolBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  return bar;
}

// Shown in status panel 2 while Save runs; afterwards Save appends ResultWord of the result to it.
const QString kSaving = QStringLiteral("Formulardaten speichern...");

}  // namespace

// Replaces any earlier procedure; an empty function switches the help dialog off again.
void setInformationDialogProc(std::function<void(QWidget *owner)> proc) { informationDialog() = std::move(proc); }
const std::function<void(QWidget *owner)> &informationDialogProc() { return informationDialog(); }

// A null bar gives -1 and so an empty hint. A negative PanelAt result also gives an empty hint.
QString statusPanelHint(const TStatusBar *bar, int x) {
  const int panel = bar ? bar->PanelAt(x) : -1;
  return panel < 0 ? QString() : bar->PanelText(panel);
}

// --- Creation -------------------------------------------------------------------

TfrmnmqStdFormDB::TfrmnmqStdFormDB(QWidget *owner) : TfrmnmqStdFormDBCustom(owner) {
  // The base constructor has already built the actions and the pop-up menus, so the tool bars and
  // wiring below can look actions up by name and attach popFilter and the other menus. ds0 over
  // cds0 is the fallback source that activeDatasource uses while no data source is set.
  cds0 = new TnmqClientDataSet(this);
  cds0->setObjectName(QStringLiteral("cds0"));
  cds0->SetProviderName(QStringLiteral("p0"));
  ds0 = new TnmqDatasource(this);
  ds0->setObjectName(QStringLiteral("ds0"));
  ds0->SetDataSet(cds0);
  buildToolbars();
  buildMainMenu();
  wireActions();
  // Each record move in the linked data set calls AfterScroll, which refreshes actions and record
  // info.
  dataLink_.OnDataSetScrolled = [this](TnmqDataLink *) { AfterScroll(); };
  // Mouse tracking makes MouseMove arrive without a pressed button, so eventFilter can update the
  // panel hint as the pointer moves.
  statusbar1->setMouseTracking(true);
  statusbar1->installEventFilter(this);
}

TfrmnmqStdFormDB::TfrmnmqStdFormDB(TnmqContainerCreation, QWidget *owner) : TfrmnmqStdFormDB(owner) {}

TfrmnmqStdFormDB::~TfrmnmqStdFormDB() {
  // Detaching first means no scroll callback reaches the form while it is being torn down.
  dataLink_.SetDataSource(nullptr);
  // The cache manager is freed only when the stand-alone start created it and it is still the
  // current one. The QPointer turns null if it was destroyed elsewhere, and then nothing is freed
  // here.
  if (ownCacheMan_ && CacheMan() == ownCacheMan_) FreeCacheMan();
}

void TfrmnmqStdFormDB::buildToolbars() {
  panelCoolbar = new QWidget(this);
  panelCoolbar->setObjectName(QStringLiteral("panelCoolbar"));
  panelCoolbar->resize(width(), 28);
  setAlign(panelCoolbar, alTop);
  auto *row = new QHBoxLayout(panelCoolbar);
  row->setContentsMargins(0, 0, 0, 0);
  toolbarEdit = newToolBar(panelCoolbar, "toolbarEdit");
  toolButton(toolbarEdit, "tbNew", Action(QStringLiteral("actNew")));
  toolButton(toolbarEdit, "tbSave", Action(QStringLiteral("actSave")));
  toolButton(toolbarEdit, "tbCancel", Action(QStringLiteral("actCancel")));
  toolButton(toolbarEdit, "tbReport", Action(QStringLiteral("actReport")));
  hideToolButton(toolbarEdit, toolButton(toolbarEdit, "tbImportExport", nullptr));
  toolButton(toolbarEdit, "tbRefresh", Action(QStringLiteral("actRefresh")));
  toolButton(toolbarEdit, "tbFilter", Action(QStringLiteral("actFilter")))->setMenu(popFilter);
  toolButton(toolbarEdit, "tbFilterDel", Action(QStringLiteral("actFilterDel")));
  hideToolButton(toolbarEdit, toolButton(toolbarEdit, "tbListeditor", nullptr));
  toolButton(toolbarEdit, "tbFind", Action(QStringLiteral("actFind")))->setMenu(popFind);
  for (auto [name, action] : {std::pair{"tbFirst", "actFirst"}, {"tbPrior", "actPrior"}, {"tbNext", "actNext"},
                              {"tbLast", "actLast"}})
    toolButton(toolbarEdit, name, Action(QString::fromLatin1(action)));
  // A narrow, frameless edit that Save focuses before saving, pulling focus off the control being
  // edited. ClickFocus keeps it out of the Tab order.
  edDummy = new QLineEdit(toolbarEdit);
  edDummy->setObjectName(QStringLiteral("edDummy"));
  edDummy->setFrame(false);
  edDummy->setFixedWidth(10);
  edDummy->setProperty("Tag", -1);
  edDummy->setFocusPolicy(Qt::ClickFocus);
  toolbarEdit->addWidget(edDummy);
  toolBarForm = newToolBar(panelCoolbar, "toolBarForm");
  toolButton(toolBarForm, "tbLinks", Action(QStringLiteral("actLinks")))->setMenu(popLinks);
  toolbarExit = newToolBar(panelCoolbar, "toolbarExit");
  toolButton(toolbarExit, "tbHelp", Action(QStringLiteral("actHelp")))->setMenu(popHelp);
  toolButton(toolbarExit, "tbExit", Action(QStringLiteral("actExit")));
  // At least its usual width, and wide enough for the captions of help and exit.
  toolbarExit->setMinimumWidth(std::max(65, toolbarExit->sizeHint().width()));
  // The stretch between the form bar and the exit bar pushes help and exit to the right edge.
  row->addWidget(toolbarEdit);
  row->addWidget(toolBarForm);
  row->addStretch(1);
  row->addWidget(toolbarExit);
}

void TfrmnmqStdFormDB::buildMainMenu() {
  // The menu bar stays hidden. Its actions remain reachable through their shortcuts, which
  // RunShortcut handles via Actionlist1.
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  MainMenu1->hide();
  // Menu entries share the QAction objects with the tool buttons, so enabling or disabling an
  // action changes both places at once.
  auto add = [this](const QString &title, std::initializer_list<const char *> actions) {
    QMenu *menu = MainMenu1->addMenu(title);
    for (const char *name : actions) menu->addAction(Action(QString::fromLatin1(name)));
  };
  add(QStringLiteral("&Datei"), {"actNew", "actDel", "actPrint", "actExit"});
  add(QStringLiteral("&Bearbeiten"), {"actFirst", "actPrior", "actNext", "actLast"});
  add(QStringLiteral("&Ansicht"), {"actFlatmode"});
  MainMenu1->addMenu(QStringLiteral("&Extras"));
}

void TfrmnmqStdFormDB::wireActions() {
  // Every name wired here is created by the base buildActions, so Action() finds each one. The
  // lambda binds the member function pointer to this form.
  auto on = [this](const char *name, void (TfrmnmqStdFormDB::*handler)()) {
    Action(QString::fromLatin1(name))->OnExecute = [this, handler](TnmqAction *) { (this->*handler)(); };
  };
  on("actNew", &TfrmnmqStdFormDB::actNewExecute);
  on("actDel", &TfrmnmqStdFormDB::actDelExecute);
  on("actSave", &TfrmnmqStdFormDB::actSaveExecute);
  on("actOK", &TfrmnmqStdFormDB::actOKExecute);
  on("actCancel", &TfrmnmqStdFormDB::actCancelExecute);
  on("actPrint", &TfrmnmqStdFormDB::actPrintExecute);
  on("actHelp", &TfrmnmqStdFormDB::actHelpExecute);
  on("actExit", &TfrmnmqStdFormDB::actExitExecute);
  on("actDuplicate", &TfrmnmqStdFormDB::actDuplicateExecute);
  on("actLinks", &TfrmnmqStdFormDB::actLinksExecute);
  // These numbers are the direction codes of Navigate: 0 first, 1 prior, 2 next, 3 last.
  Action(QStringLiteral("actFirst"))->OnExecute = [this](TnmqAction *) { Navigate(0); };
  Action(QStringLiteral("actPrior"))->OnExecute = [this](TnmqAction *) { Navigate(1); };
  Action(QStringLiteral("actNext"))->OnExecute = [this](TnmqAction *) { Navigate(2); };
  Action(QStringLiteral("actLast"))->OnExecute = [this](TnmqAction *) { Navigate(3); };
  Action(QStringLiteral("actFind"))->OnExecute = [this](TnmqAction *) { FindInColumn(); };
  Action(QStringLiteral("actFindNext"))->OnExecute = [this](TnmqAction *) { FindNextInColumn(); };
  Action(QStringLiteral("actManual"))->OnExecute = [this](TnmqAction *) { OpenHelpFile(false); };
  Action(QStringLiteral("actHelpUse"))->OnExecute = [this](TnmqAction *) { OpenHelpFile(true); };
}

// --- Initialisation ------------------------------------------------------------------

int TfrmnmqStdFormDB::InitFromCallRecord(TnmqCallParams &record) {
  TnmqContext *context = nmqContext();
  // Stand-alone means this form is the program's main window. Messages go to its own status bar,
  // panel 4 shows today's date, the ini options are loaded, and the form creates its own cache
  // manager.
  if (context && context->GetGloParamBool(QStringLiteral("GloStandAlone"), false)) {
    nmqStdFormParamsObj().Localmessage = true;
    statusbar1->show();
    statusbar1->SetPanelText(4, todayStr());
    QString iniName = optionValue(record.Params, QStringLiteral("IniFile"));
    // Without an IniFile option the executable's base name is used: "/usr/bin/abc.x" gives "abc".
    if (iniName.isEmpty()) iniName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QString iniFile;
    try {
      // The resolved ini path comes back in iniFile and is published as GloInifile below.
      loadGloIniOptions(iniName, false, false, iniFile);
    } catch (const EnmqStartUp &) {
      return -1;  // its box has said why the program cannot run
    }
    context->SetGloParamStr(QStringLiteral("GloInifile"), iniFile);
    // In stand-alone mode all three admin flags are set to true.
    for (const char *name : {"GloIsAdmin", "GloIsSuperAdmin", "GloIsKAVORAdmin"})
      context->SetGloParamBool(QString::fromLatin1(name), true);
    // Kept so the destructor can free this manager again.
    ownCacheMan_ = CreateCacheMan(DefaultConnection());
    // A connection set here stops the base InitFromCallRecord from substituting connForm, because
    // it only fills an empty Connection.
    record.Connection = DefaultConnection();
  }
  const int result = TfrmnmqStdFormDBCustom::InitFromCallRecord(record);
  if (auto *connection = CustomConnection()) SetDefaultConnection(connection);
  // In stand-alone mode this reads the path stored above; otherwise it reads whatever the caller's
  // context holds.
  nmqStdFormParamsObj().Inifile = gloParamStr(QStringLiteral("GloInifile"));
  Actionlist1->SetImages(qobject_cast<TImageList *>(nmqStdFormParamsObj().IconsSmall));
  return result;
}

QString TfrmnmqStdFormDB::grantAllDataFB() {
  QString letters;
  return ::grantAllDataFB(letters);
}

void TfrmnmqStdFormDB::ActivateFormContext() {
  // The grant runs on every activation, before the title switches to active colours. The title
  // step is skipped when no title panel exists.
  grantAllDataFB();
  if (panelTitle) ShowTitleActive();
}

void TfrmnmqStdFormDB::DeactivateFormContext() {
  if (panelTitle) ShowTitleInactive();
}

int TfrmnmqStdFormDB::DefaultForminit() {
  const int result = TfrmnmqStdFormDBCustom::DefaultForminit();
  // The links are built after the base initialisation, so ExternalLinks holds its final value.
  buildLinks();
  return result;
}

void TfrmnmqStdFormDB::buildLinks() {
  TnmqStdFormDBGridParamsObj &grid = nmqStdFormDBGridParamsObj();
  const QString standard = gloParamStr(QStringLiteral("GloStdExternalLink"));
  // The test is a case-insensitive substring test. If the standard link is missing it goes first:
  // standard "A=x" and list "B=y" become "A=x\r\nB=y".
  if (!grid.ExternalLinks.contains(standard, Qt::CaseInsensitive))
    grid.ExternalLinks = standard + QStringLiteral("\r\n") + grid.ExternalLinks;
  popLinks->clear();
  if (gloParamBool(QStringLiteral("NoExternalLinks"), false)) links_.clear();
  else initMenu(this, links_, grid.ExternalLinks, [this](QAction *item) { OpenLink(menuItemTag(item)); }, popLinks);
  // With no entries, the links button and its menu disappear.
  Action(QStringLiteral("actLinks"))->setVisible(!links_.isEmpty());
}

void TfrmnmqStdFormDB::OpenLink(int tag) {
  // A tag outside links_ gives an empty entry, and nothing opens. Only the first "=" splits:
  // "Calc=a=b" opens "a=b", and an entry without "=" opens as it stands.
  QString entry = links_.value(tag);
  const int equals = int(entry.indexOf(QLatin1Char('=')));
  if (equals >= 0) entry = entry.mid(equals + 1);
  if (!entry.isEmpty()) shellOpen(entry);
}

void TfrmnmqStdFormDB::actLinksExecute() {
  // Opens the first entry as it stands, without the "=" split that OpenLink applies.
  if (!links_.isEmpty() && !links_.first().isEmpty()) shellOpen(links_.first());
}

// --- Data operations --------------------------------------------------------------------

TnmqDatasource *TfrmnmqStdFormDB::activeDatasource() const {
  // Never returns null: a linked source that is not a TnmqDatasource, or no source at all, falls
  // back to ds0.
  auto *source = dynamic_cast<TnmqDatasource *>(DataSource());
  return source ? source : ds0;
}

bool TfrmnmqStdFormDB::dataActive() const {
  TDataSet *data = activeDatasource()->DataSet();
  return data && data->Active();
}

int TfrmnmqStdFormDB::DefaultDelEntry() {
  // The 0 result tells Delete the entry is gone, so Delete refreshes.
  activeDatasource()->setInactive();
  return 0;
}

int TfrmnmqStdFormDB::DefaultDelQuery() {
  // actDelExecute deletes only on 0; 99 stands for the answer No.
  return askYesNo(QStringLiteral("Wollen Sie den aktuellen Eintrag löschen?")) ? 0 : 99;
}

int TfrmnmqStdFormDB::DefaultSaveData(const QString &sJN) {
  // Returns 0 without touching anything when no data set is open or nothing has changed.
  if (!dataActive()) return 0;
  try {
    if (!DoCheckChangecount()) return 0;
    TnmqDatasource *source = activeDatasource();
    auto *client = qobject_cast<TClientDataSet *>(source->DataSet());
    // The server is null when the data set is not a TClientDataSet or its remote server is not a
    // TnmqCustomConnection; apply_updates receives it either way.
    auto *server = client ? qobject_cast<TnmqCustomConnection *>(client->RemoteServer()) : nullptr;
    return apply_updates(server, source, sJN);
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("saveData()"));
    return -1;  // a failed save must never read as saved
  }
}

bool TfrmnmqStdFormDB::DefaultCheckChangecount() {
  // A read-only form never reports changes, so DefaultSaveData never saves on one.
  return dataActive() && !ReadOnly() && activeDatasource()->HasChanges() > 0;
}

int TfrmnmqStdFormDB::Duplicate() { return activeDatasource()->appendNmq() ? 0 : -1; }

int TfrmnmqStdFormDB::Save(const QString &sJN) {
  if (!dataActive()) return 0;
  TnmqDatasource *source = activeDatasource();
  // The saving_ flag, status text and busy state bracket the whole save.
  saving_ = true;
  ShowStatusText(2, kSaving);
  BeginBusy();
  // Starts at -1, so a raised save returns -1 and shows the failure word in the status bar.
  int result = -1;
  try {
    // Focus moves to edDummy first, so the edit control loses focus before the data is written.
    changeFocus(this, edDummy);
    {
      // Controls bound to the data set stay disabled only inside this block, while DoSaveData
      // runs, and come back before the insert flag is cleared.
      const TControlsDisabled still(source->DataSet());
      result = DoSaveData(sJN);
    }
    // Cleared after any result of DoSaveData, but skipped when it raised.
    SetInsertPending(false);
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("dosave()"));
  }
  EndBusy();
  ShowStatusText(2, kSaving + ResultWord(result));
  saving_ = false;
  return result;
}

int TfrmnmqStdFormDB::Delete() {
  TnmqDatasource *source = activeDatasource();
  TDataSet *data = source->DataSet();
  int result = 0;
  {
    // The scope guard resets the deleting flag even if DoDelEntry raises. The optional is needed
    // because a null data set has no controls to disable.
    SetDeleting(true);
    const TScopeExit deleted([this] { SetDeleting(false); });
    std::optional<TControlsDisabled> still;
    if (data) still.emplace(data);
    // A browsing, empty data set has nothing to delete: result stays 0 and the refresh below still
    // runs.
    if (!(data && data->State() == dsBrowse && data->IsEmpty())) result = DoDelEntry();
  }
  SetInsertPending(false);
  // A nonzero result, such as a refused deletion, leaves actions and status as they were.
  if (result == 0) RefreshAll(false);
  return result;
}

// The flag is ignored. Details and standard actions always refresh; navigation and record info
// only while data is open. Returns whether it was open.
bool TfrmnmqStdFormDB::RefreshAll(bool) {
  DoRefreshDetails();
  EnableStandardActions();
  const bool active = dataActive();
  if (active) {
    EnableNavigationActions(activeDatasource());
    ShowRecordInfo();
  }
  return active;
}

void TfrmnmqStdFormDB::AfterScroll() {
  RefreshAll(false);
  // Navigate sets navigated_ before moving, so during the refresh caused by its own move the flag
  // still reads true. Only afterwards is it cleared.
  scrollFlag_ = false;
  navigated_ = false;
}

// --- Actions and navigation ----------------------------------------------------------------

void TfrmnmqStdFormDB::setEnabled(std::initializer_list<const char *> names, bool enabled) {
  // Names without an action are skipped.
  for (const char *name : names)
    if (TnmqAction *action = Action(QString::fromLatin1(name))) action->setEnabled(enabled);
}

void TfrmnmqStdFormDB::EnableStandardActions() {
  // While suppressed, the actions keep whatever state they had.
  if (suppressActionEnabling_) return;
  if (!dataActive()) {
    setEnabled({"actNew", "actSave", "actOK", "actCancel", "actPrint", "actExport", "actEdit", "actDuplicate", "actDel"},
               false);
    return;
  }
  setEnabled({"actNew", "actSave", "actOK", "actCancel", "actPrint", "actExport"}, true);
  setEnabled({"actEdit", "actDuplicate", "actDel"}, activeDatasource()->HasData());
  // On a read-only form only actPrint and actExport stay enabled.
  if (ReadOnly()) setEnabled({"actNew", "actEdit", "actDuplicate", "actDel", "actSave", "actOK", "actCancel"}, false);
}

void TfrmnmqStdFormDB::EnableNavigationActions(TDataSource *dataSource) {
  TDataSet *data = dataSource ? dataSource->DataSet() : nullptr;
  if (!data || !data->Active()) {
    setEnabled({"actFirst", "actPrior", "actNext", "actLast"}, false);
    return;
  }
  setEnabled({"actFirst", "actPrior", "actNext", "actLast"}, true);
  // At record 1 of 3, First and Prior go off and Next and Last stay on. With one record, RecNo 1
  // and RecordCount 1 switch all four off.
  if (data->RecNo() <= 1) setEnabled({"actFirst", "actPrior"}, false);
  if (data->RecNo() >= data->RecordCount()) setEnabled({"actNext", "actLast"}, false);
}

void TfrmnmqStdFormDB::ShowRecordInfo() { statusbar1->SetPanelText(0, RecordPositionText(activeDatasource())); }

QString TfrmnmqStdFormDB::RecordPositionText(TnmqDatasource *source) const {
  // The first grid over this source with a non-empty status text wins. A null source matches no
  // grid and passes a null data set on.
  for (QWidget *widget : GridList()) {
    auto *grid = qobject_cast<TnmqDBGrid *>(widget);
    if (!grid || !source || grid->Datasource() != source) continue;
    if (const QString text = grid->GetStatusText(); !text.isEmpty()) return text;
  }
  return recordPositionText(source ? source->DataSet() : nullptr);
}

void TfrmnmqStdFormDB::GridFocusChanged(QWidget *grid) {
  auto *dbGrid = qobject_cast<TnmqDBGrid *>(grid);
  // Only a data grid over the active source, with open data, updates panel 0.
  if (dbGrid && dataActive() && dbGrid->Datasource() == activeDatasource()) ShowRecordInfo();
}

bool TfrmnmqStdFormDB::Navigate(int direction) {
  // Set before any check, so even a bad direction or closed data counts as navigated. The result
  // is true in every case.
  navigated_ = true;
  TDataSet *data = activeDatasource()->DataSet();
  if (direction < 0 || direction > 3) {
    LogInternalError(QStringLiteral("TfrmnmqStdFormDB.Navigate (_Nav_Direction ungueltig "), false);
    return true;
  }
  if (!data || !data->Active()) return true;
  switch (direction) {
    case 0: data->First(); break;
    case 1: data->Prior(); break;
    case 2: data->Next(); break;
    default: data->Last(); break;
  }
  return true;
}

void TfrmnmqStdFormDB::actNewExecute() {
  // The flag is set before DoNewEntry, so the new-entry code already sees a pending insert. Save
  // and Delete clear it.
  SetInsertPending(true);
  DoNewEntry();
}

void TfrmnmqStdFormDB::actDelExecute() {
  if (DoDelQuery() == 0) Delete();
}

void TfrmnmqStdFormDB::actSaveExecute() {
  // This busy bracket wraps Save's own BeginBusy/EndBusy pair. "j" is passed on as sJN to
  // DoSaveData.
  BeginBusy();
  hourGlassOn();
  Save(QStringLiteral("j"));
  hourGlassOff();
  EndBusy();
}

void TfrmnmqStdFormDB::actOKExecute() {
  hourGlassOn();
  // Saves like actSaveExecute, but without the outer busy bracket, and ends with hourGlassReset
  // instead of hourGlassOff.
  Save(QStringLiteral("j"));
  hourGlassReset();
}

void TfrmnmqStdFormDB::actCancelExecute() {
  if (!dataActive()) return;
  TDataSet *data = activeDatasource()->DataSet();
  // Cancel drops the current edit. For client data sets CancelUpdates also drops the change log
  // kept since the last apply.
  data->Cancel();
  if (auto *client = qobject_cast<TClientDataSet *>(data)) client->CancelUpdates();
}

void TfrmnmqStdFormDB::actPrintExecute() { showInfo(QStringLiteral("Der Drucker druckt...")); }

void TfrmnmqStdFormDB::actHelpExecute() {
  // Only a stand-alone program opens the dialog, and only once a procedure has been installed.
  if (gloParamBool(QStringLiteral("GloStandAlone"), false) && informationDialog()) informationDialog()(this);
}

void TfrmnmqStdFormDB::actExitExecute() { close(); }

void TfrmnmqStdFormDB::FindInColumn() {}
void TfrmnmqStdFormDB::FindNextInColumn() {}
void TfrmnmqStdFormDB::actDuplicateExecute() { Duplicate(); }

void TfrmnmqStdFormDB::OpenHelpFile(bool usageNotes) {
  // GloHelpPath is joined to the file name without a separator, so it must end in one.
  const QString path = gloParamStr(QStringLiteral("GloHelpPath"));
  QString file;
  QString note;
  if (usageNotes) {
    file = path + gloParamStr(QStringLiteral("GloHelpUsefile"));
    if (!QFileInfo::exists(file))
      note = QStringLiteral("Das Handbuch ") + file + QStringLiteral(" für die Bedienungshinweise wurde nicht gefunden.\r\n\r\n");
  } else if (gloParamStr(QStringLiteral("GloHelpfile")).isEmpty()) {
    note = QStringLiteral("Dem Objekt ist kein eigenes Handbuch zugeordnet. ");
  } else {
    file = path + gloParamStr(QStringLiteral("GloHelpfile"));
    if (!QFileInfo::exists(file))
      note = QStringLiteral("Das Handbuch ") + file + QStringLiteral(" für das Objekt wurde nicht gefunden.\r\n\r\n");
  }
  // Any note, whether for a missing file or no file configured, asks about the reference manual
  // instead. The answer No clears file, and nothing opens.
  if (!note.isEmpty()) {
    const bool manual = askYesNo(note + QStringLiteral("Wollen Sie das \"Referenzhandbuch für KAVOR kp\" öffnen?"));
    file = manual ? path + gloParamStr(QStringLiteral("GloHelpManFile")) : QString();
  }
  // Even the manual path is checked before shellOpen. Example: an existing usage file leaves note
  // empty and opens directly.
  if (!file.isEmpty() && checkFileExists(file)) shellOpen(file);
}

// --- Status bar, keys, closing ----------------------------------------------------------------

void TfrmnmqStdFormDB::ShowStatusText(int index, const QString &text) {
  // Localmessage is set by the stand-alone start. Otherwise the text goes to the caller through
  // callback 9 with the panel index.
  if (nmqStdFormParamsObj().Localmessage) {
    statusbar1->show();
    statusbar1->SetPanelText(index, text);
    return;
  }
  TnmqParams params{index, text};
  SendCallBack(9, params);
}

void TfrmnmqStdFormDB::SetTitle(const QString &text) { labelTitle->setText(text); }

bool TfrmnmqStdFormDB::CloseQuery() {
  // Once confirmed, later close queries pass at once without asking again.
  if (closeConfirmed_) return true;
  if (!TfrmnmqStdFormDBCustom::CloseQuery()) return false;
  // The base check runs first; if it refuses, the save question is never asked. saveAsked_ keeps
  // the question to one time per form.
  if (!saveAsked_) {
    if (!ConfirmSave(true)) return false;
    saveAsked_ = true;
  }
  closeConfirmed_ = true;
  return true;
}

bool TfrmnmqStdFormDB::KeyDown(int key, Qt::KeyboardModifiers shift) {
  if (shift == (Qt::ControlModifier | Qt::AltModifier)) {
    // Ctrl+Alt with A, I, L, N or T opens the drop-down of the named button. The key is consumed
    // even when that button has no menu.
    const QHash<int, const char *> menus{{Qt::Key_A, "tbReport"}, {Qt::Key_I, "tbImportExport"},
                                         {Qt::Key_L, "tbListeditor"}, {Qt::Key_N, "tbNew"}, {Qt::Key_T, "tbFilter"}};
    if (const char *name = menus.value(key, nullptr)) {
      if (auto *button = findChild<QToolButton *>(QString::fromLatin1(name)); button && button->menu())
        button->showMenu();
      return true;
    }
  }
  // Other keys go straight to RunShortcut, past the base KeyDown chain.
  return RunShortcut(key, shift);
}

void TfrmnmqStdFormDB::DoShow() {
  // The form widens, then refreshes, so actions and record info match the data when the form first
  // shows.
  TfrmnmqStdFormDBCustom::DoShow();
  WidenForToolBars();
  RefreshAll(false);
}

void TfrmnmqStdFormDB::WidenForToolBars() {
  // A maximized or full-screen window keeps its size.
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  int need = 0;
  // All three bars share panelCoolbar, so need is that panel's preferred width. The window only
  // ever grows here.
  for (const QToolBar *bar : findChildren<QToolBar *>())
    if (bar->isVisibleTo(this) && bar->parentWidget() && bar->parentWidget()->layout())
      need = std::max(need, bar->parentWidget()->sizeHint().width());
  if (need > width()) resize(need, height());
}

void TfrmnmqStdFormDB::resizeEvent(QResizeEvent *event) {
  TfrmnmqStdFormDBCustom::resizeEvent(event);
  if (statusbar1->isHidden()) return;
  // The four fixed panels take 100+100+200+80 = 480 pixels, and panel 2 gets the rest: a bar 900
  // wide gives it 420. A hidden bar is left alone.
  const int widths[] = {100, 100, statusbar1->width() - 480, 200, 80};
  for (int i = 0; i < 5; ++i) statusbar1->SetPanelWidth(i, widths[i]);
}

bool TfrmnmqStdFormDB::eventFilter(QObject *watched, QEvent *event) {
  if (watched == statusbar1 && event->type() == QEvent::MouseMove && !statusbar1->isHidden()) {
    // Returning false lets the status bar still handle the move itself.
    statusbar1->setToolTip(statusPanelHint(statusbar1, static_cast<QMouseEvent *>(event)->position().toPoint().x()));
    return false;
  }
  return TfrmnmqStdFormDBCustom::eventFilter(watched, event);
}
