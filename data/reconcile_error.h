// The answer to a row that the provider refused while a client dataset
// saved its changes.
#pragma once

#include "platform/dataset/dataset_types.h"

class TDataSet;

// Records the refusal in the global parameters GloReconcileText (the
// error's message, when an error is given) and GloReconcileCode (its
// oraErrorCode). When GloReconcileActive is on and a person can answer
// (uiService().canPersonAnswer()), the reconcile dialog asks for the
// action: OK gives the selected one (Correct writes the edited values into
// the delta's new values first), anything else raAbort. Otherwise the
// answer is raSkip without a dialog: the row keeps its pending change, the
// save goes on with the next row, and the saving routine finds the error in
// the global parameters. Without the global context nothing is recorded.
TReconcileAction ReconcileErrorDialog(TDataSet *dataSet, TUpdateKind updateKind,
                                      const EReconcileError *error);
