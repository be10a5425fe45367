// The arithmetic of the date-range dialog, free of widgets: relative
// periods ("the last 3 months"), the fixed presets (yesterday, today, a
// calendar week, month, quarter, tertial, half year, year; each optionally
// cumulative from 1 January) and the recognition of the preset that
// produced a pair of dates. Dates are whole days; calendar weeks are ISO
// weeks; month steps clamp the day to the target month's last day.
#pragma once

#include <QString>

#include "platform/date_time.h"

// Computes a relative period. mode 1: the last count units up to the base
// date (the to date); other modes: the next count units from the base (the
// from date); the base is today when both dates are 0. Units: "T" days,
// "W" weeks, "M" months, "Q" quarters, "D" tertials, "H" half years, "J"
// years. cumulative moves the from date to 1 January of its year. False,
// and both dates unchanged, for an unknown unit letter.
bool CalcRelativePeriod(int mode, const QString &unit, int count, bool cumulative, TDateTime &dateFrom,
                        TDateTime &dateTo);

// The preset boxes, in the dialog's order.
enum TPeriodPreset {
  ppNone, ppGestern, ppHeute, ppKW, ppJahr, ppH1, ppH2, ppT1, ppT2, ppT3, ppQ1, ppQ2, ppQ3, ppQ4, ppMonat
};

// The caption of a preset box ("Gestern", "  I. Quartal" ...); empty for
// ppNone.
QString presetCaption(TPeriodPreset preset);

// What a preset yields: the dates, the period text and the year the year
// edit shows afterwards.
struct TPresetPeriod {
  TDateTime from = 0;
  TDateTime to = 0;
  QString text;
  int year = 0;
};

// The period of a preset for the year, week and month of the dialog's
// edits, with the cumulative rule applied: " kumulativ" removed and the
// text trimmed; with cumulative, from becomes 1 January of the year and
// " kumulativ" is appended.
TPresetPeriod presetPeriod(TPeriodPreset preset, int year, int week, int month, bool cumulative);

// The preset that produced from and to (compared by "dd.mm."), tried in
// the dialog's order: yesterday, today, a period text with ". KW ", the
// fixed ranges of a year, the month of monthValue (from its first to its
// last day), and then the cumulative forms from 1 January (which set
// cumulative). ppNone when none fits.
TPeriodPreset recognizePreset(TDateTime from, TDateTime to, const QString &periodText, int monthValue,
                              bool &cumulative);

// The year an ISO week belongs to: the year of its Thursday. 02.01.2022
// lies in week 52 of 2021, 30.12.2024 in week 1 of 2025.
int weekYearOf(TDateTime date);
