// TfrmnmqStdFormDB, the standard form bound to one data source: the data
// implementations of save, delete, duplicate, change detection, refresh
// and navigation; the standard actions enabled after the data state; the
// record position and status texts in the status bar; help and the
// external-applications menu; and the stand-alone start-up of a program
// whose main form it is.
#pragma once

#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <functional>

#include "controls/edit_control.h"
#include "forms/std_form_db_custom.h"

class TDataSource;
class TnmqClientDataSet;
class TnmqDatasource;

class TfrmnmqStdFormDB : public TfrmnmqStdFormDBCustom {
  Q_OBJECT

 public:
  explicit TfrmnmqStdFormDB(QWidget *owner = nullptr);
  TfrmnmqStdFormDB(TnmqContainerCreation, QWidget *owner);
  ~TfrmnmqStdFormDB() override;

  TDataSource *DataSource() const { return dataLink_.DataSource(); }
  void SetDataSource(TDataSource *source) { dataLink_.SetDataSource(source); }

  int InitFromCallRecord(TnmqCallParams &record) override;
  void ActivateFormContext() override;
  void DeactivateFormContext() override;
  int DefaultForminit() override;
  int DefaultDelEntry() override;
  int DefaultDelQuery() override;
  // Saves the pending changes; -1 (after the report) when saving raised.
  int DefaultSaveData(const QString &sJN) override;
  bool DefaultCheckChangecount() override;
  int Duplicate() override;
  int Save(const QString &sJN) override;
  int Delete() override;
  bool RefreshAll(bool flag) override;
  void ShowStatusText(int index, const QString &text) override;
  void SetTitle(const QString &text) override;
  bool CloseQuery() override;
  bool KeyDown(int key, Qt::KeyboardModifiers shift) override;

  // The form's answer to the function-area question when it becomes
  // active: grants the data level all areas and answers the effective
  // data-level letters.
  virtual QString grantAllDataFB();
  void AfterScroll();
  void EnableStandardActions();
  void ShowRecordInfo();
  // The position of the source's current record as the form's grid over
  // it shows the rows, else as the data set holds them ("3/10 Sätze").
  QString RecordPositionText(TnmqDatasource *source) const;
  // 0 first, 1 prior, 2 next, 3 last; True.
  bool Navigate(int direction);
  void EnableNavigationActions(TDataSource *dataSource);
  // The link entry at the tag, after its first "=" when it holds one.
  void OpenLink(int tag);
  void OpenHelpFile(bool usageNotes);
  // The column search of the list grid; without one (no form of this
  // system sets it) they do nothing.
  void FindInColumn();
  void FindNextInColumn();
  const QStringList &LinkList() const { return links_; }

  void actNewExecute();
  void actDelExecute();
  void actSaveExecute();
  void actOKExecute();
  void actCancelExecute();
  void actPrintExecute();
  void actHelpExecute();
  void actExitExecute();
  void actDuplicateExecute();
  void actLinksExecute();

  QWidget *panelCoolbar;
  TnmqToolBar *toolbarEdit, *toolBarForm, *toolbarExit;
  QLineEdit *edDummy;
  QMenuBar *MainMenu1;
  TnmqClientDataSet *cds0;
  TnmqDatasource *ds0;

 protected:
  void GridFocusChanged(QWidget *grid) override;
  void DoShow() override;
  // The window widens to what its shown rows of tool bars need, so that no
  // command hides behind a bar's extension button.
  void WidenForToolBars();
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  TnmqDatasource *activeDatasource() const;
  bool dataActive() const;
  void buildToolbars();
  void buildMainMenu();
  void wireActions();
  void buildLinks();
  void setEnabled(std::initializer_list<const char *> names, bool enabled);

  TnmqDataLink dataLink_;
  // The cache manager of the stand-alone start: it goes with the form.
  QPointer<QObject> ownCacheMan_;
  QStringList links_;
  bool navigated_ = false;
};

// The information dialog opened by the help action of a stand-alone
// program; until it installs itself nothing opens.
void setInformationDialogProc(std::function<void(QWidget *owner)> proc);
const std::function<void(QWidget *owner)> &informationDialogProc();
// The hint of a status bar panel under x: its text, empty beyond the last.
QString statusPanelHint(const class TStatusBar *bar, int x);
