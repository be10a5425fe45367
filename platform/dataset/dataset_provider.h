// TDataSetProvider: fills client datasets from a query dataset and writes
// their changes back to the database.
//
// Reading: the client's CommandText (when poAllowCommandText is set and it
// is not empty) becomes the query's SQL, the client's parameters are
// assigned to the query's by name, the query opens (its BeforeOpen and
// AfterOpen run) and every row goes into the client dataset; the query is
// closed again. OnGetData then sees the filled client dataset.
//
// Writing (ApplyUpdates of the client dataset), for each Delta row in log
// order: BeforeUpdateRecord (which may change the Delta's fields and flags,
// or mark the row applied), then one statement:
//   INSERT INTO table (columns) VALUES (:values)
//       the fields with pfInUpdate, not read-only, whose value is not NULL
//       or that carry pfInsertNull;
//   UPDATE table SET column = :value, ... WHERE key = :old ...
//       only the fields that changed, with pfInUpdate and not read-only;
//   DELETE FROM table WHERE key = :old ...
// The WHERE clause (upWhereKeyOnly) compares the pfInKey fields with their
// old values (IS NULL for NULL). Each statement shape is prepared once per
// save. An UPDATE or DELETE that changes no row fails with "Datensatz nicht
// gefunden oder von einem anderen Benutzer geändert". The table is the
// query's UpdatingTable(). Values are bound, never written into the SQL.
//
// The save runs in a transaction of its own, or, when the connection has
// one open, inside it under a savepoint (its owner commits).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "platform/dataset/dataset_types.h"
#include "platform/variant.h"

class TDataSet;
class TClientDataSet;
class TDeltaDataSet;
class TDriverQuery;
class TDataSetProvider;

using TDataRequestEvent = std::function<Variant(TDataSetProvider *sender, const Variant &input)>;
using TProviderDataEvent = std::function<void(TDataSetProvider *sender, TDataSet *dataSet)>;
using TProviderNotifyEvent = std::function<void(TDataSetProvider *sender)>;
// Before a Delta row is written: sourceDS is the provider's query, deltaDS
// the Delta positioned on the row. Setting applied skips the statement
// (the row counts as saved).
using TBeforeUpdateRecordEvent =
    std::function<void(TDataSetProvider *sender, TDataSet *sourceDS, TDataSet *deltaDS,
                       TUpdateKind updateKind, bool &applied)>;

class TDataSetProvider : public QObject {
  Q_OBJECT

 public:
  explicit TDataSetProvider(QObject *owner = nullptr);
  ~TDataSetProvider() override;

  // The query the provider reads through and whose connection it writes
  // to. Not owned.
  TDriverQuery *DataSet() const { return dataSet_; }
  void SetDataSet(TDriverQuery *dataSet) { dataSet_ = dataSet; }
  TProviderOptions Options() const { return options_; }
  void SetOptions(TProviderOptions options) { options_ = options; }
  TUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(TUpdateMode mode) { updateMode_ = mode; }

  // OnDataRequest's answer; the input itself without a handler.
  virtual Variant DataRequest(const Variant &input);

  // Fills target (its field definitions and rows) as described above;
  // answers the number of rows. Raises EDatabaseError with the database's
  // text when the query fails, "Missing data provider or data packet"
  // without a query.
  virtual int GetRecords(TClientDataSet *target);

  TDataRequestEvent OnDataRequest;
  TProviderDataEvent OnGetData;
  TBeforeUpdateRecordEvent BeforeUpdateRecord;
  // Set by the connection for its log; runs before a statement is executed
  // through the provider (no client dataset does that so far).
  TProviderNotifyEvent BeforeExecute;

 private:
  friend class TClientDataSet;
  class Applier;

  // What became of each Delta row in a save.
  enum class RowOutcome : quint8 { Pending, Applied, Failed };
  struct ApplyResult {
    std::vector<RowOutcome> outcomes;       // per Delta row
    std::vector<TReconcileAction> actions;  // per Delta row, for failed ones
    int errors = 0;
    bool undone = false;                    // too many errors: nothing was saved
  };
  using ReconcileCallback = std::function<TReconcileAction(const EReconcileError &e, TUpdateKind kind)>;
  // Writes the Delta's rows; calls reconcile with the Delta positioned on
  // each failed row.
  ApplyResult ApplyDelta(TDeltaDataSet &delta, int maxErrors, const ReconcileCallback &reconcile);

  TDriverQuery *dataSet_ = nullptr;
  TProviderOptions options_;
  TUpdateMode updateMode_ = upWhereKeyOnly;
};
