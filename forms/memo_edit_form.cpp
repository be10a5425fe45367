// The text editor form: its components, the opening for modes 1, 2, 3 and
// 5, the stored rich text of a record, status bar, fonts, files, closing,
// and the entry points with the unit-wide state.
//
// Divisions: unit state and rules; creation; opening; stored rich text;
// status and modified state; actions; closing; entry points.
#include "forms/memo_edit_form.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeView>
#include <memory>

#include "controls/control_walkers.h"
#include "controls/db_tree_list.h"
#include "controls/memo_controls.h"
#include "controls/memo_dialog.h"
#include "controls/nmq_edit.h"
#include "data/apply_updates.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "forms/help_texts.h"
#include "forms/memo_services.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_names.h"
#include "foundation/ui/form_placement.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/sql_search.h"
#include "platform/ui/control_align.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/durable_file.h"
#include "platform/rtf_codec.h"
#include "platform/ui/tcolor.h"
#include "platform/ui_service.h"

// --- Unit state and rules -------------------------------------------------------

namespace {

// One instance for the whole program, shared by every editor form: the entry points set it before
// opening, and loading or saving stored rich text reads the reference from it.
struct MemoUnitState {
  QString formKey, refTable, refId;
};

MemoUnitState &unitState() {
  static MemoUnitState state;
  return state;
}

// Section and ident address the user parameters this form stores, such as "Font" and "Wordwrap".
const QString kSection = QStringLiteral("Formulare");
const QString kIdent = QStringLiteral("Memoedit");
// Font text in the form strToFont reads; used when the user has no saved "Font" setting.
const QString kDefaultFont = QStringLiteral("Courier New;8;;;;;-16777208;");
const QString kOverflow = QStringLiteral(
    "Die maximale Textlänge wurde überschritten. Es wird nicht der komplette Text gespeichert.");

// Writes the file with the bytes; False unless every byte reached the disk.
bool writeWholeFile(const QString &name, const QByteArray &bytes) {
  // The reason text is dropped; callers only learn whether the write succeeded.
  QString reason;
  return writeFileDurably(name, bytes, reason);
}

// Empty when no context exists or nothing is stored under the name.
QString userSetting(const QString &name) {
  TnmqContext *context = nmqContext();
  return context ? context->GetParamStr(kSection, kIdent, name, QString()) : QString();
}

void setUserSetting(const QString &name, const QString &value) {
  if (TnmqContext *context = nmqContext()) context->SetParamStr(kSection, kIdent, name, value);
}

// False when no context exists or the parameter was never stored.
bool userWordWrap() {
  TnmqContext *context = nmqContext();
  return context && context->GetParamBool(kSection, kIdent, QStringLiteral("Wordwrap"), false);
}

// Title, filter and extension of the editor's file dialogs: SQL in retry
// mode, else RTF or plain text.
FileDialogRequest editorFileRequest(bool save, bool retryMode, bool rtf) {
  // Retry mode ignores the RTF flag; for example save, no retry and RTF give "Text speichern
  // unter", "RTF-Dateien|*.rtf" and "rtf".
  FileDialogRequest request;
  request.save = save;
  if (retryMode) {
    request.title = save ? QStringLiteral("Sql speichern unter") : QStringLiteral("Sql laden");
    request.filter = QStringLiteral("Sql-Dateien|*.sql");
    request.defaultExt = QStringLiteral("sql");
    return request;
  }
  request.title = save ? QStringLiteral("Text speichern unter") : QStringLiteral("Textdatei laden");
  request.filter = rtf ? QStringLiteral("RTF-Dateien|*.rtf") : QStringLiteral("Text-Dateien|*.txt");
  request.defaultExt = rtf ? QStringLiteral("rtf") : QStringLiteral("txt");
  return request;
}

// The data set's name is "cds" plus the source name without its first two characters, so
// "dsKatData" gives "cdsKatData"; the name must therefore be at least two characters long.
TnmqDatasource *newDatasource(QObject *owner, const char *name, TnmqClientDataSet *&dataSet, const char *provider) {
  dataSet = new TnmqClientDataSet(owner);
  dataSet->setObjectName(QStringLiteral("cds") + QString::fromLatin1(name + 2));
  dataSet->SetProviderName(QString::fromLatin1(provider));
  auto *source = new TnmqDatasource(owner);
  source->setObjectName(QString::fromLatin1(name));
  source->SetDataSet(dataSet);
  return source;
}

}  // namespace

QString memoFormKey() { return unitState().formKey; }
void setMemoFormKey(const QString &key) { unitState().formKey = key; }
QString memoRefTable() { return unitState().refTable; }
QString memoRefId() { return unitState().refId; }

// The table is upper-cased because the stored-text query compares upper(Ref_Table) with the bound
// value; a lower-case table would never match.
void setMemoReference(const QString &table, const QString &id) {
  unitState().refTable = table.toUpper();
  unitState().refId = id;
}

// One form key is replaced by another; an empty key falls back to the global form name before
// formBaseName is applied.
QString fixMemoFormKey(const QString &key) {
  QString fixed = key == QLatin1String("frmD010104") ? QStringLiteral("frmD0101") : key;
  if (fixed.isEmpty()) fixed = gloParamStr(QStringLiteral("GloObjFormname"));
  return formBaseName(QString(), fixed);
}

// Each line break character becomes a space, so "A\r\nB" gives "A  B" and the caption keeps its
// length on a single line.
QString flattenCaption(const QString &caption) {
  QString flat = caption;
  flat.replace(QLatin1String("\r\n"), QLatin1String("  "));
  flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
  flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return flat;
}

// Text up to the first CR or LF; the whole text when there is none, so "ab\r\ncd" gives "ab".
QString memoFirstLine(const QString &text) {
  const int end = int(text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
  return end < 0 ? text : text.left(end);
}

QString memoPositionText(int line, int column) {
  return QString::asprintf("Zeile: %3d  Spalte: %3d", line, column);
}

// "Textlänge: 12/100" with a limit of 100; a limit of zero or less shows only "Textlänge: 12".
QString memoLengthText(int length, int maxLength) {
  QString text = QStringLiteral("Textlänge: ") + QString::number(length);
  if (maxLength > 0) text += QLatin1Char('/') + QString::number(maxLength);
  return text;
}

// Retry mode wins over the modified state.
QString memoOkCaption(bool retryMode, bool modified) {
  if (retryMode) return QStringLiteral("&Wiederholen");
  return modified ? QStringLiteral("Speichern") : QStringLiteral("Ok");
}

// A latch that lets the warning fire once per crossing of the limit: with a limit of 10, lengths
// 11, 12, 9, 11 give true, false, false (rearming), true. No limit always rearms.
bool memoOverflowWarningDue(int length, int maxLength, bool &armed) {
  if (maxLength <= 0 || length <= maxLength) {
    armed = true;
    return false;
  }
  if (!armed) return false;
  armed = false;
  return true;
}

// Reads the stored row of a reference; the two named parameters are bound from setMemoReference's
// table and id.
QString storedRtfStatement() {
  return QStringLiteral(
      "Select ID, BEZ, Ref_Table, Ref_ID, Inhalt, MANDANT, INS_USER, UPD_USER, DEL_USER, DELETED \r\n"
      "FROM KVD_D0018 \r\nWHERE upper(Ref_Table) = :Ref_Table AND  Ref_ID = :Ref_ID");
}

// --- Creation -------------------------------------------------------------------------

TfrmnmqMemoEditForm::TfrmnmqMemoEditForm(QWidget *owner) : TfrmnmqStdFormDB(owner) {
  setObjectName(QStringLiteral("frmnmqMemoEditForm"));
  resize(700, 500);
  nmqStdFormParamsObj().Title = QStringLiteral("Textbausteine");
  nmqStdFormParamsObj().Formname = QStringLiteral("Textbausteine");
  nmqStdFormParamsObj().Formstyle = stdffs_Modal;
  nmqStdFormParamsObj().Localmessage = true;
  nmqStdFormDBGridParamsObj().StartViewMode = stdfvm_Form;
  nmqStdFormDBGridParamsObj().UseEditDataset = false;
  labelTitle->setText(QStringLiteral("Text-Editor"));
  // The form has no data of its own to enable the standard actions after.
  suppressActionEnabling_ = true;
  panelCoolbar->hide();
  buildMemoActions();
  buildToolBars();
  buildButtons();
  buildComponents();
  // Same widths as resizeEvent reapplies after each resize.
  statusbar1->SetPanelWidths({150, 100, 400, 100, 100});
  statusbar1->show();
  OnCheckChangecount = [](TfrmnmqStdForm *, int &iResult, bool &bDone) {
    iResult = 0;
    bDone = true;
  };
  OnSaveData = [this](TfrmnmqStdForm *, int &iResult, const QString &, bool &bDone) {
    actSaveAsExecute();
    iResult = 0;
    bDone = true;
  };
}

// Creates an action owned by the form; the shortcut is set only when one is given.
TnmqAction *TfrmnmqMemoEditForm::memoAction(const char *name, const QString &caption, QKeySequence key) {
  TnmqAction *action = OwnAction(QString::fromLatin1(name), caption);
  if (!key.isEmpty()) action->setShortcut(key);
  return action;
}

void TfrmnmqMemoEditForm::buildMemoActions() {
  // Binds a member handler to an action looked up by name, so the action must already exist: each
  // memoAction call comes before its on call.
  auto on = [this](const char *name, void (TfrmnmqMemoEditForm::*handler)()) {
    Action(QString::fromLatin1(name))->OnExecute = [this, handler](TnmqAction *) { (this->*handler)(); };
  };
  memoAction("actOK", QStringLiteral("OK"));
  on("actOK", &TfrmnmqMemoEditForm::actOKExecuteMemo);
  memoAction("actFileOpen", QStringLiteral("Datei öffnen"));
  on("actFileOpen", &TfrmnmqMemoEditForm::actFileOpenExecute);
  memoAction("actSaveAs", QStringLiteral("Speichern unter..."))->OnExecute = [this](TnmqAction *) {
    DoSaveData(QStringLiteral("JN"));
  };
  memoAction("actPrintList", QStringLiteral("Liste &drucken"))->OnExecute = [this](TnmqAction *) {
    actPrintExecute();
  };
  memoAction("actExit", QStringLiteral("Fenster schließen"))->OnExecute = [this](TnmqAction *) { reject(); };
  memoAction("actHelp", QStringLiteral("&Vademekum"));
  memoAction("actSelectAll", QStringLiteral("Alles markieren"), QKeySequence(Qt::CTRL | Qt::Key_A))->OnExecute =
      [this](TnmqAction *) { Editor->selectAll(); };
  memoAction("actUndo", QStringLiteral("Rückgängig"))->OnExecute = [this](TnmqAction *) { Editor->undo(); };
  // Find, find-next, cut, copy, paste and preview are looked up, not created here.
  Action(QStringLiteral("actFind"))->OnExecute = [this](TnmqAction *) { Editor->Find(true); };
  Action(QStringLiteral("actFindNext"))->OnExecute = [this](TnmqAction *) {
    Editor->FindNext();
  };
  // RTF has no handler of its own; rtfChosen reads its checked state when the file dialogs are
  // built.
  memoAction("actSetRTF", QStringLiteral("Auf RTF setzen"))->setCheckable(true);
  memoAction("actSetText", QStringLiteral("Auf nur Text setzen"))->setCheckable(true);
  // Switching to plain text reapplies the plain font and then the user's saved font.
  Action(QStringLiteral("actSetText"))->OnExecute = [this](TnmqAction *) { applyPlainFont(); };
  memoAction("actWordWrap", QStringLiteral("Zeilenumbruch"))->setCheckable(true);
  on("actWordWrap", &TfrmnmqMemoEditForm::actWordWrapExecute);
  memoAction("actFontChange", QStringLiteral("Schrifteinstellungen ändern"));
  on("actFontChange", &TfrmnmqMemoEditForm::actFontChangeExecute);
  memoAction("actFontRestore", QStringLiteral("Schrifteinstellungen wiederherstellen"));
  on("actFontRestore", &TfrmnmqMemoEditForm::actFontRestoreExecute);
  memoAction("acttb", QStringLiteral("Textbaustein einfügen (F2)"), QKeySequence(Qt::Key_F2));
  on("acttb", &TfrmnmqMemoEditForm::acttbExecute);
  memoAction("actsavetb", QStringLiteral("Textbaustein speichern (F3)"), QKeySequence(Qt::Key_F3));
  on("actsavetb", &TfrmnmqMemoEditForm::actsavetbExecute);
  memoAction("actHelpExport", QString());
  memoAction("actHelpImport", QString());
  // Character format: the plain memo keeps no attributes, so these only
  // stand where the tool bar shows them.
  memoAction("actBold", QStringLiteral("Fett"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  memoAction("actItalic", QStringLiteral("Kursiv"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
  memoAction("actUnderline", QStringLiteral("Unterstrichen"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
  memoAction("actAlignLeft", QStringLiteral("Links bündig"), QKeySequence(Qt::CTRL | Qt::Key_L));
  memoAction("actAlignCenter", QStringLiteral("Zentriert ausrichten"), QKeySequence(Qt::CTRL | Qt::Key_E));
  memoAction("actAlignRight", QStringLiteral("Rechts bündig"), QKeySequence(Qt::CTRL | Qt::Key_R));
  memoAction("actBullets", QStringLiteral("Aufzählungszeichen"));
  // The web navigation actions are created but never shown in this form.
  memoAction("actWebHome", QStringLiteral("Home"))->setVisible(false);
  memoAction("actWebBack", QStringLiteral("Zurück"))->setVisible(false);
  memoAction("actWebForward", QStringLiteral("Vorwärts"))->setVisible(false);
  memoAction("actFirst", QStringLiteral("Zum Anfang"));
  memoAction("actPrior", QStringLiteral("Zurück"));
  memoAction("actNext", QStringLiteral("Vor"));
  memoAction("actLast", QStringLiteral("Zum Letzten"));
  memoAction("actNew", QStringLiteral("&Neuen Eintrag"));
  memoAction("actSave", QStringLiteral("&Speichern"));
  buildEntryActions();
  Action(QStringLiteral("actPreview"))->setVisible(false);
  Action(QStringLiteral("actCut"))->OnExecute = [this](TnmqAction *) { Editor->cut(); };
  Action(QStringLiteral("actCopy"))->OnExecute = [this](TnmqAction *) { Editor->copy(); };
  Action(QStringLiteral("actPaste"))->OnExecute = [this](TnmqAction *) { Editor->paste(); };
  // Menus are taken by position: the first entry's menu receives the file actions, the third
  // entry's menu the view actions.
  QMenu *file = MainMenu1->actions().value(0)->menu();
  for (const char *name : {"actFileOpen", "actSaveAs", "actPrintList"}) file->addAction(Action(QString::fromLatin1(name)));
  QMenu *view = MainMenu1->actions().value(2)->menu();
  for (const char *name : {"actWordWrap", "actFontChange", "actFontRestore", "actSetRTF", "actSetText"})
    view->addAction(Action(QString::fromLatin1(name)));
}

void TfrmnmqMemoEditForm::buildToolBars() {
  // A 28-pixel strip at the top holds the three bars in one row; the stretch before ToolBar3
  // pushes help and exit to the right edge.
  CoolBar1 = new QWidget(this);
  CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
  CoolBar1->resize(width(), 28);
  setAlign(CoolBar1, alTop);
  auto *row = new QHBoxLayout(CoolBar1);
  row->setContentsMargins(0, 0, 0, 0);
  auto bar = [this, row](const char *name, std::initializer_list<const char *> actions) {
    auto *toolBar = new TnmqToolBar(CoolBar1);
    toolBar->setObjectName(QString::fromLatin1(name));
    for (const char *action : actions) toolBar->addAction(Action(QString::fromLatin1(action)));
    row->addWidget(toolBar);
    return toolBar;
  };
  ToolBar1 = bar("ToolBar1", {"actFileOpen", "actSaveAs", "actPrintList", "actWordWrap", "actNew", "actSave",
                              "actDel", "actFirst", "actPrior", "actNext", "actLast", "actManual", "actPreview"});
  // 290 pixels, or what its commands need where the style's buttons are wider.
  ToolBar1->setMinimumWidth(290);
  ToolBar2 = bar("ToolBar2", {"actCut", "actCopy", "actPaste", "actUndo", "actSelectAll"});
  FormatControls = new QWidget(ToolBar2);
  FormatControls->setObjectName(QStringLiteral("FormatControls"));
  auto *format = new QHBoxLayout(FormatControls);
  format->setContentsMargins(0, 0, 0, 0);
  auto *fontName = new QFontComboBox(FormatControls);
  fontName->setObjectName(QStringLiteral("cbFontName"));
  auto *fontSize = new QSpinBox(FormatControls);
  fontSize->setObjectName(QStringLiteral("edFontSize"));
  // Starts at 8, the size of the default font.
  fontSize->setRange(6, 72);
  fontSize->setValue(8);
  format->addWidget(fontName);
  format->addWidget(fontSize);
  ToolBar2->addWidget(FormatControls);
  for (const char *name : {"actBold", "actItalic", "actUnderline", "actAlignLeft", "actAlignCenter",
                           "actAlignRight", "actBullets"})
    ToolBar2->addAction(Action(QString::fromLatin1(name)));
  row->addStretch(1);
  ToolBar3 = bar("ToolBar3", {"actHelp", "actExit"});
  // Help and exit keep their captions whole; the other bars give way.
  ToolBar3->setMinimumWidth(ToolBar3->sizeHint().width());
}

// A 36-pixel panel at the bottom: text-block buttons on the left, the stretch, then OK and Cancel
// on the right.
void TfrmnmqMemoEditForm::buildButtons() {
  panelButtons = new TnmqPanel(this);
  panelButtons->setObjectName(QStringLiteral("panelButtons"));
  panelButtons->resize(width(), 36);
  setAlign(panelButtons, alBottom);
  auto *row = new QHBoxLayout(panelButtons);
  row->setContentsMargins(6, 4, 6, 4);
  auto button = [this, row](const char *name, const QString &caption) {
    auto *result = new QPushButton(caption, panelButtons);
    result->setObjectName(QString::fromLatin1(name));
    row->addWidget(result);
    return result;
  };
  btnTextblockInsert = button("btnTextblockInsert", QStringLiteral("Textbaustein einfügen (F2)"));
  btnTextblockSave = button("btnTextblockSave", QStringLiteral("Textbaustein speichern (F3)"));
  row->addStretch(1);
  btnOk = button("btnOk", QStringLiteral("OK"));
  btnOk->setDefault(true);
  btnCancel = button("btnCancel", QStringLiteral("A&bbrechen"));
  connect(btnOk, &QPushButton::clicked, this, [this] { actOKExecuteMemo(); });
  // Cancel goes through done, which asks before discarding a changed text.
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The text-block buttons run their actions and are enabled with them.
  for (const auto &entry : {std::pair{btnTextblockInsert, "acttb"}, std::pair{btnTextblockSave, "actsavetb"}}) {
    QPushButton *target = entry.first;
    TnmqAction *action = Action(QString::fromLatin1(entry.second));
    connect(target, &QPushButton::clicked, this, [action] { action->Execute(); });
    // QAction::changed also fires on enabling, so each button follows its action's enabled state.
    connect(action, &QAction::changed, target, [target, action] { target->setEnabled(action->isEnabled()); });
  }
}

void TfrmnmqMemoEditForm::buildComponents() {
  panelBeschreibung = new TnmqPanel(this);
  panelBeschreibung->setObjectName(QStringLiteral("panelBeschreibung"));
  panelBeschreibung->resize(width(), 30);
  setAlign(panelBeschreibung, alTop);
  auto *label = new QLabel(QStringLiteral("Bezeichnung........."), panelBeschreibung);
  label->setGeometry(8, 7, 110, 16);
  edBeschreibung = new TnmqEdit(panelBeschreibung);
  edBeschreibung->setObjectName(QStringLiteral("edBeschreibung"));
  edBeschreibung->setGeometry(120, 4, 400, 22);
  dsKatData = newDatasource(this, "dsKatData", cdsKatData, "p11");
  dsKatData1 = newDatasource(this, "dsKatData1", cdsKatData1, "p11");
  dstemp = newDatasource(this, "dstemp", cdstemp, "p11");
  dsMoveData = newDatasource(this, "dsMoveData", cdsMoveData, "p10");
  dsMatchFilterGrid = newDatasource(this, "dsMatchFilterGrid", cdsMatchFilterGrid, "p0");
  buildTrees();
  Editor = new TnmqMemo(this);
  Editor->setObjectName(QStringLiteral("Editor"));
  // Courier New 8, the same font as kDefaultFont, until a mode applies its own.
  Editor->setFont(QFont(QStringLiteral("Courier New"), 8));
  setAlign(Editor, alClient);
  // Hidden scratch editor: rich text is converted into it and read back as plain text, and saved
  // text is copied into it.
  Editor1 = new QPlainTextEdit(this);
  Editor1->setObjectName(QStringLiteral("Editor1"));
  Editor1->hide();
  // Each text change refreshes both the modified state and the status bar.
  connect(Editor, &QPlainTextEdit::textChanged, this, [this] {
    UpdateModified();
    UpdateStatus();
  });
  connect(Editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateStatus(); });
  connect(edBeschreibung, &QLineEdit::textEdited, this, [this] { UpdateModified(); });
  // The editor and its viewport are filtered for caret moves and double clicks, the title for
  // double clicks; see eventFilter.
  Editor->installEventFilter(this);
  Editor->viewport()->installEventFilter(this);
  labelTitle->installEventFilter(this);
  panelTitle->installEventFilter(this);
}

// --- Opening ------------------------------------------------------------------------

bool TfrmnmqMemoEditForm::Prepare(const QString &caption, const QString &text, QIODevice *source, bool editable,
                                  bool toolBar, bool retryMode, bool retryEnabled, int mode, bool helpButton,
                                  const QString &caretPos, int maxLength) {
  // Per-opening state is reset first; overflowArmed_ starts armed so the first crossing of the
  // limit warns.
  mode_ = mode;
  retryMode_ = retryMode;
  givenText_ = text;
  SetFormConnection(this, DefaultConnection());
  nmqStdFormParamsObj().Inifile = gloParamStr(QStringLiteral("GloInifile"));
  fontText_ = kDefaultFont;
  maxLength_ = maxLength;
  overflowArmed_ = true;
  if (!helpButton) {
    Action(QStringLiteral("actHelp"))->setVisible(false);
    // Hiding help narrows the bar, so its minimum width is taken again.
    ToolBar3->setMinimumWidth(ToolBar3->sizeHint().width());
  }
  panelBeschreibung->hide();
  Action(QStringLiteral("actHelpExport"))->setVisible(false);
  Action(QStringLiteral("actHelpImport"))->setVisible(false);
  Editor->nmqEditOnDblClick = false;
  // The text-format mode runs as text mode; formatSwitch_ only changes the plain font to MS Sans
  // Serif.
  formatSwitch_ = mode_ == memoModeTextFormat;
  if (formatSwitch_) mode_ = memoModeText;
  if (mode_ == memoModeText) {
    prepareText(text);
  } else if (mode_ == memoModeStoredRtf) {
    prepareStoredRtf(text, source);
  } else if (mode_ == memoModeMessage) {
    // Message mode only shows a note and carries on with the common setup.
    showInfo(QStringLiteral("RTFText kann hier eigentlich nicht sein"));
  } else if (mode_ == memoModeTextBlocks) {
    prepareTextBlocks();
  } else if (mode_ == memoModeHelpTexts) {
    // Help texts that cannot be prepared end Prepare with false, so the form is never shown.
    if (!prepareHelpTexts()) return false;
  } else {
    // Any other mode is logged and refused the same way.
    LogInternalWarning(QStringLiteral("TfrmnmqMemoEditForm: Modus ") + QString::number(mode_) +
                           QStringLiteral(" wird nicht unterstützt"),
                       this);
    return false;
  }
  if (mode_ != memoModeTextBlocks) panelMatchFilterGrid->hide();
  SetDataSource(dsKatData);
  caption_ = caption;
  setWindowTitle(flattenCaption(caption));
  labelTitle->setText(QLatin1Char(' ') + flattenCaption(caption));
  if (retryMode_) {
    btnOk->setText(QStringLiteral("&Wiederholen"));
    btnOk->setEnabled(retryEnabled);
    btnCancel->setText(QStringLiteral("&Abbrechen"));
  }
  // Help texts are read-only even when editable is true; only then does "Datei öffnen" stay in the
  // menu.
  if (!editable || mode_ == memoModeHelpTexts) {
    Editor->setReadOnly(true);
    btnOk->hide();
    btnCancel->setText(QStringLiteral("&Schließen"));
    // Help texts keep "Datei öffnen" in the menu; only the tool button goes.
    if (editable) ToolBar1->removeAction(Action(QStringLiteral("actFileOpen")));
    else Action(QStringLiteral("actFileOpen"))->setVisible(false);
  }
  // Help texts keep the tool bars as built.
  if (mode_ != memoModeHelpTexts) applyToolBarLayout(toolBar, editable);
  if (!editable) setFormatControlsVisible(false);
  // Loaded text counts as unmodified before the baseline is taken from it, so opening never reads
  // as a change.
  setTextsUnmodified();
  applyWordWrap(userWordWrap());
  caretPos_ = caretPos;
  // The baseline is what UpdateStatus and confirmDiscard compare the text with; OK moves it to the
  // accepted text.
  baseline_ = Editor->Text();
  UpdateStatus();
  return true;
}

// Plain text mode: no left panel, no formatting, no record navigation, and both RTF switches
// hidden.
void TfrmnmqMemoEditForm::prepareText(const QString &text) {
  applyPlainFont();
  panelLeft->hide();
  setFormatControlsVisible(false);
  Action(QStringLiteral("actNew"))->setEnabled(false);
  for (const char *name : {"actSetRTF", "actSetText"}) {
    Action(QString::fromLatin1(name))->setEnabled(false);
    Action(QString::fromLatin1(name))->setVisible(false);
  }
  // Checked but disabled, so rtfChosen stays false and the file dialogs use text files.
  Action(QStringLiteral("actSetText"))->setChecked(true);
  Editor->SetText(text);
  for (const char *name : {"actFirst", "actPrior", "actNext", "actLast", "actNew", "actSave", "actDel"})
    Action(QString::fromLatin1(name))->setVisible(false);
}

// A readable source with bytes waiting wins over the stored record; its rich text is reduced to
// plain text through Editor1.
void TfrmnmqMemoEditForm::prepareStoredRtf(const QString &text, QIODevice *source) {
  Action(QStringLiteral("actSetRTF"))->setChecked(true);
  panelLeft->hide();
  setFormatControlsVisible(true);
  Action(QStringLiteral("actNew"))->setEnabled(false);
  if (source && source->isReadable() && source->bytesAvailable() > 0) {
    Editor1->setPlainText(rtfToPlainText(source->readAll()));
    Editor->SetText(Editor1->toPlainText());
  } else {
    loadStoredRtf(text);
  }
}

// Three layouts: no tool bar leaves only Save As in the file menu; editable shows the edit
// actions; read-only keeps Save As and Print on ToolBar1 and drops the format bar.
void TfrmnmqMemoEditForm::applyToolBarLayout(bool toolBar, bool editable) {
  QList<QAction *> menus = MainMenu1->actions();
  if (!toolBar) {
    CoolBar1->hide();
    for (int index : {1, 2, 3}) menus.value(index)->setVisible(false);
    for (QAction *action : menus.value(0)->menu()->actions()) action->setVisible(action == Action(QStringLiteral("actSaveAs")));
  } else if (editable) {
    CoolBar1->show();
    for (const char *name : {"actFileOpen", "actSaveAs", "actCut", "actCopy", "actPaste", "actUndo", "actHelp",
                             "actExit", "actSelectAll", "acttb", "actsavetb"})
      Action(QString::fromLatin1(name))->setVisible(name != QByteArray("actHelp") || Action(QStringLiteral("actHelp"))->isVisible());
    // Record navigation and format switches show in every editable mode except plain text.
    const bool textMode = mode_ == memoModeText;
    for (const char *name : {"actManual", "actNew", "actSave", "actDel", "actSetRTF", "actSetText", "actFirst",
                             "actPrior", "actNext", "actLast"})
      Action(QString::fromLatin1(name))->setVisible(!textMode);
    Action(QStringLiteral("actPreview"))->setVisible(false);
  } else {
    CoolBar1->show();
    for (QAction *action : ToolBar1->actions())
      action->setVisible(action == Action(QStringLiteral("actSaveAs")) || action == Action(QStringLiteral("actPrintList")));
    ToolBar2->hide();
    ToolBar3->setMinimumWidth(25);
    menus.value(1)->setEnabled(false);
    menus.value(3)->setEnabled(false);
  }
  // Text blocks are only offered with a tool bar on an editable text; the buttons mirror their
  // actions.
  if (!toolBar || !editable)
    for (const char *name : {"acttb", "actsavetb"}) Action(QString::fromLatin1(name))->setVisible(false);
  btnTextblockInsert->setVisible(Action(QStringLiteral("acttb"))->isVisible());
  btnTextblockSave->setVisible(Action(QStringLiteral("actsavetb"))->isVisible());
}

void TfrmnmqMemoEditForm::setFormatControlsVisible(bool visible) {
  FormatControls->setVisible(visible);
  for (const char *name : {"actBold", "actItalic", "actUnderline", "actAlignLeft", "actAlignCenter", "actAlignRight",
                           "actBullets"})
    Action(QString::fromLatin1(name))->setVisible(visible);
}

void TfrmnmqMemoEditForm::applyWordWrap(bool on) {
  Action(QStringLiteral("actWordWrap"))->setChecked(on);
  // The vertical scroll bar is always on; the horizontal one only without wrapping, where lines
  // can run past the edge.
  Editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

// The base font depends on the mode, then the user's saved font overrides it.
void TfrmnmqMemoEditForm::applyPlainFont() {
  QFont font(formatSwitch_ ? QStringLiteral("MS Sans Serif") : QStringLiteral("Courier New"), 8);
  Editor->setFont(font);
  applySavedFont();
}

// The stored "Font" setting wins over fontText_; strToFont also reads a color, which is dropped.
void TfrmnmqMemoEditForm::applySavedFont() {
  QString text = userSetting(QStringLiteral("Font"));
  if (text.isEmpty()) text = fontText_;
  QFont font = Editor->font();
  int color = 0;
  strToFont(font, text, &color);
  Editor->setFont(font);
}

void TfrmnmqMemoEditForm::DoShow() {
  TfrmnmqStdFormDB::DoShow();
  // Text blocks and help texts start in the first tree and show its entry; the other modes start
  // in the editor.
  const bool trees = mode_ == memoModeTextBlocks || mode_ == memoModeHelpTexts;
  if (trees) tv0->setFocus();
  else Editor->setFocus();
  placeCaret();
  if (trees) ShowFocusedEntry();
}

void TfrmnmqMemoEditForm::placeCaret() {
  const int separator = int(caretPos_.indexOf(QLatin1Char(';')));
  const int line = caretPos_.left(separator).toInt();
  const int column = caretPos_.mid(separator + 1).toInt();
  if (separator < 0 || line < 2) return;
  const QString text = Editor->Text();
  int start = 0;
  // Each line is taken to end in CR LF: the next line starts 2 past its CR. For "3;2" on
  // "ab\r\ncd\r\nefgh" the CRs at 2 and 6 give 8, plus 1 gives 9, the 'f'.
  for (int n = 1; n < line && start >= 0; ++n) {
    start = int(text.indexOf(QLatin1Char('\r'), start));
    if (start >= 0) start += 2;
  }
  // Fewer lines than asked for leaves the caret alone.
  if (start < 0) return;
  start += qMax(0, column - 1);
  // At least one character is selected.
  Editor->Select(start, qMax(1, countWordChars(text, start + 1)));
}

// --- Stored rich text ------------------------------------------------------------------

void TfrmnmqMemoEditForm::loadStoredRtf(const QString &text) {
  // The given text shows first and stays when there is no reference or the request fails.
  Editor->SetText(text);
  if (memoRefTable().isEmpty() || memoRefId().isEmpty()) {
    panelBeschreibung->hide();
    return;
  }
  // The reference is bound, as a value from outside.
  if (data_request_bound(DefaultConnection(), dsMoveData, storedRtfStatement(), QString(),
                         memoRefTable() + QLatin1Char(';') + memoRefId()) != 0)
    return;
  // The row found is read as plain text and counts as unmodified; without a row the given text
  // stays.
  storedRow_ = !cdsMoveData->IsEmpty();
  if (!storedRow_) return;
  cdsMoveData->First();
  Editor1->setPlainText(rtfToPlainText(cdsMoveData->FieldByName(QStringLiteral("INHALT"))->AsBytes()));
  Editor->SetText(Editor1->toPlainText());
  setTextsUnmodified();
  btnOk->setText(QStringLiteral("Ok"));
}

bool TfrmnmqMemoEditForm::saveStoredRtf() {
  // No active data set means no reference or a failed request; OK then proceeds without saving.
  if (!cdsMoveData->Active()) return true;
  // No row yet: a new one is appended with the reference; otherwise the first row is edited.
  if (cdsMoveData->IsEmpty()) {
    cdsMoveData->Append();
    cdsMoveData->FieldByName(QStringLiteral("REF_TABLE"))->SetAsString(memoRefTable());
    cdsMoveData->FieldByName(QStringLiteral("REF_ID"))->SetAsString(memoRefId());
  } else {
    cdsMoveData->First();
    cdsMoveData->Edit();
  }
  Editor1->setPlainText(Editor->toPlainText());
  cdsMoveData->FieldByName(QStringLiteral("INHALT"))->SetAsBytes(plainTextToRtf(Editor->Text()));
  cdsMoveData->Post();
  // True only when the update reports 0; OK keeps the dialog open on failure.
  return apply_updates_ds(DefaultConnection(), dsMoveData, false) == 0;
}

// Text blocks return the current record's ID, help texts the text given on opening, stored rich
// text with a loaded data set only its first line.
QString TfrmnmqMemoEditForm::ResultTextOfMode() const {
  if (mode_ == memoModeText) return Editor->Text();
  if (mode_ == memoModeTextBlocks) return dsKatData->HasData() ? dsKatData->asString(QStringLiteral("ID")) : QString();
  if (mode_ == memoModeHelpTexts) return givenText_;
  if (cdsMoveData->Active()) return memoFirstLine(Editor->Text());
  return Editor->Text();
}

// --- Status and modified state ---------------------------------------------------------

void TfrmnmqMemoEditForm::UpdateStatus() {
  const QTextCursor cursor = Editor->textCursor();
  statusbar1->SetPanelText(0, memoPositionText(cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
  // "Verändert" compares the text with the baseline, not the modified flag, so typing back the old
  // text clears it.
  statusbar1->SetPanelText(1, Editor->Text() != baseline_ ? QStringLiteral("Verändert") : QString());
  const int length = int(Editor->Text().size());
  statusbar1->SetPanelText(2, memoLengthText(length, maxLength_));
  const bool over = maxLength_ > 0 && length > maxLength_;
  // The title turns red while the text is over the limit and back otherwise.
  setWidgetColor(labelTitle, over ? clRed : clActiveCaption);
  if (memoOverflowWarningDue(length, maxLength_, overflowArmed_)) showInfo(kOverflow);
}

void TfrmnmqMemoEditForm::UpdateModified() {
  // The description edit counts too; in retry mode the OK caption stays "&Wiederholen".
  modified_ = Editor->Modified() || edBeschreibung->isModified();
  if (!retryMode_) btnOk->setText(memoOkCaption(false, modified_));
  else Action(QStringLiteral("actSave"))->setVisible(false);
}

void TfrmnmqMemoEditForm::setTextsUnmodified() {
  Editor->SetModified(false);
  edBeschreibung->setModified(false);
  UpdateModified();
}

// --- Actions ------------------------------------------------------------------------

void TfrmnmqMemoEditForm::actOKExecuteMemo() {
  // Also reachable through the action, so a hidden or disabled OK button blocks it here.
  if (btnOk->isHidden() || !btnOk->isEnabled()) return;
  // Stored rich text and message mode save first; a failed save keeps the dialog open.
  if ((mode_ == memoModeStoredRtf || mode_ == memoModeMessage) && !saveStoredRtf()) return;
  if (!SettleChanges(false)) return;
  baseline_ = Editor->Text();
  done(mrOk);
}

// Text mode disables the RTF switch, so its checked state alone does not count.
bool TfrmnmqMemoEditForm::rtfChosen() const {
  TnmqAction *rtf = Action(QStringLiteral("actSetRTF"));
  return rtf->isEnabled() && rtf->isChecked();
}

void TfrmnmqMemoEditForm::actSaveAsExecute() {
  // The description names the file, else the window title; the file is offered in the temporary
  // folder.
  QString name = edBeschreibung->text().isEmpty() ? windowTitle() : edBeschreibung->text();
  QString safe;
  MakeFileNameSafe(name, true, false, true, safe);
  FileDialogRequest request = editorFileRequest(true, retryMode_, rtfChosen());
  request.folder = QDir::tempPath();
  request.fileName = name + QLatin1Char('.') + request.defaultExt;
  const QStringList chosen = uiService().fileDialog(request);
  if (chosen.isEmpty()) return;
  if (!writeWholeFile(chosen.first(), Editor->Text().toUtf8()))
    showError(QStringLiteral("Die Datei '") + chosen.first() + QStringLiteral("' kann nicht geschrieben werden."));
}

void TfrmnmqMemoEditForm::actFileOpenExecute() {
  // Help-text data takes its own loading path.
  if (isHelpTextDatasource(dsKatData)) return loadFileIntoHelpText();
  const QStringList chosen = uiService().fileDialog(editorFileRequest(false, retryMode_, rtfChosen()));
  if (chosen.isEmpty()) return;
  replaceTextFromFile(chosen.first());
}

bool TfrmnmqMemoEditForm::replaceTextFromFile(const QString &fileName) {
  // Answering No leaves the text untouched and returns false.
  if (!askYesNo(QStringLiteral("Wollen Sie den aktuellen Text löschen und den Text aus der Datei einfügen?")))
    return false;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    showError(QStringLiteral("Die Datei '") + fileName + QStringLiteral("' kann nicht gelesen werden."));
    return false;
  }
  // Plain files: UTF-8 when valid, else Windows-1252; RTF files: their text.
  Editor->selectAll();
  // The whole text is selected and replaced.
  Editor->SetSelText(rtfToPlainText(file.readAll()));
  return true;
}

void TfrmnmqMemoEditForm::actWordWrapExecute() {
  const bool on = Action(QStringLiteral("actWordWrap"))->isChecked();
  applyWordWrap(on);
  // Stored so the next opening starts with the same wrapping through userWordWrap.
  if (TnmqContext *context = nmqContext()) context->SetParamBool(kSection, kIdent, QStringLiteral("Wordwrap"), on);
}

void TfrmnmqMemoEditForm::actFontChangeExecute() {
  QFontDialog dialog(Editor->font());
  dialog.setObjectName(QStringLiteral("FontDialog1"));
  if (uiService().execDialog(dialog) != mrOk) return;
  const QFont font = dialog.selectedFont();
  // Stored with the window text color; applySavedFont reads it back.
  setUserSetting(QStringLiteral("Font"), fontToStr(&font, clWindowText));
  applySavedFont();
}

void TfrmnmqMemoEditForm::actFontRestoreExecute() {
  if (!askYesNo(QStringLiteral("Wollen Sie die Standard-Fonteinstellungen wiederherstellen?"))) return;
  // An empty setting makes applySavedFont fall back to fontText_.
  setUserSetting(QStringLiteral("Font"), QString());
  applySavedFont();
}

bool TfrmnmqMemoEditForm::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  // Key and mouse releases may move the caret without a text change, so the status is refreshed.
  if ((watched == Editor || watched == Editor->viewport()) &&
      (type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease))
    UpdateStatus();
  // With the global EditOnDblClick on, a double click inserts a text block and is consumed.
  if (watched == Editor->viewport() && type == QEvent::MouseButtonDblClick &&
      gloParamBool(QStringLiteral("EditOnDblClick"), false)) {
    Action(QStringLiteral("acttb"))->Execute();
    return true;
  }
  // Double-clicking the title shows the caption in a read-only text window: no reference means
  // text mode, and editable is false.
  if (watched == labelTitle && type == QEvent::MouseButtonDblClick) {
    ShowMemoText(caption_, caption_, true, QString(), QString());
    return true;
  }
  if (watched == panelTitle && type == QEvent::MouseButtonDblClick) setWidgetColor(panelTitle, clNavy);
  // The focus entering the other tree shows that tree's entry.
  if (type == QEvent::FocusIn && (watched == tv0->View() || watched == tv1->View())) {
    TnmqDBTreeList *tree = watched == tv0->View() ? tv0 : tv1;
    if (tree != lastTree_) {
      lastTree_ = tree;
      ShowFocusedEntry();
    }
  }
  // Every other event still reaches the base form.
  return TfrmnmqStdFormDB::eventFilter(watched, event);
}

void TfrmnmqMemoEditForm::resizeEvent(QResizeEvent *event) {
  TfrmnmqStdFormDB::resizeEvent(event);
  const int widths[] = {150, 100, 400, 100, 100};
  // The fixed widths are reapplied after the base class lays out the status bar.
  for (int i = 0; i < 5; ++i) statusbar1->SetPanelWidth(i, widths[i]);
  Editor->viewport()->update();
}

// --- Closing --------------------------------------------------------------------------

bool TfrmnmqMemoEditForm::confirmDiscard() {
  // Only the editor text is compared with the baseline.
  if (Editor->Text() == baseline_) return true;
  return askYesNo(QStringLiteral("Wollen Sie die Änderungen verwerfen?"));
}

// Every result other than mrOk asks first; No keeps the dialog open.
void TfrmnmqMemoEditForm::done(int result) {
  if (result != mrOk && !confirmDiscard()) return;
  TfrmnmqStdFormDB::done(result);
}

// --- Entry points ------------------------------------------------------------------------

bool ShowMemoEditForm(const QString &caption, const QString &text, QString &result, QIODevice *source,
                      bool editable, bool, bool toolBar, bool retryMode, bool retryEnabled, int mode, int,
                      bool helpButton, const QString &caretPos, int maxLength) {
  // The result starts as the input, so a false return leaves it as given.
  result = text;
  setMemoFormKey(fixMemoFormKey(memoFormKey()));
  auto form = std::make_unique<TfrmnmqMemoEditForm>();
  // Construction is finished before Prepare; a refused Prepare returns false without showing the
  // form.
  form->AfterConstruction();
  if (!form->Prepare(caption, text, source, editable, toolBar, retryMode, retryEnabled, mode, helpButton, caretPos,
                     maxLength))
    return false;
  // Only an OK closing takes the mode's result text.
  if (uiService().execDialog(*form) != mrOk) return false;
  result = form->ResultTextOfMode();
  return true;
}

bool ShowMemoText(const QString &caption, const QString &text, bool toolBar, const QString &refTable,
                  const QString &refId) {
  // A reference table switches to stored rich text; the form is always read-only here.
  int mode = memoModeText;
  if (!refTable.isEmpty()) {
    setMemoReference(refTable, refId);
    mode = memoModeStoredRtf;
  }
  setMemoFormKey(QString());
  QString result;
  return ShowMemoEditForm(caption, text, result, nullptr, false, true, toolBar, false, false, mode, 0, true,
                          QString(), 0);
}

bool EditMemoText(const QString &caption, const QString &text, QString &result, bool editable, bool noWrap,
                  bool toolBar, const QString &formName, const QString &, const QString &, int saveKind,
                  bool plainOnly, int maxLength) {
  setMemoFormKey(formName);
  // Plain-only edits use text mode; the rest use the text-format mode, which differs only in its
  // plain font.
  return ShowMemoEditForm(caption, text, result, nullptr, editable, noWrap, toolBar, false, false,
                          plainOnly ? memoModeText : memoModeTextFormat, saveKind, true, QString(), maxLength);
}

bool SelectTextBlock(const QString &caption, const QString &text, QString &result, bool editable, bool noWrap,
                     bool toolBar, const QString &formName, const QString &, const QString &) {
  setMemoFormKey(formName);
  // The result is the chosen text block's ID.
  return ShowMemoEditForm(caption, text, result, nullptr, editable, noWrap, toolBar, false, false, memoModeTextBlocks,
                          0, true, QString(), 0);
}

void installMemoServices() {
  installMemoDialogs();
  registerMemoProperties();
  // The edit hook shows the tool bar only when editing is allowed and replaces the text only when
  // the editor ends with OK.
  setEditMemoTextProc([](const QString &caption, QString &text, const QString &fieldName, const QString &formName,
                         bool canEdit) {
    QString result;
    if (!EditMemoText(caption, text, result, canEdit, true, canEdit, formName, QString(), fieldName, 1, false, 0))
      return false;
    text = result;
    return true;
  });
}
