// The small value types of the framework grid: its option set, its mode,
// the tool-bar options, the summary kinds, the sort orders and the event
// shape. Pure values, so the action rules and the options dialog can use
// them without the grid's widgets.
#pragma once

#include <QString>
#include <functional>

#include "platform/dataset/dataset_types.h"

class QObject;

// The grid's mode; values outside 0 to 3 are refused by SetnmqGridModus.
enum TnmqGridModus : int { nmqUnspecified = 0, nmqEditGrid = 1, nmqShowGrid = 2, nmqDxDefault = 3 };

// The elements of the option set, element n in bit n of one 32-bit word.
enum TNmqGridOption : int {
  nmqSortable, nmqSortActive, nmqIncSearchable, nmqSortOnIncSearch, nmqSortGotoTop, nmqFilterable,
  nmqFilterActive, nmqGroupable, nmqGroupActive, nmqMultiSelect, nmqReadOnly, nmqCanInsert,
  nmqCanModify, nmqCanDelete, nmqCanMove, nmqEditModeable, nmqEditModeActive, nmqDeleteAskUser,
  nmqImmediateAutoEditable, nmqImmediateAutoEditActive, nmqFitColumnsInGridActive, nmqAutoHeight,
  nmqLoadAllRecords
};
using TNmqGridOptions = TSmallSet<TNmqGridOption>;

// Which tool buttons the tool panel gets (elements 0 to 9).
enum TnmqToolbarOption : int {
  nmqToolbarEnabled, nmqToolbarNew, nmqToolbarEdit, nmqToolbarDelete, nmqToolbarLfdNrUp,
  nmqToolbarLfdNrDown, nmqToolbarLfdNrReorg, nmqToolbarUser1, nmqToolbarUser2, nmqToolbarUser3
};
using TnmqToolbarOptions = TSmallSet<TnmqToolbarOption>;

// Summary kinds of footer and group summaries.
enum TnmqSummaryKind : int { skNone, skSum, skMin, skMax, skCount, skAverage };

// The sort order of a column.
enum TnmqSortOrder : int { soNone, soAscending, soDescending };

// The grid's events: the grid passes itself and a flag that starts false;
// a handler sets done to stop the operation.
using TnmqGridNotifyEvent = std::function<void(QObject *sender, bool &done)>;
