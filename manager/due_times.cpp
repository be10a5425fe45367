// The due test of one participant.
#include "manager/due_times.h"

#include <QStringList>

#include "foundation/date_parsing.h"
#include "foundation/start_times.h"
#include "platform/clock.h"

namespace {

// Tomorrow at the first start time of the list.
TDateTime tomorrowAtFirst(const QString &startTimes) {
  const QString separator = startTimes.contains(u';') ? QStringLiteral(";") : QStringLiteral(" ");
  for (const QString &part : startTimes.split(separator, Qt::SkipEmptyParts))
    if (!part.trimmed().isEmpty()) return Date() + 1 + strToTimeSafe(part.trimmed());
  return 0.0;
}

}  // namespace

bool participantDue(const QString &startTimes, TDateTime lastRun, TDateTime &next) {
  next = 0.0;
  if (startTimes.trimmed().isEmpty()) return false;
  next = tomorrowAtFirst(startTimes);
  return checkStartTimes(startTimes, next, QString(), lastRun);
}
