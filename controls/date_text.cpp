// Reading typed date texts and stepping full date texts.
#include "controls/date_text.h"

#include <QStringList>
#include <climits>

#include "foundation/date_parsing.h"
#include "platform/clock.h"
#include "foundation/calendar_routines.h"
#include "platform/date_time_format.h"

namespace {

// A text equal to this is treated as no date, the same as an empty text.
const QString EmptyMaskText = QStringLiteral("  .  .    ");

// A default-built result is Refused with NullDate and no replacement.
TDateTextResult refused() { return {}; }

// Accepted from a shorthand: the replacement is the full text the edit shows at once.
TDateTextResult shorthand(TDateTime date) {
  return {TDateTextResult::Accepted, date, FormatDateTime(QStringLiteral("dd.mm.yyyy"), date)};
}

bool beginsWord(const QString &text, const QString &word) {
  // The text must be a non-empty prefix of word, so "he" matches "heute" and an empty text matches
  // nothing.
  return !text.isEmpty() && word.startsWith(text);
}

// "heute" and its neighbours, tried in this order so "g" means gestern.
bool namedDay(const QString &text, TDateTime today, TDateTime &result) {
  static const struct { const char16_t *word; int offset; } words[] = {
      {u"heute", 0}, {u"gestern", -1}, {u"vorgestern", -2}, {u"morgen", 1}, {u"übermorgen", 2}};
  if (text == QStringLiteral(".")) {
    result = today;
    return true;
  }
  for (const auto &entry : words) {
    if (beginsWord(text, QString::fromUtf16(entry.word))) {
      result = IncDay(today, entry.offset);
      return true;
    }
  }
  return false;
}

// "+N" / "-N" with an optional unit (a beginning of tage, wochen, monate,
// jahre, directly after the digits).
TDateTextResult relativeDate(const QString &text, TDateTime today) {
  // text[0] is '+' or '-', and end skips ASCII digits only. "+14" gives n=14 with no unit, that is
  // 14 days; "-2mo" gives minus two months. "+" alone, more than INT_MAX, or an unknown unit such
  // as "+3x" leaves the text refused.
  int end = 1;
  while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128) ++end;
  bool fits = false;
  const qint64 digits = text.mid(1, end - 1).toLongLong(&fits);
  if (end == 1 || !fits || digits > INT_MAX) return refused();
  const int n = text.at(0) == u'-' ? -int(digits) : int(digits);
  const QString unit = text.mid(end);
  bool ok = false;
  TDateTime date;
  if (unit.isEmpty() || beginsWord(unit, QStringLiteral("tage"))) {
    date = IncDay(today, n);
    ok = date.ToQDate().isValid();
  } else if (beginsWord(unit, QStringLiteral("wochen"))) {
    // Weeks are added as 7·n days on the serial value.
    date = TDateTime(today.Value() + 7.0 * n);
    ok = date.ToQDate().isValid();
  } else if (beginsWord(unit, QStringLiteral("monate"))) {
    date = IncMonth(today, n, &ok);
  } else if (beginsWord(unit, QStringLiteral("jahre"))) {
    date = IncYear(today, n, &ok);
  }
  return ok ? shorthand(date) : refused();
}

QString padded(const QString &part) { return part.size() >= 2 ? part : part.rightJustified(2, u'0'); }

// "2.4.04" → "020404": day and month padded to two digits, the year as typed.
bool joinDottedParts(QString &text) {
  if (!text.contains(u'.')) return true;
  const QStringList parts = text.split(u'.');
  // Day and month come from the first two parts; a part longer than two digits stays as it is.
  // "123.4" becomes "12304", five digits, which digitDate then refuses.
  if (parts.size() > 3) return false;
  text = padded(parts.at(0).trimmed()) + padded(parts.at(1).trimmed());
  if (parts.size() == 3) text += parts.at(2).trimmed();
  return true;
}

bool allDigits(const QString &text) {
  // Only ASCII digits count, and an empty text counts as not all digits.
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return !text.isEmpty();
}

TDateTextResult dayMonthYear(int day, int month, int year) {
  TDateTime date;
  // Month range and day >= 1 are checked here before TryEncodeDate judges the rest, such as day 31
  // in a 30-day month.
  if (month < 1 || month > 12 || day < 1 || !TryEncodeDate(year, month, day, date)) return refused();
  return shorthand(date);
}

TDateTextResult digitDate(QString text, TDateTime today) {
  if (!joinDottedParts(text) || !allDigits(text)) return refused();
  int year = 0, month = 0, day = 0;
  // Today's month and year fill in whatever the typed text leaves out.
  DecodeDate(today, year, month, day);
  const auto number = [&text](int from, int count) { return text.mid(from, count).toInt(); };
  switch (text.size()) {
    case 1:
    case 2:
      // One or two digits give a day in the current month: "3" reads as day 3.
      return dayMonthYear(number(0, 2), month, year);
    case 4:
      return dayMonthYear(number(0, 2), number(2, 2), year);
    case 6: {
      const int yy = number(4, 2);
      // Two-digit years are read relative to today's year. If today's year ends in 24, the bound
      // is 34: "04" gives 2004, "34" gives 1934.
      return dayMonthYear(number(0, 2), number(2, 2), (yy < year % 100 + 10 ? 2000 : 1900) + yy);
    }
    case 8:
      return dayMonthYear(number(0, 2), number(2, 2), number(4, 4));
    default:
      return refused();
  }
}

}  // namespace

TDateTextResult interpretDateText(const QString &text) {
  // An empty text or the empty mask means no date; this is not an error.
  if (text.isEmpty() || text == EmptyMaskText) return {TDateTextResult::NoDate, NullDate, {}};
  if (isDateText(text)) {
    TDateTime date;
    if (!TryStrToDate(text, date)) return refused();
    // A full date text is parsed as typed and gets no replacement, so the edit text stays as it
    // is.
    return {TDateTextResult::Accepted, date, {}};
  }
  const TDateTime today = Date();
  TDateTime named;
  // Named days are tried first, then signed offsets, then digit forms; "." is checked inside
  // namedDay before the words.
  if (namedDay(text, today, named)) return shorthand(named);
  if (text.startsWith(u'+') || text.startsWith(u'-')) return relativeDate(text, today);
  return digitDate(text, today);
}

QString dateHelpText() {
  return QStringLiteral(
             "Das eingegebene Datum kann nicht interpretiert werden\r\n\r\n"
             "Möglichkeiten der Datumseingabe : \r\n\r\n"
             " - nur Tag, ein oder zweistellig : '2', '02' --> 02.07.2004 \r\n"
             " - Tag und Monat, zweistellig, mit oder ohne Trennzeichen : '0204','02.04' --> 02.04.2004 \r\n"
             " - Tag, Monat, Jahr (2 oder 4stellig), mit oder ohne Trennzeichen : '020404', "
             "'02.04.04', '02042004' --> 02.04.2004 \r\n"
             " - Punkt  '.' --> aktuelles Datum \r\n"
             " - 'h' für heute, 'g' für gestern \r\n"
             " - '+' oder '-' Anzahl Tage, ausgehend vom aktuellen Datum : '+14' --> ") +
         FormatDateTime(QStringLiteral("dd.mm.yyyy"), IncDay(Date(), 14));
}

QString stepDateText(const QString &text, int pos, int delta) {
  TDateTime date;
  // Any text that is not a full, parseable date comes back unchanged.
  if (!isDateText(text) || !TryStrToDate(text, date)) return text;
  bool ok = true;
  // Positions 2 and 5 sit on the dots and fall to the last branch, which leaves the text
  // unchanged. A day step crosses into the neighbouring month: day 31 of a 31-day month goes to
  // day 1 of the next.
  if (pos == 0 || pos == 1) {
    date = IncDay(date, delta);
    ok = date.ToQDate().isValid();
  } else if (pos == 3 || pos == 4) {
    date = IncMonth(date, delta, &ok);
  } else if (pos >= 6 && pos <= 9) {
    date = IncYear(date, delta, &ok);
  } else {
    return text;
  }
  return ok ? FormatDateTime(QStringLiteral("dd.mm.yyyy"), date) : text;
}
