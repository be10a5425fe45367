// On a database whose writes lock it whole, the rows a file's header WHERE
// selects, read first without the lock, so that only the writes of those
// rows by key hold it, in the import's short transactions.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/db/db_driver.h"

// The rows a header's WHERE selected: each one's rowid and the value of
// its key column, kept compact.
class TImportWhereRows {
 public:
  // The most rows one block's WHERE may select, so that what a file asks
  // for stays bounded in memory too (some hundred MB at most).
  static constexpr qsizetype kMaxRows = 5000000;

  // Runs sql ("select rowid from … where …", with the key column second
  // when keyed) under limits on db and keeps what it selects. False with
  // the error; more than kMaxRows rows give the German refusal as its text.
  bool read(DbConnection &db, const QString &sql, bool keyed, const DbUntrustedLimits &limits, DbError &error);

  // Whether table is a plain table of db that keeps rowids, so that the
  // rows its WHERE selects can be read first and written by rowid; a view
  // or a table made WITHOUT ROWID elsewhere is written by one statement.
  static bool KeepsRowids(DbConnection &db, const QString &table);

  qsizetype size() const { return qsizetype(rowids_.size()); }
  qint64 rowid(qsizetype row) const { return rowids_[size_t(row)]; }
  // The key's value as text; NULL as a null value.
  DbValue key(qsizetype row) const;
  // Whether the rows were read with their key (the select named one).
  bool keyed() const { return keyed_; }

 private:
  std::vector<qint64> rowids_;
  std::vector<qint64> keyEnds_;  // the end of each key in keys_
  std::vector<bool> nullKeys_;
  QByteArray keys_;              // the keys' texts in UTF-8, one after the other
  bool keyed_ = false;
};
