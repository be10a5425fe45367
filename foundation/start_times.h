// The due-time test of the replication manager: has one of a participant's
// daily start times come since its last run?
#pragma once

#include <QString>

#include "platform/date_time.h"

// startTimes: the daily start times as "hh:mm" texts, separated by ";" (or,
// when there is none, by blanks), compared as texts in the order written.
// nowText: the current "hh:mm", or empty for the clock's. lastRun: the time
// of the last run. Answers whether the run is due; sets nextStart to the
// next start time from today on when the list decides one, and leaves it
// alone for a blank list or when every start time lies at or before the
// last run's time. A start time that is not a valid time raises
// EConvertError when it is the one converted for nextStart.
bool checkStartTimes(const QString &startTimes, TDateTime &nextStart, const QString &nowText,
                     TDateTime lastRun);
