// TnmqDatasource: navigation and state, the index, and the saved positions.
#include <exception>

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/dataset_lookups.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/exceptions.h"

namespace {

// dsSetKey counts as editing here just as dsEdit and dsInsert do.
bool inEditState(const TDataSet *dataSet) {
  const TDataSetState s = dataSet->State();
  return s == dsEdit || s == dsInsert || s == dsSetKey;
}

}  // namespace

// Runs step on the dataset; a failure is reported with the operation's place
// and gives failed.
#define NMQ_GUARDED(operation, failed, ...)                                   \
  try {                                                                        \
    __VA_ARGS__                                                                \
  } catch (const Exception &e) {                                               \
    report(e, QStringLiteral("TnmqDatasource." operation));                    \
    return failed;                                                             \
  }

// Each of these returns true on success and false after a reported failure; a missing dataset is
// not checked.
bool TnmqDatasource::edit() { NMQ_GUARDED("edit", false, DataSet()->Edit(); return true;) }
bool TnmqDatasource::next() { NMQ_GUARDED("next", false, DataSet()->Next(); return true;) }
bool TnmqDatasource::prior() { NMQ_GUARDED("prior", false, DataSet()->Prior(); return true;) }
bool TnmqDatasource::first() { NMQ_GUARDED("first", false, DataSet()->First(); return true;) }
bool TnmqDatasource::last() { NMQ_GUARDED("last", false, DataSet()->Last(); return true;) }

bool TnmqDatasource::disableControls() {
  NMQ_GUARDED("disableControls", false, if (DataSet()) DataSet()->DisableControls(); return true;)
}

bool TnmqDatasource::enableControls() {
  NMQ_GUARDED("enableControls", false, if (DataSet()) DataSet()->EnableControls(); return true;)
}

// A failure reads as disabled (true), the opposite of the other guarded calls.
bool TnmqDatasource::ControlsDisabled() {
  NMQ_GUARDED("ControlsDisabled", true, return DataSet()->ControlsDisabled();)
}

// A failure gives 0, a number no real record has.
int TnmqDatasource::recno() { NMQ_GUARDED("recno", 0, return DataSet()->RecNo();) }

bool TnmqDatasource::post() {
  // Outside edit or insert nothing is posted, and the call still returns true.
  NMQ_GUARDED("post", false, if (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert)
                                 DataSet()->Post();
              return true;)
}

// Not guarded: they need a dataset.
bool TnmqDatasource::eof() const { return DataSet()->Eof(); }
bool TnmqDatasource::bof() const { return DataSet()->Bof(); }

bool TnmqDatasource::open() {
  if (!DataSet()) return false;
  // A non-zero dataMode_ reads through fetch instead of Open.
  if (dataMode_ != 0)
    fetch();
  else
    DataSet()->Open();
  // The result is FilterSync's, so false means success here, and false is also returned when there
  // is no dataset.
  return FilterSync();
}

bool TnmqDatasource::close() {
  if (!DataSet()) return true;
  // The stored SQL and info are cleared before closing, so the next open cannot reuse them; true
  // means success, the opposite of open.
  NMQ_GUARDED("close", false, resetDataset(DataSet(), false); SetInternLastInfo(QString());
              SetInternLastSQL(QString()); directSql_.clear(); preparedSql_.clear();
              DataSet()->Close(); return true;)
}

// No dataset counts as read-only.
bool TnmqDatasource::isReadOnly() const { return !DataSet() || !DataSet()->CanModify(); }

bool TnmqDatasource::ControlsLocked() const {
  if (DataSet() && DataSet()->ControlsDisabled()) return true;
  const TnmqClientDataSet *cds = nmqClientDataSet();
  // Locked also when the client dataset holds at least one Lock.
  return cds && cds->LockCount() >= 1;
}

void TnmqDatasource::lockDataset() {
  if (TnmqClientDataSet *cds = nmqClientDataSet()) cds->Lock();
}

void TnmqDatasource::unlockDataset() {
  if (TnmqClientDataSet *cds = nmqClientDataSet()) cds->Unlock();
}

bool TnmqDatasource::HasData() const {
  // A row being inserted counts as data even while RecordCount is still 0.
  return isActive() && (inEditState(DataSet()) || DataSet()->RecordCount() > 0);
}

int TnmqDatasource::RecordCount() {
  // -1 marks an inactive datasource and is never a row count.
  if (!isActive()) return -1;
  if (dataMode_ == 1 || dataMode_ == 2)
    // A forward-only read holds only the rows ahead of the cursor: its own
    // count is not the size of the result.
    return directRecordCount(DataSet()->IsUniDirectional() ? -1 : DataSet()->RecordCount());
  return DataSet()->RecordCount();
}

bool TnmqDatasource::HasChanges() {
  if (TClientDataSet *cds = clientDataSet()) {
    // A pending edit is posted first so that it shows up in ChangeCount; without a client dataset,
    // only an unposted edit counts.
    post();
    return cds->ChangeCount() > 0;
  }
  return DataSet() && inEditState(DataSet());
}

bool TnmqDatasource::insert() {
  // Exceptions from Insert and Append are not caught here.
  if (!isActive() || isReadOnly()) return false;
  DataSet()->Insert();
  return true;
}

bool TnmqDatasource::append() {
  if (!isActive() || isReadOnly()) return false;
  DataSet()->Append();
  return true;
}

bool TnmqDatasource::locate(const QString &name, const Variant &value) {
  return locateFieldValue(DataSet(), name, value);
}

bool TnmqDatasource::findkey(const TKeyValues &keyValues) {
  try {
    if (TClientDataSet *cds = clientDataSet()) return cds->FindKey(keyValues);
    // Without a client dataset the user is told, and the result is false.
    showInfo(QStringLiteral("Keine Findkey-dataset"));
    return false;
  } catch (const Exception &e) {
    report(e, QStringLiteral("TnmqDatasource.findkey"));
    return false;
  }
}

bool TnmqDatasource::findkeyValue(const Variant &value) { return findkey(TKeyValues(value)); }

bool TnmqDatasource::emptyDataset() {
  if (!isActive()) return false;
  TClientDataSet *cds = clientDataSet();
  if (!cds) raiseClientOnly(QStringLiteral("emptyDataset"));
  cds->EmptyDataSet();
  return true;
}

void TnmqDatasource::ResetState() {
  resetDataset(DataSet(), false);
  tableName_.clear();
  clientDeletedFilter_.clear();
  // The filter list is emptied without FilterSync or an event; resetDataset has already cleared
  // the dataset's own filter.
  filterList_.Clear();
}

// ---- Index -----------------------------------------------------------------------------

void TnmqDatasource::setIndex(const QString &fieldNames) {
  TClientDataSet *cds = clientDataSet();
  if (!cds) raiseClientOnly(QStringLiteral("setIndex"));
  // Only one level is saved: a second setIndex overwrites what resetIndex would restore.
  savedIndexName_ = cds->IndexName();
  savedIndexFieldNames_ = cds->IndexFieldNames();
  setIndexFields(fieldNames);
}

void TnmqDatasource::setIndexFields(const QString &fieldNames) {
  TClientDataSet *cds = clientDataSet();
  if (!cds) raiseClientOnly(QStringLiteral("setIndexFields"));
  // The names are compared case-insensitively, and an unchanged index is not set again.
  if (cds->IndexFieldNames().toUpper() == fieldNames.toUpper()) return;
  try {
    cds->SetIndexFieldNames(fieldNames);
  } catch (const Exception &e) {
    report(e, QStringLiteral("TnmqDatasource.setIndexFields"));
    // Field names the dataset rejects are reported and leave no index.
    cds->SetIndexFieldNames(QString());
  }
}

void TnmqDatasource::resetIndex() {
  TClientDataSet *cds = clientDataSet();
  if (!cds) raiseClientOnly(QStringLiteral("resetIndex"));
  // A saved index name wins; the saved field names are restored only when no name was saved.
  if (savedIndexName_.trimmed().isEmpty())
    setIndexFields(savedIndexFieldNames_);
  else if (cds->IndexName() != savedIndexName_)
    cds->SetIndexName(savedIndexName_);
}

// ---- Saved positions ---------------------------------------------------------------------

void TnmqDatasource::saveID(const QString &name) {
  if (!isActive()) {
    LogInternalWarning(QStringLiteral("TnmqDatasource.saveID : DataSource nicht aktiv"));
    return;
  }
  try {
    const QString value = asString(name);
    // The two arrays work as a stack indexed by savedIdCount_ and grow by three spare slots when
    // full: count 0 and size 0 give size 3.
    if (int(savedIdNames_.size()) < savedIdCount_ + 1 || int(savedIdValues_.size()) < savedIdCount_ + 1) {
      savedIdNames_.resize(size_t(savedIdCount_ + 3));
      savedIdValues_.resize(size_t(savedIdCount_ + 3));
    }
    savedIdNames_[size_t(savedIdCount_)] = name;
    savedIdValues_[size_t(savedIdCount_)] = value;
    ++savedIdCount_;
  } catch (const Exception &e) {
    report(e, QStringLiteral("TnmqDatasource.saveID"));
  }
}

bool TnmqDatasource::resetID() {
  if (!isActive()) {
    LogInternalWarning(QStringLiteral("TnmqDatasource.resetID : DataSource nicht aktiv"));
    return false;
  }
  // The stack is popped before the check, so a pop on an empty stack is clamped back to 0 and
  // logged.
  --savedIdCount_;
  if (savedIdCount_ < 0) {
    savedIdCount_ = 0;
    LogInternalWarning(
        QStringLiteral("TnmqDatasource.resetID : inkonsistenter SaveID-Stack, StackZaehler ist negativ !!"));
    return false;
  }
  // The row is found again by the saved field's text value, and the result is the locate result.
  return locateFieldText(DataSet(), savedIdNames_[size_t(savedIdCount_)], savedIdValues_[size_t(savedIdCount_)]);
}

TnmqRowsWalk::TnmqRowsWalk(TnmqDatasource *datasource)
    : datasource_(datasource), pending_(std::uncaught_exceptions()) {
  // The dataset must exist. saveRecno writes the datasource's single savedRecno_, so a nested walk
  // overwrites the outer walk's position.
  datasource_->DataSet()->DisableControls();
  datasource_->saveRecno();
}

// Not noexcept, so a failure while restoring the position can leave on a normal exit.
TnmqRowsWalk::~TnmqRowsWalk() noexcept(false) {
  // The controls come back after the position, on every path.
  struct EnableAtLast {
    TDataSet *dataSet;
    ~EnableAtLast() { dataSet->EnableControls(); }
  } enable{datasource_->DataSet()};
  // The same count of exceptions in flight as at construction means the walk ends normally, and
  // any exception may propagate.
  if (std::uncaught_exceptions() == pending_) {
    datasource_->resetRecno();
    return;
  }
  // During unwinding, a second exception would end the program, so it is swallowed.
  try {
    datasource_->resetRecno();
  } catch (...) {
  }
}

void TnmqDatasource::saveRecno() {
  // -1 marks no saved position, used when the dataset is inactive or RecNo fails.
  savedRecno_ = -1;
  try {
    if (isActive()) savedRecno_ = DataSet()->RecNo();
  } catch (const Exception &e) {
    report(e, QStringLiteral("TnmqDatasource.saveRecno"));
  }
}

bool TnmqDatasource::resetRecno() {
  try {
    // A position of 0 or less, a missing dataset, or a position past the current end is not
    // restored: saved 10 with 8 rows left returns false.
    if (savedRecno_ <= 0 || !DataSet() || DataSet()->RecordCount() < savedRecno_) return false;
    DataSet()->SetRecNo(savedRecno_);
    return true;
  } catch (const Exception &e) {
    report(e, QStringLiteral("TnmqDatasource.resetRecno"));
    return false;
  }
}
