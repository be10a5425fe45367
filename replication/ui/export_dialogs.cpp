// The transport-replication and dataset export dialogs: widgets that
// mirror their logic, and the two entry points.
#include "replication/ui/export_dialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include "data/data_request.h"
#include "controls/db_grid.h"
#include "controls/grid_export.h"
#include "controls/match_edit.h"
#include "data/datasource.h"
#include "data/temp_datasource.h"
#include "data/match_control.h"
#include "forms/screenshot_registry.h"
#include "platform/ui_service.h"
#include "replication/dialogs/export_ds_logic.h"
#include "replication/dialogs/transie_logic.h"
#include "replication/ui/item_view_export_rows.h"

namespace {

// Sets the object name and returns the same widget, so that creating and naming a widget fit in
// one expression.
template <class W>
W *named(W *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// The pick lists take their items as a single text with one item per CR LF line.
const QString kCrLf = QStringLiteral("\r\n");

// A fixed pick list whose one column is value and shown text alike;
// acceptTyped takes a typed text that is none of the items.
TnmqMatchEdit *pickList(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                        bool acceptTyped) {
  // Both the value column and the shown column are WERT, so a picked item's value is its own text.
  // The title serves both as the list's caption and as its one column's heading. The button glyph
  // is updated only after the list is set up.
  auto *edit = named(new TnmqMatchEdit(parent), name);
  TMatchControl *mc = edit->MatchControl();
  mc->InitPickList(items.join(kCrLf), title, QStringLiteral("WERT"), QStringLiteral("WERT"), acceptTyped, false);
  mc->ColumnLabelList = title;
  edit->UpdateButtonGlyph();
  return edit;
}

// Sets the value only when it differs, so that a refresh does not throw
// away what the edit shows.
void showValue(TnmqMatchEdit *edit, const QString &value) {
  if (edit->Value() != value) edit->SetValue(value);
}

// F2 in the edit presses the button.
void f2Presses(QLineEdit *edit, QPushButton *button) {
  // The shortcut is a child of the edit and has widget scope, so F2 fires only while that edit has
  // the focus, and the shortcut goes away with the edit.
  auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F2), edit, nullptr, nullptr, Qt::WidgetShortcut);
  QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
}

}  // namespace

// ---- TfrmTransie ----------------------------------------------------------------

TfrmTransie::TfrmTransie(QWidget *owner, std::unique_ptr<TTransieLogic> logic)
    : TfrmnmqStdDialog(owner), logic_(std::move(logic)) {
  setObjectName(QStringLiteral("frmTransie"));
  setWindowTitle(QStringLiteral("Transport-Replikation"));
  resize(592 + panelButtons->width(), height());  // the base places its buttons for its own height
  setMinimumSize(327, 286);
  auto *main = new QVBoxLayout(panelMain);
  // Rows 0 to 2 of this grid span all three columns. Row 3 puts the batch file edit and its button
  // beside the last option.
  panelVon = named(new QGroupBox(QStringLiteral("Export von"), panelMain), "panelVon");
  auto *von = new QGridLayout(panelVon);
  rb0 = named(new QRadioButton(QStringLiteral("alle Einträge"), panelVon), "rb0");
  rb1 = named(new QRadioButton(QStringLiteral("aktueller Eintrag mit Untereinträgen"), panelVon), "rb1");
  rb2 = named(new QRadioButton(QStringLiteral("nur aktueller Eintrag"), panelVon), "rb2");
  rb3 = named(new QRadioButton(QStringLiteral("Stapeldatei"), panelVon), "rb3");
  edStapel = named(new QLineEdit(panelVon), "edStapel");
  btnStapel = named(new QPushButton(QStringLiteral("..."), panelVon), "btnStapel");
  chkAutoOpen = named(new QCheckBox(QStringLiteral("öffnen"), panelVon), "chkAutoOpen");
  // The box stays hidden, but refresh still sets its check from the logic's autoOpen.
  chkAutoOpen->hide();
  von->addWidget(rb0, 0, 0, 1, 3);
  von->addWidget(rb1, 1, 0, 1, 3);
  von->addWidget(rb2, 2, 0, 1, 3);
  von->addWidget(rb3, 3, 0);
  von->addWidget(edStapel, 3, 1);
  von->addWidget(btnStapel, 3, 2);
  panelExp = named(new QGroupBox(QStringLiteral("Export nach"), panelMain), "panelExp");
  auto *exp = new QGridLayout(panelExp);
  labelFile = named(new QLabel(QStringLiteral("Transportdatei..................."), panelExp), "labelFile");
  edFile = named(new QLineEdit(panelExp), "edFile");
  btnFileOpen = named(new QPushButton(QStringLiteral("..."), panelExp), "btnFileOpen");
  chkAppend = named(new QCheckBox(QStringLiteral("an bestehende Datei anhängen"), panelExp), "chkAppend");
  chkAutoZip = named(new QCheckBox(QStringLiteral("als ZIP-Datei verpacken"), panelExp), "chkAutoZip");
  chkAutoEMail = named(new QCheckBox(QStringLiteral("als EMail versenden"), panelExp), "chkAutoEMail");
  edImportMode = named(new TnmqMatchEdit(panelExp), "edImportMode");
  // Here the value column (wert) and the shown column (bez) differ. Passing false means a typed
  // text that matches no item is not taken.
  edImportMode->MatchControl()->InitPickList(TTransieLogic::importModeItems().join(kCrLf), QStringLiteral("Importmodus"),
                                             QStringLiteral("wert"), QStringLiteral("bez"), false, false);
  exp->addWidget(labelFile, 0, 0);
  exp->addWidget(edFile, 0, 1);
  exp->addWidget(btnFileOpen, 0, 2);
  exp->addWidget(chkAppend, 1, 1);
  exp->addWidget(chkAutoZip, 2, 1);
  exp->addWidget(chkAutoEMail, 3, 1);
  exp->addWidget(new QLabel(QStringLiteral("Importmodus.................."), panelExp), 4, 0);
  exp->addWidget(edImportMode, 4, 1, 1, 2);
  main->addWidget(panelVon);
  main->addWidget(panelExp);

  // A button's index in this array is the mode handed to the logic. refresh uses the same order
  // for modeEnabled and mode, so the two arrays must stay in step.
  QRadioButton *options[] = {rb0, rb1, rb2, rb3};
  for (int i = 0; i < 4; ++i)
    connect(options[i], &QRadioButton::clicked, this, [this, i] {
      logic_->setMode(i);
      refresh();
    });
  // Each box first sets its value in the logic and then calls refresh, so the enabled states that
  // the logic derives, which may depend on that box, show at once.
  connect(chkAppend, &QCheckBox::clicked, this, [this](bool on) { logic_->setAppend(on), refresh(); });
  connect(chkAutoZip, &QCheckBox::clicked, this, [this](bool on) { logic_->setZip(on), refresh(); });
  connect(chkAutoEMail, &QCheckBox::clicked, this, [this](bool on) { logic_->setEMail(on), refresh(); });
  // Typed texts go straight into the logic without a refresh. This keeps the edit from being
  // rewritten while the user types.
  connect(edFile, &QLineEdit::textEdited, this, [this](const QString &t) { logic_->fileName = t; });
  connect(edStapel, &QLineEdit::textEdited, this, [this](const QString &t) { logic_->batchFileName = t; });
  // Leaving the batch edit lets the logic react to the finished name, for example by enabling
  // other controls, before the widgets are refreshed.
  connect(edStapel, &QLineEdit::editingFinished, this, [this] { logic_->leaveBatchEdit(), refresh(); });
  // The value follows every lookup; a typed text alone leaves it.
  connect(edImportMode, &QLineEdit::textChanged, this, [this] { logic_->importMode = edImportMode->Value(); });
  connect(btnFileOpen, &QPushButton::clicked, this, [this] { logic_->chooseFile(), refresh(); });
  connect(btnStapel, &QPushButton::clicked, this, [this] { logic_->chooseBatch(), refresh(); });
  f2Presses(edFile, btnFileOpen);
  f2Presses(edStapel, btnStapel);
  // OK goes through okClicked rather than closing the dialog, because the logic decides whether
  // the dialog closes.
  actOk->OnExecute = [this](TnmqAction *) { okClicked(); };
  // The first refresh gives every widget its enabled state, check and text from the logic's
  // starting values.
  refresh();
}

TfrmTransie::~TfrmTransie() {
  // The edit clears its text as it goes, after the logic is gone.
  disconnect(edImportMode, nullptr, this, nullptr);
}

// Data flows one way here, from the logic to the widgets. A radio button is checked only when its
// index equals the logic's mode.
void TfrmTransie::refresh() {
  const TTransieLogic &l = *logic_;
  QRadioButton *options[] = {rb0, rb1, rb2, rb3};
  for (int i = 0; i < 4; ++i) {
    options[i]->setEnabled(l.modeEnabled[i]);
    options[i]->setChecked(l.mode == i);
  }
  for (QWidget *w : {static_cast<QWidget *>(labelFile), static_cast<QWidget *>(edFile), static_cast<QWidget *>(btnFileOpen)})
    w->setEnabled(l.fileControlsEnabled);
  edStapel->setEnabled(l.batchEditEnabled);
  panelExp->setEnabled(l.exportPanelEnabled);
  // Texts are set only when they differ, because QLineEdit::setText moves the cursor and clears
  // the edit's undo history.
  if (edFile->text() != l.fileName) edFile->setText(l.fileName);
  if (edStapel->text() != l.batchFileName) edStapel->setText(l.batchFileName);
  chkAppend->setChecked(l.append);
  chkAppend->setEnabled(l.appendEnabled);
  chkAutoZip->setChecked(l.zip);
  chkAutoZip->setEnabled(l.zipEnabled);
  chkAutoEMail->setChecked(l.eMail);
  chkAutoEMail->setEnabled(l.eMailEnabled);
  chkAutoOpen->setChecked(l.autoOpen);
  showValue(edImportMode, l.importMode);
}

// The dialog is hidden while the logic's ok runs. A result other than CloseOk or CloseCancel
// brings it back, refreshed, so the user can change the settings and try again.
void TfrmTransie::okClicked() {
  hide();
  const TTransieLogic::Outcome outcome = logic_->ok();
  if (outcome == TTransieLogic::CloseOk) return done(mrOk);
  if (outcome == TTransieLogic::CloseCancel) return done(mrCancel);
  refresh();
  show();
}

bool ShowTransieDialog(QWidget *callingForm, TnmqCustomConnection *remoteServer, TTransieNodeWalker *treeList,
                       TnmqDatasource *datasource, const QString &section, const QString &baseFileName,
                       const QString &definition, bool batchOnly) {
  // The temporary datasource takes over the caller's dataset for the length of the dialog.
  TempDatasource temporary(remoteServer, false);
  temporary->setDataset(datasource);
  // The caller's dataset goes back before the temporary datasource is
  // freed, also when the dialog raises.
  struct GiveBack {
    TnmqDatasource *ds;
    ~GiveBack() { ds->restoreDataset(); }
  } giveBack{temporary.get()};
  // Locals are destroyed in reverse order. The dialog and its logic therefore go first, then
  // giveBack hands the dataset back, and only then is the temporary datasource freed. The answer
  // is True only for mrOk.
  TfrmTransie dialog(callingForm, std::make_unique<TTransieLogic>(remoteServer, treeList, temporary.get(), section,
                                                                  baseFileName, definition, batchOnly));
  return uiService().execDialog(dialog) == mrOk;
}

// ---- TfrmExportDs ------------------------------------------------------------------

TfrmExportDs::TfrmExportDs(QWidget *owner, std::unique_ptr<TExportDsLogic> logic)
    : QDialog(owner), logic_(std::move(logic)) {
  setObjectName(QStringLiteral("frmExportDs"));
  setWindowTitle(QStringLiteral("Export"));
  auto *main = new QVBoxLayout(this);
  // The list's row index is the logic's format number, both in the handler below and in refresh.
  lst1 = named(new QListWidget(this), "lst1");
  lst1->addItems(TExportDsLogic::formatItems());
  lst1->setMaximumHeight(80);
  auto *fileRow = new QHBoxLayout;
  edFile = named(new QLineEdit(this), "edFile");
  btnFileOpen = named(new QPushButton(QStringLiteral("..."), this), "btnFileOpen");
  fileRow->addWidget(new QLabel(QStringLiteral("Export nach......"), this));
  fileRow->addWidget(edFile, 1);
  fileRow->addWidget(btnFileOpen);
  panelAuswahl = named(new QGroupBox(QStringLiteral("Export für"), this), "panelAuswahl");
  auto *auswahl = new QVBoxLayout(panelAuswahl);
  rbAuswahlCur = named(new QRadioButton(QStringLiteral("ausgewählten Datensatz"), panelAuswahl), "rbAuswahlCur");
  rbAuswahlSel = named(new QRadioButton(QStringLiteral("alle markierten Datensätze"), panelAuswahl), "rbAuswahlSel");
  rbAuswahlAll = named(new QRadioButton(QStringLiteral("alle angezeigten Datensätze"), panelAuswahl), "rbAuswahlAll");
  // This option stays hidden, yet takeTexts still reads it and refresh still checks it when the
  // logic's selection is esCurrent.
  rbAuswahlCur->hide();
  auswahl->addWidget(rbAuswahlCur);
  auswahl->addWidget(rbAuswahlSel);
  auswahl->addWidget(rbAuswahlAll);

  panelDetail = named(new QGroupBox(this), "panelDetail");
  auto *detail = new QGridLayout(panelDetail);
  // The four separator lists accept a typed text that matches no item; the text format list
  // (cmbTextFormat) does not.
  cmbFeld = pickList(panelDetail, "cmbFeld", QStringLiteral("Feldtrenner"), TExportDsLogic::fieldSeparatorItems(), true);
  cmbSatz = pickList(panelDetail, "cmbSatz", QStringLiteral("Satztrenner"), TExportDsLogic::recordSeparatorItems(), true);
  cmbDeci = pickList(panelDetail, "cmbDeci", QStringLiteral("Dezimaltrenner"), TExportDsLogic::decimalSeparatorItems(), true);
  cmbText = pickList(panelDetail, "cmbText", QStringLiteral("Texttrenner"), TExportDsLogic::textQuoteItems(), true);
  cmbTextFormat = pickList(panelDetail, "cmbTextFormat", QStringLiteral("Format"), TExportDsLogic::textFormatItems(), false);
  cmbImportmode = named(new TnmqMatchEdit(panelDetail), "cmbImportmode");
  TMatchControl *modes = cmbImportmode->MatchControl();
  // The import mode list binds ID as its value and shows KURZB. It picks three fields but shows
  // the two columns KURZB and BESCHREIBUNG, with the widths given in ColumnWidthList.
  modes->InitPickList(TExportDsLogic::importModeItems().join(kCrLf), QString(), QStringLiteral("ID"),
                      QStringLiteral("KURZB"), false, false);
  modes->PickFields = QStringLiteral("ID;KURZB;BESCHREIBUNG");
  modes->FieldList = QStringLiteral("KURZB;BESCHREIBUNG");
  modes->ColumnLabelList = QStringLiteral("Kürzel;Beschreibung");
  modes->ColumnWidthList = QStringLiteral("100;500");
  chkCapt = named(new QCheckBox(QStringLiteral("mit Feldnamen als Überschrift"), panelDetail), "chkCapt");
  cb_FixLen = named(new QCheckBox(QStringLiteral("feste Länge"), panelDetail), "cb_FixLen");
  edLen = named(new QLineEdit(panelDetail), "edLen");
  chkAppend = named(new QCheckBox(QStringLiteral("an bestehende Datei/Tabelle anhängen"), panelDetail), "chkAppend");
  chkProtokoll = named(new QCheckBox(QStringLiteral("mit Protokoll"), panelDetail), "chkProtokoll");
  chkClip = named(new QCheckBox(QStringLiteral("in Zwischenablage"), panelDetail), "chkClip");
  detail->addWidget(new QLabel(QStringLiteral("Trennzeichen:"), panelDetail), 0, 0);
  detail->addWidget(cmbFeld, 0, 1);
  detail->addWidget(cmbSatz, 0, 2);
  detail->addWidget(cmbDeci, 0, 3);
  detail->addWidget(cmbText, 0, 4);
  detail->addWidget(chkCapt, 1, 1, 1, 2);
  detail->addWidget(cb_FixLen, 1, 3, 1, 2);
  detail->addWidget(new QLabel(QStringLiteral("Memofelder:"), panelDetail), 2, 0);
  detail->addWidget(new QLabel(QStringLiteral("Länge"), panelDetail), 2, 1);
  detail->addWidget(edLen, 2, 2);
  detail->addWidget(new QLabel(QStringLiteral("Datei/Tabelle:"), panelDetail), 3, 0);
  detail->addWidget(chkAppend, 3, 1, 1, 2);
  detail->addWidget(chkProtokoll, 3, 3, 1, 2);
  detail->addWidget(new QLabel(QStringLiteral("Textformat"), panelDetail), 4, 0);
  detail->addWidget(cmbTextFormat, 4, 1, 1, 2);
  detail->addWidget(chkClip, 4, 3, 1, 2);
  auto *transport = new QLabel(QStringLiteral("Transport:"), panelDetail);
  detail->addWidget(transport, 5, 0);
  detail->addWidget(cmbImportmode, 5, 1, 1, 4);
  // The transport row stays hidden. takeTexts still copies cmbImportmode's value into the logic,
  // and refresh still sets it.
  transport->hide();
  cmbImportmode->hide();

  auto *bottom = new QHBoxLayout;
  btnOk = named(new QPushButton(QStringLiteral("Ok"), this), "btnOk");
  btnCancel = named(new QPushButton(QStringLiteral("A&bbruch"), this), "btnCancel");
  btnDetails = named(new QPushButton(this), "btnDetails");
  chkAutoOpen = named(new QCheckBox(QStringLiteral("öffnen"), this), "chkAutoOpen");
  btnSave = named(new QPushButton(QStringLiteral("Speichern"), this), "btnSave");
  btnStandard = named(new QPushButton(QStringLiteral("Standard"), this), "btnStandard");
  chkAutoZip = named(new QCheckBox(QStringLiteral("ZIP"), this), "chkAutoZip");
  chkAutoEMail = named(new QCheckBox(QStringLiteral("EMail"), this), "chkAutoEMail");
  // The buttons and boxes appear left to right in this order in the bottom row.
  for (QWidget *w : std::initializer_list<QWidget *>{btnOk, btnCancel, btnDetails, chkAutoOpen, btnSave, btnStandard,
                                                     chkAutoZip, chkAutoEMail})
    bottom->addWidget(w);
  main->addWidget(lst1);
  main->addLayout(fileRow);
  main->addWidget(panelAuswahl);
  main->addWidget(panelDetail);
  main->addLayout(bottom);

  // This acts only when the row differs from the logic's format. takeTexts runs first so that
  // texts typed under the old format reach the logic before setFormat and refresh rewrite the
  // widgets.
  connect(lst1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row != logic_->format) takeTexts(), logic_->setFormat(row), refresh();
  });
  // A double click on a format does the same as OK.
  connect(lst1, &QListWidget::itemDoubleClicked, this, [this] { okClicked(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { okClicked(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // refresh sets every edit from the logic, so each handler that refreshes first calls takeTexts.
  // Otherwise texts typed since the last refresh would be lost.
  connect(btnDetails, &QPushButton::clicked, this,
          [this] { takeTexts(), logic_->setDetailsShown(!logic_->detailsShown), refresh(); });
  // takeTexts first, so that the saved settings include typing that has not yet reached the logic.
  // Saving does not refresh.
  connect(btnSave, &QPushButton::clicked, this, [this] { takeTexts(), logic_->saveSettings(); });
  // There is no takeTexts here: the standard values replace the logic's values. setFormat then
  // runs again with the unchanged format before the widgets are refreshed.
  connect(btnStandard, &QPushButton::clicked, this, [this] {
    logic_->applyStandard();
    logic_->setFormat(logic_->format);
    refresh();
  });
  connect(btnFileOpen, &QPushButton::clicked, this, [this] { takeTexts(), logic_->chooseFile(), refresh(); });
  f2Presses(edFile, btnFileOpen);
  connect(chkAppend, &QCheckBox::clicked, this, [this](bool on) { takeTexts(), logic_->setAppend(on), refresh(); });
  connect(chkAutoOpen, &QCheckBox::clicked, this, [this](bool on) { takeTexts(), logic_->setAutoOpen(on), refresh(); });
  connect(chkAutoZip, &QCheckBox::clicked, this, [this](bool on) { takeTexts(), logic_->setAutoZip(on), refresh(); });
  connect(chkAutoEMail, &QCheckBox::clicked, this, [this](bool on) { takeTexts(), logic_->setAutoEMail(on), refresh(); });
  refresh();
}

// The logic belongs to logic_ and is freed with the dialog, while the widgets go with their Qt
// parents.
TfrmExportDs::~TfrmExportDs() = default;

// The texts and boxes the logic's rules do not watch.
void TfrmExportDs::takeTexts() {
  TExportDsLogic &l = *logic_;
  l.fileName = edFile->text();
  l.fieldSeparator = cmbFeld->Value();
  l.recordSeparator = cmbSatz->Value();
  l.decimalSeparator = cmbDeci->Value();
  l.textQuote = cmbText->Value();
  l.textFormat = cmbTextFormat->Value();
  l.importMode = cmbImportmode->Value();
  l.memoLength = edLen->text();
  l.caption = chkCapt->isChecked();
  l.fixedLength = cb_FixLen->isChecked();
  l.protocol = chkProtokoll->isChecked();
  l.clipboard = chkClip->isChecked();
  // The first checked button wins; when none is checked, the selection becomes esAll.
  l.selection = rbAuswahlCur->isChecked() ? esCurrent : rbAuswahlSel->isChecked() ? esSelected : esAll;
}

void TfrmExportDs::refresh() {
  const TExportDsLogic &l = *logic_;
  // setCurrentRow would emit currentRowChanged. The blocker silences lst1 until the end of
  // refresh, so the row handler does not run setFormat again.
  const QSignalBlocker block(lst1);
  lst1->setCurrentRow(l.format);
  // Unlike the transport dialog, this file text is set even when it is unchanged.
  edFile->setText(l.fileName);
  showValue(cmbFeld, l.fieldSeparator);
  showValue(cmbSatz, l.recordSeparator);
  showValue(cmbDeci, l.decimalSeparator);
  showValue(cmbText, l.textQuote);
  showValue(cmbTextFormat, l.textFormat);
  showValue(cmbImportmode, l.importMode);
  edLen->setText(l.memoLength);
  chkCapt->setChecked(l.caption);
  cb_FixLen->setChecked(l.fixedLength);
  chkAppend->setChecked(l.append);
  chkProtokoll->setChecked(l.protocol);
  chkClip->setChecked(l.clipboard);
  chkAutoOpen->setChecked(l.autoOpen);
  chkAutoZip->setChecked(l.autoZip);
  chkAutoEMail->setChecked(l.autoEMail);
  panelAuswahl->setVisible(l.selectionPanelVisible);
  QRadioButton *selection[] = {rbAuswahlCur, rbAuswahlSel, rbAuswahlAll};
  for (int i = 0; i < 3; ++i) {
    selection[i]->setEnabled(l.selectionEnabled[i]);
    // The array order must match the enum's values, esCurrent 0, esSelected 1 and esAll 2, which
    // takeTexts maps in the same order.
    selection[i]->setChecked(int(l.selection) == i);
  }
  panelDetail->setVisible(l.detailsShown);
  btnDetails->setText(l.detailsCaption());
  btnDetails->setEnabled(l.detailsEnabled);
  for (QWidget *w : std::initializer_list<QWidget *>{cmbFeld, cmbSatz, cmbDeci, cmbText, cmbTextFormat, chkClip})
    w->setEnabled(l.textControlsEnabled);
  chkAppend->setEnabled(l.appendEnabled);
  chkProtokoll->setEnabled(l.protocolEnabled);
  for (QWidget *w : std::initializer_list<QWidget *>{edFile, btnFileOpen, chkAutoOpen, chkAutoZip, chkAutoEMail})
    w->setEnabled(l.fileControlsEnabled);
  // The selection and detail panels may have been shown or hidden, so the dialog resizes to its
  // contents.
  adjustSize();
}

// refresh runs on both outcomes, so whatever ok changed in the logic shows. The dialog stays open
// unless Success is set.
void TfrmExportDs::okClicked() {
  takeTexts();
  Success = logic_->ok();
  refresh();
  if (Success) accept();
}

bool ShowExportDialog(QWidget *owner, QAbstractItemView *gridOrTree, TnmqDatasource *datasource, int formatIndex,
                      const QString &initialFile, const QString &, QString &fileName, bool &openFlag) {
  // For a datasource that exportSourceValid rejects, the answer is False and no dialog opens.
  if (!exportSourceValid(datasource)) return false;
  // rows is declared before the logic and the dialog, so it outlives the logic that holds its raw
  // pointer. Without an item view, the logic gets null.
  std::unique_ptr<TItemViewExportRows> rows;
  if (gridOrTree) rows = std::make_unique<TItemViewExportRows>(gridOrTree);
  auto logic = std::make_unique<TExportDsLogic>(datasource, rows.get());
  logic->prepare(formatIndex, initialFile, openFlag);
  TfrmExportDs dialog(owner, std::move(logic));
  uiService().execDialog(dialog);
  // The file name and the open box are read from the widgets once the dialog has closed, whether
  // it closed by OK or by cancel; only the answer tells them apart.
  fileName = dialog.edFile->text();
  openFlag = dialog.chkAutoOpen->isChecked();
  return dialog.Success;
}

void installExportDialog() {
  // Any grid that is not a TnmqDBGrid leaves the export without an item view. The lambda always
  // starts on format 1, and its file name and open flag stay inside it.
  setShowExportDialog([](QWidget *owner, QWidget *grid, TnmqDatasource *datasource, const QString &fileName, bool flag,
                         const std::vector<bool> &) {
    auto *dbGrid = qobject_cast<TnmqDBGrid *>(grid);
    QString shown;
    bool open = flag;
    ShowExportDialog(owner, dbGrid ? dbGrid->View() : nullptr, datasource, 1, fileName, QString(), shown, open);
  });
}

// ---- Screenshots -----------------------------------------------------------------

namespace {

// The datasource is parented to the dialog so that it is freed along with the dialog. The logic
// gets no tree walker, and batchOnly is off.
QWidget *transieScreenshot(TnmqCustomConnection *connection) {
  TnmqDatasource *ds = nullptr;
  CreateRemoteDataset(connection, ds);
  data_request(connection, ds, QStringLiteral("select * from KVD_DEMO"));
  auto *dialog = new TfrmTransie(nullptr, std::make_unique<TTransieLogic>(connection, nullptr, ds, QStringLiteral("frmDemo"),
                                                                          QStringLiteral("demo"), QString(), false));
  ds->setParent(dialog);
  return dialog;
}

// The dialog over the demonstration rows in a format, details shown.
QWidget *exportScreenshot(TnmqCustomConnection *connection, int format) {
  // prepare starts on format 0 with a fixed file name. setFormat then switches to the requested
  // format, and setDetailsShown opens the detail panel.
  TnmqDatasource *ds = nullptr;
  CreateRemoteDataset(connection, ds);
  data_request(connection, ds, QStringLiteral("select * from KVD_DEMO"));
  auto logic = std::make_unique<TExportDsLogic>(ds, nullptr);
  logic->prepare(0, QStringLiteral("/tmp/export.csv"), false);
  logic->setFormat(format);
  logic->setDetailsShown(true);
  auto *dialog = new TfrmExportDs(nullptr, std::move(logic));
  ds->setParent(dialog);
  return dialog;
}

}  // namespace

// The three shots are registered under fixed names. Each builds its dialog from the connection it
// is given when the screenshot is taken; the two export shots differ only in format.
void registerExportDialogScreenshots() {
  registerScreenshot({QStringLiteral("transport_replication_dialog"), transieScreenshot});
  registerScreenshot({QStringLiteral("export_dialog"),
                      [](TnmqCustomConnection *c) { return exportScreenshot(c, TExportDsLogic::fmtText); }});
  registerScreenshot({QStringLiteral("export_dialog_table"),
                      [](TnmqCustomConnection *c) { return exportScreenshot(c, TExportDsLogic::fmtTable); }});
}
