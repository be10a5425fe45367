// TfrmMatchDlg, the selection dialog of a lookup run: the candidates of a
// TMatchControl in a grid or, for tree lookups, a tree list, with a filter
// row above, optional VIP and active/inactive display filters, multi-select
// with check marks and an optional description panel. The same form serves
// as the drop-down list of drop-down lookup edits: its grid is shown in the
// edit's popup and a click or Enter closes the list with the chosen row.
//
// There is one dialog at a time, held through a guarded pointer. Its data
// source dsMatch is a child of the form: a definition that keeps it as its
// result data source through a QPointer sees it cleared when the dialog is
// freed, and FreeMatchDialog also runs the freed hooks below.
#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <functional>

#include "controls/match_style.h"
#include "forms/std_form_db.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class TMatchCheckDelegate;
class TMatchControl;
class TnmqAction;
class TnmqClientDataSet;
class TnmqDBGrid;
class TnmqDBTreeList;
class TnmqDatasource;
class TnmqFilterGridStrip;
class TnmqPanel;

class TfrmMatchDlg : public TfrmnmqStdFormDB {
  Q_OBJECT

 public:
  explicit TfrmMatchDlg(QWidget *owner = nullptr);
  ~TfrmMatchDlg() override;

  // ---- Set-up of a run -------------------------------------------------------
  // Keeps the definition and prepares the form for it (the part of
  // PrepareDialog that touches the form).
  void SetMatchControl(TMatchControl *matchControl);
  // Keeps the definition without touching the form.
  void SetMatchControlOnly(TMatchControl *matchControl) { matchControl_ = matchControl; }
  TMatchControl *MatchControl() const { return matchControl_; }
  // Unbinds grid and tree list and removes their columns; binds them again
  // (the tree list only for an active tree lookup) with dsMatch as the
  // form's data source.
  void DetachViews();
  void AttachViews();
  // The definition asks for the tree list.
  bool TreeMode() const;
  // Shows the candidates for the search text, as a modal dialog or
  // (dropDown) as the list of the edit, at least width pixels wide.
  void InitDialog(const QString &searchText, bool dropDown, int width, QWidget *edit);
  // The grid's or (tree mode) the tree list's columns after the definition.
  void BuildColumns();
  void InitMultiSelect();
  // Tree list in tree mode, else the grid.
  void ShowViewMode();

  // ---- Selection ---------------------------------------------------------------
  // 0 all, 1 none, 2 toggle (multi-select only).
  void SetSelection(int mode);
  // Toggles the focused row's mark (multi-select only); checkBox is the
  // check editor that changed, nullptr for keyboard and mouse.
  void ToggleRow(QCheckBox *checkBox = nullptr);
  // The change handler of the check editor: the sender must be a check box.
  void GridColCheckChange(QObject *sender);
  // True with AllSelectable or without AUSWAHL column, else AUSWAHL = 1.
  bool IsSelectable() const;
  // Whether the row of that key is marked (the check column shows keys).
  bool KeyMarked(const QString &key) const;
  bool FocusFirstSelected();
  void GoToFirst();
  // 0 all, 1 only active, 2 only inactive.
  void SetActiveFilterMode(int mode);
  int ActiveFilterMode() const { return activeFilterMode_; }
  bool ImplicitSelection() const { return implicitSelection_; }
  int SelectedCount() const { return selectedCount_; }
  bool DropDown() const { return dropDown_; }
  QWidget *MatchEdit() const { return edit_; }
  // Indexes of the search, check and selectable (AUSWAHL) column, -1 when
  // absent.
  int SearchColumnIndex() const { return searchColumn_; }
  int CheckColumnIndex() const { return checkColumn_; }
  int SelectableColumnIndex() const { return selectableColumn_; }

  // ---- Actions -------------------------------------------------------------------
  void actShowSelectedOnlyExecute();
  void actShowAllExecute();
  void actBeschreibungExecute();
  // The VIP choice of the radio buttons: fetches the candidates again.
  void VIPChoiceChanged();
  void LoadDescription();

  bool CloseQuery() override;
  // Grants nothing: answers the user's effective data-level letters.
  QString grantAllDataFB() override;

  // ---- Components (objectName = member name) --------------------------------------
  TnmqPanel *panelSucheNach = nullptr;
  QLineEdit *Edt_Suchbegriff = nullptr;
  QCheckBox *cbUntereintraege = nullptr;
  TnmqPanel *panel_MatchGrid = nullptr;
  TnmqPanel *panelMatchFilterGrid = nullptr;
  TnmqDBGrid *gMatchFilterGrid = nullptr;  // the filter grid over dsMatchFilterGrid
  TnmqPanel *panelMatchFilterGridScroll = nullptr;
  TnmqDBGrid *gMatch = nullptr;
  TnmqDBTreeList *tvMatch = nullptr;
  QSplitter *split_Beschreibung = nullptr;
  TnmqPanel *panel_Beschreibung = nullptr;
  QPlainTextEdit *edBeschreibung = nullptr;
  TnmqPanel *panelButtons = nullptr;
  TnmqPanel *panel_Optionen = nullptr;
  QRadioButton *rbVIPEintraege = nullptr;
  QRadioButton *rbAlleEintraege = nullptr;
  TnmqPanel *panel_Select = nullptr;
  QPushButton *btnSelectAll = nullptr, *btnSelectNone = nullptr, *btnSelectToggle = nullptr;
  QPushButton *btnBeschreibung = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;
  TnmqClientDataSet *cdsMatch = nullptr;
  TnmqDatasource *dsMatch = nullptr;
  TnmqClientDataSet *cdsMatchFilterGrid = nullptr;
  TnmqDatasource *dsMatchFilterGrid = nullptr;

 protected:
  void DoShow() override;
  // Remembers the result asked for, which the close question checks.
  void done(int result) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  friend class TMatchDlgTestAccess;
  void buildComponents();
  void buildSearchPanel();
  void buildButtonPanel();
  // The splitter with the filter grid, the grid and the tree list above
  // the description panel.
  void buildListArea();
  void buildDataSources();
  void setUpLists();
  void connectComponents();
  void buildActions();
  TnmqAction *matchAction(const char *name, const QString &caption, QKeySequence key = {});
  // InitDialog's steps: the list and the actions for the definition, the
  // drop-down width and the inactive-entry filter, the VIP and description
  // panels.
  void setUpListAndActions();
  void setUpDropDownAndFilters(bool dropDown, int width);
  void setUpOptionPanels(bool dropDown);
  void position(const QString &searchText);
  int countMarked();
  // Marks the rows for SetSelection's mode; answers the marked rows.
  int markRows(int mode);
  void refreshSelectedCount();
  void refreshRecordInfo();
  void closeDropDown(bool accept);

  TMatchControl *matchControl_ = nullptr;
  QPointer<QWidget> edit_;
  bool dropDown_ = false;
  int searchColumn_ = -1, checkColumn_ = -1, selectableColumn_ = -1;
  int descriptionHeight_ = 0;
  bool radioGuard_ = false;
  int activeFilterMode_ = 0;
  int selectedCount_ = 0;
  bool implicitSelection_ = false;
  QString searchText_;
  int closingResult_ = 0;
  TMatchCheckDelegate *checkDelegate_ = nullptr;
  // The filter grid and its spacer, bound on show to the shown list.
  TnmqFilterGridStrip *filterStrip_ = nullptr;
};

// ---- The routines of the one dialog instance -----------------------------------
// Creates the dialog when there is none, prepares it for the definition and
// answers its data source dsMatch.
TnmqDatasource *PrepareDialog(TMatchControl *matchControl);
void InitMatchDialog(const QString &searchText, bool dropDown, int width, QWidget *edit);
// InitDialog in dialog mode and the modal show; True on OK.
bool ShowMatchDialog(const QString &searchText);
// Frees the instance, forgets it and runs the freed hooks.
void FreeMatchDialog();
void DetachDialogViews();
void AttachDialogViews(TMatchControl *matchControl);
// dsMatch of the instance; without one an internal error is raised.
TnmqDatasource *GetMatchDataSource();
// gMatch of the instance, nullptr without one.
TnmqDBGrid *GetMatchGrid();
// The instance, nullptr without one.
TfrmMatchDlg *MatchDialog();
// Called whenever the instance is freed (definitions forget the result
// data source that was the dialog's); answers a handle for removal.
int addMatchDialogFreedHook(std::function<void()> hook);
void removeMatchDialogFreedHook(int handle);
