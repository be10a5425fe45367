// The grid's actions: creation from the action table, the commands behind
// them, CheckActions and the diagnostics.
#include "controls/grid_actions.h"

#include <QMenu>
#include <functional>

#include "controls/action_table.h"
#include "controls/actions.h"
#include "controls/control_walkers.h"
#include "controls/db_grid.h"
#include "controls/grid_action_rules.h"
#include "controls/grid_tree_lib.h"
#include "controls/panels.h"
#include "data/datasource.h"
#include "foundation/dataset_lookups.h"
#include "foundation/message_output.h"
#include "foundation/string_routines.h"
#include "foundation/system_information.h"
#include "platform/image_list.h"
#include "controls/form_dialogs.h"

// Only binds the grid, which must outlive this object. No action exists until InitActions runs,
// and CheckActions and SetImageList do nothing before that.
TnmqGridActions::TnmqGridActions(TnmqDBGrid &grid) : grid_(grid) {}

// ---- Actions ---------------------------------------------------------------------

void TnmqGridActions::InitActions() {
  // A second call returns here, so each table row becomes an action at most once per grid.
  if (actionList_) return;
  actionList_ = new TnmqActionList(&grid_);
  // The list's name combines a fixed prefix with the grid's name, so grids with different names
  // get different list names.
  actionList_->setObjectName(QStringLiteral("actGrid99List1") + grid_.objectName());
  // Images are attached only when the grid already has a list; SetImageList can attach one later.
  if (grid_.nmqImageList()) actionList_->SetImages(grid_.nmqImageList());
  for (const TnmqGridActionDef &def : gridActionTable()) createAction(def);
}

void TnmqGridActions::createAction(const TnmqGridActionDef &def) {
  const QString name = QString::fromLatin1(def.name);
  // The class comes from the row's gridAction flag. The trigger captures the name by value and
  // routes every action through runCommand, so CheckActions follows each command.
  TnmqAction *action = NewTableAction(&grid_, actionList_, def, def.gridAction ? TnmqActionClass::Grid : TnmqActionClass::Plain,
                                      [this, name](TnmqAction *) { runCommand(name); });
  // These four are exactly the actions that the rules give a checked state to.
  static const QStringList checkable = {"actGrid99FilterBy", "actnmqGridGroupPanel", "actnmqGridExtendMode",
                                        "actGrid99FitColumnsInGrid"};
  action->setCheckable(checkable.contains(name));
  // actions_ maps name to action; ApplyActionStates and Action() look actions up by this name.
  actions_.insert(name, action);
}

namespace {

using Command = std::function<void(TnmqDBGrid &, TnmqGridActions &)>;

// With no focused column the command does nothing at all.
void withColumn(TnmqDBGrid &grid, const std::function<void(TnmqGridColumn *)> &run) {
  if (TnmqGridColumn *column = grid.FocusedColumn()) run(column);
}

// Maps the action table's names to their commands, built once. A command gets the grid and this
// object, and uses the second for work done here (nodes, running number, dialogs).
const QHash<QString, Command> &commands() {
  static const QHash<QString, Command> table = {
      {"actGrid99Search", [](TnmqDBGrid &g, TnmqGridActions &) { g.Search(); }},
      {"actGrid99SearchOn", [](TnmqDBGrid &g, TnmqGridActions &) { g.SearchNext(); }},
      {"actGrid99SelectAll", [](TnmqDBGrid &g, TnmqGridActions &) { g.SelectAll(); }},
      {"actnmqGridGroupPanel", [](TnmqDBGrid &g, TnmqGridActions &) { g.ToggleGroupPanel(); }},
      {"actnmqGridGroupCurrent",
       [](TnmqDBGrid &g, TnmqGridActions &) {
         // Clearing first makes the focused column the only grouping; GroupAdd below keeps the
         // existing groups.
         g.ClearGrouping();
         g.DoAddGroupColumn(g.FocusedColumnIndex());
       }},
      {"actnmqGridGroupAdd", [](TnmqDBGrid &g, TnmqGridActions &) { g.DoAddGroupColumn(g.FocusedColumnIndex()); }},
      {"actnmqGridGroupDelete", [](TnmqDBGrid &g, TnmqGridActions &) { g.ClearGrouping(); }},
      {"actnmqGridGroupExpand", [](TnmqDBGrid &g, TnmqGridActions &) { g.ExpandAllGroups(); }},
      {"actnmqGridGroupCollapse", [](TnmqDBGrid &g, TnmqGridActions &) { g.CollapseAllGroups(); }},
      {"actnmqGridSummeCurrent", [](TnmqDBGrid &g, TnmqGridActions &) { g.DoAddFooterSumme(g.FocusedColumn(), skSum); }},
      {"actnmqGridSummeAnzahl",
       [](TnmqDBGrid &g, TnmqGridActions &) { g.DoAddFooterSumme(g.FocusedColumn(), skCount); }},
      {"actnmqGridSummeDurchschnitt",
       [](TnmqDBGrid &g, TnmqGridActions &) { g.DoAddFooterSumme(g.FocusedColumn(), skAverage); }},
      {"actnmqGridSummeDelete", [](TnmqDBGrid &g, TnmqGridActions &) { g.ClearFooterSummary(); }},
      {"actnmqGridEdit", [](TnmqDBGrid &g, TnmqGridActions &) { g.DoEditEntry(); }},
      {"actnmqGridGroupSumSumme",
       [](TnmqDBGrid &g, TnmqGridActions &) { g.DoAddGroupSumme(g.FocusedColumnIndex(), skSum); }},
      {"actnmqGridGroupSumCount",
       [](TnmqDBGrid &g, TnmqGridActions &) { g.DoAddGroupSumme(g.FocusedColumnIndex(), skCount); }},
      {"actnmqGridGroupSumAvg",
       [](TnmqDBGrid &g, TnmqGridActions &) { g.DoAddGroupSumme(g.FocusedColumnIndex(), skAverage); }},
      {"actnmqGridGroupSumDel", [](TnmqDBGrid &g, TnmqGridActions &) { g.ClearGroupSummary(); }},
      {"actGrid99FilterCurrField", [](TnmqDBGrid &g, TnmqGridActions &) { g.FilterByCurrentField(); }},
      {"actGrid99FilterBy", [](TnmqDBGrid &g, TnmqGridActions &) { g.ToggleAutoFilter(); }},
      {"actGrid99FilterAdd", [](TnmqDBGrid &g, TnmqGridActions &) { g.AddFilterByCurrentField(); }},
      {"actGrid99FilterDel", [](TnmqDBGrid &g, TnmqGridActions &) { g.RemoveUserFilters(); }},
      {"actGrid99SortCurrField",
       [](TnmqDBGrid &g, TnmqGridActions &) { withColumn(g, [&](TnmqGridColumn *c) { g.ToggleSortOrder(c, false); }); }},
      {"actGrid99SortAdd",
       [](TnmqDBGrid &g, TnmqGridActions &) { withColumn(g, [&](TnmqGridColumn *c) { g.ToggleSortOrder(c, true); }); }},
      {"actnmqGridSortDelete", [](TnmqDBGrid &g, TnmqGridActions &) { g.ClearSortOrder(); }},
      {"actnmqGridCutNode", [](TnmqDBGrid &, TnmqGridActions &a) { a.CutCurrentNode(); }},
      {"actnmqGridCopyNode", [](TnmqDBGrid &, TnmqGridActions &a) { a.CopyCurrentNode(); }},
      {"actnmqGridPasteNode", [](TnmqDBGrid &, TnmqGridActions &a) { a.PasteNode(); }},
      {"actnmqGridReorgLfdNr", [](TnmqDBGrid &, TnmqGridActions &a) { a.ReorgLfdNr(); }},
      {"actnmqGridLfdNrUp",
       [](TnmqDBGrid &g, TnmqGridActions &a) {
         // The command itself checks nmqCanMove again, independent of the enabled state the rules
         // set; 1 moves up here and 2 moves down below.
         if (g.nmqGridOptions().Contains(nmqCanMove)) a.MoveEntry(1);
       }},
      {"actnmqGridfdNrDown",
       [](TnmqDBGrid &g, TnmqGridActions &a) {
         if (g.nmqGridOptions().Contains(nmqCanMove)) a.MoveEntry(2);
       }},
      {"WidthCurrCol",
       [](TnmqDBGrid &g, TnmqGridActions &) {
         // Optimal width is computed by the column's index, not by the column object.
         withColumn(g, [&](TnmqGridColumn *c) { g.CalcOptWidthColumn(c->Index()); });
       }},
      {"WidthAllCol", [](TnmqDBGrid &g, TnmqGridActions &) { g.CalcOptWidthAllColumns(); }},
      {"actGrid99Print", [](TnmqDBGrid &g, TnmqGridActions &) { g.Print(); }},
      {"actGrid99Export", [](TnmqDBGrid &g, TnmqGridActions &) { g.Export(); }},
      {"actGrid99New", [](TnmqDBGrid &g, TnmqGridActions &) { g.DoNewEntry(); }},
      {"actGrid99Del", [](TnmqDBGrid &g, TnmqGridActions &) { g.DoDelEntry(); }},
      {"actnmqGridUser1", [](TnmqDBGrid &g, TnmqGridActions &) { g.DoUserAction1(); }},
      {"actnmqGridUser2", [](TnmqDBGrid &g, TnmqGridActions &) { g.DoUserAction2(); }},
      {"actnmqGridUser3", [](TnmqDBGrid &g, TnmqGridActions &) { g.DoUserAction3(); }},
      {"actGrid99InternalConfig", [](TnmqDBGrid &, TnmqGridActions &a) { a.ShowInternalConfig(); }},
      {"actGrid99GridConfig", [](TnmqDBGrid &, TnmqGridActions &a) { a.ShowConfig(); }},
      {"actnmqGridExtendMode", [](TnmqDBGrid &, TnmqGridActions &a) { a.ToggleLoadAllRecords(); }},
      {"actGrid99FitColumnsInGrid", [](TnmqDBGrid &, TnmqGridActions &a) { a.ToggleFitColumnsInGrid(); }},
      {"actnmqGridKontextMenu", [](TnmqDBGrid &, TnmqGridActions &a) { a.ShowContextMenuAtToolPanel(); }},
      {"actnmqFilterGridInsert", [](TnmqDBGrid &g, TnmqGridActions &) { g.InsertFilterRow(); }},
      {"actnmqFilterGridDelete", [](TnmqDBGrid &g, TnmqGridActions &) { g.DeleteFilterRow(); }},
      {"actnmqFilterGridDeleteAll", [](TnmqDBGrid &g, TnmqGridActions &) { g.DeleteAllFilterRows(); }},
  };
  return table;
}

}  // namespace

// Unknown names run nothing, but the states are still refreshed below.
void TnmqGridActions::runCommand(const QString &name) {
  const auto it = commands().find(name);
  if (it != commands().end()) it.value()(grid_, *this);
  // A checkable action toggled itself; its state follows the view again.
  if (actionList_) CheckActions();
}

// ---- CheckActions ------------------------------------------------------------------

TnmqGridActionSnapshot TnmqGridActions::Snapshot() const {
  // A null datasource leaves hasData, lfdNrActive and userFilterActive false. popupIsMenu depends
  // only on whether popup_ is set.
  TnmqGridActionSnapshot s;
  TnmqDatasource *ds = grid_.Datasource();
  const TNmqGridOptions options = grid_.nmqGridOptions();
  s.dataSourceActive = isDataSourceActive(ds);
  s.hasData = ds && ds->HasData();
  s.loadAll = grid_.IsLoadAllRecords();
  s.ctrlEnabled = grid_.bCtrlEnabled;
  s.debugger = debuggerActive();
  s.toolbarNew = grid_.nmqToolbarOptions.Contains(nmqToolbarNew);
  s.toolbarDelete = grid_.nmqToolbarOptions.Contains(nmqToolbarDelete);
  s.sortable = options.Contains(nmqSortable);
  s.filterable = options.Contains(nmqFilterable);
  s.groupable = options.Contains(nmqGroupable);
  s.canMove = options.Contains(nmqCanMove);
  s.lfdNrActive = ds && ds->LfdNrActive();
  s.sortedColumns = grid_.SortedColumnCount();
  s.groupedColumns = grid_.GroupColumnCount();
  s.userFilterActive = ds && ds->HasActiveFilter();
  s.columnFiltering = grid_.ColumnFilteringOn();
  s.groupByBox = grid_.GroupByBoxVisible();
  s.groupFootersShown = grid_.GroupFootersVisible();
  s.columnAutoWidth = grid_.ColumnAutoWidth();
  s.popupSwitch = grid_.bPopupOnDisabled;
  s.popupIsMenu = popup_ != nullptr;
  return s;
}

void TnmqGridActions::CheckActions() {
  // Skips the check before InitActions and whenever IsGridOk reports a nonzero status.
  if (!actionList_ || grid_.IsGridOk() != 0) return;
  bool done = false;
  // The handler can set done to take over, which skips the standard rules, the tool buttons and
  // AfterCheckActions.
  if (grid_.BeforeCheckActions) grid_.BeforeCheckActions(&grid_, done);
  if (done) return;
  // States are applied before the tool buttons are refreshed, so the buttons show the new enabled
  // states.
  applyStates(Snapshot());
  RefreshToolButtons();
  if (grid_.AfterCheckActions) grid_.AfterCheckActions(&grid_, done);
}

void TnmqGridActions::applyStates(const TnmqGridActionSnapshot &snapshot) {
  // Passing the menu items lets states named by caption (Summen, Gruppieren, Gruppensummen) reach
  // menu entries.
  ApplyActionStates(gridActionStates(snapshot), actions_, menuItems_.Items());
}

void TnmqGridActions::SetImageList(TImageList *images) {
  // Before InitActions the images are dropped, not stored for later.
  if (!actionList_) return;
  actionList_->SetImages(images);
  ApplyActionImages(actions_, images);
  // Glyphs are redrawn only when a tool panel exists.
  if (toolPanel_) UpdateToolButtonGlyphs(false);
}

// ---- Commands ----------------------------------------------------------------------

void TnmqGridActions::ShowConfig() {
  // Any answer other than 1, including 0 without an installed dialog, counts as cancelled and
  // skips OnAfterConfig.
  if (openGridOptions(grid_.window(), &grid_) != 1) return;
  bool done = false;
  if (grid_.OnAfterConfig) grid_.OnAfterConfig(&grid_, done);
}

void TnmqGridActions::ToggleLoadAllRecords() {
  TNmqGridOptions options = grid_.nmqGridOptions();
  // The toggle reads IsLoadAllRecords rather than the option bit, then writes the whole option set
  // back in one call.
  if (grid_.IsLoadAllRecords()) options.Exclude(nmqLoadAllRecords);
  else options.Include(nmqLoadAllRecords);
  grid_.SetnmqGridOptions(options);
}

void TnmqGridActions::ToggleFitColumnsInGrid() {
  TNmqGridOptions options = grid_.nmqGridOptions();
  // Flips the option bit: set becomes cleared and cleared becomes set, then the set is written
  // back in one call.
  if (options.Contains(nmqFitColumnsInGridActive)) options.Exclude(nmqFitColumnsInGridActive);
  else options.Include(nmqFitColumnsInGridActive);
  grid_.SetnmqGridOptions(options);
}

namespace {

// A missing action is reported the same as a disabled one.
QString enabledOf(const QAction *action) { return boolToYesNo(action && action->isEnabled()); }

}  // namespace

QStringList TnmqGridActions::InternalConfigLines() const {
  QStringList lines;
  // A grid with a nonzero status gets one error line in place of its view settings.
  if (grid_.IsGridOk() != 0) lines << QStringLiteral("Fehler: StatusIntern <> 0");
  else lines << grid_.ViewSettings().Lines();
  // Each labelled line ends in CR LF, and the two empty strings close the block.
  const QString crlf = QStringLiteral("\r\n");
  lines << QStringLiteral("Name                    : ") + grid_.objectName() + crlf
        << QStringLiteral("KeyField                : ") + grid_.KeyField() + crlf
        << QStringLiteral("Modus                   : ") + GridModusName(grid_.nmqGridModus()) + crlf
        << QStringLiteral("Default-Optionen        : ") + crlf
        << QStringLiteral("LoadAllRecord           : ") + boolToYesNo(grid_.IsLoadAllRecords()) + crlf
        << QStringLiteral("bEnabledReadonly        : ") + boolToYesNo(grid_.bEnabledReadonly) + crlf
        << QStringLiteral("bCtrlEnabled            : ") + boolToYesNo(grid_.bCtrlEnabled) + crlf
        << QStringLiteral("actGrid99New.Enabled    : ") + enabledOf(Action(QStringLiteral("actGrid99New"))) + crlf
        << QStringLiteral("actGrid99Del.Enabled    : ") + enabledOf(Action(QStringLiteral("actGrid99Del"))) + crlf
        << QStringLiteral("actnmqGridEdit.Enabled  : ") + enabledOf(Action(QStringLiteral("actnmqGridEdit"))) + crlf
        << QString() << QString();
  // Column counts, including the filter grid's, are added only while a debugger is attached.
  if (!debuggerActive()) return lines;
  lines << QStringLiteral("ColumnCount : ") + QString::number(grid_.ColumnCount());
  if (const TnmqDBGrid *filter = grid_.FilterGrid)
    lines << QStringLiteral("FilterGrid ") + filter->objectName()
          << QStringLiteral("ColumnCount : ") + QString::number(filter->ColumnCount());
  return lines;
}

void TnmqGridActions::ShowInternalConfig() {
  // Without an output window the lines are not even built.
  if (!nmqWinIO()) return;
  for (const QString &line : InternalConfigLines()) nmqWinIO()->DebugLine(line);
}
