// TnmqClientDataSet and the small routines of field definitions and indexes.
#include "data/client_dataset.h"

#include <QMap>

#include "data/field_classes.h"
#include "data/reconcile_error.h"
#include "data/table_cache.h"
#include "foundation/message_output.h"
#include "foundation/nmq_string_list.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_search.h"
#include "platform/tobject.h"

namespace {

// The entry object of a callback list.
class TNotifyEventStorer : public TObject {
 public:
  // Wraps a callback so the sorted string list can own it as the object of its key.
  explicit TNotifyEventStorer(const TNotifyEvent &callBack) : CallBack(callBack) {}
  TNotifyEvent CallBack;
};

// Separates the fields of a multi-field key, and the key values handed to the table cache.
const QString kSemicolon = QStringLiteral(";");

}  // namespace

// Every dataset sends refused rows to cdsReconcileError unless a caller replaces the handler.
TnmqClientDataSet::TnmqClientDataSet(QObject *owner) : TClientDataSet(owner) {
  OnReconcileError = &cdsReconcileError;
}

TnmqClientDataSet::~TnmqClientDataSet() = default;

// ---- Callback lists ----

void TnmqClientDataSet::addCallBack(std::unique_ptr<TnmqStringList> &list, const QString &key,
                                    const TNotifyEvent &callBack, const QString &operation) {
  // The list is made on the first registration. It owns its entries, keeps them sorted by key and
  // refuses a key already listed.
  if (!list) {
    list = std::make_unique<TnmqStringList>();
    list->OwnsObjects = true;
    list->SetSorted(true);
    list->Duplicates = dupError;
  }
  // The storer stays with the unique_ptr until AddObject succeeds, so a duplicate key that raises
  // frees it. The warning is logged and the exception passes on.
  auto storer = std::make_unique<TNotifyEventStorer>(callBack);
  try {
    list->AddObject(key, storer.get());
  } catch (const Exception &) {
    LogInternalWarning(operation + QStringLiteral(" faild (") + key + QLatin1Char(')'));
    throw;
  }
  // Released only after the add, because from then on the list deletes it.
  storer.release();  // the list owns it now
}

void TnmqClientDataSet::delCallBack(TnmqStringList *list, const QString &key,
                                    const TNotifyEvent &callBack, const QString &warning) {
  if (!list) return;
  const int index = list->IndexOf(key);
  if (index < 0) return;
  const auto *storer = static_cast<const TNotifyEventStorer *>(list->Objects(index));
  // Only the callback's code is compared, so a key registered by one component cannot be removed
  // with another component's callback.
  if (storer->CallBack.SameCode(callBack))
    list->Delete(index);
  else
    LogInternalWarning(warning + key);
}

void TnmqClientDataSet::AddAfterOpen(const QString &key, const TNotifyEvent &callBack) {
  addCallBack(afterOpen_, key, callBack, QStringLiteral("AddAfterOpen"));
}

void TnmqClientDataSet::AddAfterClose(const QString &key, const TNotifyEvent &callBack) {
  addCallBack(afterClose_, key, callBack, QStringLiteral("AddAfterClose"));
}

void TnmqClientDataSet::DelAfterOpen(const QString &key, const TNotifyEvent &callBack) {
  delCallBack(afterOpen_.get(), key, callBack,
              QStringLiteral("DelAfterOpen: fAfterOpenList : CallbackEvent not valid "));
}

void TnmqClientDataSet::DelAfterClose(const QString &key, const TNotifyEvent &callBack) {
  delCallBack(afterClose_.get(), key, callBack,
              QStringLiteral("DelAfterClose: fAfterCloseList : CallbackEvent not valid "));
}

void TnmqClientDataSet::runCallBacks(const TnmqStringList *list) {
  if (!list) return;
  // The callbacks run in key order, because the list is sorted, with this dataset as sender.
  for (int i = 0; i < list->Count(); ++i)
    static_cast<const TNotifyEventStorer *>(list->Objects(i))->CallBack(this);
}

// ---- Field registry ----

void TnmqClientDataSet::RegisterField(TField *field) {
  if (!field) return;
  const QString name = field->FieldName();
  // The check is linear and by exact name, so a second field with the same name keeps the first
  // entry.
  for (const RegisteredField &entry : registered_)
    if (entry.name == name) return;
  registered_.push_back({name, field});
}

void TnmqClientDataSet::DoFieldCallBacks() {
  for (size_t i = 0; i < registered_.size(); ++i) {
    TField *field = registered_[i].field;
    // The QPointer gives null for a field destroyed since it was registered, and dynamic_cast of
    // null is null, so such entries are skipped. Fields without callbacks are skipped too.
    if (auto *withCallBacks = dynamic_cast<TnmqCallBackField *>(field))
      withCallBacks->DoCallBacks();
  }
}

// ---- Lock counter ----

void TnmqClientDataSet::Unlock() {
  // The counter never goes below 0, and an Unlock at 0 still runs the scroll notification once.
  // For example, after two Locks the first Unlock leaves 1 and runs nothing, while the second
  // reaches 0 and runs DoAfterScroll.
  if (lockCount_ > 0) --lockCount_;
  if (lockCount_ == 0) DoAfterScroll();
}

// ---- Overridden hooks ----

TFieldClass TnmqClientDataSet::GetFieldClass(TFieldType type) const {
  // The framework's field class is preferred; the base class decides only where nmqFieldClass
  // gives none.
  if (TFieldClass framework = nmqFieldClass(type)) return framework;
  return TClientDataSet::GetFieldClass(type);
}

void TnmqClientDataSet::DoBeforeOpen() {
  // The lookup datasets are built once, before the base open runs.
  if (!lookupsInitialised_) LookupInit();
  TClientDataSet::DoBeforeOpen();
}

void TnmqClientDataSet::DoAfterOpen() {
  TClientDataSet::DoAfterOpen();
  // The registered after-open callbacks run after the base class's own after-open handling.
  runCallBacks(afterOpen_.get());
}

void TnmqClientDataSet::DoAfterClose() {
  TClientDataSet::DoAfterClose();
  // With default fields, or with none, the registrations are dropped on close. Persistent fields
  // keep theirs for the next open.
  if (DefaultFields() || FieldCount() == 0) registered_.clear();
  runCallBacks(afterClose_.get());
}

void TnmqClientDataSet::DoAfterScroll() {
  // While locked, neither the base notification nor the field callbacks run; Unlock makes up for
  // them.
  if (lockCount_ > 0) return;
  TClientDataSet::DoAfterScroll();
  DoFieldCallBacks();
}

void TnmqClientDataSet::DoAfterDelete() {
  TClientDataSet::DoAfterDelete();
  DoFieldCallBacks();
}

int TnmqClientDataSet::DoGetRecords() {
  // Remembered so that InternalRecordCount answers the rows of the last packet.
  internalRecordCount_ = TClientDataSet::DoGetRecords();
  return internalRecordCount_;
}

// ---- Locate and Lookup ----

bool TnmqClientDataSet::Locate(const QString &keyFields, const TKeyValues &keyValues,
                               TLocateOptions options) {
  // Only a single text key on "ID" (any case) over a string field ID is checked, and a value
  // isNoValue accepts answers false without searching. All other keys go to the base.
  if (keyValues.IsSingleText() && keyFields.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 &&
      qobject_cast<TStringField *>(FindField(QStringLiteral("ID"))) &&
      isNoValue(keyValues[0].ToString()))
    return false;
  return TClientDataSet::Locate(keyFields, keyValues, options);
}

Variant TnmqClientDataSet::Lookup(const QString &keyFields, const TKeyValues &keyValues,
                                  const QString &resultFields) {
  // A single null key answers Null without searching. A key list containing ";" goes on even when
  // its one value is null.
  if (keyValues.Count() == 1 && keyValues[0].IsNull() && !keyFields.contains(kSemicolon))
    return Variant::Null();
  // The dataset's own cache control wins over the global CacheMan().
  TnmqCacheControl *cache = cacheControl_ ? cacheControl_ : CacheMan();
  // Only a dataset with a lookup table name, such as one LookupInit makes, asks the cache.
  if (isEmpty(lookupTableName_) || !cache)
    return TClientDataSet::Lookup(keyFields, keyValues, resultFields);
  QStringList texts;
  // Key values are joined with ";" to match a multi-field key: the values 7 and "A" give "7;A".
  for (int i = 0; i < keyValues.Count(); ++i) texts << keyValues[i].ToString();
  const QString text = cache->LookupValue(lookupTableName_, keyFields, texts.join(kSemicolon), resultFields,
                                          kSemicolon, false, false);
  // An empty answer from the cache becomes Null.
  return isEmpty(text) ? Variant::Null() : Variant(text);
}

// ---- Lookup datasets ----

void TnmqClientDataSet::LookupInit() {
  // Set first, so a later open does not build the lookup datasets again, even if this call raises.
  lookupsInitialised_ = true;
  std::vector<TField *> lookupFields;
  for (TField *field : Fields()) {
    // Only lookup fields that have no lookup dataset yet and whose class names a table take part.
    if (field->FieldKind() != fkLookup || field->LookupDataSet()) continue;
    const auto *named = dynamic_cast<const TnmqLookupTableField *>(field);
    if (named && !named->LookupTableName().isEmpty()) lookupFields.push_back(field);
  }
  // The answers as apply_updates returns them: 0 saved, 1 dropped, 99 cancelled. A save replaces 0
  // with the number of rows that failed.
  const auto tableOf = [](const TField *field) {
    return dynamic_cast<const TnmqLookupTableField *>(field)->LookupTableName();
  };
  const QString keyWarning =
      QStringLiteral("LookupInit : auf Tabelle wird mit unterschiedlichen KeyFields verwiesen ");

  // One lookup dataset serves all the fields of a table. The upper-cased name is the key, so "Art"
  // and "ART" share one dataset.
  QMap<QString, TnmqClientDataSet *> tables;  // by table name, ignoring case
  for (TField *field : lookupFields) {
    const QString table = tableOf(field);
    TnmqClientDataSet *lookup = tables.value(table.toUpper());
    if (!lookup) {
      // Owned by this dataset as its QObject parent. The first field of a table sets its select
      // list, index fields and table name.
      lookup = new TnmqClientDataSet(this);
      tables.insert(table.toUpper(), lookup);
      lookup->SetRemoteServer(RemoteServer());
      lookup->SetProviderName(QStringLiteral("p0"));
      lookup->SetCommandText(QStringLiteral("select ") + field->LookupKeyFields() +
                             QStringLiteral(", ") + field->LookupResultField());
      lookup->SetIndexFieldNames(field->LookupKeyFields());
      lookup->SetCacheControl(cacheControl_);
      lookup->SetLookupTableName(table);
      continue;
    }
    // posWord looks for the field list as a word in the select. Key fields not yet selected are
    // added and warned about, as is a field whose key fields differ from the index below.
    if (posWord(field->LookupKeyFields(), lookup->CommandText()) == 0) {
      lookup->SetCommandText(lookup->CommandText() + QStringLiteral(", ") + field->LookupKeyFields());
      LogInternalWarning(keyWarning + field->objectName());
    }
    // Each further result field is added once. For example, fields with result NAME and SHORT on
    // table T give "select ID, NAME, SHORT".
    if (posWord(field->LookupResultField(), lookup->CommandText()) == 0)
      lookup->SetCommandText(lookup->CommandText() + QStringLiteral(", ") +
                             field->LookupResultField());
    if (lookup->IndexFieldNames().compare(field->LookupKeyFields(), Qt::CaseInsensitive) != 0)
      LogInternalWarning(keyWarning + field->objectName());
  }

  // This second pass runs after all columns are known. The "from" clause is added once per
  // dataset, with " where (1 = 2) " when a global cache manager exists, e.g. "select ID, NAME,
  // SHORT from T where (1 = 2) ".
  for (TField *field : lookupFields) {
    const QString table = tableOf(field);
    TnmqClientDataSet *lookup = tables.value(table.toUpper());
    if (!lookup) {
      LogInternalError(QStringLiteral(
          "TnmqClientDataSet.LookupInit : Tabellenname beim Zweiten Durchlauf nicht gefunden"));
      continue;
    }
    // With a table cache the cache answers the lookups and the lookup
    // dataset need not fetch a row; without one it reads the whole table.
    if (posWord(QStringLiteral("from"), lookup->CommandText()) == 0)
      lookup->SetCommandText(lookup->CommandText() + QStringLiteral(" from ") + table +
                             (CacheMan() ? QStringLiteral(" where (1 = 2) ") : QString()));
    // Every listed field gets the shared dataset of its table.
    field->SetLookupDataSet(lookup);
  }
}

// ---- Debug dump ----

void TnmqClientDataSet::DumpToDebug() {
  debugOutput(QStringLiteral("DataSet ") + Name() + QStringLiteral(" (") + ClassName() +
              QLatin1Char(')'));
  if (!Active()) {
    debugOutput(QStringLiteral("dataset not active"));
    return;
  }
  for (const TField *field : Fields()) {
    QString head = field->FieldName();
    // "(*)" marks a field whose new value differs from its old one.
    if (!(field->OldValue() == field->NewValue())) head += QStringLiteral("(*)");
    head += QStringLiteral(" [") + FieldTypeName(field->DataType()) + QLatin1Char('/') +
            field->ClassName() + QStringLiteral("]: ");
    QString value;
    // Memos show only their first line. String and memo values are quoted; other values are
    // written as they are.
    if (field->IsNull())
      value = QStringLiteral("(NULL)");
    else if (qobject_cast<const TMemoField *>(field))
      value = QLatin1Char('\'') + firstLine(field->AsString()) + QLatin1Char('\'');
    else if (qobject_cast<const TStringField *>(field))
      value = QLatin1Char('\'') + field->AsString() + QLatin1Char('\'');
    else
      value = field->AsString();
    // The head is padded to 40 characters so the values line up.
    debugOutput(padRightTo(head, 40, QStringLiteral(" ")) + value);
  }
}

// ---- Reconcile handler and small routines ----

void cdsReconcileError(TDataSet *dataSet, const EReconcileError &error, TUpdateKind updateKind,
                       TReconcileAction &action) {
  // The dialog's choice becomes the reconcile action as it is.
  action = ReconcileErrorDialog(dataSet, updateKind, &error);
}

void ClearFieldDefs(TClientDataSet *dataSet) {
  // An open dataset is closed before its definitions are cleared.
  if (dataSet->Active()) dataSet->Close();
  dataSet->FieldDefs().Clear();
}

void AddFieldDef(TClientDataSet *dataSet, TFieldType type, const QString &name, int size) {
  dataSet->FieldDefs().Add(name, type, size);
}

void CreateMemDataSet(TClientDataSet *dataSet) { dataSet->CreateDataSet(); }

bool HasIndexName(const TClientDataSet *dataSet, const QString &name) {
  for (const TIndexDef &index : dataSet->IndexDefs())
    if (index.Name.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}
