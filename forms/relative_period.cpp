// Relative periods, presets and their recognition for the date-range
// dialog.
#include "forms/relative_period.h"

#include "foundation/calendar_routines.h"
#include "foundation/date_routines.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"

namespace {

// From, to and caption of the fixed presets of a year ("dd.mm." texts).
struct FixedRange {
  TPeriodPreset preset;
  const char *from, *to, *caption;
};
// Each from/to pair occurs once, so recognizePreset's loop finds at most one match. The leading
// blanks of the quarter captions remain in presetCaption but are trimmed from presetPeriod's text.
const FixedRange kFixed[] = {
    {ppJahr, "01.01.", "31.12.", "Gesamtes Jahr"}, {ppH1, "01.01.", "30.06.", "1. Halbjahr"},
    {ppH2, "01.07.", "31.12.", "2. Halbjahr"},     {ppT1, "01.01.", "30.04.", "1. Tertial"},
    {ppT2, "01.05.", "31.08.", "2. Tertial"},      {ppT3, "01.09.", "31.12.", "3. Tertial"},
    {ppQ1, "01.01.", "31.03.", "  I. Quartal"},    {ppQ2, "01.04.", "30.06.", " II. Quartal"},
    {ppQ3, "01.07.", "30.09.", "III. Quartal"},    {ppQ4, "01.10.", "31.12.", "IV. Quartal"},
};

const FixedRange *fixedRange(TPeriodPreset preset) {
  for (const FixedRange &r : kFixed)
    if (r.preset == preset) return &r;
  return nullptr;
}

// The day is read from characters 0 and 1 and the month from characters 3 and 4 of the "dd.mm."
// text. The result stays 0 when encoding fails.
TDateTime dayOfYear(const char *ddmm, int year) {
  const QString text = QString::fromLatin1(ddmm);
  TDateTime result = 0;
  TryEncodeDate(year, text.mid(3, 2).toInt(), text.left(2).toInt(), result);
  return result;
}

// These are the first six characters of dateToStr's text. They are compared with the "dd.mm."
// texts of kFixed.
QString ddmm(TDateTime date) { return dateToStr(date).left(6); }

int yearOf(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  return y;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The last day of the month monthValue: 30 April ends April as 31 May ends May.
bool endsMonth(TDateTime to, int monthValue) {
  return monthOfDate(to) == monthValue && DateOf(to) == lastDayOfMonth(to);
}

}  // namespace

bool CalcRelativePeriod(int mode, const QString &unit, int count, bool cumulative, TDateTime &dateFrom,
                        TDateTime &dateTo) {
  static const QString units = QStringLiteral("TWMQDHJ");
  static const int months[] = {0, 0, 1, 3, 4, 6, 12};
  // The unit must be exactly one letter, in either case. Its position selects the step: 0 and 1
  // step by 1 and 7 days, the others by the month counts in months, for example "Q" by 3 months.
  const int kind = unit.size() == 1 ? units.indexOf(unit.at(0).toUpper()) : -1;
  if (kind < 0) return false;
  // With both dates 0, today is the base. Otherwise mode 1 counts back from dateTo, and any other
  // mode counts forward from dateFrom.
  const TDateTime base = dateFrom == 0 && dateTo == 0 ? Date() : (mode == 1 ? dateTo : dateFrom);
  const int sign = mode == 1 ? -1 : 1;
  TDateTime moved;
  if (kind <= 1)
    moved = IncDay(base, sign * count * (kind == 0 ? 1 : 7));
  else
    moved = IncMonth(base, sign * count * months[kind]);
  // For example, mode 0, unit "M", count 2 and dateFrom 15.03. give 15.03. to 15.05.
  dateFrom = mode == 1 ? moved : base;
  dateTo = mode == 1 ? base : moved;
  // Cumulative moves the start to 1 January of the start's year.
  if (cumulative) dateFrom = firstDayOfYear(yearOf(dateFrom));
  return true;
}

QString presetCaption(TPeriodPreset preset) {
  switch (preset) {
    case ppGestern: return QStringLiteral("Gestern");
    case ppHeute: return QStringLiteral("Heute");
    case ppKW: return QStringLiteral("KW");
    case ppMonat: return QStringLiteral("Monat");
    case ppNone: return {};
    default: return QString::fromLatin1(fixedRange(preset)->caption);
  }
}

TPresetPeriod presetPeriod(TPeriodPreset preset, int year, int week, int month, bool cumulative) {
  TPresetPeriod p;
  p.year = year;
  switch (preset) {
    case ppNone: return p;
    case ppGestern:
    case ppHeute:
      p.from = p.to = preset == ppGestern ? IncDay(Date(), -1) : Date();
      // Yesterday and today take their year from the date itself, not from the year argument.
      p.year = yearOf(p.from);
      p.text = presetCaption(preset);
      break;
    case ppKW:
      p.from = firstDayOfWeek(week, year);
      p.to = IncDay(p.from, 6);
      p.text = QString::number(week) + QStringLiteral(". KW ") + QString::number(year);
      break;
    case ppMonat:
      TryEncodeDate(year, month, 1, p.from);
      p.to = lastDayOfMonth(p.from);
      p.text = FormatDateTime(QStringLiteral("mmmm"), p.from) + QLatin1Char(' ') + QString::number(year);
      break;
    default: {
      const FixedRange &r = *fixedRange(preset);
      p.from = dayOfYear(r.from, year);
      p.to = dayOfYear(r.to, year);
      p.text = QString::fromLatin1(r.caption) + QLatin1Char(' ') + QString::number(year);
    }
  }
  // Any earlier " kumulativ" is removed and added again only when asked for, so the suffix never
  // appears twice.
  p.text = QString(p.text).remove(QStringLiteral(" kumulativ")).trimmed();
  if (cumulative) {
    p.from = firstDayOfYear(p.year);
    p.text += QStringLiteral(" kumulativ");
  }
  return p;
}

TPeriodPreset recognizePreset(TDateTime from, TDateTime to, const QString &periodText, int monthValue,
                              bool &cumulative) {
  // Here is the order of the checks: exact yesterday or today, any text naming a week, a fixed
  // range, then a whole month. After that come ranges that start on 1 January of the same year,
  // which are marked cumulative.
  const QString f = ddmm(from), t = ddmm(to);
  const QString yesterday = ddmm(IncDay(Date(), -1)), today = ddmm(Date());
  const bool week = periodText.contains(QStringLiteral(". KW "));
  const QString month = twoDigits(monthValue) + QLatin1Char('.');
  if (f == yesterday && t == yesterday) return ppGestern;
  if (f == today && t == today) return ppHeute;
  if (week) return ppKW;
  for (const FixedRange &r : kFixed)
    if (f == QLatin1String(r.from) && t == QLatin1String(r.to)) return r.preset;
  // For example, monthValue 4 with 01.04. to 30.04. gives ppMonat, while 01.04. to 30.06. was
  // already matched as the second quarter.
  if (f == QStringLiteral("01.") + month && endsMonth(to, monthValue)) return ppMonat;
  if (f != QLatin1String("01.01.") || yearOf(from) != yearOf(to)) return ppNone;
  TPeriodPreset found = ppNone;
  if (t == yesterday) found = ppGestern;
  else if (t == today) found = ppHeute;
  else if (week) found = ppKW;
  else if (t == QLatin1String("31.12.")) found = ppJahr;
  else if (t == QLatin1String("30.06.")) found = ppH1;
  else if (t == QLatin1String("31.08.")) found = ppT2;
  else if (t == QLatin1String("30.09.")) found = ppQ3;
  else if (endsMonth(to, monthValue)) found = ppMonat;
  // cumulative is only ever set to true here. Otherwise the caller's value stays unchanged.
  if (found != ppNone) cumulative = true;
  return found;
}

// The year of the day three days after the week's first day. That year holds at least four of the
// week's seven days, so a week spanning New Year goes to the year holding most of it.
int weekYearOf(TDateTime date) { return yearOf(IncDay(firstDayOfWeekDate(DateOf(date)), 3)); }
