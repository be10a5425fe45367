// UTC offset of the clock's time zone.
#include "foundation/utc_offset.h"

#include "platform/clock.h"

TDateTime GetUTCBias() { return currentClock().utcBiasMinutes() / 1440.0; }

TDateTime LocalTimeToUTC(TDateTime date) {
  const double bias = GetUTCBias();
  return date < 0 ? date - bias : date + bias;
}
