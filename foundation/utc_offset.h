// The offset between local time and UTC, for time stamps that must be
// written in UTC.
#pragma once

#include "platform/date_time.h"

// UTC minus local time at this moment, in days (negative east of
// Greenwich: -1/24 in Central European winter time).
TDateTime GetUTCBias();
// The local date and time in UTC: the date plus the offset (minus it for a
// negative date value, whose time of day counts the other way).
TDateTime LocalTimeToUTC(TDateTime date);
