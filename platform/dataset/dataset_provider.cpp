// TDataSetProvider: filling a client dataset from the query, and writing a
// Delta back with bound INSERT, UPDATE and DELETE statements in one
// transaction.
#include "platform/dataset/dataset_provider.h"

#include "platform/dataset/cell_convert.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/delta_rows.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/record_store.h"
#include "platform/db/db_driver.h"

#include <string>
#include <unordered_map>

namespace {

// Raised when there is no query to read from, or the query has no connection to write through.
const QString kNoProvider = QStringLiteral("Missing data provider or data packet");
// Raised by Write when an UPDATE or DELETE affects no row. Its WHERE clause compares the row's
// original key values, so a row that was changed or removed meanwhile matches nothing.
const QString kNotFound = QStringLiteral("Datensatz nicht gefunden oder von einem anderen Benutzer geändert");
// The savepoint name, used only when the caller already holds a transaction: it is set in
// ApplyTransaction's constructor and rolled back to in Undo.
const QString kSavepoint = QStringLiteral("NMQ_APPLY");

// How a field takes part in a statement.
enum Role : char { kSet = 1, kKey = 2, kKeyNull = 4 };

}  // namespace

TDataSetProvider::TDataSetProvider(QObject *owner) : QObject(owner) {}

TDataSetProvider::~TDataSetProvider() = default;

// Without a handler the input comes back unchanged.
Variant TDataSetProvider::DataRequest(const Variant &input) {
  return OnDataRequest ? OnDataRequest(this, input) : input;
}

// ---- Reading ------------------------------------------------------------------

int TDataSetProvider::GetRecords(TClientDataSet *target) {
  // Opens the query, gives the target a copy of its field definitions (with precision and each
  // field's read-only flag), builds the store and copies the provider flags by field name. It then
  // fetches the rows and closes the query, whether this succeeds or fails. It answers the number
  // of rows fetched.
  TDriverQuery *query = dataSet_;
  if (!query) throw EDatabaseError(kNoProvider);
  // The client's command text replaces the SQL only when poAllowCommandText is set and that text
  // is not empty.
  if (options_.Contains(poAllowCommandText) && !target->CommandText().isEmpty())
    query->SetSQLText(target->CommandText());
  if (target->Params().Count() > 0) query->Params().AssignValues(target->Params());
  query->OpenForProvider();
  int rows = 0;
  try {
    // Cleared first so the target's definitions are exactly the query's, not added to those of an
    // earlier fetch.
    target->FieldDefs().Clear();
    for (const TFieldDef &def : query->FieldDefs()) {
      TFieldDef &copy = target->FieldDefs().Add(def.Name, def.DataType, def.Size, def.Required);
      copy.Precision = def.Precision;
      if (const TField *field = query->FindField(def.Name)) copy.ReadOnly = field->ReadOnly();
    }
    // Must come after the definitions are filled and before FetchInto adds rows, because it builds
    // the store's columns from them.
    target->PrepareStore();
    for (TField *field : target->Fields())
      if (const TField *source = query->FindField(field->FieldName()))
        field->SetProviderFlags(source->ProviderFlags());
    rows = query->FetchInto(target, *query->cursor_);
  } catch (...) {
    // Closes the query before rethrowing, so a failed fetch does not leave it open.
    query->Close();
    throw;
  }
  query->Close();
  if (OnGetData) {
    target->RebuildView();  // so the handler sees the rows
    OnGetData(this, target);
  }
  return rows;
}

// ---- Writing --------------------------------------------------------------------

// Builds, prepares once per shape, binds and runs the statements of a save.
class TDataSetProvider::Applier {
 public:
  Applier(TDeltaDataSet &delta, DbConnection &connection, const QString &table)
      : delta_(delta), connection_(connection), table_(table) {
    // Only data fields are collected, and their order fixes which character of a statement shape
    // belongs to which field.
    for (TField *field : delta_.Fields())
      if (field->FieldKind() == fkData) fields_.push_back(field);
  }

  // Writes the Delta's current row; raises EReconcileError when it fails.
  void Write(TUpdateKind kind) {
    // The shape is the kind's digit followed by one role digit per field, so rows that need the
    // same SQL share one prepared statement. Take fields ID (key), NAME (changed) and NOTE
    // (unchanged) under ukModify: the role digits are "210", values holds NAME's new value and
    // keys holds ID's original. Prepare turns this into UPDATE T SET NAME = :P0 WHERE ID = :P1.
    std::string shape(1, char('0' + kind));
    std::vector<DbValue> values, keys;
    bool hasKey = false;
    for (TField *field : fields_) {
      const Cell now = delta_.ReadCell(field);
      const Cell old = Original(field);
      char role = 0;
      const bool writable = field->ProviderFlags().Contains(pfInUpdate) && !field->ReadOnly();
      // An insert sets every writable field that is not NULL, and also a NULL one when the field
      // carries pfInsertNull.
      if (kind == ukInsert && writable && (!now.IsNull() || field->ProviderFlags().Contains(pfInsertNull)))
        role |= kSet;
      // An update sets only writable fields whose value differs from the original.
      if (kind == ukModify && writable && !(now == old)) role |= kSet;
      // Keys always use the original value. A NULL original becomes IS NULL with no parameter,
      // because = NULL would match no row.
      if (kind != ukInsert && field->ProviderFlags().Contains(pfInKey)) role |= old.IsNull() ? kKeyNull : kKey;
      hasKey = hasKey || (role & (kKey | kKeyNull));
      shape += char('0' + role);
      if (role & kSet) values.push_back(CellToDbValue(now, field->DataType()));
      if (role & kKey) keys.push_back(CellToDbValue(old, field->DataType()));
    }
    // An update or delete with no key field raises an EReconcileError instead of running a
    // statement.
    if (kind != ukInsert && !hasKey)
      throw EReconcileError(QStringLiteral("Keine Schlüsselfelder für das Speichern in %1 bekannt").arg(table_));
    // An insert or update with nothing to set returns without running anything; a delete always
    // runs.
    if (kind != ukDelete && values.empty()) return;  // nothing to write
    DbStatement &statement = Prepare(shape, kind);
    int index = 0;
    // Values are bound before keys, the same order in which Prepare numbers its :P marks.
    for (const DbValue &v : values) statement.bindValue(index++, v);
    for (const DbValue &v : keys) statement.bindValue(index++, v);
    if (!statement.execute()) {
      const DbError &e = statement.lastError();
      throw EReconcileError(e.text, e.code);
    }
    // An insert is not checked for affected rows.
    if (kind != ukInsert && statement.rowsAffected() == 0) throw EReconcileError(kNotFound);
  }

  // The database's current form of the row, by its key, for reconciling;
  // empty when it cannot be read.
  std::vector<Cell> ReadCurrent(TUpdateKind kind) {
    // Reads the row back by its key fields. An inserted row has no original, so its current values
    // serve as the key. Each field of the answer is matched to a result column by case-insensitive
    // name; fields with no such column keep an empty Cell. The answer is empty when no field is a
    // key, or when prepare, execute or reading the first row fails.
    QStringList where;
    std::vector<DbValue> keys;
    for (TField *field : fields_) {
      if (!field->ProviderFlags().Contains(pfInKey)) continue;
      const Cell key = kind == ukInsert ? delta_.ReadCell(field) : Original(field);
      if (key.IsNull()) {
        where.append(field->FieldName() + QStringLiteral(" IS NULL"));
      } else {
        where.append(field->FieldName() + QStringLiteral(" = :K") + QString::number(keys.size()));
        keys.push_back(CellToDbValue(key, field->DataType()));
      }
    }
    if (where.isEmpty()) return {};
    auto statement =
        connection_.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table_, where.join(QStringLiteral(" AND "))));
    if (!statement) return {};
    // Bound by position, and the :K numbers were given in that same order.
    for (int i = 0; i < int(keys.size()); ++i) statement->bindValue(i, keys[size_t(i)]);
    if (!statement->execute() || !statement->next()) return {};
    std::vector<Cell> cells(fields_.size());
    for (int i = 0; i < statement->columnCount(); ++i) {
      const QString name = statement->column(i).name;
      for (size_t f = 0; f < fields_.size(); ++f)
        if (fields_[f]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
          cells[f] = DbValueToCell(statement->value(i), fields_[f]->DataType());
    }
    return cells;
  }

 private:
  Cell Original(const TField *field) const {
    const int r = delta_.CurrentIndex();
    // Without a current row (index -1) a null row pointer goes to RowCell.
    const char *original = r >= 0 ? delta_.rows_->originals[size_t(r)] : nullptr;
    return delta_.RowCell(original, field);
  }

  DbStatement &Prepare(const std::string &shape, TUpdateKind kind) {
    // The first lookup of a shape adds an empty slot, which is filled below.
    auto &slot = cache_[shape];
    if (slot) return *slot;
    QStringList set, where;
    int index = 0;
    for (size_t f = 0; f < fields_.size(); ++f)
      if ((shape[f + 1] - '0') & kSet) set.append(fields_[f]->FieldName());
    QStringList setParts, marks;
    for (const QString &name : set) {
      // The :P numbering runs on from the SET marks into the key marks, matching the binding order
      // in Write.
      const QString mark = QStringLiteral(":P") + QString::number(index++);
      setParts.append(name + QStringLiteral(" = ") + mark);
      marks.append(mark);
    }
    for (size_t f = 0; f < fields_.size(); ++f) {
      const int role = shape[f + 1] - '0';
      if (role & kKey)
        where.append(fields_[f]->FieldName() + QStringLiteral(" = :P") + QString::number(index++));
      else if (role & kKeyNull)
        where.append(fields_[f]->FieldName() + QStringLiteral(" IS NULL"));
    }
    QString sql;
    const QString whereText = where.join(QStringLiteral(" AND "));
    switch (kind) {
      case ukInsert:
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_, set.join(QStringLiteral(", ")),
                                                                    marks.join(QStringLiteral(", ")));
        break;
      case ukModify:
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_, setParts.join(QStringLiteral(", ")), whereText);
        break;
      case ukDelete:
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, whereText);
        break;
    }
    slot = connection_.prepare(sql);
    if (!slot) {
      const DbError &e = connection_.lastError();
      // Removes the empty slot before raising, so no null statement stays in the cache.
      cache_.erase(shape);
      throw EReconcileError(e.text, e.code);
    }
    return *slot;
  }

  TDeltaDataSet &delta_;
  DbConnection &connection_;
  QString table_;
  std::vector<TField *> fields_;
  std::unordered_map<std::string, std::unique_ptr<DbStatement>> cache_;
};

namespace {

// The save's own transaction, or a savepoint inside the caller's.
class ApplyTransaction {
 public:
  explicit ApplyTransaction(DbConnection &connection) : connection_(connection) {
    own_ = !connection_.inTransaction();
    // A transaction is begun only when none is open; otherwise a savepoint is set inside the
    // caller's transaction.
    const bool ok = own_ ? connection_.beginTransaction() : connection_.execute(savepointSql());
    if (!ok) throw EDatabaseError(connection_.lastError().text);
  }
  ~ApplyTransaction() {
    // Undoes the save if neither Undo nor Keep ran, for example when an exception leaves
    // ApplyDelta.
    if (open_) Undo();
  }
  void Undo() {
    // open_ is cleared first so the destructor never undoes a second time.
    open_ = false;
    // Inside the caller's transaction only the work since the savepoint is undone, and the
    // caller's transaction stays open.
    if (own_)
      connection_.rollback();
    else
      connection_.execute(connection_.dialect() == DbDialect::MsSql
                              ? QStringLiteral("ROLLBACK TRANSACTION ") + kSavepoint
                              : QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
  }
  void Keep() {
    open_ = false;
    // Inside the caller's transaction nothing is committed: the changes remain part of that
    // transaction. If the commit fails, the error text is taken before the rollback, and then
    // raised.
    if (own_ && !connection_.commit()) {
      const QString text = connection_.lastError().text;
      connection_.rollback();
      throw EDatabaseError(text);
    }
  }

 private:
  QString savepointSql() const {
    return connection_.dialect() == DbDialect::MsSql ? QStringLiteral("SAVE TRANSACTION ") + kSavepoint
                                                     : QStringLiteral("SAVEPOINT ") + kSavepoint;
  }
  DbConnection &connection_;
  bool own_ = true;
  bool open_ = true;
};

}  // namespace

// Applies every row of the Delta inside one transaction or savepoint. For each row,
// BeforeUpdateRecord may write the row itself by setting applied. A failed row is recorded, its
// database form is read back, and reconcile chooses the action. A negative maxErrors means no
// limit. With maxErrors 0, the first failure gives errors 1 > 0, which stops the loop and undoes
// everything.
TDataSetProvider::ApplyResult TDataSetProvider::ApplyDelta(TDeltaDataSet &delta, int maxErrors,
                                                           const ReconcileCallback &reconcile) {
  TDriverQuery *query = dataSet_;
  if (!query || !query->Connection()) throw EDatabaseError(kNoProvider);
  DbConnection &connection = *query->Connection();
  const QString table = query->UpdatingTable();
  if (table.isEmpty()) throw EDatabaseError(QStringLiteral("Tabellenname für das Speichern nicht gefunden"));

  // Key columns known to the dictionary join the keys the fields carry.
  const QStringList keys = query->KeyFieldNames(table);
  // Key names from the table are compared with the upper-cased field names, and matching fields
  // get pfInKey on top of the flags they already carry.
  for (TField *field : delta.Fields())
    if (keys.contains(field->FieldName().toUpper()))
      field->SetProviderFlags(field->ProviderFlags() + TProviderFlags{pfInKey});

  const int count = delta.RecordCount();
  ApplyResult result;
  // Rows the loop never reaches stay Pending, and rows that do not fail keep the action raSkip.
  result.outcomes.assign(size_t(count), RowOutcome::Pending);
  result.actions.assign(size_t(count), raSkip);
  Applier applier(delta, connection, table);
  ApplyTransaction transaction(connection);
  for (int r = 0; r < count; ++r) {
    // RecNo is 1-based.
    delta.SetRecNo(r + 1);
    const TUpdateKind kind = delta.UpdateKind();
    try {
      bool applied = false;
      if (BeforeUpdateRecord) BeforeUpdateRecord(this, query, &delta, kind, applied);
      // Posts an edit the handler left open, before the row is written.
      if (delta.State() == dsEdit || delta.State() == dsInsert) delta.Post();
      if (!applied) applier.Write(kind);
      result.outcomes[size_t(r)] = RowOutcome::Applied;
    } catch (const Exception &e) {
      if (delta.State() == dsEdit || delta.State() == dsInsert) delta.Cancel();
      const auto *reconcileError = dynamic_cast<const EReconcileError *>(&e);
      // Any other Exception becomes an EReconcileError that carries its message.
      const EReconcileError error = reconcileError ? *reconcileError : EReconcileError(e.Message());
      result.outcomes[size_t(r)] = RowOutcome::Failed;
      ++result.errors;
      // The database's current form of the row is stored before the callback runs.
      delta.rows_->cur[size_t(r)] = applier.ReadCurrent(kind);
      result.actions[size_t(r)] = reconcile(error, kind);
      if (maxErrors >= 0 && result.errors > maxErrors) {
        result.undone = true;
        break;
      }
      // raAbort stops the loop without undoing: rows already written are kept, and the rest stay
      // Pending.
      if (result.actions[size_t(r)] == raAbort) break;
    }
  }
  if (result.undone)
    transaction.Undo();
  else
    transaction.Keep();
  return result;
}
