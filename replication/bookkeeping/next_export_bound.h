// The earliest change this installation's next export to a participant
// carries.
#pragma once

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
