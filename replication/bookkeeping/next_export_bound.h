// The earliest change this installation's next export to a participant
// carries, and what its exports to it carried, so the import knows which
// rows that participant can have had from here.
#pragma once

#include <QList>
#include <QString>

#include "platform/date_time.h"

class TnmqCustomConnection;

// The lower bound of the date restriction of the next export to the
// participant of that code (kvd_s1722.code), as the export finds it
// (exportLowerBound of imported_changes.h): midnight of the day on which
// its last replication less the export margin falls, earlier where imports
// wrote older rows since (their inserts when insertDates: the export
// selects by ins_date); 01.01.1800 before its first replication. A row whose
// latest change lies at or after the bound goes to the participant with
// that export, whether or not an earlier one carried it. The exports to
// participants write files: the online server side's earlier date does not
// apply. False with the reason in error when the participant's row or the
// late imports could not be read.
bool nextExportBound(TnmqCustomConnection *connection, const QString &participant, bool insertDates,
                     TDateTime &bound, QString &error);

// What this installation sent a participant, as far as it keeps it: when
// each kept export run to it sent its rows (stamped_runs.h, the runs of
// the last ImportLogDays days; where none is kept, as on an installation
// stamped by an earlier version, its last replication), the entries of
// rows imports wrote late (imported_changes.h), which may have come in
// after a run although their change lies before it, and when an import
// last wrote a detail of a record tree here (tree_detail_notes.h; a row
// without a note counts as written as late as the notes are whole from).
// It answers whether a row of this side can have reached the participant
// before a moment, so that the participant's file that lacks it dropped it.
class TExportsToParticipant {
 public:
  // A row imported late: one whose change lies at or after from may have
  // been written as late as written.
  struct LateRows {
    TDateTime from = 0.0, written = 0.0;
  };

  // Reads the participant's last replication, whether runs of it are
  // kept, and the late entries (of inserts where insertDates: the export
  // selects by ins_date). False with the reason in error when the
  // participant's row, its runs or the entries could not be read.
  bool Read(TnmqCustomConnection *connection, const QString &participant, bool insertDates, QString &error);

  // Whether a row of latest change `change`, last written here by an
  // import at `noted` (0: none noted), went to the participant with an
  // export whose rows went out at or before `moment`: the first run that
  // sent its rows after this side had the row (stamped_runs.h; an import
  // earlier in the run's own pass counts) sent them by then. A row had
  // before every run kept counts as sent only where the first kept run
  // sent its rows by then; one had after the last run has not gone;
  // nothing has before the first replication. False with the database's
  // reason in error.
  bool SentBy(TDateTime change, TDateTime noted, TDateTime moment, bool &sent, QString &error);

 private:
  // When this side had the row at the latest.
  TDateTime hadFrom(TDateTime change, TDateTime noted) const;

  TnmqCustomConnection *connection_ = nullptr;
  QString participant_;
  bool runsKept_ = false;
  TDateTime lastRepli_ = 0.0;  // the one run known where none is kept
  TDateTime notesSince_ = 0.0;  // from when on imports' writes are noted
  QList<LateRows> late_;
};
