// The due test of one participant: its daily start times against its last
// run and the installed clock's now.
#pragma once

#include <QString>

#include "platform/date_time.h"

// Whether the participant is due, and its next time: 0 for an empty list;
// otherwise the time the start-time rule names, tomorrow at the first
// start time when no rule names one. A start time that is no time raises
// EConvertError.
bool participantDue(const QString &startTimes, TDateTime lastRun, TDateTime &next);
