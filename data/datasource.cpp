// TnmqDatasource: construction, properties, the last-request texts, the
// remote server and the borrowed dataset.
#include "data/datasource.h"

#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/direct_dataset.h"
#include "data/sql_surgery.h"
#include "foundation/file_names.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"

// Each filter item owns its field-name list and its value list.
TnmqFilterItem::TnmqFilterItem()
    : FieldNames(std::make_unique<TStringList>()), Values(std::make_unique<TStringList>()) {}
TnmqFilterItem::~TnmqFilterItem() = default;

// The datasource refilters only while the standard parameters are enabled and attached to one.
void TnmqStandardFieldParams::SetShowDeleted(bool on) {
  showDeleted_ = on;
  if (Enabled && datasource_) datasource_->FilterSync();
}

void TnmqStandardFieldParams::SetShowInactive(bool on) {
  showInactive_ = on;
  if (Enabled && datasource_) datasource_->FilterSync();
}

// Copies every setting except the owning datasource. The show flags are copied directly, so no
// FilterSync runs. A null source changes nothing.
void TnmqStandardFieldParams::Assign(const TnmqStandardFieldParams *source) {
  if (!source) return;
  Enabled = source->Enabled;
  HasFieldID = source->HasFieldID;
  HasFieldSID = source->HasFieldSID;
  HasFieldDeleted = source->HasFieldDeleted;
  HasFieldLfdNr = source->HasFieldLfdNr;
  CheckSystemFields = source->CheckSystemFields;
  showDeleted_ = source->showDeleted_;
  showInactive_ = source->showInactive_;
  FBFilterActive = source->FBFilterActive;
  MDFilterActive = source->MDFilterActive;
  ZBFilterActive = source->ZBFilterActive;
  FB = source->FB;
  LfdNrActive = source->LfdNrActive;
  FieldNameLfdNr = source->FieldNameLfdNr;
}

// The standard field parameters are created with this datasource as their owner, so their setters
// can call FilterSync on it.
TnmqDatasource::TnmqDatasource(QObject *owner)
    : TDataSource(owner),
      standardFieldParams_(std::make_unique<TnmqStandardFieldParams>(this)),
      mainTableParams_(std::make_unique<TnmqMainTableParams>()),
      sqlParams_(std::make_unique<TStringList>()) {}

// Clears the filter list and frees the number-range dataset first. An owned dataset is detached
// before it is deleted, so the datasource never refers to a dataset being destroyed.
TnmqDatasource::~TnmqDatasource() {
  filterList_.Clear();
  numberRangeDataSet_.reset();
  if (ownsDataSet_) {
    TDataSet *own = DataSet();
    SetDataSet(nullptr);
    delete own;
  }
}

// ---- Helpers -----------------------------------------------------------------

TClientDataSet *TnmqDatasource::clientDataSet() const { return qobject_cast<TClientDataSet *>(DataSet()); }

TnmqClientDataSet *TnmqDatasource::nmqClientDataSet() const {
  return qobject_cast<TnmqClientDataSet *>(DataSet());
}

bool TnmqDatasource::isActive() const { return DataSet() && DataSet()->Active(); }

void TnmqDatasource::report(const Exception &e, const QString &place) const {
  ReportException(e, this, place);
}

// Throws an Exception whose message names the operation and the component path.
void TnmqDatasource::raiseClientOnly(const QString &operation) const {
  throw Exception(QStringLiteral("TnmqDatasource.") + operation +
                  QStringLiteral(": nur fuer ClientDataset implementiert ") + ComponentPath(this));
}

// ---- Properties ----------------------------------------------------------------

QString TnmqDatasource::GetTableName() const {
  // An explicit table name wins. In data mode 0 the name comes from the client dataset's command
  // text; in other modes it comes from the direct SQL, and is empty when there is none.
  if (!tableName_.isEmpty()) return tableName_;
  if (dataMode_ == 0) {
    if (const TClientDataSet *cds = clientDataSet()) return sqlGetFromTable(cds->CommandText(), 1, false);
    return {};
  }
  if (directSql_.trimmed().isEmpty()) return {};
  return sqlGetFromTable(directSql_, 1, false);
}

void TnmqDatasource::SetnmqCacheControl(TnmqCacheControl *control) {
  cacheControl_ = control;
  if (TnmqClientDataSet *cds = nmqClientDataSet()) cds->SetCacheControl(control);
}

QString TnmqDatasource::GetnmqKeyField() {
  // Once found, the key column is kept; while it stays blank, every call logs the warning again.
  if (keyField_.trimmed().isEmpty() && !TableName().isEmpty()) keyField_ = tableKeyColumn(TableName());
  if (keyField_.trimmed().isEmpty())
    LogInternalWarning(QStringLiteral("GetnmqKeyField : KeyField nicht ermittelbar : TableName : '") +
                       TableName() + QStringLiteral("'"));
  return keyField_;
}

// ---- Last request ------------------------------------------------------------------

QString TnmqDatasource::internLast(QString (TnmqClientDataSet::*get)() const) const {
  // Only a TnmqClientDataSet keeps the last-request texts; other datasets read as empty and ignore
  // writes.
  const TnmqClientDataSet *cds = nmqClientDataSet();
  return cds ? (cds->*get)() : QString();
}

void TnmqDatasource::setInternLast(void (TnmqClientDataSet::*set)(const QString &), const QString &text) {
  if (TnmqClientDataSet *cds = nmqClientDataSet()) (cds->*set)(text);
}

QString TnmqDatasource::GetInternLastInfo() const { return internLast(&TnmqClientDataSet::InternLastInfo); }
void TnmqDatasource::SetInternLastInfo(const QString &text) {
  setInternLast(&TnmqClientDataSet::SetInternLastInfo, text);
}
QString TnmqDatasource::GetInternLastInfo2() const { return internLast(&TnmqClientDataSet::InternLastInfo2); }
void TnmqDatasource::SetInternLastInfo2(const QString &text) {
  setInternLast(&TnmqClientDataSet::SetInternLastInfo2, text);
}
QString TnmqDatasource::GetInternLastInfo3() const { return internLast(&TnmqClientDataSet::InternLastInfo3); }
void TnmqDatasource::SetInternLastInfo3(const QString &text) {
  setInternLast(&TnmqClientDataSet::SetInternLastInfo3, text);
}
void TnmqDatasource::SetInternLastSQL(const QString &text) {
  setInternLast(&TnmqClientDataSet::SetInternLastSQL, text);
}

// Without a client dataset the result is empty in data mode 0, the prepared SQL for a direct
// dataset, and an internal error for any other dataset class.
QString TnmqDatasource::GetInternLastSQL() const {
  if (const TnmqClientDataSet *cds = nmqClientDataSet()) return cds->InternLastSQL();
  if (dataMode_ == 0) return {};
  if (dynamic_cast<InmqDirectDataSet *>(DataSet())) return preparedSql_;
  LogInternalError(QStringLiteral("GetInternLastSQL: unerwarete Dataset-Klasse: ") + ComponentPath(DataSet()));
  return {};
}

bool TnmqDatasource::GetUseServerCursor() const {
  const TnmqClientDataSet *cds = nmqClientDataSet();
  // False when the dataset is not a client dataset.
  return cds && cds->UseServerCursor();
}

void TnmqDatasource::SetUseServerCursor(bool on) {
  if (TnmqClientDataSet *cds = nmqClientDataSet()) cds->SetUseServerCursor(on);
}

// ---- Remote server and borrowed datasets ----------------------------------------------

void TnmqDatasource::SetRemoteServer(TnmqCustomConnection *server, const QString &providerName) {
  // connection_ is always stored, and the client dataset receives it as well; a blank provider
  // name keeps the provider already set.
  connection_ = server;
  if (TnmqClientDataSet *cds = nmqClientDataSet()) {
    cds->SetRemoteServer(server);
    if (!providerName.trimmed().isEmpty()) cds->SetProviderName(providerName);
  }
}

TLocalConnection *TnmqDatasource::GetRemoteServer() const {
  // The client dataset's server takes precedence over the stored connection_.
  if (const TnmqClientDataSet *cds = nmqClientDataSet()) return cds->RemoteServer();
  return connection_;
}

void TnmqDatasource::setDataset(TnmqDatasource *other) {
  // Only the first borrowing saves the datasource's own dataset, so after several setDataset calls
  // restoreDataset still returns to the original.
  if (!hasSavedDataSet_) {
    savedDataSet_ = DataSet();
    hasSavedDataSet_ = true;
  }
  SetDataSet(other ? other->DataSet() : nullptr);
  // A mode-0 source lends only its dataset. For other modes the dataset is already switched before
  // the open check, so a closed source leaves it attached but without its direct state.
  if (!other || other->dataMode_ == 0) return;
  if (!other->isActive()) {
    LogInternalError(
        QStringLiteral("TnmqDatasource.setDataset: Umhaengen einer nicht offenen Datenmenge nicht erlaubt"));
    return;
  }
  // Copies the direct-mode state, so GetTableName and GetInternLastSQL answer as they do on the
  // source.
  dataMode_ = other->dataMode_;
  directSql_ = other->directSql_;
  preparedSql_ = other->preparedSql_;
  prepareSwitch_ = other->prepareSwitch_;
  rowCountCache_ = other->rowCountCache_;
}

void TnmqDatasource::restoreDataset() {
  // Without a saved dataset, the datasource is left with none; clearing the flag lets the next
  // setDataset save again.
  SetDataSet(hasSavedDataSet_ ? savedDataSet_.data() : nullptr);
  savedDataSet_ = nullptr;
  hasSavedDataSet_ = false;
}
