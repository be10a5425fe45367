// ReconcileErrorDialog: recording a refused row.
#include "data/reconcile_error.h"

#include "data/ora_error_code.h"
#include "foundation/context.h"

TReconcileAction ReconcileErrorDialog(TDataSet *, TUpdateKind, const EReconcileError *error) {
  TnmqContext *context = nmqContext();
  if (!context) return raSkip;  // nowhere to record: the save still counts the row
  if (error) context->SetGloParamStr(QStringLiteral("GloReconcileText"), error->Message());
  const QString text = context->GetGloParam(QStringLiteral("GloReconcileText"), QString());
  context->SetGloParamInt(QStringLiteral("GloReconcileCode"), oraErrorCode(text));
  return raSkip;
}
