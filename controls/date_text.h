// The date edit's reading of typed date texts: shorthand forms ("3",
// "0204", "h", "+14", "-2monate") become a date, the full "dd.mm.yyyy" form
// is parsed as it stands, anything else is refused with a help text. Also
// the arrow-key stepping of a full date text. Plain logic on the text and
// today (the installed clock), so the grid's date columns share it.
#pragma once

#include <QString>

#include "platform/date_time.h"

// The platform's empty date: what a date edit holds when it shows no date.
inline constexpr double NullDate = -700000.0;

struct TDateTextResult {
  enum Kind { Refused, NoDate, Accepted } kind = Refused;
  TDateTime date = NullDate;  // Accepted: the date (whole days)
  // Accepted from a shorthand form: the edit shows this text ("dd.mm.yyyy")
  // at once and counts as modified by the user. Empty when the typed text
  // stays as it is.
  QString replacement;
};

// Reads the typed text (case-sensitive). Today comes from the clock.
TDateTextResult interpretDateText(const QString &text);

// The text shown for a refused date: the accepted forms, ending with the
// date 14 days after today ("dd.mm.yyyy").
QString dateHelpText();

// Up (+1) and Down (-1) on a full date text with the caret at position pos
// (from 0): day at 0..1, month at 3..4 (day clamped), year at 6..9. Answers
// the new text, or the text unchanged when it is not a full date text, the
// position is elsewhere or the result would leave the years 1..9999.
QString stepDateText(const QString &text, int pos, int delta);

