// TnmqClientDataSet: the client dataset behind every datasource in data
// mode 0. On top of the platform's client dataset it keeps named after-open
// and after-close callback lists (several controls watch one dataset),
// creates the framework's field classes and runs the change callbacks of
// the fields registered with it after every scroll and delete, holds back
// scroll notifications while a request runs (the lock counter), builds the
// lookup datasets of its lookup fields before the first open, keeps the
// texts of the last data request, records refused rows of a save through
// its reconcile handler, and dumps the current record to the debug output.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "data/method_pointer.h"
#include "platform/dataset/client_dataset.h"

class TnmqStringList;
class TnmqCacheControl;

class TnmqClientDataSet : public TClientDataSet {
  Q_OBJECT

 public:
  explicit TnmqClientDataSet(QObject *owner = nullptr);
  ~TnmqClientDataSet() override;

  // ---- Callback lists ----------------------------------------------------
  // The key is the registering component's path. A key already listed
  // raises the list's duplicate error after the internal warning
  // "AddAfterOpen faild (" + key + ")"; nothing is added then. The callbacks
  // run in the order of their keys with this dataset as sender.
  void AddAfterOpen(const QString &key, const TNotifyEvent &callBack);
  void AddAfterClose(const QString &key, const TNotifyEvent &callBack);
  // Removes the key's entry when its callback has the given code; another
  // code gives the internal warning "DelAfterOpen: fAfterOpenList :
  // CallbackEvent not valid " + key and keeps the entry. An unknown key
  // changes nothing.
  void DelAfterOpen(const QString &key, const TNotifyEvent &callBack);
  void DelAfterClose(const QString &key, const TNotifyEvent &callBack);

  // ---- Field registry ------------------------------------------------------
  // Adds the field under its name unless that name (exact) is listed.
  void RegisterField(TField *field);
  int RegisteredFieldCount() const { return int(registered_.size()); }
  // Runs the change callbacks of every registered field, in list order.
  void DoFieldCallBacks();

  // ---- Lock counter --------------------------------------------------------
  // While the counter is above 0 the after-scroll notification and the
  // field callbacks are held back; Unlock runs them once when the counter
  // reaches (or already was) 0.
  void Lock() { ++lockCount_; }
  void Unlock();
  int LockCount() const { return lockCount_; }

  // ---- Last data request ---------------------------------------------------
  QString InternLastInfo() const { return lastInfo_; }    // SQL as the caller passed it
  void SetInternLastInfo(const QString &text) { lastInfo_ = text; }
  QString InternLastSQL() const { return lastSql_; }      // SQL as sent
  void SetInternLastSQL(const QString &text) { lastSql_ = text; }
  QString InternLastInfo2() const { return lastInfo2_; }  // parameter values
  void SetInternLastInfo2(const QString &text) { lastInfo2_ = text; }
  // The same values as a list, each whole, as they were bound.
  QStringList InternLastValues() const { return lastValues_; }
  void SetInternLastValues(const QStringList &values) { lastValues_ = values; }
  QString InternLastInfo3() const { return lastInfo3_; }  // MS SQL parameter prologue
  void SetInternLastInfo3(const QString &text) { lastInfo3_ = text; }
  bool UseServerCursor() const { return useServerCursor_; }
  void SetUseServerCursor(bool on) { useServerCursor_ = on; }
  // The rows the provider delivered with the last packet.
  int InternalRecordCount() const { return internalRecordCount_; }

  // ---- Lookups -------------------------------------------------------------
  TnmqCacheControl *CacheControl() const { return cacheControl_; }
  void SetCacheControl(TnmqCacheControl *control) { cacheControl_ = control; }
  // The table a lookup dataset made by LookupInit reads.
  QString LookupTableName() const { return lookupTableName_; }
  void SetLookupTableName(const QString &name) { lookupTableName_ = name; }
  bool LookupsInitialised() const { return lookupsInitialised_; }

  // A text key "ID" on a string field ID is not searched when it is blank,
  // "-1" or begins with "-": False without moving.
  bool Locate(const QString &keyFields, const TKeyValues &keyValues,
              TLocateOptions options) override;
  // Null key values on a single key field give Null.
  Variant Lookup(const QString &keyFields, const TKeyValues &keyValues,
                 const QString &resultFields) override;

  // Writes the dataset's name and class and each field's name, type, class
  // and value to the debug output, one line each.
  virtual void DumpToDebug();

 protected:
  TFieldClass GetFieldClass(TFieldType type) const override;
  void DoBeforeOpen() override;
  void DoAfterOpen() override;
  void DoAfterClose() override;
  void DoAfterScroll() override;
  void DoAfterDelete() override;
  int DoGetRecords() override;

 private:
  struct RegisteredField {
    QString name;
    QPointer<TField> field;
  };

  void LookupInit();
  static void addCallBack(std::unique_ptr<TnmqStringList> &list, const QString &key,
                          const TNotifyEvent &callBack, const QString &operation);
  static void delCallBack(TnmqStringList *list, const QString &key, const TNotifyEvent &callBack,
                          const QString &warning);
  void runCallBacks(const TnmqStringList *list);

  bool lookupsInitialised_ = false;
  std::unique_ptr<TnmqStringList> afterOpen_;
  std::unique_ptr<TnmqStringList> afterClose_;
  int internalRecordCount_ = 0;
  std::vector<RegisteredField> registered_;
  TnmqCacheControl *cacheControl_ = nullptr;
  QString lookupTableName_;
  int lockCount_ = 0;
  QString lastInfo_, lastSql_, lastInfo2_, lastInfo3_;
  QStringList lastValues_;
  bool useServerCursor_ = false;
};

// The dataset's reconcile handler: the action of ReconcileErrorDialog for
// the refused row.
void cdsReconcileError(TDataSet *dataSet, const EReconcileError &error, TUpdateKind updateKind,
                       TReconcileAction &action);

// Closes the dataset when it is open and clears its field definitions.
void ClearFieldDefs(TClientDataSet *dataSet);
void AddFieldDef(TClientDataSet *dataSet, TFieldType type, const QString &name, int size);
// Opens an empty dataset from its field definitions.
void CreateMemDataSet(TClientDataSet *dataSet);
// An index definition of that name exists (ignoring case).
bool HasIndexName(const TClientDataSet *dataSet, const QString &name);
