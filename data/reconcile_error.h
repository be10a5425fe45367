// The answer to a row that the provider refused while a client dataset
// saved its changes.
#pragma once

#include <functional>

#include "platform/dataset/dataset_types.h"

class TDataSet;

// The reconcile dialog, which the program installs at start-up
// (forms/reconcile_dialog.h): shows the refused row and answers the chosen
// action.
using TReconcileDialogProc =
    std::function<TReconcileAction(TDataSet *dataSet, TUpdateKind updateKind, const EReconcileError *error)>;
void setReconcileDialogProc(TReconcileDialogProc proc);
const TReconcileDialogProc &reconcileDialogProc();

// Records the refusal in the global parameters GloReconcileText (the
// error's message, when an error is given) and GloReconcileCode (its
// oraErrorCode). When GloReconcileActive is on and a person can answer
// (uiService().canPersonAnswer()) and the dialog is installed, the
// reconcile dialog asks for the action: OK gives the selected one (Correct writes the edited values into
// the delta's new values first), anything else raAbort. Otherwise the
// answer is raSkip without a dialog: the row keeps its pending change, the
// save goes on with the next row, and the saving routine finds the error in
// the global parameters. Without the global context nothing is recorded.
TReconcileAction ReconcileErrorDialog(TDataSet *dataSet, TUpdateKind updateKind,
                                      const EReconcileError *error);
