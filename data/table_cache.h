// TnmqCacheControl: the table cache. It keeps reference data in memory so
// that repeated look-ups do not query the database each time:
//  - look-ups of result columns of a table by key values, answered from
//    per-table, per-key caches that are filled one key at a time on demand;
//  - whole result sets of a base statement plus a where clause, loaded once
//    and lent to every datasource that asks for the same pair.
// Cached values are never refreshed by time or by changes in the database:
// only ClearKeyValue, ClearAll and a look-up asking for a further result
// field reload them.
//
// The process has one cache manager, CacheMan, made by CreateCacheMan at the
// program's start and freed by FreeCacheMan.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "foundation/nmq_string_list.h"
#include "platform/tobject.h"

class TnmqClientDataSet;
class TnmqCacheControl;
class TnmqCustomConnection;
class TnmqDatasource;

// The cached results of one table and key-field text. Entry text of
// KeyValues: a key-values text; entry object: a TCachedValues holding one
// value per result field name, in that order.
class TTableKeyItem : public TObject {
 public:
  TTableKeyItem(TnmqCacheControl *cacheManager, const QString &tableName, const QString &keyFields);
  ~TTableKeyItem() override;

  TnmqStringList KeyValues;    // sorted, duplicates refused, ignoring case
  QStringList KeyFieldNames;   // as first asked, trimmed
  QStringList ResultFieldNames;  // grows as look-ups ask for further fields
  QString TableName;
  // The single key field when it is "SID" or ends in "_SID", "ID" for any
  // other single key field, empty for several key fields.
  QString KeyParamName;
  std::unique_ptr<TnmqDatasource> Datasource;  // owns its TnmqClientDataSet
  TnmqClientDataSet *DataSet = nullptr;
  int HitCount = 0;
  int LoadCount = 0;
  TnmqCacheControl *CacheManager;
};

// One loaded result set of a base statement and a where clause.
class TnmqCachedDataSetItem : public TObject {
 public:
  explicit TnmqCachedDataSetItem(TnmqCustomConnection *connection);
  ~TnmqCachedDataSetItem() override;

  std::unique_ptr<TnmqDatasource> Datasource;  // owns its TnmqClientDataSet
  int UseCount = 0;
};

// The loaded result sets of one base statement: entry text the where
// clause, entry object a TnmqCachedDataSetItem (owned).
class TnmqCachedDataSetTableItem : public TObject {
 public:
  explicit TnmqCachedDataSetTableItem(const QString &baseSql);

  QString BaseSql;
  TnmqStringList WhereClauses;
  int UseCount = 0;
};

class TnmqCacheControl : public QObject {
 public:
  explicit TnmqCacheControl(QObject *owner = nullptr);
  // Frees every item; datasources that borrowed a cached dataset must have
  // given it back (ReleaseCachedDataSet) before.
  ~TnmqCacheControl() override;

  // The connection every load reads through (not owned).
  TnmqCustomConnection *Connection() const { return connection_; }
  void SetConnection(TnmqCustomConnection *connection) { connection_ = connection; }
  // On after creation; off, every look-up queries the database.
  bool Caching() const { return caching_; }
  void SetCaching(bool on) { caching_ = on; }

  // Lookup as a text. Every failure, no match and several matching rows
  // give an empty text; failures and several rows with an internal warning.
  // force has no effect.
  QString LookupValue(const QString &table, const QString &keyFields, const QString &keyValues,
                      const QString &resultFields, const QString &separator, bool force, bool exact);
  // The values of the ";"-separated result fields of the row whose key
  // fields hold keyValues (";"-separated, "'" quotes a value), joined by
  // separator into result. Answers 0 for empty key values, 1 when answered
  // from the cache, otherwise the number of rows the load found; -1 for a
  // failed load or key values of the wrong count. With exact, fewer or more
  // than one row give empty values. Raises when no connection is set and the
  // table is new to the cache.
  int Lookup(const QString &table, const QString &keyFields, const QString &keyValues,
             const QString &resultFields, const QString &separator, bool force, bool exact,
             QString &result);
  // Forgets one key value; the next look-up reloads it.
  void ClearKeyValue(const QString &table, const QString &keyFields, const QString &keyValues);
  // Frees every table-key item and every cached dataset.
  void ClearAll();

  // The datasource shows the cached rows of baseSql + CR LF + where (loaded
  // on the first call of the pair) until ReleaseCachedDataSet. Answers 0,
  // or the failure code of the load.
  int AttachCachedDataSet(TnmqDatasource *datasource, const QString &baseSql, const QString &where);
  // The datasource gets its own dataset back. 0.
  int ReleaseCachedDataSet(TnmqDatasource *datasource);

  // "TABLE-KEYFIELDS": both upper-cased, blanks removed.
  static QString ItemKey(const QString &table, const QString &keyFields);
  // The item of table and key fields, or null.
  TTableKeyItem *FindItem(const QString &table, const QString &keyFields) const;
  // 0 catalogue not read, 1 read without rows, 2 read with rows.
  int CatalogueState() const { return catalogueState_; }
  int CachedDataSetCount() const;

 private:
  TTableKeyItem *itemFor(const QString &table, const QString &keyFields);
  void CheckTableCacheable();
  int LoadKeyValue(TTableKeyItem *item, const QString &keyValues, bool exact);
  int bypassLookup(const QString &table, const QString &keyFields, const QString &keyValues,
                   const QStringList &resultFields, const QString &separator, QString &result);
  bool splitKeyValues(const QString &keyValues, int keyFieldCount, QStringList &values) const;
  TnmqCachedDataSetItem *loadCachedDataSet(const QString &baseSql, const QString &where, int &code);
  void setContext(const QString &table, const QString &keyFields, const QString &keyValues,
                  const QString &resultFields, const QString &separator, bool force, bool exact);

  TnmqCustomConnection *connection_ = nullptr;
  bool caching_ = true;
  TnmqStringList items_;  // sorted, duplicates refused; objects: TTableKeyItem
  int catalogueState_ = 0;
  std::unique_ptr<TnmqDatasource> catalogue_;
  std::unique_ptr<TnmqDatasource> bypass_;
  QString context_;
  TnmqStringList cachedTables_;  // base statement -> TnmqCachedDataSetTableItem
};

// The process-wide cache manager; null until CreateCacheMan and after
// FreeCacheMan.
TnmqCacheControl *CacheMan();
// Makes the cache manager on connection (replacing one made before) and
// answers it.
TnmqCacheControl *CreateCacheMan(TnmqCustomConnection *connection);
void FreeCacheMan();
