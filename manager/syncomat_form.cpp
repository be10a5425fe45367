// The manager's window: its components, its start through the form
// framework, show and close, and what it shows of the core (caption,
// status, run lock, error state, timer).
//
// Divisions: creation; start, show and close; the core's view.
#include "manager/syncomat_form.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/bit_btn.h"
#include "controls/control_walkers.h"
#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/memo_controls.h"
#include "controls/page_control.h"
#include "controls/splitter.h"
#include "data/custom_connection.h"
#include "data/db_utils.h"
#include "forms/form_opening.h"
#include "forms/input_dialog.h"
#include "forms/progress_controls_qt.h"
#include "foundation/call_params.h"
#include "foundation/context_values.h"
#include "manager/syncomat_core.h"
#include "platform/ui/control_align.h"
#include "platform/dataset/dataset.h"

namespace {

// Black on green while the timer runs, white on red while it is off.
constexpr TColor kTimerOnBack = 0x80FF00;

// Creates a label as a child of parent at a fixed position and size. Qt's parent-child ownership
// deletes it with the parent, so the caller keeps only the returned pointer.
TnmqLabel *newLabel(QWidget *parent, const char *name, const QString &text, QRect bounds) {
  auto *label = new TnmqLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setText(text);
  label->setGeometry(bounds);
  return label;
}

// Every bar gets the range 0 to 100 and starts empty with no text. QProgressBar leaves its value
// unchanged when asked to set one outside that range.
QProgressBar *newBar(QWidget *parent, const char *name, QRect bounds) {
  auto *bar = new QProgressBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setTextVisible(false);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setGeometry(bounds);
  return bar;
}

// Tabs are added in call order, so the order of calls in buildPages fixes the indexes. pc1Change
// treats index 0 as the protocol page, and setTabVisible(2) hides the settings page.
QWidget *newPage(TnmqPageControl *pages, const char *name, const QString &caption) {
  auto *page = new QWidget(pages);
  page->setObjectName(QString::fromLatin1(name));
  pages->addTab(page, caption);
  return page;
}

}  // namespace

// --- Creation ------------------------------------------------------------------------

TfrmSyncomat::TfrmSyncomat(QWidget *owner) : TfrmnmqStdFormDB(owner), core_(std::make_unique<TSyncomatCore>()) {
  setObjectName(QStringLiteral("frmSyncomat"));
  resize(900, 640);
  labelTitle->setText(QStringLiteral("Replikation für Mandanten"));
  // The form enables its commands itself.
  suppressActionEnabling_ = true;
  // Order matters here. The view is handed over, then the components are built before the actions
  // and menus. buildMenus attaches popS1722 to gS1722 and fills MainMenu1 with actions, and
  // wireEvents needs the grids and the core's participant dataset. The core's creation step runs
  // last, on the finished form.
  core_->SetView(this);
  buildComponents();
  buildActions();
  buildMenus();
  buildOptionsDialog();
  wireEvents();
  // Returns false when the core has no connection. Otherwise it sets the SQL log and reads it
  // back. For example, asking for true while GetProtUse() still answers false gives false, and
  // PondoServerProtokoll1Click then puts the check mark back.
  ProtUseSwitch = [this](bool on) {
    TnmqCustomConnection *connection = core_->Connection();
    if (!connection) return false;
    connection->SetProtUse(on);
    return connection->GetProtUse() == on;
  };
  // Routes the form's init event to frmnmqStdFormForminit, which lets the core fill iResult and
  // bDone first.
  OnForminit = [this](TfrmnmqStdForm *, int &iResult, bool &bDone) { frmnmqStdFormForminit(iResult, bDone); };
  frmnmqStdFormCreate();
}

// The container tag is ignored; building is the same as with the plain constructor.
TfrmSyncomat::TfrmSyncomat(TnmqContainerCreation, QWidget *owner) : TfrmSyncomat(owner) {}

TfrmSyncomat::~TfrmSyncomat() {
  // Stopped first, so timer2Timer cannot repaint panelTitle while the form is torn down.
  timer2->stop();
  core_->frmnmqStdFormDestroy();
  // The grids and the tree let go of the core's datasources before it goes.
  SetDataSource(nullptr);
  gD1722->SetDatasource(nullptr);
  gS1722->SetDatasource(nullptr);
  gS1711->SetDatasource(nullptr);
  for (TCoreLabel *label : {&core_->labelTabelle, &core_->label1, &core_->label2, &core_->label3})
    label->SetMirror(nullptr);
  for (TCoreProgressBar *bar : {&core_->pb1, &core_->pb2, &core_->pb3}) bar->SetMirror(nullptr);
  // Resetting here ends the core while the mirror objects still exist. Without it, the core would
  // outlive them, because members are destroyed in reverse order of declaration and core_ is
  // declared before the mirrors.
  core_.reset();
}

void TfrmSyncomat::buildComponents() {
  MainMenu1->show();
  MainMenu1->lower();  // docked above the title
  // The menu bar is docked at the top, and lower() keeps it under the widgets that are aligned
  // later.
  setAlign(MainMenu1, alTop);
  toolbarEdit->hide();
  buildRunPanel();
  buildPages();
  buildGrids();
  timer2 = new QTimer(this);
  timer2->setObjectName(QStringLiteral("timer2"));
  // With a 1000 ms interval, each timeout swaps the title colour, so in the error state the title
  // shows red for one second and navy for the next.
  timer2->setInterval(1000);
  connect(timer2, &QTimer::timeout, this, &TfrmSyncomat::timer2Timer);
}

void TfrmSyncomat::buildRunPanel() {
  panelExport_import = new TnmqPanel(this);
  panelExport_import->setObjectName(QStringLiteral("panelExport_import"));
  // The panel is 92 pixels high and holds three rows, at y 8, 32 and 56, each 24 pixels apart: a
  // caption, a counter and a bar per row.
  panelExport_import->resize(width(), 92);
  setAlign(panelExport_import, alTop);
  QWidget *p = panelExport_import;
  labelGesamt = newLabel(p, "labelGesamt", QStringLiteral("Gesamt................"), {8, 8, 120, 18});
  labelVariante = newLabel(p, "labelVariante", QStringLiteral("Variante..............."), {8, 32, 120, 18});
  labelTabelle = newLabel(p, "labelTabelle", QStringLiteral("Tabelle..............."), {8, 56, 120, 18});
  label1 = newLabel(p, "label1", QStringLiteral("0/0"), {130, 8, 70, 18});
  label2 = newLabel(p, "label2", QStringLiteral("0/0"), {130, 32, 70, 18});
  label3 = newLabel(p, "label3", QString(), {130, 56, 200, 18});
  pb1 = newBar(p, "pb1", {204, 10, 240, 14});
  pb2 = newBar(p, "pb2", {204, 34, 240, 14});
  pb3 = newBar(p, "pb3", {204, 58, 240, 14});
  labelTimerEin = newLabel(p, "labelTimerEin", QStringLiteral("Timer ausgeschaltet"), {456, 6, 300, 20});
  labelTimerEin->setAlignment(Qt::AlignCenter);
  // Made opaque so that the background colour ShowTimerLabel sets can be painted.
  labelTimerEin->SetTransparent(false);
  QFont bold = labelTimerEin->font();
  bold.setBold(true);
  labelTimerEin->setFont(bold);
  labelStatus = new TnmqMemo(p);
  labelStatus->setObjectName(QStringLiteral("labelStatus"));
  labelStatus->setReadOnly(true);
  labelStatus->setGeometry(456, 30, 300, 54);
  btnCancel = new TnmqBitBtn(p);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setText(QStringLiteral("Abbrechen"));
  btnCancel->setFont(bold);
  btnCancel->setGeometry(768, 30, 110, 28);
  // Stays off until SetLocked(true) marks a running pass.
  btnCancel->setEnabled(false);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSyncomat::btnCancelClick);
  // The engine writes into the core's labels and bars; they show here.
  labelTabelleView_ = std::make_unique<TQtLabel>(*labelTabelle);
  label1View_ = std::make_unique<TQtLabel>(*label1);
  label2View_ = std::make_unique<TQtLabel>(*label2);
  label3View_ = std::make_unique<TQtLabel>(*label3);
  pb1View_ = std::make_unique<TQtProgressBar>(*pb1);
  pb2View_ = std::make_unique<TQtProgressBar>(*pb2);
  pb3View_ = std::make_unique<TQtProgressBar>(*pb3);
  core_->labelTabelle.SetMirror(labelTabelleView_.get());
  core_->label1.SetMirror(label1View_.get());
  core_->label2.SetMirror(label2View_.get());
  core_->label3.SetMirror(label3View_.get());
  core_->pb1.SetMirror(pb1View_.get());
  core_->pb2.SetMirror(pb2View_.get());
  core_->pb3.SetMirror(pb3View_.get());
}

void TfrmSyncomat::buildPages() {
  pc1 = new TnmqPageControl(this);
  pc1->setObjectName(QStringLiteral("pc1"));
  setAlign(pc1, alClient);
  pageS172210 = newPage(pc1, "pageS172210", QStringLiteral("Protokoll"));
  pageS1720 = newPage(pc1, "pageS1720", QStringLiteral("Teilnehmer"));
  pageOptions = newPage(pc1, "pageOptions", QStringLiteral("Einstellungen"));
  // The settings page stays hidden. Its memo only carries the settings text.
  pc1->setTabVisible(2, false);
  pc1->setCurrentIndex(0);
  // A page change updates status slot 0 with the visible grid's status text.
  pc1->OnChange = [this](TnmqPageControl *) { pc1Change(); };
  edParam = new TnmqMemoBasic(pageOptions);
  edParam->setObjectName(QStringLiteral("edParam"));
  // A fixed-width font, so lines in the settings text keep their columns.
  edParam->setFont(QFont(QStringLiteral("Courier New")));
  (new QVBoxLayout(pageOptions))->addWidget(edParam);
}

void TfrmSyncomat::buildGrids() {
  // Both list grids share these options: read-only, sortable, searchable, filterable and
  // groupable.
  const TNmqGridOptions listOptions{nmqSortable, nmqIncSearchable, nmqFilterable, nmqGroupable,
                                    nmqReadOnly, nmqDeleteAskUser, nmqFitColumnsInGridActive};
  gD1722 = new TnmqDBGrid(pageS172210);
  gD1722->setObjectName(QStringLiteral("gD1722"));
  (new QVBoxLayout(pageS172210))->addWidget(gD1722);
  gD1722->AddColumn(QStringLiteral("INS_DATE"), QStringLiteral("Datum"), 124);
  gD1722->AddColumn(QStringLiteral("CODE"), QStringLiteral("Typ"), 105);
  gD1722->AddColumn(QStringLiteral("BEZ"), QStringLiteral("Bezeichnung"), 314);
  gD1722->SetKeyField(QStringLiteral("ID"));
  gD1722->SetnmqGridOptions(listOptions);
  gD1722->SetDatasource(&core_->dsD1722());

  gS1722 = new TnmqDBGrid(pageS1720);
  gS1722->setObjectName(QStringLiteral("gS1722"));
  // The participants grid takes the top 189 pixels of its page. The splitter below it divides it
  // from the tree, which fills the rest.
  gS1722->resize(pageS1720->width(), 189);
  setAlign(gS1722, alTop);
  // Hidden columns such as ID and MAN_CODE still exist in the grid. The field names are Latin-1
  // and the captions UTF-8, because some captions contain umlauts.
  const struct {
    const char *field, *caption;
    bool visible;
  } columns[] = {{"ID", "ID", false},
                 {"CODE", "Nummer", true},
                 {"BEZ", "Bezeichnung", true},
                 {"MAN_CODE", "Mandant", false},
                 {"MAN_BEZ", "Mandant-Bezeichnung", false},
                 {"IN_PATH", "Eingangsverzeichnis", true},
                 {"OUT_PATH", "Ausgangsverzeichnis", true},
                 {"START_TIME", "Startzeiten", true},
                 {"LAST_REPLI", "Letzte Replikation", true},
                 {"NEXT_REPLI", "Nächste Replikation", true},
                 {"LAST_STATE", "Fehler", true},
                 {"LAST_COUNT", "Export-Sätze", true},
                 {"LAST_FILES", "Import-Dateien", true}};
  for (const auto &c : columns)
    gS1722->AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption))->SetVisible(c.visible);
  gS1722->SetKeyField(QStringLiteral("SID"));
  gS1722->SetnmqGridOptions(listOptions);
  gS1722->SetDatasource(&core_->dsS1722());
  Splitter1 = new TnmqSplitter(pageS1720);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->SetAlign(alTop);
  gS1711 = new TnmqDBTreeList(pageS1720);
  gS1711->setObjectName(QStringLiteral("gS1711"));
  setAlign(gS1711, alClient);
  // Rows are linked to their parent row through TV_OWN to form the tree.
  gS1711->SetKeyField(QStringLiteral("SID"));
  gS1711->SetParentField(QStringLiteral("TV_OWN"));
  gS1711->AddColumn(QStringLiteral("BEZ"), QStringLiteral("Replikationsdefinition"));
  gS1711->SetDatasource(&core_->dsS1711());
}

// --- Start, show and close -------------------------------------------------------------

void TfrmSyncomat::frmnmqStdFormCreate() { core_->frmnmqStdFormCreate(); }

void TfrmSyncomat::frmnmqStdFormForminit(int &iResult, bool &bDone) {
  core_->frmnmqStdFormForminit(iResult, bDone);
  // A failed clock check fails the start too, not only a failed open.
  if (iResult != 0) {
    bDone = true;
    return;
  }
  expandDefinitions();
  // Status slot 1 shows the form version and slot 3 the connection's caption.
  ShowStatusText(1, gloParamStr(QStringLiteral("FORM_VERSION")));
  ShowStatusText(3, GetConnectionCaption(core_->Connection()));
  nmqStdFormParamsObj().Title = core_->BaseCaption();
  // The protocol is the form's main datasource.
  SetDataSource(&core_->dsD1722());
  for (const char *name : {"actNew", "actDel", "actFlatmode"}) Action(QString::fromLatin1(name))->setVisible(false);
  edParam->enable(false);
  for (const char *name : {"actResetError", "actSave", "actCancel"}) Action(QString::fromLatin1(name))->setEnabled(false);
  pc1->setCurrentIndex(0);
  // The run settings' text stands in the memo of the hidden page.
  edParam->SetText(core_->edParam().Text());
}

// The settings text and the tree expansion are refreshed even when the open fails; only the
// returned flag reports the failure.
bool TfrmSyncomat::OpenManagerData() {
  const bool ok = core_->OpenManagerData(true);
  edParam->SetText(core_->edParam().Text());
  expandDefinitions();
  return ok;
}

void TfrmSyncomat::cdsS1722AfterScroll() {
  core_->cdsS1722AfterScroll();
  // The tree's rows change when the participant row moves, so it is expanded again after each
  // scroll.
  expandDefinitions();
}

void TfrmSyncomat::expandDefinitions() { gS1711->View()->expandAll(); }

void TfrmSyncomat::DoShow() {
  TfrmnmqStdFormDB::DoShow();
  frmnmqStdFormShow();
}

void TfrmSyncomat::frmnmqStdFormShow() {
  expandDefinitions();
  focus(gD1722);
  // Sorted by date, newest first, then moved to the first row, so the newest protocol entry has
  // focus.
  gD1722->SetSortOrderByField(QStringLiteral("INS_DATE"), soDescending, false);
  gD1722->GotoFirst();
  ShowStatusText(0, gD1722->GetStatusText());
}

// A run must end before the window may close: the run's lock disables
// actExit, and the window's close button follows it.
bool TfrmSyncomat::CloseQuery() {
  // While locked or while the core reports a running pass, the close is refused before the base
  // class is asked.
  if (locked_ || core_->PassRunning()) return false;
  return TfrmnmqStdFormDB::CloseQuery();
}

void TfrmSyncomat::DoClose() {
  frmnmqStdFormClose();
  TfrmnmqStdFormDB::DoClose();
}

void TfrmSyncomat::frmnmqStdFormClose() {
  // Guards against a second pass through this method, so timers stop and the core's close step
  // runs once.
  if (closing_) return;
  closing_ = true;
  timer2->stop();
  core_->timer1().stop();
  core_->frmnmqStdFormClose();
}

TfrmSyncomat *CreateMainForm() {
  TnmqCallParams record;
  record.Params = QStringLiteral("IniFile=syncomat.ini");
  TfrmnmqStdForm *form = nullptr;
  CallStdForm(formClassOf<TfrmSyncomat>(), form, record);
  if (!form) return nullptr;
  // A start with a nonzero result gets its form closed and deleted here, and the caller receives
  // null.
  if (form->ResultCode() != 0) {
    form->close();
    delete form;
    return nullptr;
  }
  form->show();
  return static_cast<TfrmSyncomat *>(form);
}

// --- The core's view ---------------------------------------------------------------------

void TfrmSyncomat::SetCaption(const QString &caption) { setWindowTitle(caption); }

void TfrmSyncomat::ShowStatusText(const QString &text) {
  labelStatus->SetText(text);
  // repaint() draws at once instead of waiting for the event loop, so the text shows while a long
  // run blocks it.
  labelStatus->repaint();
}

void TfrmSyncomat::SetLocked(bool locked) {
  locked_ = locked;
  if (locked) {
    // Focus moves to the participants grid before that grid and the pages are disabled. btnCancel
    // becomes the one control switched on.
    focus(gS1722);
    ctrlEnable(gS1722, false);
    SetControlsEnabled(pc1, false);
    EnableCommands(false);
    Action(QStringLiteral("actExecute"))->setEnabled(false);
    btnCancel->setEnabled(true);
    return;
  }
  ctrlEnable(gS1722, true);
  btnCancel->setEnabled(false);
  SetControlsEnabled(pc1, true);
  // SetControlsEnabled has just switched the memo on again, so it is switched back off.
  edParam->enable(false);  // read-only while not edited
  EnableCommands(true);
  Action(QStringLiteral("actExecute"))->setEnabled(true);
}

void TfrmSyncomat::SetErrorState(bool on) {
  TnmqAction *reset = Action(QStringLiteral("actResetError"));
  // The Tag records the state, so EnableCommands can restore the action when the run's lock ends.
  reset->Tag = on ? 1 : 0;
  // During a run the commands stay locked; the end of the run enables it.
  reset->setEnabled(on && !locked_);
  if (on) {
    // Starting only when idle keeps repeated calls from restarting the one-second rhythm.
    if (!timer2->isActive()) timer2->start();
    return;
  }
  timer2->stop();
  // The blink ends on navy, whatever colour was showing.
  setWidgetColor(panelTitle, clNavy);
  panelTitle->repaint();
}

void TfrmSyncomat::timer2Timer() {
  // Any colour other than red turns red, and red turns navy. ColorToRGB is applied so that the
  // comparison works on the colour value.
  setWidgetColor(panelTitle, ColorToRGB(widgetColor(panelTitle)) == clRed ? clNavy : clRed);
  panelTitle->repaint();
}

void TfrmSyncomat::ShowTimerSwitch(bool checked) { Action(QStringLiteral("actTimeToggle"))->setChecked(checked); }

void TfrmSyncomat::ShowTimerLabel(bool on) {
  labelTimerEin->setText(on ? QStringLiteral("Timer eingeschaltet") : QStringLiteral("Timer ausgeschaltet"));
  setWidgetColor(labelTimerEin, on ? kTimerOnBack : clRed);
  setWidgetFontColor(labelTimerEin, on ? clBlack : clWhite);
}
