// The condition text a filter-grid row gives its master's datasource: one
// piece per filled cell, joined by " AND ". Typed values reach the SQL only
// as checked numbers, checked dates or quoted LIKE patterns.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

enum class FilterFieldKind { Text, Numeric, DateTime };

struct FilterCell {
  QString field;               // the master field's name
  FilterFieldKind kind = FilterFieldKind::Text;
  bool checkBox = false;       // a check-box column (numeric 0, 1, 2 grayed)
  QString text;                // as typed
};

struct FilterRowCondition {
  QString condition;
  QStringList fieldNames;      // cells with a non-blank text, in order
  QStringList fieldTexts;
  QStringList infoBoxes;       // shown to the user
  QStringList warnings;        // internal warnings
};

FilterRowCondition buildFilterRowCondition(const std::vector<FilterCell> &cells);

// "Falsches Zahlenformat:" and "Falsches Datumsformat:" with their pattern lines.
QString filterNumberFormatMessage();
QString filterDateFormatMessage();

class TnmqDatasource;

// Puts a row's condition into the master's filter items under the row's ID
// (kind 5, "Filterzeile"); an empty condition only removes the row's item.
// Answers True when the datasource failed.
bool applyFilterRowCondition(TnmqDatasource &master, const QString &rowId, const FilterRowCondition &row);
