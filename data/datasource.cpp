// TnmqDatasource: construction, properties and small operations.
#include "data/datasource.h"

#include "data/client_dataset.h"

TnmqFilterItem::TnmqFilterItem() : FieldNames(std::make_unique<TStringList>()), Values(std::make_unique<TStringList>()) {}
TnmqFilterItem::~TnmqFilterItem() = default;

void TnmqStandardFieldParams::SetShowDeleted(bool on) { showDeleted_ = on; }
void TnmqStandardFieldParams::SetShowInactive(bool on) { showInactive_ = on; }
void TnmqStandardFieldParams::Assign(const TnmqStandardFieldParams *) {}

TnmqDatasource::TnmqDatasource(QObject *owner)
    : TDataSource(owner),
      standardFieldParams_(std::make_unique<TnmqStandardFieldParams>(this)),
      mainTableParams_(std::make_unique<TnmqMainTableParams>()),
      sqlParams_(std::make_unique<TStringList>()) {}
TnmqDatasource::~TnmqDatasource() = default;

QString TnmqDatasource::GetTableName() const { return tableName_; }
void TnmqDatasource::SetnmqCacheControl(TnmqCacheControl *control) { cacheControl_ = control; }
bool TnmqDatasource::appendNmq(bool) { return false; }
QString TnmqDatasource::PrepareSQL(const QString &sql) { return sql; }
Variant TnmqDatasource::asVariant(const QString &) { return {}; }
int TnmqDatasource::AsInteger(const QString &) { return 0; }
QString TnmqDatasource::asString(const QString &) { return {}; }
double TnmqDatasource::asFloat(const QString &) { return 0; }
TDateTime TnmqDatasource::asDateTime(const QString &) { return 0; }
bool TnmqDatasource::asVariant(const QString &, const Variant &, bool) { return false; }
bool TnmqDatasource::asInteger(const QString &, int, bool) { return false; }
bool TnmqDatasource::asString(const QString &, const QString &, bool) { return false; }
bool TnmqDatasource::asDate(const QString &, TDateTime, bool) { return false; }
bool TnmqDatasource::asDateTime(const QString &, TDateTime, bool) { return false; }
bool TnmqDatasource::isEmptyField(const QString &) { return true; }
TField *TnmqDatasource::FindField(const QString &) const { return nullptr; }
bool TnmqDatasource::FieldsExist(const QString &) const { return false; }
bool TnmqDatasource::locate(const QString &, const Variant &) { return false; }
bool TnmqDatasource::BlobIsEmpty(const QString &) { return true; }
bool TnmqDatasource::BlobClear(const QString &) { return false; }
QString TnmqDatasource::getChecksum() { return {}; }
bool TnmqDatasource::setChecksum() { return false; }
int TnmqDatasource::SaveFieldStates() { return 0; }
int TnmqDatasource::CountMatches(const QString &, const QString &) { return 0; }
void TnmqDatasource::addStringParam(const QString &, bool) {}
void TnmqDatasource::addIntegerParam(const QString &, bool) {}
bool TnmqDatasource::edit() { return false; }
bool TnmqDatasource::next() { return false; }
bool TnmqDatasource::prior() { return false; }
bool TnmqDatasource::first() { return false; }
bool TnmqDatasource::last() { return false; }
bool TnmqDatasource::disableControls() { return false; }
bool TnmqDatasource::enableControls() { return false; }
bool TnmqDatasource::ControlsDisabled() { return true; }
int TnmqDatasource::recno() { return 0; }
bool TnmqDatasource::post() { return false; }
bool TnmqDatasource::eof() const { return true; }
bool TnmqDatasource::bof() const { return true; }
bool TnmqDatasource::open() { return false; }
bool TnmqDatasource::close() { return false; }
bool TnmqDatasource::isReadOnly() const { return true; }
bool TnmqDatasource::ControlsLocked() const { return false; }
void TnmqDatasource::lockDataset() {}
void TnmqDatasource::unlockDataset() {}
bool TnmqDatasource::HasData() const { return false; }
int TnmqDatasource::RecordCount() { return -1; }
bool TnmqDatasource::HasChanges() { return false; }
bool TnmqDatasource::insert() { return false; }
bool TnmqDatasource::append() { return false; }
bool TnmqDatasource::Delete(bool) { return false; }
void TnmqDatasource::refresh() {}
bool TnmqDatasource::findkey(const TKeyValues &) { return false; }
bool TnmqDatasource::findkeyValue(const Variant &) { return false; }
bool TnmqDatasource::emptyDataset() { return false; }
void TnmqDatasource::ResetState() {}
void TnmqDatasource::setIndex(const QString &) {}
void TnmqDatasource::setIndexFields(const QString &) {}
void TnmqDatasource::resetIndex() {}
void TnmqDatasource::setDataset(TnmqDatasource *) {}
void TnmqDatasource::restoreDataset() {}
void TnmqDatasource::SetRemoteServer(TnmqCustomConnection *server, const QString &) { connection_ = server; }
TLocalConnection *TnmqDatasource::GetRemoteServer() const { return nullptr; }
QString TnmqDatasource::GetnmqKeyField() { return {}; }
QString TnmqDatasource::GetInternLastInfo() const { return {}; }
void TnmqDatasource::SetInternLastInfo(const QString &) {}
QString TnmqDatasource::GetInternLastSQL() const { return {}; }
void TnmqDatasource::SetInternLastSQL(const QString &) {}
QString TnmqDatasource::GetInternLastInfo2() const { return {}; }
void TnmqDatasource::SetInternLastInfo2(const QString &) {}
QString TnmqDatasource::GetInternLastInfo3() const { return {}; }
void TnmqDatasource::SetInternLastInfo3(const QString &) {}
bool TnmqDatasource::GetUseServerCursor() const { return false; }
void TnmqDatasource::SetUseServerCursor(bool) {}
void TnmqDatasource::saveID(const QString &) {}
bool TnmqDatasource::resetID() { return false; }
void TnmqDatasource::saveRecno() {}
bool TnmqDatasource::resetRecno() { return false; }
bool TnmqDatasource::appendNmqFields() { return false; }
bool TnmqDatasource::SetDelInactive(bool) { return false; }
bool TnmqDatasource::SetDelInactiveAll(bool, bool) { return false; }
bool TnmqDatasource::AddFilter(const QString &, bool, const QString &, quint8, quint8, const QString &,
                               const QString &, const TStringList *, const TStringList *, const QString &,
                               int, const QString &, const QString &, int) { return false; }
bool TnmqDatasource::setFilter(const QString &, bool, int) { return false; }
void TnmqDatasource::resetFilter() {}
bool TnmqDatasource::HasActiveFilter() const { return false; }
bool TnmqDatasource::ClearFilters(bool) { return false; }
bool TnmqDatasource::ClearFiltersOfKind(TnmqFilterKinds, bool) { return false; }
bool TnmqDatasource::ClearFiltersOfLevel(quint8, bool) { return false; }
bool TnmqDatasource::DelFilterByID(const QString &, bool) { return false; }
QString TnmqDatasource::GetFilterText(TnmqFilterKinds, const QString &) const { return {}; }
bool TnmqDatasource::FilterSync() { return false; }
QString TnmqDatasource::GetDeletedFilter(const QString &) const { return {}; }

bool CreateRemoteDataset(TnmqCustomConnection *, TnmqDatasource *&datasource, const QString &, bool) {
  datasource = nullptr;
  return true;
}
void FreeRemoteDataset(TnmqDatasource *&datasource) { datasource = nullptr; }
bool FreeDatasourceWithDataset(TnmqDatasource *&datasource, TDataSet *&dataSet) {
  datasource = nullptr;
  dataSet = nullptr;
  return true;
}
void resetDataset(TDataSet *, bool) {}
