// The text editor's text blocks (mode 4) and the machinery that the help
// texts (mode 6) share with them: the trees tv0 and tv1 over dsKatData and
// dsKatData1, the showing of the focused entry, the settling of pending
// changes with and without a question, new rows and deletion; and the two
// text-block actions of every editor, F2 (insert a block) and F3 (store the
// text as a block).
//
// Divisions: statements; the trees; mode 4 preparation; showing an entry;
// settling and saving; new rows and deletion; F2 and F3.
#include <QAbstractItemModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeView>

#include "controls/control_walkers.h"
#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/filter_grid_strip.h"
#include "controls/memo_controls.h"
#include "controls/tree_models.h"
#include "controls/nmq_edit.h"
#include "controls/panels.h"
#include "controls/splitter.h"
#include "data/apply_updates.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "forms/help_texts.h"
#include "forms/memo_edit_form.h"
#include "foundation/message_output.h"
#include "platform/ui/control_align.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/rtf_codec.h"
#include "platform/ui/tcolor.h"

// --- Statements -------------------------------------------------------------------------

namespace {

// The form key and the ID are bound: they reach the statement as
// parameters, never as text.
const QString kTextBlocksSql = QStringLiteral(
    "Select ID, SID, BEZ, For_formular, Inhalt \r\n     , tv_own, tv_lvl, tv_pos, tv_hc, nvl( tv_img, 1) as TV_IMG, "
    "\r\nMANDANT, INS_USER, UPD_USER, DEL_USER, DELETED \r\nFROM KVD_A0018 \r\nWHERE For_formular = :For_formular");
// Reads one text block by ID into dsKatData for F2. It has no tree columns, because the picked row
// is only read and inserted into the text.
const QString kTextBlockByIdSql = QStringLiteral(
    "Select ID, SID, BEZ, For_formular, Inhalt, tv_own \r\n     , MANDANT, INS_USER, UPD_USER, DEL_USER, DELETED "
    "\r\nFROM KVD_A0018 \r\nWHERE ID = :ID");
// Opens dstemp over the form's blocks only so F3 can append a row to it. It includes tv_img, which
// F3 sets to 1.
const QString kNewTextBlockSql = QStringLiteral(
    "Select ID, SID, BEZ, For_formular , Inhalt, MANDANT, INS_USER, UPD_USER, DEL_USER, DELETED, tv_img \r\n"
    "FROM KVD_A0018 \r\nWHERE For_formular = :For_formular");

// The question that SettleChanges and settlePostedRows ask when ask is true. Answer 0 saves, 1
// drops the changes, and anything else cancels.
const QString kSaveQuestion = QStringLiteral("Wollen Sie die Änderungen speichern?");

// A source counts as having rows only when it has a dataset, that dataset is active, and
// RecordCount is above zero. A closed or empty source therefore reads as "no rows", and the entry
// is shown greyed out.
bool hasRows(TnmqDatasource *ds) { return ds->DataSet() && ds->DataSet()->Active() && ds->RecordCount() > 0; }

// Returns an empty array when the field is missing, so callers never dereference a null field.
QByteArray blobOf(TnmqDatasource *ds, const QString &name) {
  TField *field = ds->FindField(name);
  return field ? field->AsBytes() : QByteArray();
}

}  // namespace

// --- The trees ------------------------------------------------------------------------------

namespace {

// SID key, TV_OWN parent, -1 root, TV_IMG image, siblings sorted by TV_POS;
// sorting, changing, deleting and moving by drag and drop, no editing in
// cells; incremental search that expands. One visible column, BEZ.
TnmqDBTreeList *newKatalogTree(QWidget *parent, const char *name, TnmqDatasource *ds, const QString &caption) {
  auto *tree = new TnmqDBTreeList(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->SetKeyField(QStringLiteral("SID"));
  tree->SetParentField(QStringLiteral("TV_OWN"));
  tree->nmqTreeFieldParams.Enabled = true;
  tree->nmqTreeFieldParams.SortFieldEnabled = true;
  tree->nmqTreeFieldParams.SortFieldName = QStringLiteral("TV_POS");
  tree->AddColumn(QStringLiteral("BEZ"), caption);
  // TV_POS becomes column 1 so the tree can sort siblings by it. Column 1 is hidden just below.
  tree->AddColumn(QStringLiteral("TV_POS"));
  tree->SetnmqTreeModus(nmqShowGrid);
  tree->SetnmqTreeOptions({nmqSortable, nmqIncSearchable, nmqCanModify, nmqCanDelete, nmqCanMove});
  tree->SetDatasource(ds);
  // The sort column is not shown; a rebuild of the nodes shows it again.
  QTreeView *view = tree->View();
  view->setColumnHidden(1, true);
  // The connection uses view as its context object, so it ends when the view is destroyed.
  QObject::connect(tree->Model(), &QAbstractItemModel::modelReset, view, [view] { view->setColumnHidden(1, true); });
  return tree;
}

// Marks the source as having ID, SID and DELETED fields. clientFilter sets MDFilterActive: it is
// true for both tree sources and false for dstemp, which only F3 uses.
void setKatalogFields(TnmqDatasource *ds, bool clientFilter) {
  TnmqStandardFieldParams *params = ds->nmqStandardFieldParams();
  params->HasFieldID = true;
  params->HasFieldSID = true;
  params->HasFieldDeleted = true;
  params->MDFilterActive = clientFilter;
}

}  // namespace

// Builds the left side of the text-block screen. The filter strip sits on top and tv1 at the
// bottom; tv1 and its splitter start hidden. tv0 fills the remaining space. All three data sources
// get their field flags before the trees bind to them.
void TfrmnmqMemoEditForm::buildTrees() {
  panelLeft = new TnmqPanel(this);
  panelLeft->setObjectName(QStringLiteral("panelLeft"));
  panelLeft->resize(220, height());
  setAlign(panelLeft, alLeft);
  SplitterLeft = new TnmqSplitter(this);
  SplitterLeft->setObjectName(QStringLiteral("SplitterLeft"));
  SplitterLeft->SetAlign(alLeft);
  panelMatchFilterGrid = new TnmqPanel(panelLeft);
  panelMatchFilterGrid->setObjectName(QStringLiteral("panelMatchFilterGrid"));
  panelMatchFilterGrid->resize(panelLeft->width(), 22);
  setAlign(panelMatchFilterGrid, alTop);
  MatchFilterStrip = new TnmqFilterGridStrip(panelMatchFilterGrid, QStringLiteral("gMatchFilterGrid"),
                                             QStringLiteral("panelFilterSpacer"), dsMatchFilterGrid);
  gMatchFilterGrid = MatchFilterStrip->Grid();
  panelFilterSpacer = MatchFilterStrip->Spacer();
  setKatalogFields(dsKatData, true);
  setKatalogFields(dsKatData1, true);
  setKatalogFields(dstemp, false);
  tv1 = newKatalogTree(panelLeft, "tv1", dsKatData1, QStringLiteral("Allgemein"));
  tv1->resize(panelLeft->width(), 150);
  tv1->hide();
  setAlign(tv1, alBottom);
  SplitterTv1 = new TnmqSplitter(panelLeft);
  SplitterTv1->setObjectName(QStringLiteral("SplitterTv1"));
  SplitterTv1->hide();
  SplitterTv1->SetAlign(alBottom);
  tv0 = newKatalogTree(panelLeft, "tv0", dsKatData, QStringLiteral("Bezeichnung"));
  setAlign(tv0, alClient);
  // Until the other tree takes focus, ShowFocusedEntry reads dsKatData.
  lastTree_ = tv0;
  for (TnmqDBTreeList *tree : {tv0, tv1}) {
    // A focus change in either tree first records that tree, then shows the entry.
    // ShowFocusedEntry reads dsKatData1 only when lastTree_ is tv1.
    tree->OnFocusedNodeChanged = [this, tree](QObject *) {
      lastTree_ = tree;
      ShowFocusedEntry();
    };
    tree->View()->installEventFilter(this);
  }
  // Only tv0 reacts to a double click, and it confirms through actOKExecuteMemo.
  connect(tv0->View(), &QAbstractItemView::doubleClicked, this, [this] { actOKExecuteMemo(); });
  // Before either client dataset scrolls, the pending changes are saved without a question. This
  // does not happen while settleSuppressed holds. Every routine that moves rows itself raises
  // settleDepth_ first, which keeps a scroll inside a save or load from starting another save.
  for (TnmqClientDataSet *cds : {cdsKatData, cdsKatData1})
    cds->BeforeScroll = [this](TDataSet *) {
      if (!settleSuppressed()) SettleChanges(false);
    };
}

// The raised settleDepth_ is never lowered, so nothing settles during teardown. The trees lose
// their callbacks and sources, so no entry is shown on a form that is going away.
TfrmnmqMemoEditForm::~TfrmnmqMemoEditForm() {
  // A window that goes saves nothing: the rows it leaves are dropped.
  ++settleDepth_;
  MatchFilterStrip->Unbind();
  for (TnmqDBTreeList *tree : {tv0, tv1}) {
    tree->OnFocusedNodeChanged = nullptr;
    tree->SetDatasource(nullptr);
  }
}

// All three New actions go through NewRow and differ only in the row kind: sibling, child or
// folder. Save settles without a question.
void TfrmnmqMemoEditForm::buildEntryActions() {
  Action(QStringLiteral("actNew"))->OnExecute = [this](TnmqAction *) { NewRow(nrkEntry); };
  OwnAction(QStringLiteral("actNewChild"), QStringLiteral("Neuer Untereintrag"))->OnExecute = [this](TnmqAction *) {
    NewRow(nrkChild);
  };
  OwnAction(QStringLiteral("actNewDir"), QStringLiteral("Neuen Ordner"))->OnExecute = [this](TnmqAction *) {
    NewRow(nrkFolder);
  };
  OwnAction(QStringLiteral("actDel"), QStringLiteral("&Löschen"))->OnExecute = [this](TnmqAction *) {
    actDelEntryExecute();
  };
  Action(QStringLiteral("actSave"))->OnExecute = [this](TnmqAction *) { SettleChanges(false); };
  // F2 and F3 are added to the submenu of the fourth entry of MainMenu1.
  QMenu *extras = MainMenu1->actions().value(3)->menu();
  extras->addAction(Action(QStringLiteral("acttb")));
  extras->addAction(Action(QStringLiteral("actsavetb")));
}

// True while any guard holds settleDepth_ above zero, or while either tree source has its controls
// disabled.
bool TfrmnmqMemoEditForm::settleSuppressed() const {
  return settleDepth_ > 0 || dsKatData->ControlsDisabled() || dsKatData1->ControlsDisabled();
}

// --- Mode 4 preparation -----------------------------------------------------------------------

void TfrmnmqMemoEditForm::prepareTextBlocks() {
  // In mode 4 the RTF/text switch and F2/F3 are off, and text mode is checked.
  for (const char *name : {"actSetRTF", "actSetText", "acttb", "actsavetb"})
    Action(QString::fromLatin1(name))->setEnabled(false);
  Action(QStringLiteral("actSetText"))->setChecked(true);
  panelBeschreibung->show();
  setFormatControlsVisible(false);
  panelLeft->show();
  SplitterLeft->show();
  for (const char *name : {"actDel", "actNew", "actNewChild", "actNewDir"})
    Action(QString::fromLatin1(name))->setEnabled(true);
  btnOk->setText(QStringLiteral("Ok"));
  // The New tool button drops down the three kinds of new rows.
  if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(Action(QStringLiteral("actNew"))))) {
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("popNew"));
    for (const char *name : {"actNew", "actNewChild", "actNewDir"}) menu->addAction(Action(QString::fromLatin1(name)));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  // The tree is loaded before the filter strip binds to tv0. The strip binds even when
  // loadTextBlocks finds no rows.
  loadTextBlocks();
  // The filter row of tv0 over the text blocks, kept in step with the tree.
  MatchFilterStrip->Bind(tv0, dsKatData);
}

// Fails when the request returns non-zero or yields no rows. Otherwise it rebuilds tv0 and focuses
// the first node.
bool TfrmnmqMemoEditForm::loadTextBlocks() {
  // QScopedValueRollback restores the old depth on return, for example 0, then 1 during the load,
  // then 0 again. The scrolls caused by the load and by GotoFirst therefore do not save anything.
  const QScopedValueRollback<int> guard(settleDepth_, settleDepth_ + 1);
  if (data_request_bound(DefaultConnection(), dsKatData, kTextBlocksSql, QString(), memoFormKey()) != 0) return false;
  if (!hasRows(dsKatData)) return false;
  tv0->Rebuild();
  tv0->GotoFirst();
  return true;
}

// --- Showing an entry ------------------------------------------------------------------------

void TfrmnmqMemoEditForm::ShowFocusedEntry() {
  showEntryOf(lastTree_ == tv1 ? dsKatData1 : dsKatData);
}

// With editable false, both editors become read-only with the button-face colour and Delete is
// disabled; with true, the reverse.
void TfrmnmqMemoEditForm::setEntryLook(bool editable) {
  for (QWidget *edit : {static_cast<QWidget *>(edBeschreibung), static_cast<QWidget *>(Editor)})
    setWidgetColor(edit, editable ? clWindow : clBtnFace);
  edBeschreibung->setReadOnly(!editable);
  Editor->setReadOnly(!editable);
  Action(QStringLiteral("actDel"))->setEnabled(editable);
}

// Works only in modes 4 and 6, and not while ds has its controls disabled. That way, moves made
// under TControlsDisabled do not repaint the entry.
void TfrmnmqMemoEditForm::showEntryOf(TnmqDatasource *ds) {
  if ((mode_ != memoModeTextBlocks && mode_ != memoModeHelpTexts) || ds->ControlsDisabled()) return;
  const bool rows = hasRows(ds);
  setEntryLook(rows);
  const QString description = rows ? ds->asString(QStringLiteral("BEZ")) : QString();
  edBeschreibung->setText(description);
  SetTitle(description);
  // INHALT is stored as RTF. It is decoded through Editor1 and copied to Editor, and baseline_
  // records the shown text as the unmodified state.
  Editor1->setPlainText(rows ? rtfToPlainText(blobOf(ds, QStringLiteral("INHALT"))) : QString());
  Editor->SetText(Editor1->toPlainText());
  baseline_ = Editor->Text();
  maxLength_ = 0;
  setTextsUnmodified();
  btnOk->setText(QStringLiteral("Ok"));
  // Editor is hidden only for an existing row whose image is zero. With no rows, rows is false and
  // the editor stays visible.
  Editor->setVisible(!(rows && ds->TvImgIsZero()));
  if (mode_ == memoModeHelpTexts) showHelpTextEntry(ds);
  UpdateStatus();
}

// --- Settling and saving -----------------------------------------------------------------------

bool TfrmnmqMemoEditForm::SettleChanges(bool ask) {
  // Outside modes 4 and 6 there is nothing to settle, so the call succeeds.
  if (mode_ != memoModeTextBlocks && mode_ != memoModeHelpTexts) return true;
  changeFocus(this, btnOk);
  // posted means cdsKatData has changes in its log that are not yet applied; modified_ covers
  // edits in the fields. When neither holds, the call returns true without asking.
  const bool posted = cdsKatData->Active() && cdsKatData->ChangeCount() > 0;
  if (!posted && !modified_) return true;
  const QScopedValueRollback<int> guard(settleDepth_, settleDepth_ + 1);
  bool settled = true;
  bool reshow = false;
  {
    // While this scope lasts, showEntryOf ignores dsKatData and settleSuppressed stays true.
    TControlsDisabled off(dsKatData->DataSet());
    if (posted) {
      reshow = settlePostedRows(ask, settled);
    } else {
      // Without posted rows, answer 0 saves. No (1) reports success but leaves the typed text in
      // place; any other answer fails.
      const int answer = ask ? askYesNoCancel(kSaveQuestion) : 0;
      if (answer == 0) settled = SaveEntry();
      else settled = answer == 1;
    }
  }
  // The entry is shown again only after the TControlsDisabled scope has ended; otherwise
  // showEntryOf would return early.
  if (reshow) ShowFocusedEntry();
  return settled;
}

// Posted rows not yet applied: Yes (or no question) saves the entry, No
// drops every change not applied (a new row goes, a changed row returns to
// its saved values), Cancel keeps everything and fails. Answers whether
// the shown entry must be shown again.
bool TfrmnmqMemoEditForm::settlePostedRows(bool ask, bool &settled) {
  const int answer = ask ? askYesNoCancel(kSaveQuestion) : 0;
  if (answer == 0) {
    settled = SaveEntry();
    return false;
  }
  if (answer != 1) {
    settled = false;
    return false;
  }
  // After the discard the row holds its saved values again, or the new row is gone, so the caller
  // reshows the entry.
  discardPendingRows();
  settled = true;
  return true;
}

// An open edit or insert must be cancelled before CancelUpdates can undo the change log. The text
// flags are reset afterwards.
void TfrmnmqMemoEditForm::discardPendingRows() {
  if (cdsKatData->State() != dsBrowse) cdsKatData->Cancel();
  cdsKatData->CancelUpdates();
  setTextsUnmodified();
}

// Without rows there is nothing to store, and the save counts as done.
bool TfrmnmqMemoEditForm::SaveEntry() {
  if (!hasRows(dsKatData)) return true;
  const QScopedValueRollback<int> guard(settleDepth_, settleDepth_ + 1);
  dsKatData->saveID(QStringLiteral("ID"));
  const bool saved = mode_ == memoModeHelpTexts ? saveHelptextdata() : saveTextBlock();
  // resetID runs whether the save succeeded or failed.
  dsKatData->resetID();
  // On failure the text flags stay set, so the entry still counts as modified.
  if (!saved) return false;
  baseline_ = Editor->Text();
  setTextsUnmodified();
  btnOk->setText(QStringLiteral("Ok"));
  return true;
}

// BEZ comes from savedEntryDescription, given the description field, the text and the old BEZ. The
// text is stored as RTF in INHALT. Success means apply_updates_ds returned 0.
bool TfrmnmqMemoEditForm::saveTextBlock() {
  dsKatData->edit();
  dsKatData->asString(QStringLiteral("BEZ"), savedEntryDescription(edBeschreibung->text(), Editor->Text(),
                                                                   dsKatData->asString(QStringLiteral("BEZ"))));
  dsKatData->asString(QStringLiteral("For_Formular"), memoFormKey());
  dsKatData->edit();
  Editor1->setPlainText(Editor->toPlainText());
  dsKatData->FindField(QStringLiteral("INHALT"))->SetAsBytes(plainTextToRtf(Editor->Text()));
  dsKatData->post();
  return apply_updates_ds(DefaultConnection(), dsKatData, false) == 0;
}

// --- New rows and deletion ------------------------------------------------------------------------

void TfrmnmqMemoEditForm::NewRow(TNewRowKind kind) {
  if (mode_ != memoModeTextBlocks && mode_ != memoModeHelpTexts) return;
  // Only the plain New action runs actNewExecute, and it does so before the question.
  if (kind == nrkEntry) actNewExecute();
  // Cancel or a failed save stops the new row.
  if (!SettleChanges(true)) return;
  {
    const QScopedValueRollback<int> guard(settleDepth_, settleDepth_ + 1);
    TControlsDisabled off(dsKatData->DataSet());
    btnOk->setText(QStringLiteral("Speichern"));
    // Without a current row the new one starts a root.
    const int place = !hasRows(dsKatData) ? 2 : kind == nrkChild ? 0 : 1;
    dsKatData->appendnmqTree(place, 1);
    if (kind == nrkFolder && dsKatData->TvImgClear()) dsKatData->post();
  }
  edBeschreibung->clear();
  Editor->clear();
  // A folder gets no text editor, only a description.
  Editor->setVisible(kind != nrkFolder);
  baseline_ = Editor->Text();
  setTextsUnmodified();
  btnOk->setText(QStringLiteral("Speichern"));
  setEntryLook(true);
  edBeschreibung->setFocus();
}

void TfrmnmqMemoEditForm::actDelEntryExecute() {
  if (mode_ != memoModeTextBlocks && mode_ != memoModeHelpTexts) return;
  {
    // The tree moves its focus on; the entry shown is going, not saved.
    const QScopedValueRollback<int> guard(settleDepth_, settleDepth_ + 1);
    // tv0 deletes its focused entry and the change is applied at once; the result of the apply is
    // not checked. The guard keeps the resulting scroll from saving.
    tv0->DoDelEntry();
    apply_updates_ds(DefaultConnection(), dsKatData, false);
  }
  // The entry shown next always comes from tv0 and dsKatData.
  lastTree_ = tv0;
  ShowFocusedEntry();
}

// --- F2 and F3 ----------------------------------------------------------------------------------

void TfrmnmqMemoEditForm::insertTextBlock(const QString &text) {
  // The selection will be replaced, so it does not count toward the length. For example, with
  // MaxLength 100, 95 characters and 3 selected, room is 8, and a 20-character block is cut to 8.
  const int maxLength = Editor->Properties().MaxLength;
  QString insert = text;
  if (maxLength > 0) {
    const int room = maxLength - (int(Editor->Text().size()) - Editor->SelLength());
    // A negative room becomes 0, so only the selection is removed.
    insert = insert.left(qMax(0, room));
  }
  Editor->SetSelText(insert);
}

void TfrmnmqMemoEditForm::acttbExecute() {
  QString id;
  const bool picked = SelectTextBlock(QStringLiteral("Textbausteine"), QString(), id, true, true, true, memoFormKey(),
                                      QString(), QString());
  if (picked && !id.isEmpty()) {
    const QScopedValueRollback<int> guard(settleDepth_, settleDepth_ + 1);
    // dsKatData is reopened holding only the picked row. In mode 4, where the tree uses dsKatData,
    // this action is disabled.
    if (data_request_bound(DefaultConnection(), dsKatData, kTextBlockByIdSql, QString(), id) == 0 &&
        hasRows(dsKatData)) {
      edBeschreibung->setText(dsKatData->asString(QStringLiteral("BEZ")));
      // The stored RTF is decoded through Editor1, and its plain text goes in at the cursor within
      // the length limit.
      Editor1->setPlainText(rtfToPlainText(blobOf(dsKatData, QStringLiteral("INHALT"))));
      insertTextBlock(Editor1->toPlainText());
    }
  }
  Editor->setFocus();
}

void TfrmnmqMemoEditForm::actsavetbExecute() {
  // The description, else the first line; a hidden description panel
  // counts as empty.
  QString description = panelBeschreibung->isHidden() ? QString() : edBeschreibung->text().trimmed();
  if (description.isEmpty()) {
    description = memoFirstLine(Editor->Text()).trimmed();
    if (description.isEmpty()) {
      showInfo(QStringLiteral("Bitte geben Sie eine Beschreibung ein"));
      return;
    }
    edBeschreibung->setText(description);
  }
  // A failed request ends F3 without a message.
  if (data_request_bound(DefaultConnection(), dstemp, kNewTextBlockSql, QString(), memoFormKey()) != 0) return;
  dstemp->appendNmq();
  dstemp->asString(QStringLiteral("BEZ"), edBeschreibung->text());
  dstemp->asString(QStringLiteral("For_Formular"), memoFormKey());
  // tv_img 1 gives the new block a nonzero image, so the text editor shows for it.
  dstemp->asInteger(QStringLiteral("tv_img"), 1);
  Editor1->setPlainText(Editor->toPlainText());
  dstemp->FindField(QStringLiteral("INHALT"))->SetAsBytes(plainTextToRtf(Editor->Text()));
  dstemp->post();
  // The confirmation appears only when apply_updates_ds returns 0.
  if (apply_updates_ds(DefaultConnection(), dstemp, false) == 0)
    showInfo(QStringLiteral("Der Textblock wurde als Vorlage gespeichert"));
  Editor->setFocus();
}
