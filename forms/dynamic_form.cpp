// The filter dialog's window.
#include "forms/dynamic_form.h"

#include <QLabel>
#include <QMenu>
#include <algorithm>

#include "controls/bit_btn.h"
#include "controls/check_edit.h"
#include "controls/control_walkers.h"
#include "controls/match_edit.h"
#include "controls/page_control.h"
#include "controls/program_bitmaps.h"
#include "controls/panels.h"
#include "controls/small_controls.h"
#include "forms/filter_connection.h"
#include "forms/filter_dialog_run.h"
#include "forms/filter_dynamic_controls.h"
#include "forms/filter_model.h"
#include "forms/filter_widget_controls.h"
#include "forms/property_storer_xml.h"
#include "forms/widget_place.h"
#include "foundation/file_routines.h"
#include "foundation/message_output.h"
#include "foundation/process_routines.h"
#include "platform/ui/control_align.h"
#include "platform/ui/control_anchors.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

namespace {

// A check edit 17 high, anchored left and bottom so it keeps its distance to the lower edge when
// the dialog is resized.
TnmqCheckEdit *bottomBox(QWidget *parent, const char *name, const char *caption, int left, int top, int width) {
  auto *box = placeWidget(new TnmqCheckEdit(parent), name, left, top, width, 17);
  box->setText(QString::fromUtf8(caption));
  setAnchors(box, akLeft | akBottom);
  return box;
}

}  // namespace

TDynamicForm::TDynamicForm(QWidget *owner)
    : QDialog(owner), controls_(new TDynamicControlList), definitions_(new TStringList) {
  setObjectName(QStringLiteral("DynamicForm"));
  setWindowTitle(QStringLiteral("KAVOR kp Filterdialog"));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  setFont(tahoma);
  resize(593, 588);
  pnTop = new TnmqPanel(this);
  pnTop->setObjectName(QStringLiteral("pnTop"));
  pnTop->resize(width(), 41);
  setWidgetColor(pnTop, clWhite);
  setAlign(pnTop, alTop);
  btnOptions = placeWidget(new TnmqBitBtn(pnTop), "btnOptions", 8, 8, 137, 25);
  btnOptions->setText(QStringLiteral("Eingabe wiederherstellen"));
  // The caption is never cut, whatever font stands in for the dialogs' one.
  btnOptions->resize(std::max(btnOptions->width(), btnOptions->sizeHint().width()), btnOptions->height());
  // Placed after the widened btnOptions' right edge, so it must follow the resize above; it starts
  // hidden.
  btnOptionsMenu = placeWidget(new TnmqBitBtn(pnTop), "btnOptionsMenu", btnOptions->geometry().right() + 1, 8, 14, 25);
  btnOptionsMenu->hide();
  sbDynForm = new TnmqStatusBar(this);
  sbDynForm->setObjectName(QStringLiteral("sbDynForm"));
  sbDynForm->resize(width(), 20);
  // One status panel 50 wide; SetStatusText widens it.
  sbDynForm->SetPanelWidths({50});
  setAlign(sbDynForm, alBottom);
  pnBottom = new TnmqPanel(this);
  pnBottom->setObjectName(QStringLiteral("pnBottom"));
  pnBottom->resize(width(), 56);
  setAlign(pnBottom, alBottom);
  cbxKeepResult = bottomBox(pnBottom, "cbxKeepResult", "Filterergebnis &hinzufügen", 16, 0, 190);
  cbxAndQuery = bottomBox(pnBottom, "cbxAndQuery", "Filterergebnis weiter &einschränken", 16, 17, 190);
  chkFavoriten = bottomBox(pnBottom, "chkFavoriten", "Filter auf &Favoriten", 16, 34, 121);
  // Its neighbour stands after its caption, which shows whole in any font.
  const int notFavLeft = std::max(135, chkFavoriten->x() + chkFavoriten->sizeHint().width() + 2);
  cbxNotFav = bottomBox(pnBottom, "cbxNotFav", "&Nicht in Favoriten", notFavLeft, 34, 138);
  imgFavoriten = placeWidget(new QLabel(pnBottom), "imgFavoriten", 0, 37, 16, 16);
  imgFavoriten->setPixmap(favouritesSymbol());
  setAnchors(imgFavoriten, akLeft | akBottom);
  cbxKeepResult->Buddy = cbxAndQuery;
  cbxAndQuery->Buddy = cbxKeepResult;
  chkFavoriten->Buddy = cbxNotFav;
  cbxNotFav->Buddy = chkFavoriten;
  // Both favourites boxes share this handler: while either is checked, "add result" is unchecked
  // and disabled; once both are off it is enabled again.
  const auto favouritesClick = [this](QObject *) {
    const bool on = chkFavoriten->isChecked() || cbxNotFav->isChecked();
    if (on) cbxKeepResult->setChecked(false);
    cbxKeepResult->setEnabled(!on);
  };
  chkFavoriten->OnClick = favouritesClick;
  cbxNotFav->OnClick = favouritesClick;
  btnHelp = placeWidget(new TnmqBitBtn(pnBottom), "btnHelp", 279, 22, 100, 25);
  btnHelp->setText(QStringLiteral("Beschreibung"));
  btnHelpMenu = placeWidget(new TnmqBitBtn(pnBottom), "btnHelpMenu", 382, 22, 15, 25);
  btnHelpMenu->setIcon(dropDownGlyph());
  btnOK = placeWidget(new TnmqBitBtn(pnBottom), "btnOK", 399, 22, 90, 25);
  btnOK->setText(QStringLiteral("Ok"));
  btnOK->setDefault(true);
  btnCancel = placeWidget(new TnmqBitBtn(pnBottom), "btnCancel", 493, 22, 90, 25);
  btnCancel->setText(QStringLiteral("Abbrechen"));
  // The four buttons are anchored right and bottom, so they move with the dialog's lower right
  // corner.
  for (QWidget *b : {static_cast<QWidget *>(btnHelp), static_cast<QWidget *>(btnHelpMenu),
                     static_cast<QWidget *>(btnOK), static_cast<QWidget *>(btnCancel)})
    setAnchors(b, akRight | akBottom);
  // pnMain takes the area left over by the top panel, the status bar and the bottom panel.
  pnMain = new TnmqPanel(this);
  pnMain->setObjectName(QStringLiteral("pnMain"));
  setAlign(pnMain, alClient);
  pcMain = new TnmqPageControl(pnMain);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  setAlign(pcMain, alClient);
  popHelpMenu = new QMenu(this);
  popHelpMenu->setObjectName(QStringLiteral("popHelpMenu"));
  popOptionsMenu = new QMenu(this);
  popOptionsMenu->setObjectName(QStringLiteral("popOptionsMenu"));
  // This menu item and btnOptions both call RestoreStoredEntries.
  popOptionsMenu->addAction(QStringLiteral("Einagbe aus gespeichertem Filter füllen"), this,
                            [this] { RestoreStoredEntries(); });
  connect(btnOptions, &QPushButton::clicked, this, [this] { RestoreStoredEntries(); });
  connect(btnOptionsMenu, &QPushButton::clicked, this, [this] { btnOptionsMenuClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnHelpMenu, &QPushButton::clicked, this, [this] { btnHelpMenuClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  // Cancel closes the dialog without validation; only OK goes through btnOKClick.
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto *actOk = new QAction(this);
  actOk->setObjectName(QStringLiteral("actOk"));
  // Ctrl+Return clicks OK, so the same validation runs.
  actOk->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  connect(actOk, &QAction::triggered, btnOK, &QPushButton::click);
  addAction(actOk);
}

TDynamicForm::~TDynamicForm() {
  delete controls_;
  delete definitions_;
}

TDynamicControl *TDynamicForm::CreateControl(const TDynamicControlSpec &spec) {
  // spec.parent is taken to be a control built here; with no parent, nullptr goes in as the parent
  // widget along with pcMain and the model.
  auto *parentControl = static_cast<TWidgetDynamicControl *>(spec.parent);
  TWidgetDynamicControl *control =
      createWidgetDynamicControl(spec, parentControl ? parentControl->Widget() : nullptr, pcMain, Model);
  // An edit follows the label the definition placed in front of it.
  const QString own = spec.name.section(QLatin1Char('.'), -1);
  if (spec.kind == dkLabel) lastLabel_ = control;
  else if ((spec.kind == dkEdit || spec.kind == dkMaskEdit || spec.kind == dkSpinEdit) && lastLabel_ &&
           lastLabel_->Name.endsWith(QStringLiteral(".lbl_") + own, Qt::CaseInsensitive))
    control->LabelControl = lastLabel_->Widget();
  return control;
}

void TDynamicForm::FitHeight() {
  // ::FitHeight gives an outer height; the frame's extra height is subtracted to get the client
  // height. 0 or less leaves the size alone.
  const int h = ::FitHeight(*controls_);
  if (h > 0) resize(width(), h - (frameGeometry().height() - height()));
}

// -1 hides both result boxes; 1 checks "and query", 2 checks "keep result", 0 neither.
void TDynamicForm::SetAndOrMode(int mode) {
  cbxAndQuery->setVisible(mode != -1);
  cbxKeepResult->setVisible(mode != -1);
  cbxAndQuery->setChecked(mode == 1);
  cbxKeepResult->setChecked(mode == 2);
}

void TDynamicForm::SetChoices(const TFilterChoices &c) {
  // When both are set, andQuery wins over keepResult.
  SetAndOrMode(!c.resultBoxesVisible ? -1 : c.andQuery ? 1 : c.keepResult ? 2 : 0);
  chkFavoriten->setVisible(c.favouritesVisible);
  cbxNotFav->setVisible(c.favouritesVisible);
  chkFavoriten->setChecked(c.favourites);
  cbxNotFav->setChecked(c.notFavourites);
}

TFilterChoices TDynamicForm::Choices() const {
  TFilterChoices c;
  // isHidden reports what SetChoices set even while the dialog is not on screen, as after exec
  // returns.
  c.resultBoxesVisible = !cbxAndQuery->isHidden();
  c.andQuery = cbxAndQuery->isChecked();
  c.keepResult = cbxKeepResult->isChecked();
  c.favouritesVisible = !chkFavoriten->isHidden();
  c.favourites = chkFavoriten->isChecked();
  c.notFavourites = cbxNotFav->isChecked();
  return c;
}

// The first missing entry shows its EmptyMessage and gets the focus, and the dialog stays open.
bool TDynamicForm::Validate() {
  TDynamicControl *missing = firstMissingEntry(*controls_);
  if (!missing) return true;
  showInfo(missing->EmptyMessage);
  focus(static_cast<TWidgetDynamicControl *>(missing)->Widget());
  return false;
}

void TDynamicForm::btnOKClick() {
  // Moving the focus to OK first makes the edit that had it lose the focus before the entries are
  // checked.
  focus(btnOK);
  if (Validate()) done(mrOk);
}

void TDynamicForm::RestoreStoredEntries() {
  // Does nothing when no stored XML is present; the hourglass is shown only during the restore.
  if (StoredEntries.isEmpty()) return;
  hourGlassOn();
  TPropertyStorerXML(controls_).Restore(StoredEntries);
  hourGlassOff();
}

void TDynamicForm::BuildHelpMenu() {
  // Built only once: a menu that is not empty is kept. With 3 definitions, the separator gets tag
  // 3 and the usage hints tag 4, and OpenHelp passes these tags to filterHelpFile.
  if (!popHelpMenu->isEmpty()) return;
  const auto click = [this](QAction *item) { popMenuHelpClick(item); };
  for (const TFilterHelpItem &item : filterHelpItems(nullptr, *definitions_))
    addMenu(this, popHelpMenu, item.caption, -1, item.tag, -1, click);
  const int count = definitions_->Count();
  addMenu(this, popHelpMenu, QStringLiteral("-"), -1, count, -1, click);
  addMenu(this, popHelpMenu, QStringLiteral("Bedienungshinweise für Filter"), -1, count + 1, -1, click);
}

void TDynamicForm::OpenHelp(int index) {
  const QString file = filterHelpFile(*definitions_, index);
  // A help file that does not exist is quietly skipped.
  if (checkFileExists(file)) shellOpen(file);
}

void TDynamicForm::popMenuHelpClick(QAction *item) { OpenHelp(menuItemTag(item)); }

void TDynamicForm::SetStatusText(const QString &text) {
  sbDynForm->SetPanelText(0, text);
  // The panel widens to the text width plus 8 and never narrows.
  const int wanted = sbDynForm->fontMetrics().horizontalAdvance(text) + 8;
  sbDynForm->SetPanelWidth(0, std::max(sbDynForm->PanelWidth(0), wanted));
}

void TDynamicForm::btnHelpMenuClick() {
  BuildHelpMenu();
  PopupMenuAtButton(popHelpMenu, btnHelpMenu);
}

void TDynamicForm::btnOptionsMenuClick() { PopupMenuAtButton(popOptionsMenu, btnOptionsMenu); }

void TDynamicForm::showEvent(QShowEvent *event) {
  // By show time ShowFilterDialog has loaded the definitions, so the menu is built from them;
  // later calls from btnHelpMenuClick find it built.
  BuildHelpMenu();
  QDialog::showEvent(event);
}

void ShowFilterDialog(const QString &definitions, TStringList &values, TStringList *paramLines,
                      TStringList *descriptionLines, QString &whereText) {
  // "NONE" stays when the dialog is cancelled.
  whereText = QStringLiteral("NONE");
  TDynamicForm form;
  TFilterModel model(QStringLiteral("FILTER"));
  TFilterConnection links(&model);
  TIniFilterInterpreter interpreter(&model, &links, &form, nullptr);
  // Model must be set before BuildFilterDefinitions, since CreateControl hands it to each control;
  // FitHeight comes after, once the controls exist.
  form.Model = &model;
  form.StoredEntries = values.Values(QStringLiteral("PROPERTY_STORE_XML"));
  form.SetStatusText(filterStatusText(definitions));
  BuildFilterDefinitions(interpreter, nullptr, definitions, form.Definitions());
  form.SetChoices(filterChoicesFromValues(values));
  form.FitHeight();
  // When the dialog is not closed with OK, values and the line lists are left untouched.
  if (uiService().execDialog(form) != mrOk) return;
  // Writes the model, the controls and the choices back into values, the optional line lists and
  // whereText.
  StoreFilterResults(model, form.DynamicControls(), form.Choices(), values, paramLines, descriptionLines, whereText);
}

void installFilterDialogForLookups() {
  // Lookups use their list as the values, with no parameter or description lines, and get the
  // where text back ("NONE" on cancel).
  setMatchFilterDialog([](const QString &filterName, TStringList *list) {
    QString where;
    ShowFilterDialog(filterName, *list, nullptr, nullptr, where);
    return where;
  });
}
