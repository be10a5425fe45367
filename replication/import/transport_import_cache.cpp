// The import's data sources per SQL text and its batched transaction.
#include "replication/import/transport_import_cache.h"

#include "data/custom_connection.h"
#include "data/datasource.h"
#include "data/odac_connection.h"
#include "data/ora_session.h"
#include "foundation/internal_warning.h"
#include "platform/fault_point.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/driver_query.h"
#include "platform/exceptions.h"
#include "platform/variant.h"

namespace {

// Bidirectional, and every post goes to the table at once.
constexpr quint8 writeThroughMode = 4;

// How long a batch may hold the lock: a thousand rows of a few hundred
// kilobytes each would hold it for seconds, where a thousand customers
// take some milliseconds.
constexpr qint64 kBatchMs = 200;

}  // namespace

TImportDsCache::~TImportDsCache() {
  for (auto &entry : cache_) {
    if (entry.second->DataSet()) entry.second->DataSet()->Close();
    delete entry.second;
  }
}

TnmqDatasource *TImportDsCache::initDsOptimization(const QString &sql, const Variant &value, int kind,
                                                   bool *hasRows) {
  if (kind < 0 || kind > 2) {
    LogInternalWarning(QStringLiteral("initDsOptimization : ungueltiger Modus : ") + QString::number(kind));
    return nullptr;
  }
  TnmqDatasource *&datasource = cache_[sql];
  if (!datasource) {
    datasource = new TnmqDatasource();
    datasource->nmqStandardFieldParams()->Enabled = false;
    datasource->SetRemoteServer(connection_);
    datasource->SetDataMode(writeThroughMode);
    // Freed before the connection: its statements may stay prepared.
    if (auto *query = dynamic_cast<TDriverQuery *>(datasource->DataSet())) query->SetKeepStatements(true);
    datasource->setSQL(sql);
  }
  datasource->setParam(0, value);
  if (kind == 0) {
    datasource->open();
  } else {
    datasource->fetch();
  }
  if (hasRows) *hasRows = datasource->DataSet()->Active() && !datasource->DataSet()->IsEmpty();
  return datasource;
}

TImportTransaction::TImportTransaction(TnmqCustomConnection *connection, int every)
    : connection_(connection), every_(every) {
  auto *oracle = qobject_cast<TnmqODACConnection *>(connection);
  usable_ = oracle && oracle->Session() && oracle->Session()->Connected();
}

TOraSession *TImportTransaction::session() const {
  return static_cast<TnmqODACConnection *>(connection_)->Session();
}

bool TImportTransaction::inTransaction() const { return session()->InTransaction(); }

void TImportTransaction::begin() {
  if (!usable_) return;
  if (own_ && inTransaction()) return;
  own_ = false;
  rows_ = 0;
  // A statement of the rows (a script's closing "commit") may have ended
  // ours; the caller's own transaction is never ours to commit.
  if (inTransaction()) return;
  try {
    own_ = connection_->startTransaction() == 0;
  } catch (const Exception &) {
    own_ = false;  // the rows then commit one by one
  }
  sinceBegun_.start();
}

TFailureText TImportTransaction::rowDone() {
  if (!own_ && beforeCommit_ && !(usable_ && inTransaction())) return beforeCommit_();
  if (!own_ || held_ || (++rows_ < every_ && sinceBegun_.elapsed() < kBatchMs)) return {};
  return commit();
}

bool TImportTransaction::release() {
  held_ = false;
  if (!own_) return false;
  own_ = false;
  rows_ = 0;
  return inTransaction();
}

TFailureText TImportTransaction::end(int (TnmqCustomConnection::*how)()) {
  if (!release()) return {};
  try {
    (connection_->*how)();
  } catch (const Exception &e) {
    return TFailureText(e.Message());
  }
  return {};
}

// Every commit of ours, a batch's or a block's, lets the waiting writers
// in: a file of many small blocks commits only at their ends.
TFailureText TImportTransaction::commit() {
  const bool ours = own_;
  if (ours && beforeCommit_ && inTransaction()) {
    if (TFailureText noted = beforeCommit_(); !noted.isEmpty()) {
      rollback();
      return noted;
    }
  }
  const TFailureText error = end(&TnmqCustomConnection::commit);
  if (ours && error.isEmpty()) {
    faultPoint("import-rows-committed");
    session()->Connection().letWaitingWritersIn();
  }
  return error;
}

TFailureText TImportTransaction::rollback() { return end(&TnmqCustomConnection::rollback); }
