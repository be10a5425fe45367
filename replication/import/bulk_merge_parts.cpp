// The parts of a block's MERGE on the embedded engine.
#include "replication/import/bulk_merge_parts.h"

#include <algorithm>

#include "platform/db/db_driver.h"

namespace {

// How long a part should take. The first part is small, as what a row
// costs is known only once a part has gone: a block's rows may hold long
// values (20,000 rows of 27,000 characters took 1.8 s as one part), and
// the parts grow at most fourfold from one to the next while they are
// quick; the fewest rows a part holds, so that rows of a megabyte still
// go in parts of a few tenths of a second.
constexpr qint64 kPartMs = 200;
constexpr qint64 kFewestRows = 100;

}  // namespace

TBulkMergeParts::TBulkMergeParts(DbConnection &db, const QString &tempTable) : fewest_(kFewestRows) {
  std::unique_ptr<DbStatement> st = db.prepare(QStringLiteral("SELECT min(rowid), max(rowid) FROM ") + tempTable);
  if (!st || !st->execute() || !st->next() || st->value(0).isNull()) return;
  min_ = next_ = st->value(0).toInt();
  last_ = st->value(1).toInt();
}

bool TBulkMergeParts::next(QString &rows) {
  if (next_ > last_) return false;
  if (again_) {
    size_ = 1;
    again_ = false;
  } else if (size_ == 0) {
    size_ = fewest_;
  } else {
    // The last part's pace, its change bounded so that one slow part (a
    // checkpoint, another writer's turn) does not shrink the next too far.
    const qint64 took = std::max<qint64>(tookMs_, 1);
    size_ = std::clamp(size_ * kPartMs / took, std::max(size_ / 4, fewest_), size_ * (shrunk_ ? 2 : 4));
  }
  if (ceiling_ > 0 && next_ > ceilingTo_) ceiling_ = 0;
  if (ceiling_ > 0) size_ = std::min(size_, ceiling_);
  first_ = next_;
  const qint64 to = std::min(last_, next_ + size_ - 1);
  size_ = to - first_ + 1;
  rows = QStringLiteral("rowid BETWEEN %1 AND %2").arg(first_).arg(to);
  next_ = to + 1;
  sinceGiven_.start();
  return true;
}

int TBulkMergeParts::budgetMs(int statementMs) const {
  if (size_ <= 1) return statementMs;
  return statementMs > 0 ? std::min(statementMs, kWritersTurnMs) : kWritersTurnMs;
}

bool TBulkMergeParts::shrink() {
  if (size_ <= 1) return false;
  shrunk_ = true;
  const qint64 half = size_ / 2;
  ceiling_ = ceiling_ > 0 ? std::min(ceiling_, half) : half;
  ceilingTo_ = std::max(ceilingTo_, first_ + size_ - 1);
  fewest_ = 1;
  next_ = first_;
  again_ = true;
  return true;
}
