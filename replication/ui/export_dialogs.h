// The two export dialogs an operator starts from a form: TfrmTransie
// ("Transport-Replikation") and TfrmExportDs ("Export"). Both only mirror
// the state of their logic classes (transie_logic.h, export_ds_logic.h)
// and hand every click to them.
#pragma once

#include <QDialog>
#include <memory>

#include "forms/std_dialog.h"

class QAbstractItemView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TExportDsLogic;
class TExportRowsView;
class TTransieLogic;
class TTransieNodeWalker;
class TnmqMatchEdit;
class TnmqCustomConnection;
class TnmqDatasource;

class TfrmTransie : public TfrmnmqStdDialog {
  Q_OBJECT

 public:
  // The dialog over its logic, which it owns.
  TfrmTransie(QWidget *owner, std::unique_ptr<TTransieLogic> logic);
  ~TfrmTransie() override;
  TTransieLogic &logic() { return *logic_; }

  QGroupBox *panelVon, *panelExp;
  QRadioButton *rb0, *rb1, *rb2, *rb3;
  QLineEdit *edStapel, *edFile;
  QPushButton *btnStapel, *btnFileOpen;
  QCheckBox *chkAutoOpen, *chkAppend, *chkAutoZip, *chkAutoEMail;
  QLabel *labelFile;
  TnmqMatchEdit *edImportMode;  // the pick list of import modes

 private:
  void refresh();
  void okClicked();
  std::unique_ptr<TTransieLogic> logic_;
};

class TfrmExportDs : public QDialog {
  Q_OBJECT

 public:
  TfrmExportDs(QWidget *owner, std::unique_ptr<TExportDsLogic> logic);
  ~TfrmExportDs() override;
  TExportDsLogic &logic() { return *logic_; }
  bool Success = false;

  QListWidget *lst1;
  QLineEdit *edFile, *edLen;
  QPushButton *btnFileOpen, *btnOk, *btnCancel, *btnDetails, *btnSave, *btnStandard;
  QGroupBox *panelAuswahl, *panelDetail;
  QRadioButton *rbAuswahlCur, *rbAuswahlSel, *rbAuswahlAll;
  // Pick lists; the four separator lists also take a typed text.
  TnmqMatchEdit *cmbFeld, *cmbSatz, *cmbDeci, *cmbText, *cmbTextFormat, *cmbImportmode;
  QCheckBox *chkCapt, *cb_FixLen, *chkAppend, *chkProtokoll, *chkClip, *chkAutoOpen, *chkAutoZip, *chkAutoEMail;

 private:
  void refresh();
  void takeTexts();
  void okClicked();
  std::unique_ptr<TExportDsLogic> logic_;
};

// Runs the transport-replication dialog over the caller's datasource;
// True when it closed with OK.
bool ShowTransieDialog(QWidget *callingForm, TnmqCustomConnection *remoteServer, TTransieNodeWalker *treeList,
                       TnmqDatasource *datasource, const QString &section, const QString &baseFileName,
                       const QString &definition, bool batchOnly);

// Runs the export dialog; True when an export succeeded. fileName receives
// the file shown, openFlag the state of "öffnen".
bool ShowExportDialog(QWidget *owner, QAbstractItemView *gridOrTree, TnmqDatasource *datasource, int formatIndex,
                      const QString &initialFile, const QString &ignored, QString &fileName, bool &openFlag);

// Makes the grids' Export open this dialog (spreadsheet preselected).
void installExportDialog();

// The two dialogs for scripts/screenshots.
void registerExportDialogScreenshots();
