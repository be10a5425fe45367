// TfrmnmqStdForm, the base of every standard form: the published events
// through which a concrete form takes part in initialisation, new, delete
// and save, permission questions, change detection and detail refresh; the
// firing operations (pattern A: integer results, B: permission questions,
// C: detail enabling) with their default operations; the form's life from
// creation to closing; the call-back messages to the caller; the rights
// and options taken from the call record; and the operations on the
// form's components (layouts, form dictionary, images, panel arrangement).
//
// Sources: std_form.cpp (events, lifecycle, saving question),
// std_form_io.cpp (keys, read/write messages, stop-watch),
// std_form_init.cpp (call record, options, rights),
// std_form_components.cpp (components, layouts, dictionary, object SQL).
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "controls/form_hooks.h"
#include "forms/custom_form.h"
#include "forms/edit_datasources.h"
#include "forms/form_params.h"
#include "foundation/call_params.h"
#include "platform/date_time.h"

class QByteArray;
#include "platform/image_list.h"
class TnmqCustomConnection;
class TnmqDBGrid;
class TnmqDatasource;
class TnmqListControl;
class TempDatasource;

class TfrmnmqStdForm : public TnmqForm, public TnmqStdFormHooks {
  Q_OBJECT

 public:
  using TEvent = std::function<void(TfrmnmqStdForm *sender, int &iResult, bool &bDone)>;
  using TEnableDetailsEvent = std::function<void(TfrmnmqStdForm *sender, int &iResult, bool bEnable, bool &bDone)>;
  using TSaveDataEvent = std::function<void(TfrmnmqStdForm *sender, int &iResult, const QString &sJN, bool &bDone)>;
  using TCanSaveDataEvent = std::function<void(TfrmnmqStdForm *sender, bool &canSave)>;
  using TPageEvent = std::function<void(TfrmnmqStdForm *sender, int &iResult, int iPage, bool &bDone)>;
  using TRecordChangeEvent = std::function<void(TfrmnmqStdForm *sender, bool modified, bool &bCancel)>;
  using TCloseQueryEvent = std::function<void(TfrmnmqStdForm *sender, bool &canClose)>;

  explicit TfrmnmqStdForm(QWidget *owner = nullptr);
  TfrmnmqStdForm(TnmqContainerCreation, QWidget *owner);
  ~TfrmnmqStdForm() override;

  // The end of creation, after the most derived constructor has set the
  // design values: the parameter objects are copied into their backups and,
  // unless the cancel flag was set, the form is reset to them. The form
  // opening calls it; it runs once.
  void AfterConstruction();

  // ---- Published properties and events -----------------------------------
  QObject *Connection() const { return connection_; }
  void SetConnection(QObject *connection) { connection_ = connection; }
  TnmqCustomConnection *CustomConnection() const;
  TnmqStdFormParamsObj &nmqStdFormParamsObj() { return params_; }
  TnmqStdFormDBGridParamsObj &nmqStdFormDBGridParamsObj() { return gridParams_; }
  TnmqEditDatasources &EditDataSources() { return editDataSources_; }
  // Copies the items of the given collection.
  void SetEditDataSources(const TnmqEditDatasources &items) { editDataSources_.Assign(items); }

  TEvent OnForminit, OnForminitAfter, OnNewEntry, OnDelEntry, OnDelQuery;
  TEvent OnCanShow, OnCanEdit, OnCanNew, OnCanDuplicate, OnCanDel, OnCanSave;
  TEnableDetailsEvent OnEnableDetails;
  TSaveDataEvent OnSaveData;
  TCanSaveDataEvent OnCanSaveData;
  TEvent OnAfterNew, OnAfterDel, OnAfterSave, OnCheckChangecount, OnRefreshDetails;
  TPageEvent OnRefreshDetailsPages;
  TEvent OnRefreshAfterScroll;  // stored, never fired
  TRecordChangeEvent OnRecordChange;
  TCloseQueryEvent OnCloseQuery;

  QTimer *timerNew;
  QTimer *timerS0141;

  // ---- Virtual operations ------------------------------------------------
  virtual bool HideIfAllowed();
  virtual void InitComponent(QObject *component, bool &done);
  // A grid of the form focused another row or moved the focused one.
  virtual void GridFocusChanged(QWidget *grid);
  virtual int InitFromCallRecord(TnmqCallParams &record);
  virtual void ActivateFormContext();
  virtual void DeactivateFormContext() {}
  int DoForminit();
  int DoForminitAfter();
  int DoNewEntry();
  int DoDelEntry();
  int DoDelQuery();
  bool DoCanShow();
  bool DoCanEdit();
  bool DoCanNew();
  bool DoCanDuplicate();
  bool DoCanDel();
  bool DoCanSave();
  bool DoEnableDetails(bool bEnable);
  bool DoCanSaveData();
  int DoSaveData(const QString &sJN);
  int DoAfterNew();
  int DoAfterDel();
  int DoAfterSave();
  bool DoCheckChangecount();
  int DoRefreshDetails();
  int DoRefreshDetailsPages(int iPage) override;
  bool DoRecordChange();
  virtual int DefaultForminit();
  virtual int DefaultForminitAfter() { return 0; }
  virtual int DefaultNewEntry() { return 0; }
  virtual int DefaultDelEntry() { return 0; }
  virtual int DefaultDelQuery() { return 0; }
  virtual bool DefaultCanShow() { return true; }
  virtual bool DefaultCanEdit();
  virtual bool DefaultCanNew();
  virtual bool DefaultCanDuplicate();
  virtual bool DefaultCanDel();
  virtual bool DefaultEnableDetails(bool) { return true; }
  virtual int DefaultSaveData(const QString &sJN);
  virtual int DefaultAfterNew() { return 0; }
  virtual int DefaultAfterDel() { return 0; }
  virtual int DefaultAfterSave() { return 0; }
  virtual bool DefaultCheckChangecount() { return false; }
  virtual int DefaultRefreshDetails() { return 0; }
  virtual int DefaultRefreshDetailsPages(int) { return 0; }
  virtual int Duplicate() { return 0; }
  virtual int Save(const QString &) { return 0; }
  virtual int New(int) { return 0; }
  virtual int Delete() { return 0; }
  virtual bool RefreshAll(bool) { return true; }
  virtual bool DiscardChanges();
  virtual void ShowStatusText(int, const QString &) {}
  virtual void SetTitle(const QString &) {}
  // The close question: the form's OnCloseQuery (True when none is set).
  virtual bool CloseQuery();
  // Debug keys; True when the key was consumed.
  virtual bool KeyDown(int key, Qt::KeyboardModifiers shift);
  // Puts the form back into its just-created state.
  virtual void ResetToDesignValues();

  // ---- Non-virtual operations ------------------------------------------------
  bool CanSaveDefault();
  bool ConfirmSave(bool threeWay);
  void ShowTitle(const QString &suffix, bool withTitle);
  void ShowStatusHint(const QString &text) { ShowStatusText(2, text); }
  void BeginBusy();
  void EndBusy();
  bool Busy() const { return busy_; }
  bool InsertPending() const { return params_.InsertPending; }
  void SetInsertPending(bool on) { params_.InsertPending = on; }
  bool Deleting() const { return params_.Deleting; }
  void SetDeleting(bool on) { params_.Deleting = on; }
  bool ReadOnly() const { return params_.ReadOnly; }
  bool IsModalStyle() const { return params_.Formstyle == stdffs_Modal; }
  void SendCallBack(int code, TnmqParams &params);
  void SetCallBack(const TnmqCallBack &callBack) { callBack_ = callBack; }
  QString FormBaseName() const;
  static QString ResultWord(int code);
  int GetFormResult() const { return params_.ResultCode; }
  int ResultCode() const { return params_.ResultCode; }
  void SetResultCode(int code) { params_.ResultCode = code; }
  QString ResultText() const { return params_.ResultText; }
  void SetResultText(const QString &text) { params_.ResultText = text; }

  // Read and write family (messages 12 and 13).
  QByteArray ReadBinary(const QString &section, const QString &ident, int size);
  bool ReadBoolean(const QString &section, const QString &ident, bool def);
  TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime def);
  double ReadFloat(const QString &section, const QString &ident, double def);
  int ReadInteger(const QString &section, const QString &ident, int def);
  QString ReadString(const QString &section, const QString &ident, const QString &def);
  int WriteBinary(const QString &section, const QString &ident, const QByteArray &value);
  void WriteBoolean(const QString &section, const QString &ident, bool value);
  void WriteDateTime(const QString &section, const QString &ident, TDateTime value);
  void WriteFloat(const QString &section, const QString &ident, double value);
  void WriteInteger(const QString &section, const QString &ident, int value);
  void WriteString(const QString &section, const QString &ident, const QString &value);
  // Stop-watch.
  bool doStopTimeStart();
  void getStopTimeString(qint64 start, QString &text);

  void timerNewTimer();
  void timerS0141Timer();

  // ---- Flags and state ---------------------------------------------------------
  bool CheckRights = false;
  bool Maximized = false;
  bool ShowNormal = false;
  bool CancelFlag() const { return cancel_; }
  void SetCancelFlag(bool on) { cancel_ = on; }
  bool Modified() const { return modified_; }
  bool WasShown() const { return shown_; }
  bool DetailsEnabled() const { return detailsEnabled_; }
  bool CloseConfirmed() const { return closeConfirmed_; }
  bool IsAdmin = false;
  bool IsSuperAdmin = false;
  bool IsMakerAdmin = false;
  int EditLevel = 0;
  bool RefreshDetailsEnabled = true;
  bool RefreshPagesEnabled = false;
  bool LayoutSwitch = true;
  bool PlacementSwitch = true;

  // ---- Call record, options and rights ------------------------------------------
  int RightsCheck(const QString &code, TnmqCallParams &record);
  bool FormParamBool(const QString &name, bool def) const;
  int FormParamInt(const QString &name, int def) const;
  QString ObjectSidOfCode(const QString &code) const;
  QString CodeOfObject(const QString &sid) const;
  QString ObjectField(const QString &column) const;
  QString ModuleName(const QString &code) const;
  // The form's temporary datasource on its connection; null without one.
  TnmqDatasource *TempDataSource() const;

  // ---- Components, layouts, dictionary ---------------------------------------------
  void InitComponents();
  // The grid's date, time and date-time columns show the framework's open
  // dates (31.12.1920, 01.01.9999) as empty cells; the field decides when
  // a cell is shown, as forms open their datasets after the wiring.
  void InitDateColumns(TnmqDBGrid *grid);
  void RestoreLayouts(bool fromIni);
  void StoreLayouts();
  bool SaveLayoutAsUserDefault(TnmqCustomConnection *connection, QWidget *grid, bool showMessage,
                               const QString &name1, const QString &name2, const QString &code, int kind,
                               QWidget *treeList);
  bool RestoreDefaultLayout(TnmqCustomConnection *connection, QWidget *grid, const QString &name1,
                            const QString &name2, const QString &code, int kind, QWidget *treeList);
  void LoadFormDictionary(bool force);
  void ApplyFormDictionary();
  TImageList *ResolveImageList();
  TImageList *FormImageList() const { return imageList_; }
  void SetFormImageList(TImageList *images) { imageList_ = images; }
  bool GetImageBitmap(int index, QPixmap &bitmap, TImageList *imageList);
  bool LockUpdate() override;
  void UnlockUpdate() override;
  void PanelClicked(TnmqPanel *panel, Qt::MouseButton button) override;
  void ScrollBoxClicked(TnmqScrollBox *scrollBox, Qt::MouseButton button) override;
  void SetFormConnectionObject(QObject *connection) override { connection_ = connection; }
  const QList<QWidget *> &GridList() const { return gridList_; }
  QString LayoutCode;
  QString StartGridLayout;
  QString StartTreeLayout;
  bool DictionaryLoaded() const { return dictionaryLoaded_; }
  const QList<QPointer<QWidget>> &DictionaryControls() const { return dictAll_; }
  const QList<QPointer<QWidget>> &RecommendedControls() const { return dictRecommended_; }
  const QList<QPointer<QWidget>> &MandatoryControls() const { return dictMandatory_; }
  const QList<QPointer<QWidget>> &ReadOnlyControls() const { return dictReadOnly_; }
  const QList<QPointer<QWidget>> &HiddenControls() const { return dictHidden_; }
  bool PanelMoveMode = false;
  bool PanelHideMode = false;

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  // Qt's done() skips closeEvent: the close question and the closing run here.
  void done(int result) override;
  virtual void DoShow();
  virtual void DoClose();

  bool scrollFlag_ = false;
  bool suppressActionEnabling_ = false;
  bool saving_ = false;
  bool saveAsked_ = false;
  bool closeConfirmed_ = false;
  bool detailsRefreshed_ = false;

 private:
  friend class TStdFormTestAccess;
  int firePatternA(const TEvent &event, const std::function<int()> &fallback);
  bool firePatternB(const TEvent &event, const std::function<bool()> &fallback);
  Variant sendReadMessage(int type, const QString &section, const QString &ident, const Variant &def, int size);
  Variant sendWriteMessage(int type, const QString &section, const QString &ident, const Variant &value, int size);
  void runDictionaryHook();
  void copyAdminFlags();
  void mergeObjectOptions(const QString &roleSid);
  void addRoleFilters(const QString &roleSid);
  void resolveObject(TnmqCallParams &record);
  void setParameterIds(const TnmqCallParams &record);
  void resolveImages(const TnmqCallParams &record);
  int refusals();

  QPointer<QObject> connection_;
  TnmqStdFormParamsObj params_;
  TnmqStdFormDBGridParamsObj gridParams_;
  TnmqStdFormParamsObj paramsBackup_;
  TnmqStdFormDBGridParamsObj gridParamsBackup_;
  TnmqEditDatasources editDataSources_{QStringLiteral("EditDataSources")};
  TnmqCallBack callBack_;
  bool constructed_ = false;
  bool cancel_ = false;
  bool inNewEntry_ = false;
  bool busy_ = false;
  int busyCount_ = 0;
  bool detailsEnabled_ = false;
  bool modified_ = false;
  bool shown_ = false;
  bool closing_ = false;
  QPointer<TImageList> imageList_;
  std::unique_ptr<TempDatasource> tempDataSource_;
  QString objectRow_;  // the object's catalogue row, ";"-joined
  qint64 stopStart_ = 0;
  int stopNesting_ = 0;
  QList<QWidget *> gridList_;
  bool dictionaryLoaded_ = false;
  QList<QPointer<QWidget>> dictAll_, dictRecommended_, dictMandatory_, dictReadOnly_, dictHidden_;
  QPointer<TnmqPanel> pickedPanel_;
  int pickedColor_ = 0;
};

// The base name rule of FormBaseName on its two inputs.
QString formBaseName(const QString &className, const QString &componentName);

// The process-wide dictionary hook that a hosting program may set; this
// system never sets it. Called with the form, the global connection and
// the form's call-back.
using TFormDictionaryHook = std::function<void(TfrmnmqStdForm *form, QObject *connection, const TnmqCallBack &callBack)>;
void setFormDictionaryHook(TFormDictionaryHook hook);
const TFormDictionaryHook &formDictionaryHook();

// The text the F7 debug keys show for a bound field: "S1722.CODE" for
// "KVD_S1722.CODE" (upper case, the table without its prefix up to "_"),
// "???." and the name when it holds no ".".
QString fieldNameForDisplay(const QString &bound);
