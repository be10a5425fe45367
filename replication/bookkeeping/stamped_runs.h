// The runs that stamped each participant, as the installation keeps them
// in its table kvd_d1724: the stamp a run set, the identity of the
// installation that staged its copies in the output folder, and the lower
// bound of its export's date restriction.
//
// They answer two questions a file name or the stamp alone cannot: whose
// staged copies of the stamped run's second are this installation's to
// publish (a standby sharing the database reads that it staged them, a
// second database reads nothing of the kind), and which details of a record
// tree this side had sent the participant by a moment (next_export_bound.h):
// one first sent after the participant changed the tree's root may not
// have reached it when it wrote its file (files that cross, or wait on
// their way).
//
// A row is written in the transaction that saves the stamp, and the
// participant's runs older than the days kept (ImportLogDays, as long as a
// file may wait) go in the same step, the last kKeptStampedRuns always
// staying. Rows without an identity are the stamps an earlier version set,
// written where the start made the table (see manager/schema): their runs'
// copies are published by the stamp's second alone, as that version did.
#pragma once

#include <QList>
#include <QString>

#include "platform/date_time.h"

class TnmqCustomConnection;

// How many stamped runs of a participant are kept at least, however old,
// and how many the publishing of staged copies reads.
inline constexpr int kKeptStampedRuns = 3;

struct TStampedRun {
  TDateTime runTime = 0.0;     // the stamp the run set (kvd_s1722.last_repli)
  QString stagedBy;            // the staging installation's identity; empty: an earlier version's run
  TDateTime exportFrom = 0.0;  // its export's lower bound; 0: not known
};

// The latest kept runs of the participant of that code (compared
// trimmed), at most latest of them, the latest first. False with the
// database's reason in error when the table could not be made (as the
// schema declares it) or read.
bool readStampedRuns(TnmqCustomConnection *connection, const QString &code, QList<TStampedRun> &runs,
                     QString &error, int latest = kKeptStampedRuns);

// Writes the run of the participant (in place of one of its second) and
// removes its runs that started more than keptDays days before it, the
// last kKeptStampedRuns aside, on the connection as it stands: inside the
// caller's transaction when one is open, so that the row comes and goes
// with the stamp. False with the reason in error; then the caller's
// transaction must not be committed.
bool keepStampedRun(TnmqCustomConnection *connection, const QString &code, const TStampedRun &run, int keptDays,
                    QString &error);

// When the participant's first kept run that sent its rows after the
// moment sent them (whole seconds: one of the moment's own second does not
// count); 0 when none is kept. A run sent its rows when its row was
// written here, after its export, or when its copies took their names in a
// later run (sendStampedRunNow); an earlier version's run, which kept no
// such moment, at its start. Two look-ups by the table's indexes; the
// tables must be there (ensureTreeDetailTables). False with the database's
// reason in error.
bool firstStampedRunAfter(TnmqCustomConnection *connection, const QString &code, TDateTime moment,
                          TDateTime &first, QString &error);

// When the latest kept run of any participant sent its rows; 0 when none
// kept that moment. False with the database's reason in error.
bool latestSentMoment(TnmqCustomConnection *connection, TDateTime &latest, QString &error);

// Notes that the rows of the participant's kept run of that stamp go out
// now: its staged copies, left by a run that ended before publishing them,
// take their names only with a later run. False with the reason in error.
bool sendStampedRunNow(TnmqCustomConnection *connection, const QString &code, TDateTime runTime, QString &error);

// Removes the participant's kept run of that stamp (a stamp taken back).
// False with the reason in error.
bool forgetStampedRun(TnmqCustomConnection *connection, const QString &code, TDateTime runTime, QString &error);

// The kept run that set the stamp (to the second); nullptr when none did,
// as for a stamp an operator set.
const TStampedRun *stampingRun(const QList<TStampedRun> &runs, TDateTime stamp);

// The earliest export bound the runs know; 0 when they know none.
TDateTime earliestExportFrom(const QList<TStampedRun> &runs);
