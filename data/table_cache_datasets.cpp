// TnmqCacheControl: whole result sets lent to datasources, and the
// process-wide cache manager.
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/table_cache.h"
#include "foundation/internal_warning.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

void makeSorted(TnmqStringList &list) {
  list.OwnsObjects = true;
  // Where clauses are compared case-sensitively, unlike the cache lists in table_cache.cpp, which
  // set CaseSensitive off.
  list.Duplicates = dupError;
  list.SetSorted(true);
}

}  // namespace

TnmqCachedDataSetItem::TnmqCachedDataSetItem(TnmqCustomConnection *connection)
    : Datasource(std::make_unique<TnmqDatasource>()) {
  Datasource->SetDataSet(new TnmqClientDataSet(Datasource.get()));
  Datasource->SetRemoteServer(connection, QStringLiteral("p0"));
}

TnmqCachedDataSetItem::~TnmqCachedDataSetItem() = default;

TnmqCachedDataSetTableItem::TnmqCachedDataSetTableItem(const QString &baseSql) : BaseSql(baseSql) {
  makeSorted(WhereClauses);
}

int TnmqCacheControl::CachedDataSetCount() const {
  int count = 0;
  // Counts the loaded where clauses over all base statements, one per cached result set.
  for (int i = 0; i < cachedTables_.Count(); ++i)
    count += static_cast<TnmqCachedDataSetTableItem *>(cachedTables_.Objects(i))->WhereClauses.Count();
  return count;
}

int TnmqCacheControl::AttachCachedDataSet(TnmqDatasource *datasource, const QString &baseSql,
                                          const QString &where) {
  int index = 0;
  // A base statement seen before has its UseCount raised; a new one is added with UseCount 0. The
  // table item stays even if its first load fails.
  if (cachedTables_.Find(baseSql, index))
    ++static_cast<TnmqCachedDataSetTableItem *>(cachedTables_.Objects(index))->UseCount;
  else
    index = cachedTables_.AddObject(baseSql, new TnmqCachedDataSetTableItem(baseSql));
  auto *table = static_cast<TnmqCachedDataSetTableItem *>(cachedTables_.Objects(index));

  TnmqCachedDataSetItem *cached = nullptr;
  // index is reused here for the position in the where clause list.
  if (table->WhereClauses.Find(where, index)) {
    cached = static_cast<TnmqCachedDataSetItem *>(table->WhereClauses.Objects(index));
    ++cached->UseCount;
  } else {
    int code = 0;
    cached = loadCachedDataSet(baseSql, where, code);
    // On a failed load, nothing is stored, so the next call with the same pair tries to load
    // again; code is the request's failure code.
    if (!cached) return code;
    table->WhereClauses.AddObject(where, cached);
  }
  // The caller's datasource is switched to the cached dataset, which stays owned by the cache item
  // until ClearAll or the manager's destruction.
  datasource->setDataset(cached->Datasource.get());
  return 0;
}

TnmqCachedDataSetItem *TnmqCacheControl::loadCachedDataSet(const QString &baseSql, const QString &where,
                                                          int &code) {
  auto cached = std::make_unique<TnmqCachedDataSetItem>(connection_);
  // The statement is the base statement and the where clause joined by CR LF; the result set is
  // loaded in full once and then shared.
  code = data_request(connection_, cached->Datasource.get(), baseSql + CRLF + where,
                      QStringLiteral("CacheMan - LoadDataSet"), QString(), true);
  if (code == 0) return cached.release();
  LogInternalWarning(QStringLiteral("CacheMan : Fehler beim Laden des eines Cached-DataSets : Base-SQL ") + baseSql +
                     QStringLiteral("Where-Clause : ") + where + QStringLiteral("Result : ") +
                     QString::number(code));
  return nullptr;
}

int TnmqCacheControl::ReleaseCachedDataSet(TnmqDatasource *datasource) {
  // Only the caller's own dataset is restored; UseCount is left as is and the cached set stays
  // loaded.
  datasource->restoreDataset();
  return 0;
}

// ---- The process-wide cache manager ----------------------------------------------

namespace {
std::unique_ptr<TnmqCacheControl> &cacheManager() {
  // A function-local static holds the manager, so it exists from first use of CacheMan or
  // CreateCacheMan and is destroyed at program exit unless FreeCacheMan frees it earlier.
  static std::unique_ptr<TnmqCacheControl> manager;
  return manager;
}
}  // namespace

TnmqCacheControl *CacheMan() { return cacheManager().get(); }

TnmqCacheControl *CreateCacheMan(TnmqCustomConnection *connection) {
  // Assigning replaces and frees any previous manager, with all its cached items.
  cacheManager() = std::make_unique<TnmqCacheControl>();
  cacheManager()->setObjectName(QStringLiteral("CacheMan"));
  cacheManager()->SetConnection(connection);
  return CacheMan();
}

void FreeCacheMan() { cacheManager().reset(); }
