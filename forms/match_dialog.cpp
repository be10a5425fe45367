// The selection dialog of a lookup run and the routines of its one instance.
#include "forms/match_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/filter_grid_strip.h"
#include "controls/panels.h"
#include "controls/small_controls.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "foundation/context_values.h"
#include "foundation/dataset_lookups.h"
#include "foundation/fb_rights.h"
#include "foundation/file_names.h"
#include "foundation/ui/form_placement.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/sql_search.h"
#include "platform/ui/control_align.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/ui_service.h"

namespace {

// The ID under which the active/inactive filter is added and later removed, so a new mode replaces
// the previous one.
const QString kInactiveFilterId = QStringLiteral("ID_MatchFilterInaktiv");
// Mode 1 filters this column for 0 ("nur aktive") and mode 2 for -1 ("nur inaktive").
const QString kActiveColumn = QStringLiteral("Match_Aktiv_Inaktiv");

// A QPointer, so the one dialog reads as null once it is deleted.
QPointer<TfrmMatchDlg> &instance() {
  static QPointer<TfrmMatchDlg> dialog;
  return dialog;
}

// Hooks are keyed by the handle addMatchDialogFreedHook returns, and FreeMatchDialog calls them in
// handle order.
QMap<int, std::function<void()>> &freedHooks() {
  static QMap<int, std::function<void()>> hooks;
  return hooks;
}

// Empty entries are kept, so "A;;B" gives three tokens and the positions line up with the label
// and width lists.
QStringList tokens(const QString &list) { return list.split(QLatin1Char(';')); }

// Tokens are trimmed and compared ignoring case; an empty word never matches.
bool isWordOf(const QString &word, const QString &list) {
  for (const QString &token : tokens(list))
    if (!word.isEmpty() && token.trimmed().compare(word, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The field a FieldList entry binds: the last word of "expression as name".
QString boundFieldOfEntry(const QString &entry) {
  // "upper(code) as CODE" binds "CODE". An entry without "as", such as "CODE", binds its trimmed
  // text as it stands.
  const QString trimmed = entry.trimmed();
  const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.size() > 1 && words.contains(QStringLiteral("as"), Qt::CaseInsensitive)) return words.last();
  return trimmed;
}

TnmqPanel *namedPanel(QWidget *parent, const char *name) {
  auto *p = new TnmqPanel(parent);
  p->setObjectName(QString::fromLatin1(name));
  return p;
}

QPushButton *namedButton(QWidget *parent, const char *name, const QString &caption) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

bool isWildcardStart(const QString &text) {
  // A search text starting with "#", "%", "*" or "?" is treated as a pattern, not as a value to
  // position on.
  return !text.isEmpty() && QStringLiteral("#%*?").contains(text.at(0));
}

}  // namespace

// Paints the check column of multi-select: a check box for the marks 1 and
// 0, grey while the focused row stands for the selection.
class TMatchCheckDelegate : public QStyledItemDelegate {
 public:
  TMatchCheckDelegate(TfrmMatchDlg *dialog, QObject *parent) : QStyledItemDelegate(parent), dialog_(dialog) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // The focused row is the one the view shows as selected.
    const bool focusedRow = option.state & QStyle::State_Selected;
    if (dialog_->ImplicitSelection() && focusedRow) {
      // While nothing is marked, the focused row stands for the selection and is drawn grey,
      // darker in tree mode.
      painter->fillRect(option.rect, QColor(dialog_->TreeMode() ? 0xC0C0C0 : 0xCFCFCF));
    } else {
      // The cell's background as the row's other cells have it.
      QStyleOptionViewItem cell(option);
      // The cell text is cleared, so only the background is drawn under the box.
      initStyleOption(&cell, index);
      cell.text.clear();
      QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }
    QStyleOptionButton box;
    // The indicator size comes from the default button option, and it is centred in the cell.
    box.rect = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box);
    box.rect.moveCenter(option.rect.center());
    // The check column shows the row's key; the marks are kept by key.
    const bool marked = dialog_->KeyMarked(index.data(Qt::DisplayRole).toString());
    box.state = QStyle::State_Enabled | (marked ? QStyle::State_On : QStyle::State_Off);
    // The implied selection shows the partial state, not on or off, because it is not a mark yet.
    if (dialog_->ImplicitSelection() && focusedRow) box.state = QStyle::State_NoChange;
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
  }

 private:
  // The dialog owns the delegate and outlives it.
  TfrmMatchDlg *dialog_;
};

// ---- Construction --------------------------------------------------------------

TfrmMatchDlg::TfrmMatchDlg(QWidget *owner) : TfrmnmqStdFormDB(owner) {
  setObjectName(QStringLiteral("frmMatchDlg"));
  setWindowTitle(QStringLiteral("Auswahl"));
  resize(806, 481);
  setMinimumWidth(430);
  nmqStdFormParamsObj().Title = QStringLiteral("Auswahl");
  nmqStdFormParamsObj().Formstyle = stdffs_Modal;
  nmqStdFormParamsObj().Localmessage = true;
  // suppressActionEnabling_ is set here, before any component or action is built.
  suppressActionEnabling_ = true;
  // Panel 0 shows the record position, panel 1 the selected count, and panel 2 the match code or
  // the active/inactive mode.
  statusbar1->SetPanelWidths({100, 200, 100, 100, 100});
  statusbar1->show();
  toolbarEdit->hide();
  // Components come first, because the toggle actions bind panelButtons, which buildButtonPanel
  // creates.
  buildComponents();
  buildActions();
  // Marks are no changes to save: closing never asks.
  OnCheckChangecount = [](TfrmnmqStdForm *, int &iResult, bool &bDone) {
    iResult = 0;
    bDone = true;
  };
}

TfrmMatchDlg::~TfrmMatchDlg() {
  // Controls among the children that go after this body must not find a
  // dialog that is half destroyed.
  if (instance().data() == this) instance().clear();
  // Cleared so that TreeMode, KeyMarked and the other checks find no control while the children
  // go.
  matchControl_ = nullptr;
  // The filter rows' conditions leave dsMatch, whose rows may be a pick
  // list's; then the views let go of dsMatch before it goes.
  filterStrip_->Unbind();
  gMatch->SetDatasource(nullptr);
  tvMatch->SetDatasource(nullptr);
}

void TfrmMatchDlg::buildComponents() {
  // The order matters: setUpLists needs the views from buildListArea, and connectComponents needs
  // cdsMatch from buildDataSources.
  buildSearchPanel();
  buildButtonPanel();
  buildListArea();
  buildDataSources();
  setUpLists();
  connectComponents();
}

void TfrmMatchDlg::buildSearchPanel() {
  panelSucheNach = namedPanel(this, "panelSucheNach");
  Edt_Suchbegriff = new QLineEdit(panelSucheNach);
  Edt_Suchbegriff->setObjectName(QStringLiteral("Edt_Suchbegriff"));
  cbUntereintraege = new QCheckBox(QStringLiteral("Auswahl einschließlich Untereinträge"), panelSucheNach);
  cbUntereintraege->setObjectName(QStringLiteral("cbUntereintraege"));
  // The search panel stays hidden; Edt_Suchbegriff only keeps the text InitDialog receives.
  panelSucheNach->hide();
}

void TfrmMatchDlg::buildButtonPanel() {
  panelButtons = namedPanel(this, "panelButtons");
  panelButtons->resize(width(), 36);
  setAlign(panelButtons, alBottom);
  auto *row = new QHBoxLayout(panelButtons);
  row->setContentsMargins(6, 4, 6, 4);
  panel_Optionen = namedPanel(panelButtons, "panel_Optionen");
  auto *options = new QHBoxLayout(panel_Optionen);
  options->setContentsMargins(0, 0, 0, 0);
  rbVIPEintraege = new QRadioButton(QStringLiteral("VIP-Einträge"), panel_Optionen);
  rbVIPEintraege->setObjectName(QStringLiteral("rbVIPEintraege"));
  rbAlleEintraege = new QRadioButton(QStringLiteral("alle Einträge"), panel_Optionen);
  rbAlleEintraege->setObjectName(QStringLiteral("rbAlleEintraege"));
  options->addWidget(rbVIPEintraege);
  options->addWidget(rbAlleEintraege);
  row->addWidget(panel_Optionen);
  panel_Select = namedPanel(panelButtons, "panel_Select");
  auto *selects = new QHBoxLayout(panel_Select);
  selects->setContentsMargins(0, 0, 0, 0);
  btnSelectAll = namedButton(panel_Select, "btnSelectAll", QStringLiteral("alle auswählen"));
  btnSelectNone = namedButton(panel_Select, "btnSelectNone", QStringLiteral("keinen auswählen"));
  btnSelectToggle = namedButton(panel_Select, "btnSelectToggle", QStringLiteral("Auswahl umkehren"));
  selects->addWidget(btnSelectAll);
  selects->addWidget(btnSelectNone);
  selects->addWidget(btnSelectToggle);
  row->addWidget(panel_Select);
  // Shown by setUpListAndActions only for a multi-select run.
  panel_Select->hide();
  row->addStretch(1);
  btnBeschreibung = namedButton(panelButtons, "btnBeschreibung", QStringLiteral("Beschreibung  >>"));
  // Shown by setUpOptionPanels only when the control has a description.
  btnBeschreibung->hide();
  btnOK = namedButton(panelButtons, "btnOK", QStringLiteral("OK"));
  btnOK->setDefault(true);
  btnCancel = namedButton(panelButtons, "btnCancel", QStringLiteral("Abbrechen"));
  row->addWidget(btnBeschreibung);
  row->addWidget(btnOK);
  row->addWidget(btnCancel);
}

void TfrmMatchDlg::buildListArea() {
  split_Beschreibung = new QSplitter(Qt::Vertical, this);
  split_Beschreibung->setObjectName(QStringLiteral("split_Beschreibung"));
  // Neither the list nor the description can be dragged to zero height.
  split_Beschreibung->setChildrenCollapsible(false);
  setAlign(split_Beschreibung, alClient);
  panel_MatchGrid = namedPanel(split_Beschreibung, "panel_MatchGrid");
  auto *gridColumn = new QVBoxLayout(panel_MatchGrid);
  gridColumn->setContentsMargins(0, 0, 0, 0);
  gridColumn->setSpacing(0);
  cdsMatchFilterGrid = new TnmqClientDataSet(this);
  cdsMatchFilterGrid->setObjectName(QStringLiteral("cdsMatchFilterGrid"));
  dsMatchFilterGrid = new TnmqDatasource(this);
  dsMatchFilterGrid->setObjectName(QStringLiteral("dsMatchFilterGrid"));
  // Filter rows are no records of a table: no standard fields or filters.
  dsMatchFilterGrid->nmqStandardFieldParams()->Enabled = false;
  // The filter rows live in their own client dataset, apart from dsMatch.
  dsMatchFilterGrid->SetDataSet(cdsMatchFilterGrid);
  panelMatchFilterGrid = namedPanel(panel_MatchGrid, "panelMatchFilterGrid");
  filterStrip_ = new TnmqFilterGridStrip(panelMatchFilterGrid, QStringLiteral("gMatchFilterGrid"),
                                         QStringLiteral("panelMatchFilterGridScroll"), dsMatchFilterGrid);
  gMatchFilterGrid = filterStrip_->Grid();
  panelMatchFilterGridScroll = filterStrip_->Spacer();
  // Shown by DoShow only when the strip could bind to the shown list.
  panelMatchFilterGrid->hide();
  gMatch = new TnmqDBGrid(panel_MatchGrid);
  gMatch->setObjectName(QStringLiteral("gMatch"));
  tvMatch = new TnmqDBTreeList(panel_MatchGrid);
  tvMatch->setObjectName(QStringLiteral("tvMatch"));
  // ShowViewMode shows exactly one of gMatch and tvMatch.
  tvMatch->hide();
  gridColumn->addWidget(panelMatchFilterGrid);
  gridColumn->addWidget(gMatch, 1);
  gridColumn->addWidget(tvMatch, 1);
  panel_Beschreibung = namedPanel(split_Beschreibung, "panel_Beschreibung");
  auto *descriptionColumn = new QVBoxLayout(panel_Beschreibung);
  descriptionColumn->setContentsMargins(0, 0, 0, 0);
  edBeschreibung = new QPlainTextEdit(panel_Beschreibung);
  edBeschreibung->setObjectName(QStringLiteral("edBeschreibung"));
  edBeschreibung->setReadOnly(true);
  descriptionColumn->addWidget(edBeschreibung);
  panel_Beschreibung->hide();
}

void TfrmMatchDlg::buildDataSources() {
  cdsMatch = new TnmqClientDataSet(this);
  cdsMatch->setObjectName(QStringLiteral("cdsMatch"));
  dsMatch = new TnmqDatasource(this);
  dsMatch->setObjectName(QStringLiteral("dsMatch"));
  dsMatch->nmqStandardFieldParams()->Enabled = false;
  // The description is read from any reference table, not a standard one.
  ds0->nmqStandardFieldParams()->Enabled = false;
  dsMatch->SetDataSet(cdsMatch);
}

void TfrmMatchDlg::setUpLists() {
  gMatch->SetnmqGridOptions({nmqSortable, nmqSortActive, nmqIncSearchable, nmqSortGotoTop, nmqFilterable,
                             nmqGroupable, nmqEditModeable, nmqEditModeActive, nmqFitColumnsInGridActive,
                             nmqLoadAllRecords});
  gMatch->SetnmqGridModus(nmqShowGrid);
  gMatch->SetnmqImageList(ResolveImageList());
  // One delegate serves the check column of both views.
  checkDelegate_ = new TMatchCheckDelegate(this, this);
  // Mouse events arrive at the viewport and keys at the view, so eventFilter watches both for each
  // list.
  gMatch->View()->installEventFilter(this);
  gMatch->View()->viewport()->installEventFilter(this);
  tvMatch->View()->installEventFilter(this);
  tvMatch->View()->viewport()->installEventFilter(this);
  // A double click must not expand a node, because eventFilter uses it to pick or toggle the row.
  tvMatch->View()->setExpandsOnDoubleClick(false);
}

void TfrmMatchDlg::connectComponents() {
  // done records the result, so CloseQuery knows an OK close from a cancel.
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // SetSelection modes: 0 marks all, 1 marks none, 2 inverts the marks.
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { SetSelection(0); });
  connect(btnSelectNone, &QPushButton::clicked, this, [this] { SetSelection(1); });
  connect(btnSelectToggle, &QPushButton::clicked, this, [this] { SetSelection(2); });
  connect(btnBeschreibung, &QPushButton::clicked, this, [this] { actBeschreibungExecute(); });
  // Only the button turned on reacts, so one change of the VIP choice runs the query once.
  connect(rbVIPEintraege, &QRadioButton::toggled, this, [this](bool on) {
    if (on) VIPChoiceChanged();
  });
  connect(rbAlleEintraege, &QRadioButton::toggled, this, [this](bool on) {
    if (on) VIPChoiceChanged();
  });
  // Focus changes during a walk over the rows, while controls are disabled, do not refresh the
  // status.
  connect(gMatch, &TnmqDBGrid::focusedRecordChanged, this, [this] {
    if (!dsMatch->ControlsDisabled()) refreshRecordInfo();
  });
  cdsMatch->AfterScroll = [this](TDataSet *) {
    // The description is only read while its panel is shown.
    if (panel_Beschreibung->isVisible() && !dsMatch->ControlsDisabled()) LoadDescription();
    if (!dsMatch->ControlsDisabled()) refreshRecordInfo();
  };
}

TnmqAction *TfrmMatchDlg::matchAction(const char *name, const QString &caption, QKeySequence key) {
  // An action of that name already on the form is reused; otherwise one is made and added to
  // Actionlist1.
  TnmqAction *action = Action(QString::fromLatin1(name));
  if (!action) {
    action = new TnmqAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->SetActionList(Actionlist1);
    addAction(action);
  }
  action->setText(caption);
  // An empty key sequence keeps the action's current shortcut.
  if (!key.isEmpty()) action->setShortcut(key);
  return action;
}

void TfrmMatchDlg::buildActions() {
  // Wraps a plain function as the action's OnExecute and returns the action for chaining.
  auto on = [](TnmqAction *action, std::function<void()> run) {
    action->OnExecute = [run](TnmqAction *) { run(); };
    return action;
  };
  TnmqAction *tree = on(matchAction("actShowTreeList", QStringLiteral("Baumstruktur anzeigen")), [] {
    showNotAvailable();
  });
  TnmqAction *grid = matchAction("actShowGrid", QStringLiteral("Tabelle anzeigen"));
  // The tree and grid switches stay hidden and disabled, since the view comes from the control.
  for (TnmqAction *hidden : {tree, grid}) {
    hidden->setEnabled(false);
    hidden->setVisible(false);
  }
  // Each toggle starts checked; unchecking it hides its panel and checking shows it again.
  auto toggler = [this, on](const char *name, const QString &caption, QWidget *target) {
    TnmqAction *action = matchAction(name, caption);
    action->setCheckable(true);
    action->setChecked(true);
    on(action, [action, target] { target->setVisible(action->isChecked()); });
  };
  toggler("actShowTitel", QStringLiteral("Titelzeile anzeigen"), panelTitle);
  toggler("actShowToolbar", QStringLiteral("Toolbar anzeigen"), panelCoolbar);
  toggler("actShowPanelButtons", QStringLiteral("OK- / Abbrechen-Button anzeigen"), panelButtons);
  TnmqAction *multi = matchAction("actMultiSelect", QStringLiteral("Mehrfach-Auswahl aktivieren"));
  multi->setEnabled(false);
  multi->setVisible(false);
  on(matchAction("actSelectAll", QStringLiteral("alle auswählen"), QKeySequence(Qt::CTRL | Qt::Key_A)),
     [this] { SetSelection(0); });
  on(matchAction("actDeselectAll", QStringLiteral("keinen auswählen"), QKeySequence(Qt::CTRL | Qt::Key_K)),
     [this] { SetSelection(1); });
  on(matchAction("actToggleSelection", QStringLiteral("Auswahl umkehren"), QKeySequence(Qt::CTRL | Qt::Key_U)),
     [this] { SetSelection(2); });
  TnmqAction *selected = matchAction("actShowSelectedOnly", QStringLiteral("Nur Ausgewählte anzeigen"));
  selected->setCheckable(true);
  on(selected, [this] { actShowSelectedOnlyExecute(); });
  TnmqAction *all = matchAction("actShowAll", QStringLiteral("Alle anzeigen"));
  all->setCheckable(true);
  all->setChecked(true);
  on(all, [this] { actShowAllExecute(); });
  TnmqAction *vip = matchAction("actVIPAnzeige", QStringLiteral("VIP-Einträge anzeigen"));
  vip->setCheckable(true);
  // mode is captured by value, so the three actions run SetActiveFilterMode with 0, 1 and 2, and
  // mode also picks each caption.
  int mode = 0;
  for (const char *name : {"actShow_All", "actShow_NurAktiv", "actShow_NurInaktiv"}) {
    static const QString captions[] = {QStringLiteral("alle zeigen"), QStringLiteral("nur aktive"),
                                       QStringLiteral("nur inaktive")};
    TnmqAction *action = matchAction(name, captions[mode]);
    action->setCheckable(true);
    on(action, [this, mode] { SetActiveFilterMode(mode); });
    ++mode;
  }
  on(matchAction("actBeschreibung", QStringLiteral("Beschreibung  >>")), [this] { actBeschreibungExecute(); });
  on(matchAction("actOK", QStringLiteral("OK")), [this] { done(mrOk); });
  on(matchAction("actCancel", QStringLiteral("Abbrechen")), [this] { done(mrCancel); });
}

// ---- Set-up of a run ---------------------------------------------------------------

bool TfrmMatchDlg::TreeMode() const { return matchControl_ && matchControl_->TreeListActive; }

void TfrmMatchDlg::SetMatchControl(TMatchControl *matchControl) {
  matchControl_ = matchControl;
  // A null control is only stored; the views keep whatever they were bound to.
  if (!matchControl) return;
  // Detaching first clears the previous run's columns before the views bind dsMatch again.
  DetachViews();
  nmqStdFormParamsObj().Inifile = gloParamStr(QStringLiteral("GloIniFile"));
  gMatch->SetnmqShowListpaper(true);
  gMatch->SetKeyField(matchControl->RefKeyField);
  tvMatch->SetKeyField(matchControl->RefKeyField);
  QString title = matchControl->Title, safe;
  // The window name is "MatchDlg_" plus the title made safe by makeNameSafe, and it is also the
  // layout code when the control has no match code.
  nmqStdFormParamsObj().Winname = QStringLiteral("MatchDlg_") + makeNameSafe(title, safe);
  LayoutCode = matchControl->AAMatchDefDDCode().isEmpty() ? nmqStdFormParamsObj().Winname
                                                          : matchControl->AAMatchDefDDCode();
  dsMatch->SetDataSet(cdsMatch);
  dsMatch->ResetState();
  AttachViews();
}

void TfrmMatchDlg::DetachViews() {
  gMatch->SetDatasource(nullptr);
  gMatch->ClearColumns();
  tvMatch->SetDatasource(nullptr);
  tvMatch->ClearColumns();
}

void TfrmMatchDlg::AttachViews() {
  // The tree view only gets the data when the control allows a tree and has it active.
  if (matchControl_ && matchControl_->TreeListable && matchControl_->TreeListActive) tvMatch->SetDatasource(dsMatch);
  gMatch->SetDatasource(dsMatch);
  SetDataSource(dsMatch);
}

void TfrmMatchDlg::ShowViewMode() {
  // Exactly one of the two views is shown and focused.
  QWidget *shown = TreeMode() ? static_cast<QWidget *>(tvMatch) : gMatch;
  QWidget *other = TreeMode() ? static_cast<QWidget *>(gMatch) : tvMatch;
  other->hide();
  shown->show();
  shown->setFocus();
}

void TfrmMatchDlg::InitDialog(const QString &searchText, bool dropDown, int width, QWidget *edit) {
  TMatchControl *mc = matchControl_;
  // Without a control nothing is set up and only a warning is logged.
  if (!mc) {
    LogInternalWarning(QStringLiteral("TfrmMatchDlg.InitDialog : MatchControl nil"), this);
    return;
  }
  panel_Beschreibung->hide();
  if (mc->Title.trimmed().isEmpty()) mc->Title = QStringLiteral("Auswahl");
  SetTitle(mc->Title);
  setWindowTitle(mc->Title);
  ShowStatusText(2, mc->AAMatchDefDDCode());
  Edt_Suchbegriff->setText(searchText);
  searchText_ = searchText;
  dropDown_ = dropDown;
  edit_ = edit;
  // The column indexes are reset here; BuildColumns sets them again.
  searchColumn_ = checkColumn_ = selectableColumn_ = -1;
  SetDataSource(dsMatch);
  ShowViewMode();
  // Columns must exist before InitMultiSelect, which needs checkColumn_, and before
  // setUpOptionPanels counts the visible ones.
  BuildColumns();
  setUpListAndActions();
  InitMultiSelect();
  setUpDropDownAndFilters(dropDown, width);
  // A multi-select run is positioned later, by DoShow, on its first marked row.
  if (!mc->MultiSelActive) position(searchText);
  setUpOptionPanels(dropDown);
  refreshRecordInfo();
}

void TfrmMatchDlg::setUpListAndActions() {
  TMatchControl *mc = matchControl_;
  // The grid's own select-all marks every selectable row instead of selecting rows of the view.
  gMatch->OnSelectAll = [this](QObject *, bool &done) {
    SetSelection(0);
    done = true;
  };
  // The selection actions work only for a multi-select run.
  for (const char *name : {"actSelectAll", "actDeselectAll", "actToggleSelection", "actShowSelectedOnly",
                           "actShowAll"})
    Action(QString::fromLatin1(name))->setEnabled(mc->MultiSelActive);
  panel_Select->setVisible(mc->MultiSelActive);
  panelCoolbar->show();
  for (const char *name : {"actFirst", "actPrior", "actNext", "actLast"})
    if (TnmqAction *action = Action(QString::fromLatin1(name))) action->setVisible(false);
  gMatch->SetKeyField(mc->RefKeyField);
  TNmqGridOptions gridOptions = gMatch->nmqGridOptions();
  // Incremental search does not re-sort the list.
  gridOptions.Exclude(nmqSortOnIncSearch);
  // Columns are fitted to the grid only in single select without a width list and with the fit
  // style.
  if (mc->ColumnWidthList.trimmed().isEmpty() && !mc->MultiSelActive && mc->ColumnWidthStyle == cws_FitColumnsToGrid)
    gridOptions.Include(nmqFitColumnsInGridActive);
  gMatch->SetnmqGridOptions(gridOptions);
  if (TreeMode()) {
    tvMatch->SetParentField(mc->ParentField);
    tvMatch->SetKeyField(mc->RefKeyField);
    tvMatch->SetNodeImages(imgTree);
    tvMatch->Rebuild();
    tvMatch->View()->collapseAll();
  } else {
    gMatch->setFocus();
    // Only a list standing on its first record is moved to the first row of the view.
    if (dsMatch->recno() == 1) gMatch->GotoFirst();
  }
  for (const char *name : {"actNew", "actDel"})
    if (TnmqAction *action = Action(QString::fromLatin1(name))) action->setEnabled(false);
  for (const char *name : {"actLinks", "actLayoutEdit"})
    if (TnmqAction *action = Action(QString::fromLatin1(name))) action->setVisible(false);
}

void TfrmMatchDlg::setUpDropDownAndFilters(bool dropDown, int width) {
  TMatchControl *mc = matchControl_;
  if (dropDown) {
    gMatch->setMinimumWidth(0);
    // A drop-down is at least as wide as its edit: 250 without a width list, else the sum of the
    // column widths.
    const int wanted = mc->ColumnWidthList.trimmed().isEmpty() ? 250 : mc->GetSummeColWidth();
    gMatch->resize(qMax(width, wanted), gMatch->height());
  }
  if (!TreeMode()) gMatch->DisableMultiSelect();
  // A list with an active/inactive column starts showing only active rows.
  if (mc->HasActiveInactiveColumn()) {
    SetActiveFilterMode(1);
  } else {
    for (const char *name : {"actShow_All", "actShow_NurAktiv", "actShow_NurInaktiv"})
      Action(QString::fromLatin1(name))->setEnabled(false);
  }
}

void TfrmMatchDlg::setUpOptionPanels(bool dropDown) {
  TMatchControl *mc = matchControl_;
  TnmqAction *vip = Action(QStringLiteral("actVIPAnzeige"));
  if (mc->IsVIPSearch()) {
    // radioGuard_ keeps VIPChoiceChanged from running the query again while the buttons are set
    // from the control.
    radioGuard_ = true;
    vip->setChecked(mc->VIPFilterOn);
    rbVIPEintraege->setChecked(mc->VIPFilterOn);
    rbAlleEintraege->setChecked(!mc->VIPFilterOn);
    radioGuard_ = false;
    panel_Optionen->show();
  } else {
    vip->setEnabled(false);
    panel_Optionen->hide();
  }
  const bool description = mc->hasBeschreibung();
  btnBeschreibung->setVisible(description);
  Action(QStringLiteral("actBeschreibung"))->setEnabled(description);
  // A drop-down with exactly one visible column has no header.
  if (dropDown) {
    // A list of one column needs no header.
    int shownColumns = 0;
    for (int i = 0; i < gMatch->ColumnCount(); ++i) shownColumns += gMatch->Columns(i)->Visible() ? 1 : 0;
    gMatch->View()->setHeaderHidden(shownColumns == 1);
  }
}

void TfrmMatchDlg::position(const QString &searchText) {
  TMatchControl *mc = matchControl_;
  // A pattern search, such as "*MA", is not used for positioning.
  const QString search = isWildcardStart(searchText) ? QString() : searchText;
  TDataSet *data = dsMatch->DataSet();
  if (mc->SearchField.trimmed().isEmpty()) {
    dsMatch->first();
    return;
  }
  // A search text, or no current value, puts the list on its first row.
  if (!search.isEmpty() || mc->CurrentValue.trimmed().isEmpty()) {
    GoToFirst();
    return;
  }
  // With ResultFields "F1;F2;F3", a value "A;B" is located field by field. "A" or "A;B;C;D" is
  // located as a whole on F1.
  const int given = tokens(mc->CurrentValue).size();
  bool found;
  if (given < 2 || given > tokens(mc->ResultFields).size())
    found = locateFieldText(data, tokens(mc->ResultFields).value(0).trimmed(), mc->CurrentValue);
  else
    found = locateByFieldList(data, mc->ResultFields, mc->CurrentValue);
  // A value that is not found falls back to the first row.
  if (!found) GoToFirst();
}

void TfrmMatchDlg::BuildColumns() {
  TMatchControl *mc = matchControl_;
  if (!mc) return;
  const QStringList entries = tokens(mc->FieldList);
  const QStringList labels = tokens(mc->ColumnLabelList);
  const QStringList widths = tokens(mc->ColumnWidthList);
  const bool numSearch = mc->NumSearchable && mc->IsNumSearch();
  const QString firstSearch = tokens(mc->SearchField).value(0).trimmed();
  const bool tree = TreeMode();
  searchColumn_ = checkColumn_ = selectableColumn_ = -1;
  // Only the grid is held from updating, matched by EndUpdate below.
  if (!tree) gMatch->BeginUpdate();
  gMatch->ClearColumns();
  tvMatch->ClearColumns();
  std::vector<TnmqGridSortKey> treeSort;
  QStringList bound;
  for (int i = 0; i < entries.size(); ++i) {
    const QString field = boundFieldOfEntry(entries[i]);
    // Skipped entries still use up their label and width. In "A;;B", B takes the third label and
    // width but gets column index 1.
    if (field.isEmpty()) continue;
    const int index = bound.size();
    bound << field;
    QString caption = i < labels.size() && !labels[i].isEmpty() ? labels[i] : field;
    bool widthOk = false;
    const int width = i < widths.size() ? widths[i].trimmed().toInt(&widthOk) : 0;
    // A width of "0" hides the column. A missing or non-numeric width keeps it visible, and the
    // grid then uses 64.
    bool visible = !(widthOk && width == 0);
    if (field.compare(QStringLiteral("TV_POS"), Qt::CaseInsensitive) == 0) visible = false;
    if (field.compare(QStringLiteral("TV_IMG"), Qt::CaseInsensitive) == 0) visible = false;
    // The AUSWAHL column is hidden and remembered, so IsSelectable can read it.
    if (field.compare(QStringLiteral("AUSWAHL"), Qt::CaseInsensitive) == 0) {
      visible = false;
      selectableColumn_ = index;
    }
    bool sorted = false;
    if (mc->SortModus == mtSort_SearchField)
      sorted = (numSearch && field.compare(mc->NumSearchFieldName, Qt::CaseInsensitive) == 0) ||
               isWordOf(field, mc->SearchField);
    else if (mc->SortModus == mtSort_SortField)
      sorted = isWordOf(field, mc->SortFieldName);
    // The first bound column that matches the numeric or the first search field becomes the search
    // column.
    if (searchColumn_ < 0) {
      if (numSearch ? field.compare(mc->NumSearchFieldName, Qt::CaseInsensitive) == 0
                    : field.compare(firstSearch, Qt::CaseInsensitive) == 0)
        searchColumn_ = index;
    }
    if (tree) {
      tvMatch->AddColumn(field, caption);
      tvMatch->View()->setColumnHidden(index, !visible);
      if (widthOk && width > 0) tvMatch->View()->setColumnWidth(index, width);
      // Tree sort keys are collected and set once after all columns exist.
      if (sorted) treeSort.push_back({index, mc->SortDesc});
    } else {
      TnmqGridColumn *column = gMatch->AddColumn(field, caption, widthOk && width > 0 ? width : 64);
      column->SetVisible(visible);
      if (sorted) column->SetSortOrder(mc->SortDesc ? soDescending : soAscending);
    }
  }
  if (mc->MultiSelActive) {
    const QString field = mc->RefKeyField.trimmed();
    // The check column comes after every bound column and is bound to the key field, so the
    // delegate gets each row's key.
    checkColumn_ = bound.size();
    if (tree) {
      tvMatch->AddColumn(field, QStringLiteral(" "));
      tvMatch->View()->setItemDelegateForColumn(checkColumn_, checkDelegate_);
      tvMatch->View()->setColumnWidth(checkColumn_, 24);
    } else {
      TnmqGridColumn *column = gMatch->AddColumn(field, QStringLiteral(" "), 24);
      // In the grid, the check column takes the focus.
      gMatch->SetFocusedColumn(column);
      column->SetCellDelegate(checkDelegate_);
    }
  }
  if (tree) {
    tvMatch->SetSortKeys(treeSort);
    tvMatch->SetParentField(mc->ParentField);
  } else {
    gMatch->EndUpdate();
  }
  gMatch->SetKeyField(mc->RefKeyField);
  tvMatch->SetKeyField(mc->RefKeyField);
}

void TfrmMatchDlg::InitMultiSelect() {
  TMatchControl *mc = matchControl_;
  implicitSelection_ = false;
  if (!mc || !mc->MultiSelActive) return;
  selectedCount_ = countMarked();
  // With nothing marked, the focused row counts as the one selection. It is drawn grey and only
  // marked when the dialog closes with OK.
  if (selectedCount_ == 0) {
    if (checkColumn_ >= 0) {
      implicitSelection_ = true;
      selectedCount_ = 1;
    } else {
      LogInternalWarning(QStringLiteral("Keine Spalte fuer das MultiSelFeld gefunden : ") + mc->MultiSelFieldName,
                         this);
    }
  }
  refreshSelectedCount();
}

// ---- Selection -------------------------------------------------------------------

int TfrmMatchDlg::countMarked() {
  TDataSet *data = dsMatch->DataSet();
  if (!data || !data->Active()) return 0;
  int count = 0;
  const TnmqRowsWalk walk(dsMatch);
  for (data->First(); !data->Eof(); data->Next())
    if (matchControl_->CurrentRowMarked(data)) ++count;
  return count;
}

bool TfrmMatchDlg::KeyMarked(const QString &key) const { return matchControl_ && matchControl_->IsMarked(key); }

void TfrmMatchDlg::refreshSelectedCount() {
  ShowStatusText(1, QString::number(selectedCount_) + QStringLiteral(" ausgewählt"));
  // Both views are repainted so the delegate redraws the boxes.
  gMatch->View()->viewport()->update();
  tvMatch->View()->viewport()->update();
}

bool TfrmMatchDlg::IsSelectable() const {
  // A row is selectable when there is no control, everything is selectable, or there is no AUSWAHL
  // column; otherwise AUSWAHL must read "1".
  if (!matchControl_ || matchControl_->AllSelectable || selectableColumn_ < 0) return true;
  TField *field = dsMatch->FindField(QStringLiteral("AUSWAHL"));
  return field && field->AsString().trimmed() == QLatin1String("1");
}

void TfrmMatchDlg::ToggleRow(QCheckBox *checkBox) {
  TMatchControl *mc = matchControl_;
  if (!mc || !mc->MultiSelActive || !IsSelectable() || !dsMatch->DataSet()) return;
  // The first real toggle ends the implied selection, and the count restarts from 0 because that
  // row was never marked.
  if (implicitSelection_) {
    implicitSelection_ = false;
    selectedCount_ = 0;
  }
  const QString key = mc->MarkKeyOf(dsMatch->DataSet());
  const bool old = mc->IsMarked(key);
  // With a check box its state is taken; otherwise the row's mark is flipped.
  const bool now = checkBox ? checkBox->isChecked() : !old;
  mc->SetMarked(key, now);
  // The count changes only when the mark really changed.
  if (now != old) selectedCount_ += now ? 1 : -1;
  refreshSelectedCount();
}

void TfrmMatchDlg::GridColCheckChange(QObject *sender) {
  // Only a check box sender toggles; any other sender is logged.
  if (auto *box = qobject_cast<QCheckBox *>(sender)) {
    ToggleRow(box);
    return;
  }
  LogInternalWarning(QStringLiteral("TfrmMatchDlg.GridColCheckChange : ungueltiger Sender : ") +
                         (sender ? QString::fromLatin1(sender->metaObject()->className()) : QString()),
                     this);
}

void TfrmMatchDlg::SetSelection(int mode) {
  TMatchControl *mc = matchControl_;
  if (!mc || !mc->MultiSelActive) return;
  implicitSelection_ = false;
  TDataSet *data = dsMatch->DataSet();
  // Without the key field in the data, no row can be marked.
  if (!data || !data->FindField(mc->RefKeyField.trimmed())) {
    LogInternalWarning(QStringLiteral("MultiSelFieldName existiert nicht"), this);
    return;
  }
  if (mode < 0 || mode > 2) {
    LogInternalWarning(QStringLiteral("SetSelection : _Modus ungueltig"), this);
    return;
  }
  // Rows filtered away by the marks themselves must be reached.
  if (Action(QStringLiteral("actShowSelectedOnly"))->isChecked()) dsMatch->resetFilter();
  selectedCount_ = markRows(mode);
  refreshSelectedCount();
  // After marking all or toggling, the tree is expanded so the marked nodes can be seen.
  if (TreeMode() && mode != 1) tvMatch->View()->expandAll();
}

int TfrmMatchDlg::markRows(int mode) {
  TMatchControl *mc = matchControl_;
  TDataSet *data = dsMatch->DataSet();
  TField *selectable = selectableColumn_ >= 0 ? dsMatch->FindField(QStringLiteral("AUSWAHL")) : nullptr;
  const TnmqRowsWalk walk(dsMatch);
  int count = 0;
  for (data->First(); !data->Eof(); data->Next()) {
    // may is whether the row can be chosen; it is true without an AUSWAHL column.
    const bool may = !selectable || mc->AllSelectable || selectable->AsString().trimmed() == QLatin1String("1");
    const QString key = mc->MarkKeyOf(data);
    const bool marked = mc->IsMarked(key);
    // Mode 0 keeps marks and adds selectable rows, and mode 1 clears every row. Mode 2 inverts
    // selectable rows, so a marked row that cannot be chosen ends up unmarked (!true && false).
    const bool now = mode == 0 ? marked || may : mode == 1 ? false : !marked && may;
    mc->SetMarked(key, now);
    if (now) ++count;
  }
  // The result is the number of marked rows after the walk, not the number changed.
  return count;
}

void TfrmMatchDlg::actShowSelectedOnlyExecute() {
  if (!matchControl_ || !matchControl_->MultiSelActive) return;
  Action(QStringLiteral("actShowSelectedOnly"))->setChecked(true);
  Action(QStringLiteral("actShowAll"))->setChecked(false);
  // The marks themselves become the filter, so only marked rows are shown.
  dsMatch->setFilter(matchControl_->MarkedRowsFilter());
}

void TfrmMatchDlg::actShowAllExecute() {
  if (!matchControl_ || !matchControl_->MultiSelActive) return;
  Action(QStringLiteral("actShowSelectedOnly"))->setChecked(false);
  Action(QStringLiteral("actShowAll"))->setChecked(true);
  dsMatch->resetFilter();
  FocusFirstSelected();
}

bool TfrmMatchDlg::FocusFirstSelected() {
  TMatchControl *mc = matchControl_;
  // Without a check column no row can be marked, so the call reports failure.
  if (!mc || checkColumn_ < 0) {
    LogInternalWarning(QStringLiteral("Index der MultiSelect-Column ist nicht gueltig"), this);
    return false;
  }
  TDataSet *data = dsMatch->DataSet();
  if (!data || !data->Active()) return false;
  QString firstKey;
  {
    const TnmqRowsWalk walk(dsMatch);
    for (data->First(); !data->Eof(); data->Next())
      if (mc->CurrentRowMarked(data)) {
        // Only the key is kept; the row is found again by locate after the walk.
        firstKey = dsMatch->asString(mc->RefKeyField);
        break;
      }
  }
  if (firstKey.isEmpty()) {
    if (TreeMode()) LogInternalWarning(QStringLiteral("FirstSelectedNode nicht gefunden"), this);
    return false;
  }
  // The tree is collapsed before locating, so only the path to the found node is opened.
  if (TreeMode()) tvMatch->View()->collapseAll();
  dsMatch->locate(mc->RefKeyField, Variant(firstKey));
  if (TreeMode()) {
    tvMatch->FocusFromCursor();
  }
  return true;
}

void TfrmMatchDlg::GoToFirst() {
  if (TreeMode()) {
    tvMatch->View()->collapseAll();
    tvMatch->GotoFirst();
    QAbstractItemModel *model = tvMatch->View()->model();
    // A single root is opened so its children show.
    if (model && model->rowCount() == 1) tvMatch->View()->expand(model->index(0, 0));
  } else {
    gMatch->GotoFirst();
  }
}

void TfrmMatchDlg::SetActiveFilterMode(int mode) {
  if (!matchControl_ || !matchControl_->HasActiveInactiveColumn()) return;
  static const char *names[] = {"actShow_All", "actShow_NurAktiv", "actShow_NurInaktiv"};
  for (int i = 0; i < 3; ++i) Action(QString::fromLatin1(names[i]))->setChecked(i == mode);
  dsMatch->saveID(matchControl_->RefKeyField);
  // The previous active/inactive filter is removed first, so modes never stack; mode 0 adds none.
  dsMatch->DelFilterByID(kInactiveFilterId, false);
  if (mode == 1 || mode == 2)
    dsMatch->AddFilter(kActiveColumn + (mode == 1 ? QStringLiteral(" = 0") : QStringLiteral(" = -1")), false,
                       QStringLiteral("Anzeigefilter (aktiv / inaktiv)"), 0, 2, QString(), QString(), nullptr,
                       nullptr, kInactiveFilterId);
  dsMatch->FilterSync();
  dsMatch->resetID();
  // The mode is recorded even when it is out of range; the status text then names it.
  activeFilterMode_ = mode;
  switch (mode) {
    case 0: ShowStatusText(2, QStringLiteral("alle anzeigen (inaktive und aktive)")); break;
    case 1: ShowStatusText(2, QStringLiteral("nur aktive anzeigen")); break;
    case 2: ShowStatusText(2, QStringLiteral("nur inaktive anzeigen")); break;
    default: {
      const QString text = QStringLiteral("ungueltiger Inaktiv-Modus : ") + QString::number(mode);
      ShowStatusText(2, text);
      LogInternalWarning(text, this);
    }
  }
  refreshRecordInfo();
}

void TfrmMatchDlg::VIPChoiceChanged() {
  if (radioGuard_ || !matchControl_) return;
  // The VIP choice is stored in the control and the query runs again with it.
  matchControl_->VIPFilterOn = rbVIPEintraege->isChecked();
  Action(QStringLiteral("actVIPAnzeige"))->setChecked(matchControl_->VIPFilterOn);
  matchControl_->ExecuteMatchSQL();
  GoToFirst();
}

// ---- Description -------------------------------------------------------------------

void TfrmMatchDlg::actBeschreibungExecute() {
  if (!matchControl_ || !matchControl_->hasBeschreibung()) {
    LogInternalWarning(QStringLiteral("ungueltiger Kombination MatchControl.hasBeschreibung / bInit"), this);
    return;
  }
  // The same call hides an open description and shows a closed one.
  if (panel_Beschreibung->isVisible()) {
    panel_Beschreibung->hide();
    btnBeschreibung->setText(QStringLiteral("Beschreibung  >>"));
    return;
  }
  // The first opening uses a third of the list panel's height, at least 40. A 300-pixel list gives
  // 100.
  if (descriptionHeight_ <= 0) descriptionHeight_ = qMax(40, panel_MatchGrid->height() / 3);
  panel_Beschreibung->show();
  // The list keeps at least one pixel.
  split_Beschreibung->setSizes({qMax(1, split_Beschreibung->height() - descriptionHeight_), descriptionHeight_});
  btnBeschreibung->setText(QStringLiteral("Beschreibung  <<"));
  LoadDescription();
}

void TfrmMatchDlg::LoadDescription() {
  if (!matchControl_) return;
  // The key is bound: a row's key never becomes statement text.
  const QString sql = QStringLiteral("SELECT BESCHREIBUNG \r\nFROM ") + matchControl_->RefTableName +
                      QStringLiteral("\r\nWHERE ") + matchControl_->RefKeyField + QStringLiteral(" = :KEY \r\n");
  const QString key = dsMatch->asString(matchControl_->RefKeyField);
  const int rc = data_request_bound(matchControl_->Connection(), ds0, sql,
                              QStringLiteral("Beschreibung fuer Tabelle ") + matchControl_->RefTableName, key);
  // On failure the error is shown and the previous text is left in place.
  if (rc != 0) {
    showError(QStringLiteral("Fehler beim Lesen der Beschreibung"));
    return;
  }
  edBeschreibung->setPlainText(ds0->asString(QStringLiteral("BESCHREIBUNG")));
}

// ---- Showing, keys, closing ------------------------------------------------------

// The position as the list shows its rows (sorted by the search field),
// not the data set's record number.
void TfrmMatchDlg::refreshRecordInfo() {
  // The tree's text is only used while it is visible; an empty text falls back to the record
  // position.
  QString text = TreeMode() && tvMatch->isVisible() ? tvMatch->GetStatusText() : gMatch->GetStatusText();
  if (text.isEmpty()) text = recordPositionText(dsMatch->DataSet());
  statusbar1->SetPanelText(0, text);
  filterStrip_->UpdateSpacer();
}

void TfrmMatchDlg::DoShow() {
  TfrmnmqStdFormDB::DoShow();
  for (const char *name : {"actNew", "actDel"})
    if (TnmqAction *action = Action(QString::fromLatin1(name))) action->setVisible(false);
  // OK is disabled while the list has no data.
  btnOK->setEnabled(dsMatch->HasData());
  // The filter row over the shown list (nothing to filter without rows).
  QWidget *list = TreeMode() ? static_cast<QWidget *>(tvMatch) : gMatch;
  // A bind result of 0 means success.
  if (isDataSourceActive(dsMatch) && filterStrip_->Bind(list, dsMatch) == 0) panelMatchFilterGrid->show();
  else panelMatchFilterGrid->hide();
  if (matchControl_ && searchColumn_ < 0)
    LogInternalWarning(QStringLiteral("Keine Spalte fuer das Suchfeld gefunden : ") + matchControl_->SearchField,
                       this);
  // Only single select focuses the search column, because multi-select has already focused the
  // check column.
  if (!TreeMode() && searchColumn_ >= 0 && searchColumn_ < gMatch->ColumnCount() &&
      !(matchControl_ && matchControl_->MultiSelActive))
    gMatch->SetFocusedColumn(gMatch->Columns(searchColumn_));
  (TreeMode() ? static_cast<QWidget *>(tvMatch) : gMatch)->setFocus();
  // The description height is recomputed on every show from the current list panel.
  descriptionHeight_ = panel_MatchGrid->height() / 3;
  // Multi-select starts on the first marked row, or on the first row when none is marked.
  if (matchControl_ && matchControl_->MultiSelActive && !FocusFirstSelected()) GoToFirst();
  refreshRecordInfo();
}

void TfrmMatchDlg::closeDropDown(bool accept) {
  // Only an edit that is a drop-down host is closed; any other edit, or none, is left alone.
  if (auto *host = dynamic_cast<TMatchDropDownHost *>(edit_.data())) host->CloseDropDown(accept);
}

bool TfrmMatchDlg::eventFilter(QObject *watched, QEvent *event) {
  // Events that arrive before both views exist go straight to the base form.
  if (!gMatch || !tvMatch) return TfrmnmqStdFormDB::eventFilter(watched, event);
  const bool gridView = watched == gMatch->View() || watched == gMatch->View()->viewport();
  const bool treeView = watched == tvMatch->View() || watched == tvMatch->View()->viewport();
  if ((gridView || treeView) && matchControl_) {
    const bool multi = matchControl_->MultiSelActive;
    QTreeView *view = gridView ? gMatch->View() : tvMatch->View();
    switch (event->type()) {
      case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex at = view->indexAt(mouse->position().toPoint());
        if (!at.isValid()) break;
        // In a drop-down, a click on any grid cell picks that row and closes.
        if (gridView && dropDown_) {
          closeDropDown(true);
          return true;
        }
        // A click on the check column toggles the row instead of only focusing it.
        if (multi && at.column() == checkColumn_) {
          ToggleRow();
          return true;
        }
        break;
      }
      case QEvent::MouseButtonDblClick: {
        // A double click in the tree is always consumed. A row that cannot be chosen does nothing.
        if (treeView) {
          if (IsSelectable()) {
            if (multi) ToggleRow();
            else done(mrOk);
          }
          return true;
        }
        if (multi) ToggleRow();
        else if (dropDown_) closeDropDown(true);
        else done(mrOk);
        return true;
      }
      case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Space always goes to ToggleRow in the tree, which returns early outside multi-select. In
        // the grid only a plain space in multi-select toggles.
        if (key->key() == Qt::Key_Space && (treeView || (multi && key->modifiers() == Qt::NoModifier))) {
          ToggleRow();
          return true;
        }
        // In a drop-down, Return and Enter accept and Escape cancels. Without an edit the key is
        // logged and passed on.
        if (dropDown_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)) {
          if (!edit_) {
            LogInternalWarning(QStringLiteral("MatchKeyDown : DropDown Active, MatchEdit nil"), this);
            break;
          }
          closeDropDown(key->key() != Qt::Key_Escape);
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return TfrmnmqStdFormDB::eventFilter(watched, event);
}

void TfrmMatchDlg::done(int result) {
  // The result is set only while the base class closes, so CloseQuery can read it.
  closingResult_ = result;
  TfrmnmqStdFormDB::done(result);
  closingResult_ = 0;
}

bool TfrmMatchDlg::CloseQuery() {
  if (closingResult_ == mrOk && matchControl_) {
    // In single select, or with the implied selection, the focused row must be selectable before
    // OK may close.
    if ((!matchControl_->MultiSelActive || implicitSelection_) && !IsSelectable()) {
      showInfo(QStringLiteral("Dieser Eintrag kann nicht ausgewählt werden !"));
      return false;
    }
    // The implied selection becomes a real mark only now.
    if (implicitSelection_) matchControl_->SetMarked(matchControl_->MarkKeyOf(dsMatch->DataSet()), true);
  }
  return TfrmnmqStdFormDB::CloseQuery();
}

QString TfrmMatchDlg::grantAllDataFB() { return fbQueryLetters(flData); }

// ---- The routines of the one instance ---------------------------------------------

TnmqDatasource *PrepareDialog(TMatchControl *matchControl) {
  // The dialog is made once and reused for every later run.
  if (!instance()) {
    instance() = new TfrmMatchDlg;
    instance()->AfterConstruction();
  }
  instance()->SetMatchControl(matchControl);
  return instance()->dsMatch;
}

void InitMatchDialog(const QString &searchText, bool dropDown, int width, QWidget *edit) {
  // Does nothing until PrepareDialog has made the dialog.
  if (instance()) instance()->InitDialog(searchText, dropDown, width, edit);
}

bool ShowMatchDialog(const QString &searchText) {
  TfrmMatchDlg *dialog = instance();
  if (!dialog) return false;
  dialog->InitDialog(searchText, false, 0, nullptr);
  hourGlassReset();
  // True only when the dialog closed with OK.
  return uiService().execDialog(*dialog) == mrOk;
}

void FreeMatchDialog() {
  // The destructor already clears the pointer; the hooks run even when there was no dialog.
  delete instance().data();
  instance() = nullptr;
  for (const auto &hook : freedHooks()) hook();
}

void DetachDialogViews() {
  if (instance()) instance()->DetachViews();
}

void AttachDialogViews(TMatchControl *matchControl) {
  if (!instance()) return;
  // The control is replaced and the views are bound to dsMatch again.
  instance()->SetMatchControlOnly(matchControl);
  instance()->AttachViews();
}

TnmqDatasource *GetMatchDataSource() {
  if (!instance()) {
    // Calling this before PrepareDialog is logged as an internal error and gives null.
    LogInternalError(QStringLiteral("GetMatchDataSpource : MatchDialog not assigned"), true);
    return nullptr;
  }
  return instance()->dsMatch;
}

TnmqDBGrid *GetMatchGrid() { return instance() ? instance()->gMatch : nullptr; }
TfrmMatchDlg *MatchDialog() { return instance(); }

int addMatchDialogFreedHook(std::function<void()> hook) {
  static int next = 0;
  // Handles start at 1 and only increase, so a removed handle is never handed out again.
  freedHooks().insert(++next, std::move(hook));
  return next;
}

// Removing a handle that is not registered has no effect.
void removeMatchDialogFreedHook(int handle) { freedHooks().remove(handle); }
