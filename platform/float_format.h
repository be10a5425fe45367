// The class library's FormatFloat under the fixed German regional settings
// (decimal comma, a dot between groups of thousands). Numeric fields show
// their values by it and the grids their summaries.
#pragma once

#include <QString>

// Formats value by format:
// - "0" is a digit always shown, "#" a digit shown when there is one;
// - the first "." stands for the decimal comma; the value is rounded to as
//   many decimals as follow it, trailing zeros dropped down to the last "0";
// - a "," anywhere before the decimal point groups the thousands with dots;
// - text in single or double quotes and any other character before the
//   first or after the last digit is copied ("0 Einträge");
// - up to three sections split by ";": positive, negative (written without
//   a sign), zero; an empty or missing section takes the first one, where a
//   negative value keeps its minus sign.
// An empty format gives FloatToStr's text.
QString FormatFloat(const QString &format, double value);
