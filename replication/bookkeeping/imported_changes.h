// The changes imports wrote late, kept so that the export sends them on.
//
// The export to a participant selects the rows changed since its lower
// bound: midnight of the day of its last replication less a margin (a
// writer's transaction that began before midnight, a writer's clock a
// little behind). A row an import writes with a change date before the
// day it is written (an archive that arrived a day late) lies before the
// bound of every participant that already ran that day. The imports note
// such rows in the installation's table kvd_d1723: an entry each time a
// row's date lies earlier than what the import noted before, holding the
// earliest latest change (the later of upd_date and del_date) and the
// earliest insert (the later of ins_date and del_date), and the time it
// was written as its ins_date. The next export to each participant whose
// last replication lies before an entry (less the margin) starts at the
// entry's date. Entries that every participant not removed (deleted -2)
// has run past are removed. The table is made, as the manager's schema
// declares it, when an installation lacks it.
#pragma once

#include <QString>
#include <QStringList>

#include "foundation/failure_text.h"
#include "platform/date_time.h"

class TDataSet;
class TnmqCustomConnection;

// The longest margin, in minutes: a hundred years, so that the bound stays
// a date a calendar holds.
inline constexpr int kMaxExportDateMarginMinutes = 36500 * 24 * 60;

// The key ExportDateMargin of section Options of the user's ini as written,
// trimmed; empty when it is not set.
QString exportDateMarginText();

// Whether text is a margin: a whole number of minutes from 0 to
// kMaxExportDateMarginMinutes, then in minutes.
bool isExportDateMargin(const QString &text, int &minutes);

// The margin in minutes: the setting when it is one; 60 otherwise.
int exportDateMarginMinutes();

// The lower bound of the export's date restriction: midnight of the day
// of the earlier of lastRepli and importedFrom (0: none) less margin
// minutes; a lastRepli that is no valid date (01.01.1800 before the
// first replication) gives its own day.
TDateTime exportLowerBound(TDateTime lastRepli, TDateTime importedFrom, int marginMinutes);

// The earliest date of the entries written at or after since (ins_date
// >= since): of change_from, or of insert_from when insertDates; 0 when
// there is none. False with the database's reason in error when the
// table could not be made or read.
bool importedChangesSince(TnmqCustomConnection *connection, TDateTime since, bool insertDates,
                          TDateTime &earliest, QString &error);

// The earliest date (importedChangesSince) of the entries written since
// the last replication lastRepli less marginMinutes, which the export
// after it may have missed; 0 when there is none or lastRepli is no
// valid date (no replication yet). The export and the import's bound of
// what a participant may lack both read it here, so they agree.
bool importedSinceLastRepli(TnmqCustomConnection *connection, TDateTime lastRepli, bool insertDates,
                            int marginMinutes, TDateTime &earliest, QString &error);

// An entry: rows whose change (insert where insertDates) lies at or after
// from were written at written.
struct TImportedChangesEntry {
  TDateTime from = 0.0, written = 0.0;
};

// Every entry (pruneImportedChanges keeps them few). False with the
// database's reason in error when the table could not be made or read.
bool readImportedChanges(TnmqCustomConnection *connection, bool insertDates, QList<TImportedChangesEntry> &entries,
                         QString &error);

// Removes the entries written before the earliest last replication of the
// participants (kvd_s1722) less the margin; a removed participant (deleted
// -2) counts for nothing, an inactive one (-1) may run again and counts.
// With no participant that ran, none. False with the reason in error when
// a statement failed.
bool pruneImportedChanges(TnmqCustomConnection *connection, TFailureText &error);

// A block of the bulk import, loaded into tempTable (columns: its
// columns), before its MERGE into table. The MERGE writes a row when table
// holds no row with its ID or, when matchedWritten, when the row it holds
// meets writeCondition (in the MERGE's aliases DEST and TEMP; empty:
// always).
struct TMergedBlock {
  QString table, tempTable;
  QStringList columns;
  bool matchedWritten = true;
  QString writeCondition;
};

// The statement that reads, of the rows the MERGE will write that have a
// date before :today, the earliest latest change (CHANGE_FROM) and the
// earliest insert (INSERT_FROM) as texts "yyyymmddhhmiss" (a caller takes
// only those before today); empty when the block has no date column.
QString importedChangesMergeSql(const TMergedBlock &block);

// The notes of one import call. Each Note may write an entry, on the
// import's connection and within its transaction, before the row it notes
// is written: so a row never lands without its entry.
class TImportedChanges {
 public:
  explicit TImportedChanges(TnmqCustomConnection *connection) : connection_(connection) {}

  // A row's upd_date, ins_date and del_date; 0 for NULL or no such column.
  struct RowDates {
    TDateTime upd = 0.0, ins = 0.0, del = 0.0;
  };

  // True when the row (read from the file) has a change or insert date
  // before today: only then need its writing be noted.
  bool IsLate(const TDataSet *row);
  bool IsLate(const RowDates &row);
  // Notes the row that is about to be written, by its upd_date, del_date
  // and ins_date. False with the reason in Error() when the entry could
  // not be written; the row must not be written then.
  bool NoteRow(const TDataSet *row);
  bool NoteRow(const RowDates &row);
  // Notes the rows of a loaded block that its MERGE is about to write.
  bool NoteMerge(const TMergedBlock &block);
  const TFailureText &Error() const { return error_; }

 private:
  bool note(TDateTime change, TDateTime insert);
  bool writeEntry();
  void refreshToday();

  TnmqCustomConnection *connection_;
  TDateTime today_ = 0.0;
  int sinceToday_ = 0;
  TDateTime change_ = 0.0, insert_ = 0.0;  // what the entries written hold, 0 none
  bool tableReady_ = false;
  TFailureText error_;
};
