// The base library's direct boxes: information, error and the questions.
#include <QCoreApplication>
#include <QGuiApplication>

#include "foundation/message_dialog_check.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "platform/ui_service.h"

namespace {

// Only kind, text and buttons are set; the answer is the modal result of the box.
int box(TMsgDlgType kind, const QString &text, TMsgDlgButtons buttons) {
  MessageRequest request;
  request.kind = kind;
  request.text = text;
  request.buttons = buttons;
  return uiService().messageBox(request).result;
}

}  // namespace

bool showInfo(const QString &text, const QString &detail) {
  QString shown = text;
  // The detail follows the text after an empty line.
  if (!isEmpty(detail)) shown += QStringLiteral("\r\n\r\n") + detail;
  return box(mtInformation, shown, mbOK) == mrOk;
}

bool showError(const QString &text) {
  // An empty text shows nothing and answers false; showWarning does the same.
  if (isEmpty(text)) return false;
  return box(mtError, text, mbOK) == mrOk;
}

bool showWarning(const QString &text) {
  if (isEmpty(text)) return false;
  return box(mtWarning, text, mbOK) == mrOk;
}

// True only for Yes; any other way of closing the box gives false.
bool askYesNo(const QString &text) { return box(mtConfirmation, text, mbYes | mbNo) == mrYes; }

bool askOkCancel(const QString &text) {
  return box(mtConfirmation, text, mbOK | mbCancel) == mrOk;
}

int askYesNoCancel(const QString &text) {
  // Yes answers 0 and No 1; Cancel or any other result answers 99.
  switch (box(mtConfirmation, text, mbYes | mbNo | mbCancel)) {
    case mrYes: return 0;
    case mrNo: return 1;
    default: return 99;
  }
}

bool showInfoOnce(const QString &text, const QString &checkCaption) {
  // Answers the check box's state, not the button. The box is shown on every call, so not showing
  // it again is up to the caller.
  if (isEmptyText(text)) return false;
  bool checked = false;
  ShowMessageDlgCheck(QGuiApplication::applicationDisplayName(), text, mtInformation, mbOK, mrOk,
                      0, checked, checkCaption);
  return checked;
}

void showNotAvailable() {
  // A custom box with the fixed German text and OK only.
  box(mtCustom,
      QStringLiteral("Die Funktion steht Ihnen in dieser Version noch nicht zur Verfügung."), mbOK);
}
