// TfrmSyncomat: the operator's window of the replication manager. A
// standard data form that owns the manager's core (TSyncomatCore) and shows
// it: the run protocol, the participants with the replication definitions
// they may run, the run settings, the run display with its cancel button,
// the timer's state and the error state. Every command calls the core; the
// form adds no run, settings or protocol logic of its own.
//
//   syncomat_form.cpp             components, start, show, close, the view
//   syncomat_form_actions.cpp     actions, menus, tool bar, commands, tools
//   syncomat_options_dialog.cpp   the settings dialog idlgOptions
//   syncomat_screenshots.cpp      the form in the screenshots
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "forms/std_form_db.h"
#include "manager/syncomat_view.h"

class QMenu;
class QProgressBar;
class QTimer;
class TnmqBitBtn;
class TnmqDBGrid;
class TnmqDBTreeList;
class TnmqInputDialog;
class TnmqMemo;
class TnmqMemoBasic;
class TnmqPageControl;
class TnmqSplitter;
class TQtLabel;
class TQtProgressBar;
class TSyncomatCore;

class TfrmSyncomat : public TfrmnmqStdFormDB, public InmqSyncomatView {
  Q_OBJECT

 public:
  explicit TfrmSyncomat(QWidget *owner = nullptr);
  TfrmSyncomat(TnmqContainerCreation, QWidget *owner);
  ~TfrmSyncomat() override;

  TSyncomatCore &Core() const { return *core_; }

  // ---- Start, show, close ----------------------------------------------------
  // Context, connection and the program ini's settings (the core's); a
  // failure leaves the initialisation to fail.
  void frmnmqStdFormCreate();
  void frmnmqStdFormForminit(int &iResult, bool &bDone);
  void frmnmqStdFormShow();
  void frmnmqStdFormClose();
  // The data read again, then the definitions tree fully expanded; True
  // when the protocol could be opened.
  bool OpenManagerData();
  void cdsS1722AfterScroll();

  // ---- The core's view ---------------------------------------------------------
  void SetCaption(const QString &caption) override;
  using TfrmnmqStdFormDB::ShowStatusText;
  void ShowStatusText(const QString &text) override;
  void SetLocked(bool locked) override;
  void SetErrorState(bool on) override;
  void ShowTimerSwitch(bool checked) override;
  void ShowTimerLabel(bool on) override;

  // ---- Commands (syncomat_form_actions.cpp) --------------------------------------
  void actTimeToggleExecute();
  void actExecuteExecute();
  void actImportExecute();
  void actExportExecute();
  void actExportTeilnehmerExecute();
  void actInfoExecute();
  void actResetErrorExecute();
  void actConfigExecute();
  // Gives each item of idlgOptions its value from the run settings.
  void LoadOptionsDialog();
  void actRefreshExecute();
  void btnCancelClick();
  // Switches the commands for the duration of a run.
  void EnableCommands(bool on);
  void timer2Timer();
  void pc1Change();
  void gS1711FocusedNodeChanged();
  void gS1722_TableViewFocusedRecordChanged();
  void gD1722_TableViewFocusedRecordChanged();
  void gD1722_TableViewDblClick();
  // Enter (13) does what a double click does; True when the key was used.
  bool gD1722_TableViewEditKeyDown(int key);
  // Ctrl+Shift+F12 edits the focused column's field; True when used.
  bool gS1722_TableViewKeyDown(int key, Qt::KeyboardModifiers shift);
  void EditParticipantField(const QString &fieldName);
  void Eingangsverzeichnisffnen1Click();
  void Ausgangsverzeichnisffnen1Click();
  void DatumLetzteReplikationndern1Click();
  void Dateisplitten1Click();
  void Dateienjoinen1Click();
  void PondoServerProtokoll1Click();
  void Extras1Click() {}

  // Switches the connection's SQL log and answers whether the switch took
  // effect (read back from the connection). Replaceable for tests.
  std::function<bool(bool on)> ProtUseSwitch;

  // ---- Components ---------------------------------------------------------------
  TnmqPageControl *pc1;
  QWidget *pageS172210, *pageS1720, *pageOptions;
  TnmqDBGrid *gD1722, *gS1722;
  TnmqSplitter *Splitter1;
  TnmqDBTreeList *gS1711;
  TnmqMemoBasic *edParam;
  TnmqPanel *panelExport_import;
  TnmqLabel *labelTabelle, *label1, *label2, *label3, *labelTimerEin, *labelGesamt, *labelVariante;
  TnmqMemo *labelStatus;
  QProgressBar *pb1, *pb2, *pb3;
  TnmqBitBtn *btnCancel;
  QTimer *timer2;
  TnmqInputDialog *idlgOptions;
  QMenu *popS1722;
  QAction *Eingangsverzeichnisffnen1, *Ausgangsverzeichnisffnen1, *DatumLetzteReplikationndern1;
  QMenu *Extras1;
  QAction *Dateisplitten1, *Dateienjoinen1, *PondoServerProtokoll1;
  TnmqToolBar *toolbarSyncomat;
  QMenu *Hilfe1;

 protected:
  void DoShow() override;
  void DoClose() override;
  bool CloseQuery() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void buildComponents();
  void buildPages();
  void buildRunPanel();
  void buildGrids();
  void buildActions();
  void buildMenus();
  void buildOptionsDialog();
  void wireEvents();
  void expandDefinitions();
  bool runCommand(const std::function<void()> &command);
  QString participantFolder(const char *field) const;

  std::unique_ptr<TSyncomatCore> core_;
  std::unique_ptr<TQtLabel> labelTabelleView_, label1View_, label2View_, label3View_;
  std::unique_ptr<TQtProgressBar> pb1View_, pb2View_, pb3View_;
  bool locked_ = false;
  bool closing_ = false;
};

// Opens the main form through the form framework with the program ini
// "syncomat.ini"; the form, shown, or null when its start failed (the
// reason was shown) or its result was not 0.
TfrmSyncomat *CreateMainForm();

// The manager's window in its states, for scripts/screenshots.
void registerManagerScreenshots();
