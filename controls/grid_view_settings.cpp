// The grid's presets per mode and the mapping of its option set.
#include "controls/grid_view_settings.h"

namespace {

// Spells a flag as "True" or "False" for the lines that Lines builds.
QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// Starts from the struct's defaults and overrides only the fields that depend on the mode. An edit
// grid shows its editors at once and can edit; a show grid gets incremental search, grouping and
// sorting. For example, nmqShowGrid gives Editing false, ColumnSorting true and ShowEditButtons
// "gsebNever".
TnmqGridViewSettings gridPresets(TnmqGridModus mode) {
  TnmqGridViewSettings s;
  const bool edit = mode == nmqEditGrid, show = mode == nmqShowGrid;
  s.behaviour.AlwaysShowEditor = edit;
  s.behaviour.ImmediateEditor = edit;
  s.behaviour.IncSearch = show;
  s.data.Editing = edit;
  s.customize.ColumnGrouping = show;
  s.customize.ColumnSorting = show;
  // Auto width is on only for the unspecified and default modes, so it is false for the edit and
  // show modes and for any other mode.
  s.view.ColumnAutoWidth = mode == nmqUnspecified || mode == nmqDxDefault;
  s.view.ShowEditButtons = edit ? QStringLiteral("gsebForFocusedRecord") : QStringLiteral("gsebNever");
  return s;
}

// Expects settings that already hold the presets. Footer, GroupFooters, ColumnMoving, AnsiSort and
// the IncSearch of the else branch are only ever switched on here, so an absent option leaves the
// preset. ColumnSorting, MultiSelect, Editing, ShowEditButtons, ColumnAutoWidth, CellAutoHeight
// and GridMode are overwritten whatever the preset said.
void applyGridOptions(TnmqGridViewSettings &s, TNmqGridOptions o, const TnmqGridOptionContext &c) {
  if (c.hasFooterSummary) s.view.Footer = true;
  if (c.hasGroupSummary) s.view.GroupFooters = QStringLiteral("gfVisibleWhenExpanded");
  // Sorting needs nmqLoadAllRecords as well. With nmqSortable alone, ColumnSorting becomes false
  // even when the show preset had turned it on.
  const bool sortable = o.Contains(nmqSortable) && o.Contains(nmqLoadAllRecords);
  s.customize.ColumnSorting = sortable;
  if (sortable) s.controller.AnsiSort = s.controller.CaseInsensitive = true;
  // nmqGroupable allows moving columns, and without it the group-by box is hidden; ColumnGrouping
  // keeps the preset's value either way.
  if (o.Contains(nmqGroupable)) s.customize.ColumnMoving = true;
  else s.view.GroupByBox = false;
  s.selection.MultiSelect = o.Contains(nmqMultiSelect);
  // nmqReadOnly wins over nmqCanModify: with both set, Editing is false and no edit buttons show.
  const bool editing = o.Contains(nmqCanModify) && !o.Contains(nmqReadOnly);
  s.data.Editing = editing;
  s.view.ShowEditButtons = editing ? QStringLiteral("gsebForFocusedRecord") : QStringLiteral("gsebNever");
  // Immediate editing and incremental search exclude each other. With nmqImmediateAutoEditable,
  // IncSearch is cleared even if nmqIncSearchable is set; otherwise IncSearch keeps the preset
  // unless nmqIncSearchable turns it on.
  if (o.Contains(nmqImmediateAutoEditable)) {
    s.behaviour.AlwaysShowEditor = s.behaviour.ImmediateEditor = true;
    s.behaviour.IncSearch = false;
  } else {
    s.behaviour.AlwaysShowEditor = s.behaviour.ImmediateEditor = false;
    if (o.Contains(nmqIncSearchable)) s.behaviour.IncSearch = true;
  }
  s.view.ColumnAutoWidth = o.Contains(nmqFitColumnsInGridActive);
  s.view.CellAutoHeight = o.Contains(nmqAutoHeight);
  // GridMode is the inverse of nmqLoadAllRecords.
  s.controller.GridMode = !o.Contains(nmqLoadAllRecords);
  // A filter grid always allows appending, and it shows the indicator only when its master is a
  // grid.
  if (c.isFilterGrid) {
    s.data.Appending = true;
    s.view.Indicator = c.masterIsGrid;
  }
}

// The edit mode removes nmqReadOnly after adding its elements, so the result is writable even if
// the caller passed nmqReadOnly. The show mode adds nmqReadOnly, so a later applyGridOptions turns
// Editing off even with nmqCanModify. Other modes return the options unchanged.
TNmqGridOptions optionsForModus(TNmqGridOptions o, TnmqGridModus mode) {
  switch (mode) {
    case nmqEditGrid:
      return (o + TNmqGridOptions{nmqCanModify, nmqEditModeable}) - TNmqGridOptions{nmqReadOnly};
    case nmqShowGrid:
      return o + TNmqGridOptions{nmqSortable, nmqIncSearchable, nmqFilterable, nmqGroupable, nmqReadOnly};
    default:
      return o;
  }
}

// Walks the enumerator values from nmqSortable to nmqLoadAllRecords, so only elements in that
// range reach the word. Each element e that is present sets bit e; for example, elements of value
// 0 and 2 give 5.
quint32 gridOptionsWord(TNmqGridOptions options) {
  quint32 word = 0;
  for (int e = nmqSortable; e <= nmqLoadAllRecords; ++e)
    if (options.Contains(TNmqGridOption(e))) word |= quint32(1) << e;
  return word;
}

// Each line reads "name = value": flags as True or False, integers in decimal, texts as stored.
// The order is the order of the calls below. The Controller fields, the band fields,
// ColumnVertSizing and NestedBands produce no line.
QStringList TnmqGridViewSettings::Lines() const {
  QStringList l;
  // The helpers append to l by reference, and the comma-chained calls keep the written order of
  // the lines.
  auto b = [&](const char *name, bool v) { l << QString::fromLatin1(name) + QStringLiteral(" = ") + boolText(v); };
  auto i = [&](const char *name, int v) { l << QString::fromLatin1(name) + QStringLiteral(" = ") + QString::number(v); };
  auto t = [&](const char *name, const QString &v) { l << QString::fromLatin1(name) + QStringLiteral(" = ") + v; };
  const Behaviour &be = behaviour;
  b("ColumnHeaderHints", be.ColumnHeaderHints), b("CopyPreviewToClipboard", be.CopyPreviewToClipboard);
  b("ExpandMasterRowOnDblClick", be.ExpandMasterRowOnDblClick), i("BestFitMaxRecordCount", be.BestFitMaxRecordCount);
  b("CellHints", be.CellHints), b("CopyCaptionsToClipboard", be.CopyCaptionsToClipboard);
  t("DragFocusing", be.DragFocusing), b("DragHighlighting", be.DragHighlighting), b("DragOpening", be.DragOpening);
  b("DragScrolling", be.DragScrolling), b("FocusCellOnCycle", be.FocusCellOnCycle);
  b("FocusCellOnTab", be.FocusCellOnTab), b("FocusFirstCellOnNewRecord", be.FocusFirstCellOnNewRecord);
  b("GoToNextCellOnEnter", be.GoToNextCellOnEnter), b("NavigatorHints", be.NavigatorHints);
  b("PullFocusing", be.PullFocusing), b("AlwaysShowEditor", be.AlwaysShowEditor);
  b("ImmediateEditor", be.ImmediateEditor), b("IncSearch", be.IncSearch);
  const Data &d = data;
  b("Appending", d.Appending), b("CancelOnExit", d.CancelOnExit), b("Deleting", d.Deleting);
  b("DeletingConfirmation", d.DeletingConfirmation), b("Editing", d.Editing), b("Inserting", d.Inserting);
  const Customize &c = customize;
  b("ColumnFiltering", c.ColumnFiltering), b("ColumnGrouping", c.ColumnGrouping), b("ColumnHiding", c.ColumnHiding);
  b("ColumnHidingOnGrouping", c.ColumnHidingOnGrouping), b("ColumnHorzSizing", c.ColumnHorzSizing);
  b("ColumnMoving", c.ColumnMoving), b("ColumnSorting", c.ColumnSorting);
  b("ColumnsQuickCustomization", c.ColumnsQuickCustomization), b("DataRowSizing", c.DataRowSizing);
  b("GroupBySorting", c.GroupBySorting), b("GroupRowSizing", c.GroupRowSizing);
  const Selection &se = selection;
  b("CellSelect", se.CellSelect), b("CellMultiSelect", se.CellMultiSelect), b("HideFocusRect", se.HideFocusRect);
  b("HideSelection", se.HideSelection), b("InvertSelect", se.InvertSelect), b("MultiSelect", se.MultiSelect);
  b("UnselectFocusedRecordOnExit", se.UnselectFocusedRecordOnExit);
  const View &v = view;
  b("ColumnAutoWidth", v.ColumnAutoWidth), b("Footer", v.Footer), t("GridLines", v.GridLines);
  b("GroupByBox", v.GroupByBox), t("GroupFooters", v.GroupFooters), i("GroupRowHeight", v.GroupRowHeight);
  b("Header", v.Header), b("HeaderAutoHeight", v.HeaderAutoHeight), b("HeaderEndEllipsis", v.HeaderEndEllipsis);
  i("HeaderHeight", v.HeaderHeight), b("Indicator", v.Indicator), i("IndicatorWidth", v.IndicatorWidth);
  b("NewItemRow", v.NewItemRow), t("NewItemRowInfoText", v.NewItemRowInfoText);
  t("NewItemRowSeparatorColor", v.NewItemRowSeparatorColor), i("NewItemRowSeparatorWidth", v.NewItemRowSeparatorWidth);
  t("RowSeparatorColor", v.RowSeparatorColor), i("RowSeparatorWidth", v.RowSeparatorWidth);
  b("CellAutoHeight", v.CellAutoHeight), b("CellEndEllipsis", v.CellEndEllipsis);
  i("CellTextMaxLineCount", v.CellTextMaxLineCount), b("Navigator", v.Navigator), i("NavigatorOffset", v.NavigatorOffset);
  t("ShowEditButtons", v.ShowEditButtons), t("ScrollBars", v.ScrollBars), b("FooterAutoHeight", v.FooterAutoHeight);
  t("GroupRowStyle", v.GroupRowStyle), b("FocusRect", v.FocusRect);
  return l;
}
