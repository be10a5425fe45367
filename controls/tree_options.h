// The tree list's platform settings that its mode and option set reach,
// as plain values: the base settings every mode starts from and the
// mapping of the option set onto them. The tree list applies these to its
// Qt view (header sorting, editing, selection, drag and drop, incremental
// search); no widgets here.
#pragma once

#include <QString>
#include <vector>

#include "controls/grid_types.h"

// Editing and header sorting start off: a tree whose form sets neither mode
// nor options shows its rows read-only.
struct TnmqTreeViewSettings {
  struct Behaviour {
    bool AlwaysShowEditor = false, ImmediateEditor = false, DragDropText = false;
    bool IncSearch = false, ExpandOnIncSearch = false;
    bool Sorting = false;
    bool DragModeAutomatic = false;  // drags start by themselves
  } behaviour;
  struct Data {
    bool CheckHasChildren = false, SyncMode = false, Deleting = true, Inserting = true, SummaryNullIgnore = false;
    bool Editing = false;
  } data;
  struct Selection {
    bool CellSelect = true, HideFocusRect = false, HideSelection = false, InvertSelect = true, MultiSelect = false;
  } selection;
  struct View {
    bool ColumnAutoWidth = false, Indicator = false, ShowRoot = true, SimpleCustomizeBox = false;
    bool CellEndEllipsis = false, CellAutoHeight = false;
    QString ScrollBars = QStringLiteral("ssBoth"), ShowEditButtons = QStringLiteral("ecsbNever");
  } view;
};

// The settings every mode starts from; the settings not named there (the
// form's own: incremental search, sorting, editing, drag mode) stay.
void applyTreeBaseOptions(TnmqTreeViewSettings &settings, TnmqGridModus mode);
// Maps the option set onto settings that hold the base settings and
// answers the set to store (with nmqCanMove: read-only off, sortable on).
// The unspecified and the default mode take only the column auto-width and
// the cell auto-height.
TNmqGridOptions applyTreeOptions(TnmqTreeViewSettings &settings, TNmqGridOptions options, TnmqGridModus mode,
                                 bool sortFieldEnabled);
// The two option sets a mode passes through the options setter, in order
// (the mode's elements added, then read-only changed); none for the
// unspecified and the default mode.
std::vector<TNmqGridOptions> treeOptionsForModus(TNmqGridOptions options, TnmqGridModus mode);
