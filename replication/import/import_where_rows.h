// What a file's header WHERE may cost its import: one time budget for all
// its blocks together, and on a database whose writes lock it whole, the
// rows a WHERE selects read first without the lock, so that only the
// writes of those rows by key hold it, in the import's short transactions.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <vector>

#include "platform/db/db_driver.h"

// The time the statements a file's headers drive may take together, from
// their first to the file's end: the reading of what a WHERE selects and
// the writes it makes.
class TImportFileBudget {
 public:
  explicit TImportFileBudget(int budgetMs) : budgetMs_(budgetMs) {}

  // What is left of it, in milliseconds; 0 once it is spent.
  int leftMs() const;
  bool spent() const { return leftMs() == 0; }
  // The error a statement stopped by the file's budget reports: the time
  // and the setting that gives it.
  QString spentText() const;

  // Counts the time while it lives as spent on the file.
  class Spending {
   public:
    explicit Spending(TImportFileBudget &budget) : budget_(budget) { budget_.running_.start(); }
    ~Spending() {
      budget_.spentMs_ += budget_.running_.elapsed();
      budget_.running_.invalidate();
    }
    Spending(const Spending &) = delete;
    Spending &operator=(const Spending &) = delete;

   private:
    TImportFileBudget &budget_;
  };

 private:
  int budgetMs_;
  qint64 spentMs_ = 0;
  QElapsedTimer running_;
};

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
