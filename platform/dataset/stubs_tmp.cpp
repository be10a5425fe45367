// Temporary bodies until the implementation lands.
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/dataset_provider.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/local_connection.h"
#include "platform/db/db_driver.h"
#include "platform/db/db_value.h"

[[noreturn]] static void todo() { throw EDatabaseError(QStringLiteral("not implemented")); }

// field.h
TField::TField(QObject *owner) : QObject(owner) {}
TField::~TField() = default;
// metaObject() is virtual and answers for the most derived class that has its own meta-object, so
// a field subclass reports its own class name rather than TField.
QString TField::ClassName() const { return QString::fromLatin1(metaObject()->className()); }
void TField::SetDataSet(TDataSet *) { todo(); }
void TField::SetFieldName(const QString &name) { fieldName_ = name; }
// Index answers -1 for every field, the same value TFields::IndexOf answers for a field it does
// not find.
int TField::Index() const { return -1; }
bool TField::IsBlob() const { return false; }
// CanModify answers false for every field, so every field reports itself as read-only.
bool TField::CanModify() const { return false; }
bool TField::IsNull() const { todo(); }
void TField::Clear() { todo(); }
QByteArray TField::AsBytes() const { todo(); }
void TField::SetAsString(const QString &) { todo(); }
void TField::SetAsLargeInt(qint64) { todo(); }
void TField::SetAsFloat(double) { todo(); }
void TField::SetAsDateTime(TDateTime) { todo(); }
void TField::SetAsBoolean(bool) { todo(); }
void TField::SetAsVariant(const Variant &) { todo(); }
void TField::SetAsBytes(const QByteArray &) { todo(); }
QString TField::Text() const { todo(); }
QString TField::DisplayText() const { todo(); }
void TField::SetText(const QString &) { todo(); }
Variant TField::OldValue() const { todo(); }
Variant TField::NewValue() const { todo(); }
void TField::SetNewValue(const Variant &) { todo(); }
Variant TField::CurValue() const { todo(); }
QString TField::GetAsString() const { todo(); }
int TField::GetAsInteger() const { todo(); }
qint64 TField::GetAsLargeInt() const { todo(); }
double TField::GetAsFloat() const { todo(); }
TDateTime TField::GetAsDateTime() const { todo(); }
bool TField::GetAsBoolean() const { todo(); }
Variant TField::GetAsVariant() const { todo(); }
void TField::GetText(QString &, bool) const { todo(); }
// Every field type gets a default width of 10, whatever its data type or size.
int TField::GetDefaultWidth() const { return 10; }
void TField::Change() {}
void TField::Validate() {}
QString TField::DateTimeText(TDateTime) const { todo(); }
// Each constructor passes the owner up the chain and then calls SetDataType with its own type.
// Base constructors run first, so the most derived call wins. TWideStringField ends as
// ftWideString even though TStringField set ftString just before it, and TSmallintField passes
// through ftInteger before ending as ftSmallint.
TStringField::TStringField(QObject *o) : TField(o) { SetDataType(ftString); }
TWideStringField::TWideStringField(QObject *o) : TStringField(o) { SetDataType(ftWideString); }
TGuidField::TGuidField(QObject *o) : TStringField(o) { SetDataType(ftGuid); }
// TNumericField and TBinaryField set no type of their own and leave the data type as TField's
// constructor left it.
TNumericField::TNumericField(QObject *o) : TField(o) {}
TIntegerField::TIntegerField(QObject *o) : TNumericField(o) { SetDataType(ftInteger); }
TSmallintField::TSmallintField(QObject *o) : TIntegerField(o) { SetDataType(ftSmallint); }
TWordField::TWordField(QObject *o) : TIntegerField(o) { SetDataType(ftWord); }
TAutoIncField::TAutoIncField(QObject *o) : TIntegerField(o) { SetDataType(ftAutoInc); }
TLargeintField::TLargeintField(QObject *o) : TNumericField(o) { SetDataType(ftLargeint); }
TFloatField::TFloatField(QObject *o) : TNumericField(o) { SetDataType(ftFloat); }
TCurrencyField::TCurrencyField(QObject *o) : TFloatField(o) { SetDataType(ftCurrency); }
TBCDField::TBCDField(QObject *o) : TNumericField(o) { SetDataType(ftBCD); }
TFMTBCDField::TFMTBCDField(QObject *o) : TNumericField(o) { SetDataType(ftFMTBcd); }
TBooleanField::TBooleanField(QObject *o) : TField(o) { SetDataType(ftBoolean); }
TDateTimeField::TDateTimeField(QObject *o) : TField(o) { SetDataType(ftDateTime); }
TDateField::TDateField(QObject *o) : TDateTimeField(o) { SetDataType(ftDate); }
TTimeField::TTimeField(QObject *o) : TDateTimeField(o) { SetDataType(ftTime); }
TSQLTimeStampField::TSQLTimeStampField(QObject *o) : TField(o) { SetDataType(ftTimeStamp); }
TBinaryField::TBinaryField(QObject *o) : TField(o) {}
TBytesField::TBytesField(QObject *o) : TBinaryField(o) { SetDataType(ftBytes); }
TVarBytesField::TVarBytesField(QObject *o) : TBytesField(o) { SetDataType(ftVarBytes); }
TBlobField::TBlobField(QObject *o) : TField(o) { SetDataType(ftBlob); }
int TBlobField::BlobSize() const { todo(); }
TMemoField::TMemoField(QObject *o) : TBlobField(o) { SetDataType(ftMemo); }
TGraphicField::TGraphicField(QObject *o) : TBlobField(o) { SetDataType(ftGraphic); }
// DefaultFieldClass answers nullptr for every field type, and GetFieldClass hands that straight
// on, so any caller that builds fields from the answer has to test it for null.
TFieldClass DefaultFieldClass(TFieldType) { return nullptr; }
// Fields goes through at(), so a bad index throws std::out_of_range instead of reading past the
// vector. A negative int such as IndexOf's -1 becomes a huge size_t after the cast and fails the
// same check.
TField *TFields::Fields(int index) const { return fields_.at(size_t(index)); }
TField *TFields::FindField(const QString &) const { return nullptr; }
int TFields::IndexOf(const TField *) const { return -1; }
// Add appends with no check for null or duplicates, and Remove leaves the list unchanged, so a
// field added twice stays listed twice.
void TFields::Add(TField *f) { fields_.push_back(f); }
void TFields::Remove(TField *) {}
// The definition is constructed in place and a reference to the stored element is returned, so the
// caller can adjust it right after adding.
TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required) {
  defs_.emplace_back(name, type, size, required);
  return defs_.back();
}
// IndexOf answers -1 for any name, and Find raises EDatabaseError, so a definition is reachable
// only through the reference Add returned.
int TFieldDefs::IndexOf(const QString &) const { return -1; }
TFieldDef &TFieldDefs::Find(const QString &) { todo(); }

// params.h
void TParam::SetValue(const Variant &value) { value_ = value; }
// Each SetAs method replaces the held Variant whole, with no conversion to the parameter's
// declared field type. SetAsInteger on an ftString parameter therefore holds an int.
void TParam::SetAsString(const QString &value) { value_ = Variant(value); }
void TParam::SetAsInteger(int value) { value_ = Variant(value); }
void TParam::SetAsLargeInt(qint64 value) { value_ = Variant(value); }
void TParam::SetAsFloat(double value) { value_ = Variant(value); }
void TParam::SetAsDateTime(TDateTime value) { value_ = Variant(value); }
// SetAsMemo stores exactly what SetAsString stores; nothing in the value marks it as a memo.
void TParam::SetAsMemo(const QString &value) { value_ = Variant(value); }
DbValue TParam::ToDbValue() const { todo(); }
TParam *TParams::FindParam(const QString &) const { return nullptr; }
TParam &TParams::ParamByName(const QString &) const { todo(); }
// The parameter is owned by a unique_ptr in items_. The returned reference points at the heap
// object, not at the vector slot, so it stays valid when items_ grows.
TParam &TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType) {
  items_.push_back(std::make_unique<TParam>(name, type, paramType));
  return *items_.back();
}
void TParams::Assign(const TParams &) {}
void TParams::AssignValues(const TParams &) {}
bool TParams::IsEqual(const TParams &) const { return false; }
// ParseSQL hands back the text unchanged whatever the flag, and ParameterNames finds no names, so
// no parameter markers are pulled out of the SQL.
QString TParams::ParseSQL(const QString &sql, bool) { return sql; }
QStringList TParams::ParameterNames(const QString &) { return {}; }

// dataset.h
class RecordStore {};
struct DataSetCursor {};
TDataSet::TDataSet(QObject *owner) : QObject(owner) {}
TDataSet::~TDataSet() = default;
QString TDataSet::ClassName() const { return QString::fromLatin1(metaObject()->className()); }
void TDataSet::Open() { todo(); }
// Close returns quietly while Open raises EDatabaseError, so a dataset can be closed but never
// opened.
void TDataSet::Close() {}
void TDataSet::Refresh() { todo(); }
TField *TDataSet::FieldByName(const QString &) const { todo(); }
QStringList TDataSet::FieldNames() const { return {}; }
void TDataSet::First() { todo(); }
void TDataSet::Last() { todo(); }
void TDataSet::Next() { todo(); }
void TDataSet::Prior() { todo(); }
int TDataSet::MoveBy(int) { todo(); }
// RecordCount and RecNo answer 0. GetBookmark answers 0, BookmarkValid rejects every bookmark, and
// CompareBookmarks calls any two bookmarks equal.
int TDataSet::RecordCount() const { return 0; }
int TDataSet::RecNo() const { return 0; }
void TDataSet::SetRecNo(int) { todo(); }
bool TDataSet::Locate(const QString &, const TKeyValues &, TLocateOptions) { todo(); }
Variant TDataSet::Lookup(const QString &, const TKeyValues &, const QString &) { todo(); }
TBookmark TDataSet::GetBookmark() const { return 0; }
void TDataSet::GotoBookmark(TBookmark) { todo(); }
bool TDataSet::BookmarkValid(TBookmark) const { return false; }
int TDataSet::CompareBookmarks(TBookmark, TBookmark) const { return 0; }
void TDataSet::Append() { todo(); }
void TDataSet::Insert() { todo(); }
void TDataSet::Edit() { todo(); }
void TDataSet::Post() { todo(); }
void TDataSet::Cancel() { todo(); }
void TDataSet::Delete() { todo(); }
void TDataSet::CheckBrowseMode() {}
TUpdateStatus TDataSet::UpdateStatus() const { return usUnmodified; }
// Each call lowers disableCount_ by one with no lower bound, so the calls have to pair with
// increments elsewhere to keep the count at or above zero.
void TDataSet::EnableControls() { --disableCount_; }
// The filter setters only store their values. RowPassesFilter accepts every row, so no row is
// hidden by them.
void TDataSet::SetFilter(const QString &filter) { filterText_ = filter; }
void TDataSet::SetFiltered(bool filtered) { filtered_ = filtered; }
void TDataSet::SetFilterOptions(TFilterOptions options) { filterOptions_ = options; }
TFieldClass TDataSet::GetFieldClass(TFieldType type) const { return DefaultFieldClass(type); }
void TDataSet::DoBeforeOpen() {}
void TDataSet::DoAfterOpen() {}
void TDataSet::DoBeforeClose() {}
void TDataSet::DoAfterClose() {}
void TDataSet::DoBeforeScroll() {}
void TDataSet::DoAfterScroll() {}
void TDataSet::DoBeforeInsert() {}
void TDataSet::DoAfterInsert() {}
void TDataSet::DoBeforeEdit() {}
void TDataSet::DoAfterEdit() {}
void TDataSet::DoBeforePost() {}
void TDataSet::DoAfterPost() {}
void TDataSet::DoBeforeCancel() {}
void TDataSet::DoAfterCancel() {}
void TDataSet::DoBeforeDelete() {}
void TDataSet::DoAfterDelete() {}
void TDataSet::DoOnNewRecord() {}
void TDataSet::DoOnCalcFields() {}
void TDataSet::PrepareStore() {}
// The sort names are stored, but RebuildView does nothing, so the row order stays as it was.
void TDataSet::SetSortFields(const QString &names) { sortFields_ = names; }
void TDataSet::RebuildView() {}
void TDataSet::CheckActive() const {}
void TDataSet::CheckCanModify() const {}
quint32 TDataSet::CurrentRow() const { return 0; }
void TDataSet::DataEvent(TDataEvent, TField *) {}
void TDataSet::SetCurrentRowQuiet(quint32) {}
bool TDataSet::RowPassesFilter(quint32) { return true; }

// client_dataset.h
TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) {}
TClientDataSet::~TClientDataSet() = default;
// Changing the server or the provider name drops appServer_. AppServer then answers null until
// appServer_ is assigned again.
void TClientDataSet::SetRemoteServer(TLocalConnection *server) { remoteServer_ = server; appServer_ = nullptr; }
void TClientDataSet::SetProviderName(const QString &name) { providerName_ = name; appServer_ = nullptr; }
TDataSetProvider *TClientDataSet::AppServer() const { return appServer_; }
Variant TClientDataSet::DataRequest(const Variant &) { todo(); }
// ChangeCount answers 0, and MergeChangeLog, CancelUpdates and RevertRecord return without
// touching any row.
int TClientDataSet::ChangeCount() const { return 0; }
void TClientDataSet::MergeChangeLog() {}
void TClientDataSet::CancelUpdates() {}
void TClientDataSet::RevertRecord() {}
TDataSet *TClientDataSet::Delta() { todo(); }
int TClientDataSet::ApplyUpdates(int) { todo(); }
// Index field names go into sortFields_ through SetSortFields, while SetIndexName keeps a separate
// name. Neither setter clears the other.
void TClientDataSet::SetIndexFieldNames(const QString &names) { SetSortFields(names); }
void TClientDataSet::SetIndexName(const QString &name) { indexName_ = name; }
bool TClientDataSet::FindKey(const TKeyValues &) { todo(); }
void TClientDataSet::CreateDataSet() { todo(); }
void TClientDataSet::EmptyDataSet() { todo(); }
void TClientDataSet::InternalOpen() { todo(); }
void TClientDataSet::InternalClose() {}
int TClientDataSet::DoGetRecords() { todo(); }
TDeltaDataSet::TDeltaDataSet(QObject *owner) : TDataSet(owner) {}
TDeltaDataSet::~TDeltaDataSet() = default;
// Every row of the delta reports ukModify, including rows that were inserted or deleted.
TUpdateKind TDeltaDataSet::UpdateKind() const { return ukModify; }
Variant TDeltaDataSet::FieldNewValue(const TField *) const { todo(); }
Variant TDeltaDataSet::FieldOldValue(const TField *) const { todo(); }
Variant TDeltaDataSet::FieldCurValue(const TField *) const { todo(); }
void TDeltaDataSet::SetFieldNewValue(TField *, const Variant &) { todo(); }
void TDeltaDataSet::SetCurValues(std::vector<Variant>) { todo(); }
void TDeltaDataSet::InternalOpen() {}
struct TDeltaDataSet::Rows {};

// local_connection.h
TLocalConnection::TLocalConnection(QObject *owner) : QObject(owner) {}
TLocalConnection::~TLocalConnection() = default;
// RegisterProvider appends with no duplicate check. UnRegisterProvider leaves the list as it is,
// and GetProvider answers null for every name, so a registered provider cannot be looked up by
// name.
void TLocalConnection::RegisterProvider(TDataSetProvider *p) { providers_.push_back(p); }
void TLocalConnection::UnRegisterProvider(TDataSetProvider *) {}
TDataSetProvider *TLocalConnection::GetProvider(const QString &) const { return nullptr; }

// dataset_provider.h
TDataSetProvider::TDataSetProvider(QObject *owner) : QObject(owner) {}
TDataSetProvider::~TDataSetProvider() = default;
// With a handler set, the handler receives this provider and the input and its answer is returned.
// Without one, the request comes back as it went in: an input Variant holding 5 returns 5.
Variant TDataSetProvider::DataRequest(const Variant &input) { return OnDataRequest ? OnDataRequest(this, input) : input; }
int TDataSetProvider::GetRecords(TClientDataSet *) { todo(); }

// driver_query.h
TFieldDef FieldDefFromColumn(const DbColumn &column) { return TFieldDef(column.name, ftString); }
TDriverQuery::TDriverQuery(QObject *owner) : TDataSet(owner) {}
TDriverQuery::~TDriverQuery() = default;
void TDriverQuery::SetSQLText(const QString &sql) { sql_ = sql; }
void TDriverQuery::ExecSQL() { todo(); }
QString TDriverQuery::UpdatingTable() const { return updatingTable_; }
// KeyFieldNames finds no key fields for any table name.
QStringList TDriverQuery::KeyFieldNames(const QString &) { return {}; }
void TDriverQuery::InternalOpen() { todo(); }
void TDriverQuery::InternalClose() {}

// data_source.h
TDataLink::~TDataLink() = default;
// SetDataSource only stores the pointer; the link is not announced to the source.
void TDataLink::SetDataSource(TDataSource *source) { source_ = source; }
TDataSource::TDataSource(QObject *owner) : QObject(owner) {}
TDataSource::~TDataSource() = default;
void TDataSource::SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }
// State answers dsInactive whether or not a dataset is attached.
TDataSetState TDataSource::State() const { return dsInactive; }
void TDataSource::SetEnabled(bool enabled) { enabled_ = enabled; }
void TDataSource::DataEvent(TDataEvent, TField *) {}
