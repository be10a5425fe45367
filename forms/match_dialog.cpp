// The selection dialog of a lookup run and the routines of its one instance.
#include "forms/match_dialog.h"

#include <QCheckBox>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/panels.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/message_output.h"

namespace {

QPointer<TfrmMatchDlg> &instance() {
  static QPointer<TfrmMatchDlg> dialog;
  return dialog;
}

QMap<int, std::function<void()>> &freedHooks() {
  static QMap<int, std::function<void()>> hooks;
  return hooks;
}

}  // namespace

TfrmMatchDlg::TfrmMatchDlg(QWidget *owner) : TfrmnmqStdFormDB(owner) {
  setObjectName(QStringLiteral("frmMatchDlg"));
  buildComponents();
  buildActions();
}

TfrmMatchDlg::~TfrmMatchDlg() = default;

void TfrmMatchDlg::buildComponents() {
  auto panel = [this](const char *name) {
    auto *p = new TnmqPanel(this);
    p->setObjectName(QString::fromLatin1(name));
    return p;
  };
  panelSucheNach = panel("panelSucheNach");
  Edt_Suchbegriff = new QLineEdit(panelSucheNach);
  Edt_Suchbegriff->setObjectName(QStringLiteral("Edt_Suchbegriff"));
  cbUntereintraege = new QCheckBox(panelSucheNach);
  panel_MatchGrid = panel("panel_MatchGrid");
  panelMatchFilterGrid = new TnmqPanel(panel_MatchGrid);
  panelMatchFilterGrid->setObjectName(QStringLiteral("panelMatchFilterGrid"));
  gMatchFilterGrid = new QWidget(panelMatchFilterGrid);
  gMatchFilterGrid->setObjectName(QStringLiteral("gMatchFilterGrid"));
  panelMatchFilterGridScroll = new TnmqPanel(panelMatchFilterGrid);
  panelMatchFilterGridScroll->setObjectName(QStringLiteral("panelMatchFilterGridScroll"));
  gMatch = new TnmqDBGrid(panel_MatchGrid);
  gMatch->setObjectName(QStringLiteral("gMatch"));
  tvMatch = new TnmqDBTreeList(panel_MatchGrid);
  tvMatch->setObjectName(QStringLiteral("tvMatch"));
  split_Beschreibung = new QSplitter(this);
  split_Beschreibung->setObjectName(QStringLiteral("split_Beschreibung"));
  panel_Beschreibung = panel("panel_Beschreibung");
  edBeschreibung = new QPlainTextEdit(panel_Beschreibung);
  edBeschreibung->setObjectName(QStringLiteral("edBeschreibung"));
  panelButtons = panel("panelButtons");
  panel_Optionen = new TnmqPanel(panelButtons);
  panel_Optionen->setObjectName(QStringLiteral("panel_Optionen"));
  rbVIPEintraege = new QRadioButton(QStringLiteral("VIP-Einträge"), panel_Optionen);
  rbVIPEintraege->setObjectName(QStringLiteral("rbVIPEintraege"));
  rbAlleEintraege = new QRadioButton(QStringLiteral("alle Einträge"), panel_Optionen);
  rbAlleEintraege->setObjectName(QStringLiteral("rbAlleEintraege"));
  panel_Select = new TnmqPanel(panelButtons);
  panel_Select->setObjectName(QStringLiteral("panel_Select"));
  btnSelectAll = new QPushButton(panel_Select);
  btnSelectNone = new QPushButton(panel_Select);
  btnSelectToggle = new QPushButton(panel_Select);
  btnBeschreibung = new QPushButton(QStringLiteral("Beschreibung  >>"), panelButtons);
  btnBeschreibung->setObjectName(QStringLiteral("btnBeschreibung"));
  btnOK = new QPushButton(QStringLiteral("OK"), panelButtons);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(QStringLiteral("Abbrechen"), panelButtons);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  cdsMatch = new TnmqClientDataSet(this);
  cdsMatch->setObjectName(QStringLiteral("cdsMatch"));
  dsMatch = new TnmqDatasource(this);
  dsMatch->setObjectName(QStringLiteral("dsMatch"));
  cdsMatchFilterGrid = new TnmqClientDataSet(this);
  cdsMatchFilterGrid->setObjectName(QStringLiteral("cdsMatchFilterGrid"));
  dsMatchFilterGrid = new TnmqDatasource(this);
  dsMatchFilterGrid->setObjectName(QStringLiteral("dsMatchFilterGrid"));
}

void TfrmMatchDlg::buildActions() {}
void TfrmMatchDlg::SetMatchControl(TMatchControl *matchControl) { matchControl_ = matchControl; }
void TfrmMatchDlg::InitDialog(const QString &searchText, bool dropDown, int, QWidget *edit) {
  searchText_ = searchText;
  dropDown_ = dropDown;
  edit_ = edit;
}
void TfrmMatchDlg::BuildColumns() {}
void TfrmMatchDlg::InitMultiSelect() {}
void TfrmMatchDlg::ShowViewMode() {}
void TfrmMatchDlg::SetSelection(int) {}
void TfrmMatchDlg::ToggleRow(QCheckBox *) {}
bool TfrmMatchDlg::IsSelectable() const { return true; }
bool TfrmMatchDlg::FocusFirstSelected() { return false; }
void TfrmMatchDlg::GoToFirst() {}
void TfrmMatchDlg::SetActiveFilterMode(int mode) { activeFilterMode_ = mode; }
void TfrmMatchDlg::actShowSelectedOnlyExecute() {}
void TfrmMatchDlg::actShowAllExecute() {}
void TfrmMatchDlg::actBeschreibungExecute() {}
void TfrmMatchDlg::VIPChoiceChanged() {}
void TfrmMatchDlg::LoadDescription() {}
bool TfrmMatchDlg::CloseQuery() { return TfrmnmqStdFormDB::CloseQuery(); }
void TfrmMatchDlg::DoShow() { TfrmnmqStdFormDB::DoShow(); }
bool TfrmMatchDlg::eventFilter(QObject *watched, QEvent *event) {
  return TfrmnmqStdFormDB::eventFilter(watched, event);
}
void TfrmMatchDlg::refreshSelectedCount() {}
void TfrmMatchDlg::closeDropDown(bool accept) {
  if (auto *host = dynamic_cast<TMatchDropDownHost *>(edit_.data())) host->CloseDropDown(accept);
}
bool TfrmMatchDlg::rowMarked() const { return false; }

TnmqDatasource *PrepareDialog(TMatchControl *matchControl) {
  if (!instance()) instance() = new TfrmMatchDlg;
  instance()->SetMatchControl(matchControl);
  return instance()->dsMatch;
}

void InitMatchDialog(const QString &searchText, bool dropDown, int width, QWidget *edit) {
  if (instance()) instance()->InitDialog(searchText, dropDown, width, edit);
}

bool ShowMatchDialog(const QString &searchText) {
  if (!instance()) return false;
  instance()->InitDialog(searchText, false, 0, nullptr);
  return false;
}

void FreeMatchDialog() {
  delete instance().data();
  instance() = nullptr;
  for (const auto &hook : freedHooks()) hook();
}

void DetachDialogViews() {}
void AttachDialogViews(TMatchControl *) {}

TnmqDatasource *GetMatchDataSource() {
  if (!instance()) {
    LogInternalError(QStringLiteral("GetMatchDataSpource : MatchDialog not assigned"), true);
    return nullptr;
  }
  return instance()->dsMatch;
}

TnmqDBGrid *GetMatchGrid() { return instance() ? instance()->gMatch : nullptr; }
TfrmMatchDlg *MatchDialog() { return instance(); }

int addMatchDialogFreedHook(std::function<void()> hook) {
  static int next = 0;
  freedHooks().insert(++next, std::move(hook));
  return next;
}

void removeMatchDialogFreedHook(int handle) { freedHooks().remove(handle); }
