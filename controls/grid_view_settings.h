// The view settings of the framework grid: one struct holding every
// setting that the grid's presets and its option set name, grouped as the
// presets group them. The grid applies those with an effect on its Qt view
// (sorting, moving, multi-select, editing, auto-width, row height, footer,
// group-by box, ...); the others are kept so that the diagnostics can list
// them. Pure values and rules, no widgets.
#pragma once

#include <QString>
#include <QStringList>

#include "controls/grid_types.h"

struct TnmqGridViewSettings {
  struct Behaviour {
    bool ColumnHeaderHints = true, CopyPreviewToClipboard = false, ExpandMasterRowOnDblClick = false;
    int BestFitMaxRecordCount = 50;
    bool CellHints = false, CopyCaptionsToClipboard = true;
    QString DragFocusing = "dfNone";
    bool DragHighlighting = true, DragOpening = true, DragScrolling = true, FocusCellOnCycle = false,
         FocusCellOnTab = false, FocusFirstCellOnNewRecord = false, GoToNextCellOnEnter = false,
         NavigatorHints = false, PullFocusing = false, AlwaysShowEditor = false, ImmediateEditor = false,
         IncSearch = false, BandHeaderHints = true;
  } behaviour;
  struct Data {
    bool Appending = false, CancelOnExit = true, Deleting = false, DeletingConfirmation = false,
         Editing = false, Inserting = false;
  } data;
  struct Customize {
    bool ColumnFiltering = false, ColumnGrouping = false, ColumnHiding = false, ColumnHidingOnGrouping = true,
         ColumnHorzSizing = true, ColumnMoving = false, ColumnSorting = false, ColumnsQuickCustomization = false,
         DataRowSizing = false, GroupBySorting = false, GroupRowSizing = false, BandHiding = false,
         BandMoving = true, BandSizing = true, BandsQuickCustomization = false, ColumnVertSizing = true,
         NestedBands = true;
  } customize;
  struct Selection {
    bool CellSelect = true, CellMultiSelect = false, HideFocusRect = true, HideSelection = false,
         InvertSelect = false, MultiSelect = false, UnselectFocusedRecordOnExit = true;
  } selection;
  struct View {
    bool ColumnAutoWidth = true, Footer = false;
    QString GridLines = "glBoth";
    bool GroupByBox = false;
    QString GroupFooters = "gfInvisible";  // or "gfVisibleWhenExpanded"
    int GroupRowHeight = 0;
    bool Header = true, HeaderAutoHeight = false, HeaderEndEllipsis = false;
    int HeaderHeight = 0;
    bool Indicator = true;
    int IndicatorWidth = 12;
    bool NewItemRow = false;
    QString NewItemRowInfoText;
    QString NewItemRowSeparatorColor = "clDefault", RowSeparatorColor = "clDefault";
    int NewItemRowSeparatorWidth = 6, RowSeparatorWidth = 0;
    bool CellAutoHeight = false, CellEndEllipsis = true;
    int CellTextMaxLineCount = 0;
    bool Navigator = false;
    int NavigatorOffset = 0;
    QString ShowEditButtons = "gsebNever";  // or "gsebForFocusedRecord"
    QString ScrollBars = "ssBoth";
    bool FooterAutoHeight = false;
    QString GroupRowStyle = "grsStandard";
    bool FocusRect = true, BandHeaderEndEllipsis = false;
    int BandHeaderHeight = 0, BandHeaderLineCount = 1;
    bool BandHeaders = true;
    QString FixedBandSeparatorColor = "clDefault";
    int FixedBandSeparatorWidth = 2;
  } view;
  // The data controller's settings that the option set reaches.
  struct Controller {
    bool GridMode = true, AnsiSort = false, CaseInsensitive = false;
  } controller;

  // "name = value" for every setting, in a fixed order (the diagnostics).
  QStringList Lines() const;
};

// What the option mapping needs to know of the grid besides the options.
struct TnmqGridOptionContext {
  bool hasFooterSummary = false;  // the footer summary has items
  bool hasGroupSummary = false;   // summary groups exist
  bool isFilterGrid = false;
  bool masterIsGrid = false;      // the filter grid's master is a grid
};

// The presets of a mode (the settings after ResetGridViewOptions).
TnmqGridViewSettings gridPresets(TnmqGridModus mode);
// Maps the option set onto settings that hold the presets.
void applyGridOptions(TnmqGridViewSettings &settings, TNmqGridOptions options,
                      const TnmqGridOptionContext &context);
// The options after SetnmqGridModus: the elements a mode adds and removes.
TNmqGridOptions optionsForModus(TNmqGridOptions options, TnmqGridModus mode);
// The option set as its 32-bit word (element n in bit n).
quint32 gridOptionsWord(TNmqGridOptions options);
