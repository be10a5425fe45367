// ReconcileErrorDialog: recording a refused row and asking what to do.
#include "data/reconcile_error.h"

#include "data/ora_error_code.h"
#include "foundation/context.h"
#include "platform/ui_service.h"

namespace {

TReconcileDialogProc &reconcileDialog() {
  static TReconcileDialogProc proc;
  return proc;
}

}  // namespace

void setReconcileDialogProc(TReconcileDialogProc proc) { reconcileDialog() = std::move(proc); }
const TReconcileDialogProc &reconcileDialogProc() { return reconcileDialog(); }

// Without an error, GloReconcileText is read back rather than taken from error, so the code is
// derived from the text that an earlier refusal recorded.
TReconcileAction ReconcileErrorDialog(TDataSet *dataSet, TUpdateKind updateKind, const EReconcileError *error) {
  TnmqContext *context = nmqContext();
  if (!context) return raSkip;  // nowhere to record: the save still counts the row
  if (error) context->SetGloParamStr(QStringLiteral("GloReconcileText"), error->Message());
  const QString text = context->GetGloParam(QStringLiteral("GloReconcileText"), QString());
  context->SetGloParamInt(QStringLiteral("GloReconcileCode"), oraErrorCode(text));
  if (!context->GetGloParamBool(QStringLiteral("GloReconcileActive"), false)) return raSkip;
  // With no one to answer or no dialog installed, the row is skipped exactly as when
  // GloReconcileActive is off, and the recorded text and code stay for the saving routine.
  if (!uiService().canPersonAnswer() || !reconcileDialog()) return raSkip;
  return reconcileDialog()(dataSet, updateKind, error);
}
