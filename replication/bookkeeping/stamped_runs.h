// The runs that stamped each participant, as the installation keeps them
// in its table kvd_d1724: the stamp a run set, the identity of the
// installation that staged its copies in the output folder, and the lower
// bound of its export's date restriction.
//
// They answer what a file name or the stamp alone cannot: whose staged
// copies of the stamped run's second are this installation's to publish (a
// standby sharing the database reads that it staged them, a second
// database reads nothing of the kind).
//
// A row is written in the transaction that saves the stamp; the
// participant's runs older than the days kept (ImportLogDays, as long as a
// file may wait) go in a step of their own after it, the last
// kKeptStampedRuns always staying. Rows without an identity are the stamps an earlier version set,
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

// Writes the run of the participant (in place of one of its second), sent
// now, on the connection as it stands: inside the caller's transaction
// when one is open, so that the row comes and goes with the stamp. False
// with the reason in error; then the caller's transaction must not be
// committed.
bool keepStampedRun(TnmqCustomConnection *connection, const QString &code, const TStampedRun &run, QString &error);

// Removes the participant's runs that started more than keptDays days
// before its latest, the last kKeptStampedRuns aside. A step of its own
// after the stamp: a prune that fails leaves the runs as they were. False
// with the database's reason in error.
bool pruneStampedRuns(TnmqCustomConnection *connection, const QString &code, int keptDays, QString &error);

// Removes the participant's kept run of that stamp (a stamp taken back).
// False with the reason in error.
bool forgetStampedRun(TnmqCustomConnection *connection, const QString &code, TDateTime runTime, QString &error);

// The kept run that set the stamp (to the second); nullptr when none did,
// as for a stamp an operator set.
const TStampedRun *stampingRun(const QList<TStampedRun> &runs, TDateTime stamp);

// The earliest export bound the runs know; 0 when they know none.
TDateTime earliestExportFrom(const QList<TStampedRun> &runs);
