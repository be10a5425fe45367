// The answer to a row that the provider refused while a client dataset
// saved its changes.
#pragma once

#include "platform/dataset/dataset_types.h"

class TDataSet;

// Records the refusal in the global parameters GloReconcileText (the
// error's message, when an error is given) and GloReconcileCode (its
// oraErrorCode) and answers raSkip: the row keeps its pending change, the
// save goes on with the next row, and the saving routine finds the error in
// the global parameters. Without the global context nothing is recorded.
TReconcileAction ReconcileErrorDialog(TDataSet *dataSet, TUpdateKind updateKind,
                                      const EReconcileError *error);
