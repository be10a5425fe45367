// The tree list's base settings and the mapping of its mode and option set
// onto them, as plain values.
#include "controls/tree_options.h"

#include <vector>

namespace {

// What the edit mode adds and the show mode removes.
const TNmqGridOptions kEditElements{nmqCanInsert, nmqCanModify, nmqCanDelete, nmqImmediateAutoEditable,
                                    nmqImmediateAutoEditActive};

}  // namespace

void applyTreeBaseOptions(TnmqTreeViewSettings &s, TnmqGridModus mode) {
  // The editor settings are on only in the edit grid mode; every other mode turns them off.
  s.behaviour.AlwaysShowEditor = s.behaviour.ImmediateEditor = mode == nmqEditGrid;
  s.behaviour.DragDropText = true;
  s.data.CheckHasChildren = true;
  s.data.SyncMode = true;
  s.data.Deleting = false;
  s.data.Inserting = false;
  s.data.SummaryNullIgnore = true;
  // The fields in declaration order are CellSelect and HideFocusRect on, and HideSelection,
  // InvertSelect and MultiSelect off.
  s.selection = {true, true, false, false, false};
  s.view.ColumnAutoWidth = false;
  s.view.Indicator = false;
  s.view.ShowRoot = true;
  s.view.SimpleCustomizeBox = false;
  s.view.CellEndEllipsis = true;
  s.view.ScrollBars = QStringLiteral("ssBoth");
  s.view.ShowEditButtons = QStringLiteral("ecsbNever");
}

TNmqGridOptions applyTreeOptions(TnmqTreeViewSettings &s, TNmqGridOptions options, TnmqGridModus mode,
                                 bool sortFieldEnabled) {
  applyTreeBaseOptions(s, mode);
  s.view.ColumnAutoWidth = options.Contains(nmqFitColumnsInGridActive);
  s.view.CellAutoHeight = options.Contains(nmqAutoHeight);
  // These two modes keep the base settings and the two view flags, and answer the option set
  // unchanged.
  if (mode == nmqUnspecified || mode == nmqDxDefault) return options;
  s.behaviour.IncSearch = s.behaviour.ExpandOnIncSearch = options.Contains(nmqIncSearchable);
  // The changed set is also what is returned, so the caller stores a set without read-only and
  // with sortable.
  if (options.Contains(nmqCanMove)) options = options - TNmqGridOptions{nmqReadOnly} + TNmqGridOptions{nmqSortable};
  s.behaviour.Sorting = options.Contains(nmqSortable) || sortFieldEnabled;
  s.data.Editing = options.Contains(nmqEditModeable);
  s.behaviour.ImmediateEditor = options.Contains(nmqImmediateAutoEditable);
  // An immediate editor overrides nmqIncSearchable for IncSearch, but ExpandOnIncSearch keeps the
  // option's value.
  if (s.behaviour.ImmediateEditor) s.behaviour.IncSearch = false;
  s.selection.MultiSelect = options.Contains(nmqMultiSelect);
  s.behaviour.DragModeAutomatic = options.Contains(nmqCanMove);
  return options;
}

std::vector<TNmqGridOptions> treeOptionsForModus(TNmqGridOptions options, TnmqGridModus mode) {
  switch (mode) {
    case nmqEditGrid: {
      const TNmqGridOptions added = options + kEditElements;
      // Example: for {nmqReadOnly}, this answers the edit elements plus read-only, then the edit
      // elements alone.
      return {added, added - TNmqGridOptions{nmqReadOnly}};
    }
    case nmqShowGrid: {
      const TNmqGridOptions removed = options - kEditElements;
      return {removed, removed + TNmqGridOptions{nmqReadOnly}};
    }
    default:
      // Any other mode yields no sets, so the setter is not called.
      return {};
  }
}
