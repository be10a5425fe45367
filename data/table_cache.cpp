// TnmqCacheControl: look-ups by key values, answered from per-table caches
// that load one key at a time, and the bypass when caching is off.
#include "data/table_cache.h"

#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "foundation/message_output.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/exceptions.h"
#include "platform/tobject.h"

namespace {

// Statement pieces are joined with CR LF, so every clause that selectStatement and boundConditions
// build ends with a line break.
const QString CRLF = QStringLiteral("\r\n");

// One cached row: a value per result field name, in that order.
class TCachedValues : public TObject {
 public:
  // Filled by LoadKeyValue in the order of the item's ResultFieldNames when the load ran; Lookup
  // treats a size that differs from the current name count as stale.
  QStringList values;
};

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
QString jn(bool on) { return on ? QStringLiteral("J") : QStringLiteral("N"); }

// Splits at ";" and trims each name. An empty text gives one empty name, and doubled separators
// give empty names.
QStringList splitNames(const QString &names) {
  QStringList list = names.split(QLatin1Char(';'));
  for (QString &name : list) name = name.trimmed();
  return list;
}

// A datasource with its own client dataset on provider "p0" of connection,
// showing inactive rows as the look-ups want them.
std::unique_ptr<TnmqDatasource> lookupDatasource(TnmqCustomConnection *connection) {
  auto datasource = std::make_unique<TnmqDatasource>();
  datasource->SetDataSet(new TnmqClientDataSet(datasource.get()));
  datasource->SetRemoteServer(connection, QStringLiteral("p0"));
  // Inactive rows stay visible so that a key can still be resolved for a row that has been
  // switched off; filterActiveRows then prefers the active ones.
  datasource->nmqStandardFieldParams()->SetShowInactive(true);
  return datasource;
}

bool isSidField(const QString &name) {
  return name.compare(QStringLiteral("SID"), Qt::CaseInsensitive) == 0 ||
         name.endsWith(QStringLiteral("_SID"), Qt::CaseInsensitive);
}

// Rows marked deleted or inactive count only when nothing else matches;
// answers the rows the dataset then shows.
int filterActiveRows(TnmqDatasource *datasource) {
  TDataSet *dataSet = datasource->DataSet();
  // Tables without a deleted column are counted unfiltered.
  if (!datasource->nmqStandardFieldParams()->HasFieldDeleted) return dataSet->RecordCount();
  dataSet->SetFilter(QStringLiteral("DELETED = 0"));
  dataSet->SetFiltered(true);
  // When every matching row is deleted, the filter is dropped again so those rows still answer.
  // For example, with 3 matching rows of which 2 are deleted, the answer is 1; with 2 rows that
  // are both deleted, it is 2.
  if (dataSet->RecordCount() == 0) dataSet->SetFiltered(false);
  return dataSet->RecordCount();
}

QString selectStatement(const QStringList &keyFields, bool withDeleted, const QStringList &resultFields,
                        const QString &table) {
  // For key fields A,B, withDeleted on, result fields X,Y and table T, this builds "select A,B",
  // ", deleted  ", ", X,Y", "from T", "where ", each on its own line, with the conditions still to
  // be appended by the caller.
  QString sql = QStringLiteral("select ") + keyFields.join(QLatin1Char(',')) + CRLF;
  if (withDeleted) sql += QStringLiteral(", deleted  ") + CRLF;
  return sql + QStringLiteral(", ") + resultFields.join(QLatin1Char(',')) + CRLF + QStringLiteral("from ") +
         table + CRLF + QStringLiteral("where ");
}

// The key conditions with one bound parameter per key field, so that no
// key value reaches the statement's text; params gets the values as the
// request's ";"-list. False for a value holding ";", which cannot travel
// in that list.
bool boundConditions(const QStringList &keyFields, const QStringList &values, QString &conditions, QString &params) {
  QStringList parts;
  for (int i = 0; i < keyFields.size(); ++i) {
    // A value holding ";" can only have arrived quoted in the key text, since splitKeyValues
    // splits at unquoted ";" only; it is refused here rather than split again by the request.
    if (values[i].contains(QLatin1Char(';'))) return false;
    // For keys A,B and values 1,x this gives "(A = :KEY1 )" and "(B = :KEY2 )", each ending in CR
    // LF and joined by " AND ", with params "1;x".
    parts << QStringLiteral("(") + keyFields[i] + QStringLiteral(" = :KEY") + QString::number(i + 1) +
                 QStringLiteral(" )") + CRLF;
  }
  conditions = parts.join(QStringLiteral(" AND "));
  params = values.join(QLatin1Char(';'));
  return true;
}

int indexOfName(const QStringList &names, const QString &name) {
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

TnmqStringList *sortedOwningList(TnmqStringList &list, bool caseSensitive) {
  // The list frees its entry objects when entries are deleted or cleared, so Clear and Delete on
  // these lists also free the items and cached values.
  list.OwnsObjects = true;
  list.CaseSensitive = caseSensitive;
  // With sorting on and duplicates refused, each entry text occurs once, and Find can locate it by
  // binary search.
  list.Duplicates = dupError;
  list.SetSorted(true);
  return &list;
}

}  // namespace

// ---- Items ------------------------------------------------------------------

TTableKeyItem::TTableKeyItem(TnmqCacheControl *cacheManager, const QString &tableName, const QString &keyFields)
    : KeyFieldNames(splitNames(keyFields)), TableName(tableName), CacheManager(cacheManager) {
  // Key-value texts are compared ignoring case, so "abc" and "ABC" share one cached row.
  sortedOwningList(KeyValues, false);
  if (KeyFieldNames.size() == 1)
    KeyParamName = isSidField(KeyFieldNames[0]) ? KeyFieldNames[0] : QStringLiteral("ID");
  Datasource = lookupDatasource(cacheManager->Connection());
  DataSet = static_cast<TnmqClientDataSet *>(Datasource->DataSet());
  // One bound parameter keeps the statement text the same for every key.
  if (KeyFieldNames.size() == 1) {
    // The parameter type follows the name: SID fields are bound as integers, others as strings.
    // LoadKeyValue tests for exactly one parameter to choose the single-key statement form.
    if (isSidField(KeyParamName))
      Datasource->addIntegerParam(KeyParamName, true);
    else
      Datasource->addStringParam(KeyParamName, true);
  }
}

TTableKeyItem::~TTableKeyItem() = default;

// ---- The cache manager --------------------------------------------------------

TnmqCacheControl::TnmqCacheControl(QObject *owner) : QObject(owner) {
  // Both lists compare their keys ignoring case; ItemKey upper-cases anyway.
  sortedOwningList(items_, false);
  sortedOwningList(cachedTables_, false);
}

TnmqCacheControl::~TnmqCacheControl() { ClearAll(); }

QString TnmqCacheControl::ItemKey(const QString &table, const QString &keyFields) {
  const QString blank = QStringLiteral(" ");
  // For table "kvd s01" and key fields "ID; SID" the key is "KVDS01-ID;SID", so spacing and case
  // in the caller's texts do not create separate items.
  return removeBlanks(table.toUpper(), blank) + QLatin1Char('-') + removeBlanks(keyFields.toUpper(), blank);
}

TTableKeyItem *TnmqCacheControl::FindItem(const QString &table, const QString &keyFields) const {
  int index = 0;
  if (!items_.Find(ItemKey(table, keyFields), index)) return nullptr;
  return static_cast<TTableKeyItem *>(items_.Objects(index));
}

void TnmqCacheControl::ClearAll() {
  items_.Clear();
  cachedTables_.Clear();
}

void TnmqCacheControl::ClearKeyValue(const QString &table, const QString &keyFields, const QString &keyValues) {
  TTableKeyItem *item = FindItem(table, keyFields);
  int index = 0;
  // Only the cached row is freed; the item and its result field names stay, and an unknown table
  // or key is ignored.
  if (item && item->KeyValues.Find(keyValues, index)) item->KeyValues.Delete(index);
}

void TnmqCacheControl::setContext(const QString &table, const QString &keyFields, const QString &keyValues,
                                  const QString &resultFields, const QString &separator, bool force,
                                  bool exact) {
  // Kept in context_ so that every later warning of this look-up can append the call's arguments.
  context_ = QStringLiteral("TableName: ") + quoted(table) + QStringLiteral(" KeyFields: ") + quoted(keyFields) +
             QStringLiteral(" KeyValues: ") + quoted(keyValues) + QStringLiteral(" ResultFields: ") +
             quoted(resultFields) + QStringLiteral(" Sep/Force/Exact : ") + quoted(separator) +
             QLatin1Char('/') + jn(force) + QLatin1Char('/') + jn(exact);
}

QString TnmqCacheControl::LookupValue(const QString &table, const QString &keyFields, const QString &keyValues,
                                      const QString &resultFields, const QString &separator, bool, bool exact) {
  QString result;
  const int code = Lookup(table, keyFields, keyValues, resultFields, separator, false, exact, result);
  if (code < 0) {
    LogInternalWarning(QStringLiteral("interner Fehler beim lookup, iRes : ") + QString::number(code) + CRLF +
                       context_);
    return {};
  }
  // Code 1 means either a cache hit or a load that found exactly one row; code 0 (empty key values
  // or no row found) falls through to the empty answer without a warning.
  if (code == 1) return result;
  // Several rows can still leave result filled with the first row's values; this text is
  // nevertheless dropped here.
  if (code > 1)
    LogInternalWarning(QStringLiteral("interner Fehler beim Cache-Lookup, es wurden ") + QString::number(code) +
                       QStringLiteral(" Eintraege gefunden, aber die ") + QStringLiteral("ResultListe ist leer") +
                       CRLF + context_);
  return {};
}

int TnmqCacheControl::Lookup(const QString &table, const QString &keyFields, const QString &keyValues,
                             const QString &resultFields, const QString &separator, bool force, bool exact,
                             QString &result) {
  result.clear();
  // Empty key values are answered before context_ is set, so no warning can follow from them.
  if (keyValues.isEmpty()) return 0;
  setContext(table, keyFields, keyValues, resultFields, separator, force, exact);
  const QStringList fields = splitNames(resultFields);
  // With caching off, nothing is stored and no item is made; each call queries through the bypass
  // datasource.
  if (!caching_) return bypassLookup(table, keyFields, keyValues, fields, separator, result);

  TTableKeyItem *item = itemFor(table, keyFields);
  bool newField = false;
  for (const QString &field : fields) {
    // Result field names are matched ignoring case, and new ones are appended, so an item's name
    // list only grows.
    if (indexOfName(item->ResultFieldNames, field) >= 0) continue;
    item->ResultFieldNames << field;
    newField = true;
  }
  int index = 0;
  bool found = item->KeyValues.Find(keyValues, index);
  int answer = 1;
  // A reload happens on a cache miss, on a newly asked field, or when the stored row is shorter.
  // For example, key A is loaded for [X]; a look-up of key B for [Y] makes the names [X,Y]; the
  // next look-up of A for [X] then finds 1 stored value against 2 names and reloads A.
  if (!found || newField ||
      static_cast<TCachedValues *>(item->KeyValues.Objects(index))->values.size() !=
          item->ResultFieldNames.size()) {
    answer = LoadKeyValue(item, keyValues, exact);
    // LoadCount also counts failed loads, since it is raised before the result is checked.
    ++item->LoadCount;
    if (answer < 0) return answer;
    // LoadKeyValue stores an entry under exactly keyValues, so it is found again here unless the
    // load failed.
    found = item->KeyValues.Find(keyValues, index);
    if (!found) {
      LogInternalError(QStringLiteral("Key nicht gefunden") + CRLF + context_);
      return -2;
    }
  } else {
    ++item->HitCount;
  }
  const QStringList &values = static_cast<TCachedValues *>(item->KeyValues.Objects(index))->values;
  QStringList picked;
  for (const QString &field : fields)
    picked << values.value(indexOfName(item->ResultFieldNames, field));
  result = picked.join(separator);
  // answer is the row count of the load, or 1 on a hit. A key that was stored after a load that
  // found no rows is therefore answered with 1 on later look-ups.
  return answer;
}

TTableKeyItem *TnmqCacheControl::itemFor(const QString &table, const QString &keyFields) {
  if (TTableKeyItem *item = FindItem(table, keyFields)) return item;
  auto item = std::make_unique<TTableKeyItem>(this, table, keyFields);
  // The item is registered under the same normalised key that FindItem searches with; the list
  // then owns and frees it.
  items_.AddObject(ItemKey(table, keyFields), item.get());
  TTableKeyItem *added = item.release();
  // The catalogue is read once, when the first item is made; catalogueState_ is set to 1 before
  // reading, so a read that fails or finds no rows is not repeated.
  if (catalogueState_ == 0) CheckTableCacheable();
  return added;
}

void TnmqCacheControl::CheckTableCacheable() {
  catalogueState_ = 1;
  // The datasource below is made on connection_ even after this error is logged.
  if (!connection_)
    LogInternalError(QStringLiteral("TnmqCacheControl.CheckTableCacheable : Connection not Assigned") + CRLF +
                         context_,
                     true);
  catalogue_ = lookupDatasource(connection_);
  // Unlike the look-up datasources, the catalogue hides inactive rows.
  catalogue_->nmqStandardFieldParams()->SetShowInactive(false);
  catalogue_->nmqStandardFieldParams()->HasFieldSID = true;
  // DATA_CACHE_MOD is kept for the tables' settings; no look-up reads it.
  const int code = data_request_noparams(
      connection_, catalogue_.get(),
      QStringLiteral("select ID, SID, TABELLENNAME, TABELLENBEZ, DATA_CACHE_MOD ") + CRLF +
          QStringLiteral("from KVD_S01"),
      QStringLiteral("CacheMan read DATA_CACHE_MOD for all"), true);
  // State 2 only for a request that succeeded with at least one row.
  if (code == 0 && catalogue_->RecordCount() > 0) catalogueState_ = 2;
}

bool TnmqCacheControl::splitKeyValues(const QString &keyValues, int keyFieldCount, QStringList &values) const {
  TStringList tokens;
  // The key text is split at ";" with "'" as the quote character, so "'a;b';7" gives two values
  // for two key fields.
  getTokenEx(tokens, keyValues, QStringLiteral(";"), QStringLiteral("'"), true);
  if (tokens.Count() != keyFieldCount) {
    LogInternalWarning(QStringLiteral("CacheManager - LoadKeyValue : Anzahl KeyValues nicht konsistent mit der "
                                      "Anzahl der KeyFields : ") +
                       CRLF + QStringLiteral("KeyValues : '") + keyValues + CRLF + context_);
    return false;
  }
  values = tokens.toQStringList();
  return true;
}

int TnmqCacheControl::LoadKeyValue(TTableKeyItem *item, const QString &keyValues, bool exact) {
  QStringList values;
  // The key text must yield exactly one value per key field, for example "1;2" for the key fields
  // "A;B".
  if (!splitKeyValues(keyValues, int(item->KeyFieldNames.size()), values)) return -1;
  TnmqDatasource *datasource = item->Datasource.get();
  // The deleted column is only selected when the item's datasource reports one, so
  // filterActiveRows can filter on it.
  QString sql = selectStatement(item->KeyFieldNames, datasource->nmqStandardFieldParams()->HasFieldDeleted,
                                item->ResultFieldNames, item->TableName);
  QString params;
  // Exactly one parameter exists only for items made with one key field (see the constructor); all
  // other items bind :KEY1, :KEY2 and so on through boundConditions.
  if (item->DataSet->Params().Count() == 1) {
    if (item->KeyFieldNames.size() > 1) {
      LogInternalError(QStringLiteral("CacheManager.LoadKeyValue, KeyFieldList.Count inkonsistent : ") +
                       item->KeyFieldNames.join(QLatin1Char(';')) + context_);
      return -1;
    }
    sql += item->KeyFieldNames[0] + QStringLiteral(" = :") + item->KeyParamName;
    // The single value travels unsplit in params, so a quoted value holding ";" is accepted in
    // this branch.
    params = values[0];
  } else {
    QString conditions;
    if (!boundConditions(item->KeyFieldNames, values, conditions, params)) return -1;
    sql += conditions;
  }
  int code = 0;
  // SQL errors are logged with the statement and context and then raised again to the caller;
  // request failures that answer a code are instead logged as warnings and give -1.
  try {
    code = data_request_bound(connection_, datasource, sql, QStringLiteral("CacheMan - ") + item->TableName, params,
                              true);
  } catch (const Exception &) {
    LogInternalError(QStringLiteral("CacheManager.LoadKeyValue : SQL-Fehler ") + CRLF + context_ + CRLF + sql);
    throw;
  }
  if (code != 0) {
    LogInternalWarning(QStringLiteral("CacheManager.LoadKeyValue, data_request failed : ") + QString::number(code) +
                       CRLF + context_ + CRLF + QStringLiteral("Sql: ") + sql);
    return -1;
  }
  const int rows = filterActiveRows(datasource);
  int index = 0;
  // The entry is created on the first load of a key and reused on reloads, so the stored row is
  // replaced in place.
  if (!item->KeyValues.Find(keyValues, index)) index = item->KeyValues.AddObject(keyValues, new TCachedValues);
  QStringList &stored = static_cast<TCachedValues *>(item->KeyValues.Objects(index))->values;
  stored.clear();
  for (const QString &field : item->ResultFieldNames)
    stored << ((exact && rows != 1) ? QString() : datasource->asString(field));
  // The deleted filter set by filterActiveRows is removed so that it does not carry over to the
  // next request on this dataset.
  item->DataSet->SetFiltered(false);
  return rows;
}

int TnmqCacheControl::bypassLookup(const QString &table, const QString &keyFields, const QString &keyValues,
                                   const QStringList &resultFields, const QString &separator, QString &result) {
  const QStringList keyFieldNames = splitNames(keyFields);
  QStringList values;
  if (!splitKeyValues(keyValues, int(keyFieldNames.size()), values)) return -1;
  // The bypass datasource is made on first use and then reused for every bypassed look-up.
  if (!bypass_) bypass_ = lookupDatasource(connection_);
  QString conditions;
  QString params;
  if (!boundConditions(keyFieldNames, values, conditions, params)) return -1;
  // The deleted column is always selected here, whether or not the table has one.
  const QString sql = selectStatement(keyFieldNames, true, resultFields, table) + conditions;
  const int code = data_request_bound(connection_, bypass_.get(), sql, QStringLiteral("CacheMan (Bypass) - ") + table,
                                      params, true);
  if (code != 0) {
    LogInternalWarning(QStringLiteral("CacheManager.LoadKeyValue, data_request failed : ") + QString::number(code) +
                       CRLF + context_ + CRLF + QStringLiteral("Sql: ") + sql);
    return -1;
  }
  const int rows = filterActiveRows(bypass_.get());
  QStringList picked;
  for (const QString &field : resultFields) {
    // A result field missing from the answer is logged and left out, so result then holds fewer
    // values than were asked for.
    if (bypass_->FindField(field))
      picked << bypass_->asString(field);
    else
      LogInternalError(QStringLiteral("TnmqCacheControl.Lookup : ResultField nicht in Abfrage gefunden: ") +
                       quoted(field) + CRLF + context_);
  }
  result = picked.join(separator);
  // The bypass dataset is left unfiltered for the next look-up, as in LoadKeyValue.
  bypass_->DataSet()->SetFiltered(false);
  return rows;
}
