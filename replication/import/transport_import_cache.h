// What the import keeps across the rows of a file: the direct-mode data
// sources held per SQL text, so that each statement is set up once and
// reused, and the import's own transaction, committed in batches.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <map>

#include "foundation/failure_text.h"

class TnmqCustomConnection;
class TnmqDatasource;
class TOraSession;
class Variant;

// Data sources by SQL text, on one connection, in the direct mode that
// writes each post to the table at once.
class TImportDsCache {
 public:
  explicit TImportDsCache(TnmqCustomConnection *connection) : connection_(connection) {}
  ~TImportDsCache();
  TImportDsCache(const TImportDsCache &) = delete;
  TImportDsCache &operator=(const TImportDsCache &) = delete;

  // Finds or makes the data source of sql, binds value to its one
  // parameter and, by kind, 0: opens it; 1: fetches it; 2: fetches it and
  // answers whether it has rows. nullptr for another kind (after an
  // internal warning). Database errors raise.
  TnmqDatasource *initDsOptimization(const QString &sql, const Variant &value, int kind, bool *hasRows = nullptr);

 private:
  TnmqCustomConnection *connection_;
  std::map<QString, TnmqDatasource *> cache_;
};

// The import's transaction on an in-process Oracle connection: begun when
// rows are written, committed every `every` rows or once it has held the
// lock for a fifth of a second (rows with long values), and at each finish. A
// transaction the caller opened is left to the caller. On other
// connections every statement commits by itself, and this does nothing.
// After each commit, of a batch or of a block, the writers that wait for
// the lock (the application saving a row) take it before the next begins.
class TImportTransaction {
 public:
  TImportTransaction(TnmqCustomConnection *connection, int every);
  // Commits what is pending: saved rows stay saved.
  ~TImportTransaction() { commit(); }
  TImportTransaction(const TImportTransaction &) = delete;
  TImportTransaction &operator=(const TImportTransaction &) = delete;

  // Before a row is written: begins the transaction when none is open.
  void begin();
  // After a row: commits when the batch is full or has run its time, then
  // lets waiting writers in. Answers the commit's error text, empty when it went well or was
  // not due.
  TFailureText rowDone();
  // Keeps what follows together until commit or rollback: no batch
  // commits, so a block that fails can be undone as a whole.
  void holdBlock() { held_ = true; }
  // Commits the rows written so far (block end, and before a failure is
  // reported), then lets waiting writers in. Answers the commit's error
  // text, empty when it went well.
  TFailureText commit();
  // Undoes what the transaction holds; its error text, empty when it went
  // well.
  TFailureText rollback();
  // What must commit with the rows (how far they got): run in the
  // transaction before each commit of ours, or after each row where every
  // statement commits by itself. Its error text undoes the rows since the
  // last commit and is answered in place of the commit's. None: nothing.
  void setBeforeCommit(std::function<TFailureText()> hook) { beforeCommit_ = std::move(hook); }

 private:
  TOraSession *session() const;
  bool inTransaction() const;
  // Ends our transaction; false when there is none to end.
  bool release();
  // Releases it and, when there was one, commits or rolls it back.
  TFailureText end(int (TnmqCustomConnection::*how)());

  TnmqCustomConnection *connection_;
  int every_;
  int rows_ = 0;
  QElapsedTimer sinceBegun_;  // of our transaction
  bool own_ = false;
  bool usable_ = false;
  bool held_ = false;
  std::function<TFailureText()> beforeCommit_;
};
