// A message box with a check box below the text ("Don't show this dialog
// again"), and the captions its buttons carry.
#pragma once

#include <QString>

#include "platform/ui_service.h"

// Index into the button caption table for a modal result. Raises
// EAssertionFailed "ModalResultToBtn: unknown modalresult " + the number for
// a result the table does not hold.
int ModalResultToBtn(int modalResult);
// The caption of a button by its modal result ("&Yes", "OK", ...).
QString buttonCaption(int modalResult);
// The check box's standard caption.
QString standardCheckCaption();

// With checked already True nothing is shown and defaultResult answers.
// Otherwise the box is shown (the title as its caption when not empty) with
// the check box captioned checkCaption or the standard caption; checked
// receives the check box's final state; answers the modal result.
int ShowMessageDlgCheck(const QString &title, const QString &text, TMsgDlgType kind,
                        TMsgDlgButtons buttons, int defaultResult, int helpContext,
                        bool &checked, const QString &checkCaption = {});
