// TClientDataSet: the in-memory dataset that fetches its rows from a
// provider and saves its changes through it, with the change log and its
// Delta, the sort order by field names and the index definitions.
//
// The provider is found through RemoteServer (a TLocalConnection) and
// ProviderName, or set directly with SetAppServer. Open without a provider
// but with field definitions creates an empty dataset (CreateDataSet).
//
// The change log: every row edited, inserted or deleted since the last
// save is logged once with its original (the row as loaded or last saved).
// Delta shows the logged rows; ApplyUpdates sends them through the
// provider, reconciles the refused ones through OnReconcileError and
// merges the saved ones into the data.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dataset/dataset.h"
#include "platform/dataset/local_connection.h"
#include "platform/dataset/params.h"

class TDataSetProvider;
class TDataSource;
class TDeltaDataSet;

// Called once per row the provider refused. dataSet is the Delta positioned
// on that row: its fields give OldValue, NewValue and CurValue (the
// database's values when they could be read); a handler may set NewValue
// and choose raCorrect. action comes in as raSkip.
using TReconcileErrorEvent = std::function<void(TDataSet *dataSet, const EReconcileError &e,
                                                TUpdateKind updateKind, TReconcileAction &action)>;

// A named sort order of a client dataset.
struct TIndexDef {
  QString Name;
  QString Fields;  // ";"-separated field names
};

class TClientDataSet : public TDataSet {
  Q_OBJECT

 public:
  explicit TClientDataSet(QObject *owner = nullptr);
  ~TClientDataSet() override;

  // ---- Provider link -----------------------------------------------------
  TLocalConnection *RemoteServer() const { return remoteServer_.data(); }
  // Changing the server or the provider name forgets the resolved provider.
  void SetRemoteServer(TLocalConnection *server);
  QString ProviderName() const { return providerName_; }
  void SetProviderName(const QString &name);
  // The provider in use: set directly, or resolved from the server by
  // name on first need; nullptr when there is none.
  TDataSetProvider *AppServer() const;
  void SetAppServer(TDataSetProvider *provider);
  bool HasAppServer() const { return AppServer() != nullptr; }

  // The statement the provider opens (when its options allow command
  // text) and the parameters sent with it.
  QString CommandText() const { return commandText_; }
  void SetCommandText(const QString &text) { commandText_ = text; }
  TParams &Params() { return params_; }
  const TParams &Params() const { return params_; }

  // Sends data to the provider's OnDataRequest and answers its answer.
  // Raises EDatabaseError "Missing data provider or data packet" without a
  // provider.
  Variant DataRequest(const Variant &data);

  // ---- Change log --------------------------------------------------------
  // Rows changed since the last save (edited, inserted, deleted).
  int ChangeCount() const;
  bool LogChanges() const { return LogChangesEnabled(); }
  // Switching it off does not drop logged changes.
  void SetLogChanges(bool on) { SetLogChangesEnabled(on); }
  // The current rows become the originals; the log empties.
  void MergeChangeLog();
  // Every logged row goes back to its original; inserted rows vanish,
  // deleted rows return.
  void CancelUpdates();
  // The current row goes back to its original (an inserted row vanishes).
  // Nothing when it is not logged.
  void RevertRecord();
  // A dataset over the logged rows in log order, rebuilt on every call and
  // owned by this dataset; valid until the next change or Close. Each row
  // has UpdateStatus usModified, usInserted or usDeleted.
  TDataSet *Delta();

  // Sends the logged rows through the provider. Answers the number of rows
  // that failed. With maxErrors -1 every row that succeeded is saved; with
  // maxErrors n >= 0 more than n failures undo the whole save. Each failed
  // row goes to OnReconcileError (Skip when there is no handler) and its
  // action is carried out: Skip keeps the change, Abort keeps it and stops
  // the save at that row, Merge takes the database's row as the row before the change
  // and keeps the change, Correct takes the Delta's new values and keeps
  // them as the change, Cancel reverts the row, Refresh reverts it and
  // takes the database's row. Saved rows leave the log.
  // Raises EDatabaseError without a provider.
  int ApplyUpdates(int maxErrors);
  TReconcileErrorEvent OnReconcileError;

  // ---- Sort order and indexes -----------------------------------------
  // ";"-separated field names; the view is sorted by them (ascending,
  // texts with case, NULL first). Empty: the order the rows came in.
  QString IndexFieldNames() const { return indexName_.isEmpty() ? SortFields() : QString(); }
  void SetIndexFieldNames(const QString &names);
  // The name of an index definition to sort by; empty for none. Setting a
  // name that has no definition raises "Index 'X' not found".
  QString IndexName() const { return indexName_; }
  void SetIndexName(const QString &name);
  std::vector<TIndexDef> &IndexDefs() { return indexDefs_; }
  const std::vector<TIndexDef> &IndexDefs() const { return indexDefs_; }
  // Locates the row whose IndexFieldNames fields hold the values.
  bool FindKey(const TKeyValues &keyValues);

  // ---- Master link -------------------------------------------------------
  // Stored for the filter items that detach and restore it; no rows are
  // restricted by it.
  TDataSource *MasterSource() const { return masterSource_; }
  void SetMasterSource(TDataSource *source) { masterSource_ = source; }
  QString MasterFields() const { return masterFields_; }
  void SetMasterFields(const QString &names) { masterFields_ = names; }

  // ---- In-memory datasets -------------------------------------------------
  // Opens an empty dataset from FieldDefs (or from the persistent fields
  // when there are no definitions).
  void CreateDataSet();
  // Removes every row and the change log; stays open.
  void EmptyDataSet();

  // Fetches the rows again, keeping the record number where it still
  // exists. Raises "Must apply updates before refreshing data" while
  // changes are logged.
  void Refresh() override;

  // The number of rows the provider delivered at the last open.
  int DeliveredRecordCount() const { return delivered_; }

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  // Asks the provider for the rows and loads them; answers the count
  // delivered.
  virtual int DoGetRecords();

 private:
  friend class TDataSetProvider;

  TDeltaDataSet *BuildDelta();
  // Carries out a reconcile action on a client row (see ApplyUpdates).
  void CarryOut(TDeltaDataSet &delta, int deltaRow, TReconcileAction action);
  char *RowFromCells(const std::vector<Cell> &cells);

  QPointer<TLocalConnection> remoteServer_;
  QString providerName_;
  mutable QPointer<TDataSetProvider> appServer_;
  QString commandText_;
  TParams params_;
  QString indexName_;
  std::vector<TIndexDef> indexDefs_;
  TDataSource *masterSource_ = nullptr;
  QString masterFields_;
  bool createMode_ = false;
  int delivered_ = 0;
  TDeltaDataSet *delta_ = nullptr;
};

// The Delta of a client dataset: one row per logged row, in log order.
// Field values are the rows' current values (the values as read for a
// deleted row); OldValue gives the value as read, NewValue the current value of a field
// that changed (unassigned otherwise, and for deleted rows), CurValue the
// database's value while a refused row is reconciled. The provider's
// BeforeUpdateRecord may Edit a row and set fields; those values are
// written but not taken back into the client dataset.
class TDeltaDataSet : public TDataSet {
  Q_OBJECT

 public:
  explicit TDeltaDataSet(QObject *owner = nullptr);
  ~TDeltaDataSet() override;

  TUpdateKind UpdateKind() const;
  TUpdateStatus UpdateStatus() const override;
  // The field's value to write: the changed value, or unassigned.
  Variant FieldNewValue(const TField *field) const;
  Variant FieldOldValue(const TField *field) const;
  Variant FieldCurValue(const TField *field) const;
  void SetFieldNewValue(TField *field, const Variant &value);
  // The database's row for the current delta row, by field position
  // (empty when unknown).
  void SetCurValues(std::vector<Variant> values);

 protected:
  void InternalOpen() override;
  Variant OldValueOf(const TField *field) const override { return FieldOldValue(field); }
  Variant NewValueOf(const TField *field) const override { return FieldNewValue(field); }
  void SetNewValueOf(TField *field, const Variant &value) override { SetFieldNewValue(field, value); }
  Variant CurValueOf(const TField *field) const override { return FieldCurValue(field); }

 private:
  friend class TClientDataSet;
  friend class TDataSetProvider;
  int CurrentIndex() const;
  struct Rows;
  std::unique_ptr<Rows> rows_;
};
