// TClientDataSet and its Delta: the provider link, the change log, the
// save through the provider with its reconcile actions, sort orders.
#include "platform/dataset/client_dataset.h"

#include "platform/dataset/cell_convert.h"
#include "platform/dataset/dataset_provider.h"
#include "platform/dataset/delta_rows.h"
#include "platform/dataset/local_connection.h"
#include "platform/dataset/record_store.h"

namespace {

// Raised by DataRequest, InternalOpen and ApplyUpdates when AppServer() finds no provider, and by
// the Delta's InternalOpen when it has no client dataset.
const QString kNoProvider = QStringLiteral("Missing data provider or data packet");

}  // namespace

// ---- TClientDataSet ------------------------------------------------------------

TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) { SetLogChangesEnabled(true); }

TClientDataSet::~TClientDataSet() = default;

// Clearing appServer_ makes AppServer() resolve again from the new server. A provider set directly
// with SetAppServer is dropped as well. Setting the same server keeps the cached provider.
void TClientDataSet::SetRemoteServer(TLocalConnection *server) {
  if (server == remoteServer_) return;
  remoteServer_ = server;
  appServer_ = nullptr;
}

void TClientDataSet::SetProviderName(const QString &name) {
  if (name == providerName_) return;
  providerName_ = name;
  appServer_ = nullptr;
}

void TClientDataSet::SetAppServer(TDataSetProvider *provider) { appServer_ = provider; }

// The lookup runs only when nothing is cached, a server is set and the name is non-empty. The
// result is cached in the mutable QPointer, which turns null once that provider object is
// destroyed, so the next call resolves again.
TDataSetProvider *TClientDataSet::AppServer() const {
  if (!appServer_ && remoteServer_ && !providerName_.isEmpty())
    appServer_ = remoteServer_->GetProvider(providerName_);
  return appServer_.data();
}

Variant TClientDataSet::DataRequest(const Variant &data) {
  TDataSetProvider *provider = AppServer();
  if (!provider) throw EDatabaseError(kNoProvider);
  return provider->DataRequest(data);
}

// In create mode no provider is needed. Field definitions come from the fkData fields only when
// none exist yet, and PrepareStore leaves the store empty.
void TClientDataSet::InternalOpen() {
  if (createMode_) {
    if (FieldDefs().Count() == 0) {
      for (const TField *field : Fields())
        if (field->FieldKind() == fkData) FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
    }
    PrepareStore();
    return;
  }
  // Checked here because DoGetRecords calls AppServer() without a null test. The count it answers
  // becomes DeliveredRecordCount.
  if (!AppServer()) throw EDatabaseError(kNoProvider);
  delivered_ = DoGetRecords();
}

int TClientDataSet::DoGetRecords() { return AppServer()->GetRecords(this); }

// Closing destroys the Delta, so any pointer got from Delta() is invalid afterwards.
void TClientDataSet::InternalClose() {
  delete delta_;
  delta_ = nullptr;
}

// createMode_ is true only around Open, so InternalOpen takes the empty-store branch. It is reset
// on failure too, so later Opens go to the provider again.
void TClientDataSet::CreateDataSet() {
  Close();
  createMode_ = true;
  try {
    Open();
  } catch (...) {
    createMode_ = false;
    throw;
  }
  createMode_ = false;
}

// Cancel drops an edit or insert in progress before the rows are cleared.
void TClientDataSet::EmptyDataSet() {
  CheckActive();
  Cancel();
  ClearRows();
  AfterRecordChange();
  DataEvent(deDataSetChange);
}

// A refetch would lose logged changes, so it is refused while any exist.
void TClientDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  if (ChangeCount() > 0) throw EDatabaseError(QStringLiteral("Must apply updates before refreshing data"));
  TDataSet::Refresh();
}

// ---- Sort orders -----------------------------------------------------------------

void TClientDataSet::SetIndexFieldNames(const QString &names) {
  // Clearing indexName_ makes IndexFieldNames report these names again instead of an empty text.
  indexName_.clear();
  SetSortFields(names);
}

// Names match case-insensitively and the first matching definition wins. The definition's own
// spelling is kept. indexName_ is set only after SetSortFields returns, so a failure leaves the
// old name.
void TClientDataSet::SetIndexName(const QString &name) {
  if (name.isEmpty()) {
    indexName_.clear();
    SetSortFields(QString());
    return;
  }
  for (const TIndexDef &def : indexDefs_) {
    if (def.Name.compare(name, Qt::CaseInsensitive) != 0) continue;
    SetSortFields(def.Fields);
    indexName_ = def.Name;
    return;
  }
  throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(name));
}

// Uses the leading sort fields, one per key value. With SortFields "Name;City;Zip" and two values,
// Locate searches "Name;City". Three values with two sort fields raise.
bool TClientDataSet::FindKey(const TKeyValues &keyValues) {
  const QStringList names = SortFields().split(u';', Qt::SkipEmptyParts);
  if (names.isEmpty() || keyValues.Count() > names.size())
    throw EDatabaseError(QStringLiteral("No index currently active"));
  return Locate(names.mid(0, keyValues.Count()).join(u';'), keyValues, {});
}

// ---- Change log -------------------------------------------------------------------

int TClientDataSet::ChangeCount() const { return Active() ? Store().ChangeCount() : 0; }

// The view is rebuilt because the merged store now holds the current rows as originals.
void TClientDataSet::MergeChangeLog() {
  CheckActive();
  CheckBrowseMode();
  Store().MergeAll();
  RebuildView();
}

// The view is rebuilt because reverting removes inserted rows and brings deleted rows back.
void TClientDataSet::CancelUpdates() {
  CheckActive();
  Cancel();
  Store().RevertAll();
  RebuildView();
  AfterRecordChange();
  DataEvent(deDataSetChange);
}

// Row 0 means there is no current row. An unlogged row returns without any data event.
void TClientDataSet::RevertRecord() {
  CheckActive();
  Cancel();
  const quint32 row = CurrentRow();
  if (!row || !Store().FindChange(row)) return;
  Store().Revert(row);
  RebuildView();
  AfterRecordChange();
  DataEvent(deDataSetChange);
}

// Each call deletes the previous Delta. The client must be set before Open, because the Delta's
// InternalOpen reads this dataset's store and raises without it.
TDeltaDataSet *TClientDataSet::BuildDelta() {
  delete delta_;
  delta_ = new TDeltaDataSet(this);
  delta_->setObjectName(QStringLiteral("Delta"));
  delta_->rows_->client = this;
  delta_->Open();
  return delta_;
}

TDataSet *TClientDataSet::Delta() {
  CheckActive();
  CheckBrowseMode();
  return BuildDelta();
}

// Cells are written by column position, matching this dataset's store columns, which the Delta
// mirrors one to one.
char *TClientDataSet::RowFromCells(const std::vector<Cell> &cells) {
  RowWriter &writer = Writer();
  writer.Begin();
  for (int col = 0; col < int(cells.size()); ++col) writer.Set(col, cells[size_t(col)]);
  return writer.Finish();
}

// With nothing logged the answer is 0 and no provider is needed. Results come back indexed by
// delta row. Applied rows are merged unless the provider undid the whole save. Failed rows get
// their recorded reconcile action. Pending rows stay logged. The view is rebuilt once at the end.
int TClientDataSet::ApplyUpdates(int maxErrors) {
  CheckActive();
  CheckBrowseMode();
  if (ChangeCount() == 0) return 0;
  TDataSetProvider *provider = AppServer();
  if (!provider) throw EDatabaseError(kNoProvider);
  TDeltaDataSet &delta = *BuildDelta();
  // Every failed row starts at raSkip, so raSkip is also the action when there is no handler.
  const auto reconcile = [&](const EReconcileError &e, TUpdateKind kind) {
    TReconcileAction action = raSkip;
    if (OnReconcileError) OnReconcileError(&delta, e, kind, action);
    return action;
  };
  const TDataSetProvider::ApplyResult result = provider->ApplyDelta(delta, maxErrors, reconcile);
  for (int r = 0; r < int(result.outcomes.size()); ++r) {
    // Delta row r maps to clientIds[r], because the Delta's InternalOpen fills both in the same
    // loop.
    const quint32 id = delta.rows_->clientIds[size_t(r)];
    switch (result.outcomes[size_t(r)]) {
      case TDataSetProvider::RowOutcome::Applied:
        if (!result.undone) Store().Merge(id);
        break;
      case TDataSetProvider::RowOutcome::Failed:
        CarryOut(delta, r, result.actions[size_t(r)]);
        break;
      case TDataSetProvider::RowOutcome::Pending:
        break;
    }
  }
  RebuildView();
  AfterRecordChange();
  DataEvent(deDataSetChange);
  return result.errors;
}

// cur holds the database row given through SetCurValues. An empty vector means that row is
// unknown, which limits raMerge and raRefresh. raSkip and raAbort leave the change logged.
void TClientDataSet::CarryOut(TDeltaDataSet &delta, int deltaRow, TReconcileAction action) {
  RecordStore &store = Store();
  const quint32 id = delta.rows_->clientIds[size_t(deltaRow)];
  const auto &cur = delta.rows_->cur[size_t(deltaRow)];
  const bool known = !cur.empty();
  switch (action) {
    case raSkip:
    case raAbort:
      break;
    case raCancel:
      store.Revert(id);
      break;
    case raCorrect:
      // Delta store rows are numbered from 1, hence deltaRow + 1. This only applies while the
      // client row still has a current row.
      if (store.Row(id)) store.Replace(id, RecordStore::Copy(delta.Store().Row(quint32(deltaRow + 1))), true);
      break;
    case raMerge:
      if (known) store.SetOriginal(id, RowFromCells(cur));
      break;
    case raRefresh:
      store.Revert(id);
      if (!store.Row(id)) break;  // an insert: gone again
      if (known)
        store.Replace(id, RowFromCells(cur), false);
      else
        store.Remove(id, false);  // the database no longer has the row
      break;
  }
}

// ---- TDeltaDataSet ---------------------------------------------------------------


TDeltaDataSet::TDeltaDataSet(QObject *owner) : TDataSet(owner), rows_(std::make_unique<Rows>()) {}

TDeltaDataSet::~TDeltaDataSet() = default;

// Field definitions copy the client's store columns in order, so column c means the same field in
// both stores. SetCurValues, RowFromCells and raCorrect's row copy rely on this. Deleted rows load
// their original; other rows load their current row. Inserted rows have no original, and every cur
// starts empty.
void TDeltaDataSet::InternalOpen() {
  TClientDataSet *client = rows_->client;
  if (!client) throw EDatabaseError(kNoProvider);
  FieldDefs().Clear();
  for (int col = 0; col < client->Store().ColumnCount(); ++col) {
    const TField *field = client->ColumnField(col);
    TFieldDef &def = FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
    def.Precision = field->Precision();
  }
  PrepareStore();
  for (int col = 0; col < client->Store().ColumnCount(); ++col) {
    const TField *source = client->ColumnField(col);
    TField *field = ColumnField(col);
    field->SetProviderFlags(source->ProviderFlags());
    field->SetReadOnly(source->ReadOnly());
    field->SetDisplayLabel(source->DisplayLabel());
  }
  const RecordStore &store = client->Store();
  for (const quint32 id : store.LoggedIds()) {
    const TUpdateStatus status = store.Status(id);
    const char *current = status == usDeleted ? store.Original(id) : store.Row(id);
    LoadRow(RecordStore::Copy(current));
    rows_->clientIds.push_back(id);
    rows_->status.push_back(status);
    rows_->originals.push_back(status == usInserted ? nullptr : RecordStore::Copy(store.Original(id)));
    rows_->cur.emplace_back();
  }
}

// Store rows count from 1 in load order: row 1 is index 0, and no row gives -1.
int TDeltaDataSet::CurrentIndex() const {
  const quint32 row = CurrentRow();
  return row ? int(row) - 1 : -1;
}

TUpdateStatus TDeltaDataSet::UpdateStatus() const {
  const int r = CurrentIndex();
  return r < 0 ? usUnmodified : rows_->status[size_t(r)];
}

// Without a current row, and for usModified, the kind is ukModify.
TUpdateKind TDeltaDataSet::UpdateKind() const {
  const int r = CurrentIndex();
  if (r < 0) return ukModify;
  switch (rows_->status[size_t(r)]) {
    case usInserted: return ukInsert;
    case usDeleted: return ukDelete;
    default: return ukModify;
  }
}

// Unassigned for inserted rows, whose original is null, for fields of another dataset, and without
// a current row.
Variant TDeltaDataSet::FieldOldValue(const TField *field) const {
  const int r = CurrentIndex();
  if (r < 0 || field->DataSet() != this || !rows_->originals[size_t(r)]) return Variant();
  return CellToVariant(RowCell(rows_->originals[size_t(r)], field), field->DataType());
}

// Deleted rows never give a value. Inserted rows give every non-NULL cell. Other rows give only
// cells that differ from the original: an original "A" still "A" gives unassigned, "B" gives "B".
Variant TDeltaDataSet::FieldNewValue(const TField *field) const {
  const int r = CurrentIndex();
  if (r < 0 || field->DataSet() != this) return Variant();
  const Cell now = ReadCell(field);
  switch (rows_->status[size_t(r)]) {
    case usDeleted:
      return Variant();
    case usInserted:
      return now.IsNull() ? Variant() : CellToVariant(now, field->DataType());
    default:
      if (now == RowCell(rows_->originals[size_t(r)], field)) return Variant();
      return CellToVariant(now, field->DataType());
  }
}

// The column is found through the field definition's index and DefColumns. The value is unassigned
// until SetCurValues has filled this row.
Variant TDeltaDataSet::FieldCurValue(const TField *field) const {
  const int r = CurrentIndex();
  const auto &cur = r < 0 ? std::vector<Cell>() : rows_->cur[size_t(r)];
  const int col = field->Index() >= 0 ? DefColumns().at(size_t(FieldDefs().IndexOf(field->FieldName()))) : -1;
  if (cur.empty() || col < 0) return Variant();
  return CellToVariant(cur[size_t(col)], field->DataType());
}

// The whole row is rewritten with one cell replaced, in this Delta's store only. Without a current
// row or a matching definition, nothing happens.
void TDeltaDataSet::SetFieldNewValue(TField *field, const Variant &value) {
  const quint32 row = CurrentRow();
  const int col = FieldDefs().IndexOf(field->FieldName()) >= 0
                      ? DefColumns()[size_t(FieldDefs().IndexOf(field->FieldName()))]
                      : -1;
  if (!row || col < 0) return;
  RowWriter &writer = Writer();
  const RowReader reader = Store().Reader(row);
  writer.Begin();
  for (int c = 0; c < Store().ColumnCount(); ++c)
    writer.Set(c, c == col ? VariantToCell(value, field->DataType()) : reader.Read(c));
  Store().Replace(row, writer.Finish(), false);
}

// Values go by column position. Missing trailing values become NULL cells, so the stored vector
// always has one cell per column.
void TDeltaDataSet::SetCurValues(std::vector<Variant> values) {
  const int r = CurrentIndex();
  if (r < 0) return;
  std::vector<Cell> cells;
  for (int col = 0; col < Store().ColumnCount(); ++col)
    cells.push_back(col < int(values.size()) ? VariantToCell(values[size_t(col)], ColumnType(col)) : Cell());
  rows_->cur[size_t(r)] = std::move(cells);
}
