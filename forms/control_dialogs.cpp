// The forms' dialogs handed to the controls and to the lookup runs.
#include "forms/control_dialogs.h"

#include "controls/form_dialogs.h"
#include "data/client_dataset.h"
#include "data/match_control.h"
#include "forms/grid_options_dialog.h"
#include "forms/match_dialog.h"
#include "forms/memo_edit_form.h"

namespace {

TMatchDialogProcs selectionDialog() {
  TMatchDialogProcs procs;
  procs.prepare = PrepareDialog;
  procs.show = ShowMatchDialog;
  procs.free = FreeMatchDialog;
  // When the open selection dialog still belongs to the control being forgotten, only its match
  // control is cleared, so the dialog keeps no pointer to it.
  procs.forget = [](TMatchControl *control) {
    TfrmMatchDlg *dialog = MatchDialog();
    if (dialog && dialog->MatchControl() == control) dialog->SetMatchControlOnly(nullptr);
  };
  procs.detachViews = DetachDialogViews;
  procs.attachViews = AttachDialogViews;
  procs.dataSource = GetMatchDataSource;
  // Returns the open dialog's cdsMatch, or nullptr when no dialog exists.
  procs.dataSet = []() -> TDataSet * {
    TfrmMatchDlg *dialog = MatchDialog();
    return dialog ? dialog->cdsMatch : nullptr;
  };
  return procs;
}

}  // namespace

void installControlDialogs() {
  TControlDialogProcs procs;
  procs.editMemoText = EditMemoText;
  procs.gridOptions = ShowGridOptions;
  procs.treeOptions = ShowTreeOptions;
  // The drop-down list is the match dialog's grid, set up first with the search text, width and
  // edit.
  procs.matchDropDownGrid = [](const QString &searchText, int width, QWidget *edit) {
    InitMatchDialog(searchText, true, width, edit);
    return GetMatchGrid();
  };
  // The control procs are moved in, then the selection dialog's procs are installed.
  setControlDialogProcs(std::move(procs));
  setMatchDialogProcs(selectionDialog());
}
