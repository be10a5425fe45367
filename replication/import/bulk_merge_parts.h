// The parts in which the bulk import merges a block's loaded rows on the
// embedded engine. There a statement holds the write lock of the whole
// database while it runs: one MERGE of a block of two million rows would
// keep every other writer out for seconds and grow the write-ahead log by
// all it writes. So the rows go in parts by their places in the temporary
// table (the engine's row ids, in load order), each part's MERGE committed
// by itself (with the import log's note that its rows are in), sized to take about a fifth of a second (the first small, as
// the rows may be wide, each next by the pace of the last), so that the
// import reaches a commit, where other writers get their turn and the log
// is checkpointed, several times a second. A part is all or nothing; the
// file's next import after a block stopped between its parts goes on
// after the last part that is in.
// A part of several rows holds the lock no longer than the writers' turn
// (kWritersTurnMs), a single row as long as the statement's budget allows:
// a part that runs over its bound (rows whose checks or triggers are slow)
// is undone by the engine and its rows are given again, from a single row
// on, so that a block whose rows each fit the budget goes in, each row
// written once, and writers that wait for the lock get in beside it. After
// that the parts grow again only while they finish well within the turn,
// at most twofold from one to the next, so that slow rows further on cost
// one undone part, not one at every part.
#pragma once

#include <QElapsedTimer>
#include <QString>

class DbConnection;

class TBulkMergeParts {
 public:
  // The loaded rows of tempTable on db, read at once; none when the table
  // cannot be read (the MERGE then finds nothing either).
  TBulkMergeParts(DbConnection &db, const QString &tempTable);

  // The condition on the temporary table's rows of the next part (for
  // bulkMergeSql's rows), sized by how long the last part took to merge;
  // false after the last part.
  bool next(QString &rows);
  // Whether the part given last is the last one.
  bool done() const { return next_ > last_; }
  // How many of the loaded rows are merged once the part given last is
  // (the row ids of a loaded table follow each other).
  qint64 mergedRows() const { return first_ + size_ - min_; }
  // What the part given last may take, in milliseconds (0: no bound):
  // a single row the statement's budget statementMs (0: none), more rows
  // the writers' turn as well.
  int budgetMs(int statementMs) const;
  // The part given last is merged and committed.
  void merged() { tookMs_ = sinceGiven_.elapsed(); }
  // The part given last ran out of its budget and was undone: its places
  // are given again, the next part a single row, the parts over them then
  // growing by their pace again but never beyond half of the part that
  // ran out nor twofold from one part to the next, and no part of the
  // block held to the fewest rows any more.
  // False when it was a single row: no smaller part can take it.
  bool shrink();

 private:
  qint64 min_ = 1;              // the first place
  qint64 next_ = 1, last_ = 0;  // the places still to merge
  qint64 first_ = 0;            // the first place of the part given last
  qint64 size_ = 0;             // rows of the part given last
  qint64 tookMs_ = 0;           // how long it took
  qint64 fewest_;               // the fewest rows a part holds
  qint64 ceiling_ = 0;          // the most a part holds up to ceilingTo_; 0 any
  qint64 ceilingTo_ = 0;
  bool again_ = false;          // the next part is a single row given again
  bool shrunk_ = false;         // a part of the block ran out: growth is slow
  QElapsedTimer sinceGiven_;
};
