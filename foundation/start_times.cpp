// Due-time test against the daily start times.
#include "foundation/start_times.h"

#include <QStringList>

#include "foundation/date_parsing.h"
#include "foundation/date_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/token_routines.h"
#include "platform/clock.h"
#include "platform/string_list.h"

namespace {

// The start times in the order written, trimmed, duplicates kept: split at
// ";" (empty parts kept) when there is one, otherwise at runs of blanks.
QStringList splitStartTimes(const QString &text) {
  TStringList list;
  strToList(&list, text, text.contains(u';') ? QStringLiteral(";") : QStringLiteral(" "), true,
            true);
  return list.toQStringList();
}

// Today, or tomorrow when nextDay, at the start time.
TDateTime startOn(bool nextDay, const QString &startTime) {
  return Date() + (nextDay ? 1 : 0) + strToTimeSafe(startTime);
}

// The start after a due run at index: the first start time still ahead of
// now today, else the first one tomorrow.
TDateTime nextStartAfterDue(const QStringList &s, int index, const QString &now) {
  if (index < s.size() - 1)
    for (const QString &t : s)
      if (now < t) return startOn(false, t);
  return startOn(true, s.first());
}

}  // namespace

bool checkStartTimes(const QString &startTimes, TDateTime &nextStart, const QString &nowText,
                     TDateTime lastRun) {
  if (isEmpty(startTimes)) return false;
  const TDateTime lastDay = DateOf(lastRun);
  const QString last = timeText5(lastRun);
  const QString now = isEmpty(nowText) ? timeText5(Now()) : nowText;
  const QStringList s = splitStartTimes(startTimes);
  for (int i = 0; i < s.size(); ++i) {
    // A run on an earlier day, or a start time passed since the last run.
    const bool due = (i == 0 && Date() > lastDay) || (last < s[i] && now >= s[i]);
    if (due) {
      nextStart = nextStartAfterDue(s, i, now);
      return true;
    }
    if (last < s[i]) {  // and now < s[i]: the next start is still ahead
      nextStart = startOn(false, s[i]);
      return false;
    }
  }
  return false;
}
