// ShowMessageDlgCheck and its button caption table.
#include "foundation/message_dialog_check.h"

#include "platform/assertion_error.h"

namespace {

// Indexed by ModalResultToBtn: Yes, No, OK, Cancel, Abort, Retry, Ignore,
// All, NoToAll, YesToAll, Help.
const char *const kCaptions[] = {"&Yes",  "&No",  "OK",        "Cancel",     "&Abort", "&Retry",
                                 "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};

}  // namespace

// mrNone maps to the last index, 10, so it carries the "&Help" caption; an unknown result raises.
int ModalResultToBtn(int modalResult) {
  switch (modalResult) {
    case mrYes: return 0;
    case mrNo: return 1;
    case mrOk: return 2;
    case mrCancel: return 3;
    case mrAbort: return 4;
    case mrRetry: return 5;
    case mrIgnore: return 6;
    case mrAll: return 7;
    case mrNoToAll: return 8;
    case mrYesToAll: return 9;
    case mrNone: return 10;
    default:
      throw EAssertionFailed(QStringLiteral("ModalResultToBtn: unknown modalresult ") +
                             QString::number(modalResult));
  }
}

QString buttonCaption(int modalResult) {
  // For example, mrOk maps to index 2 and gives "OK".
  return QString::fromUtf8(kCaptions[ModalResultToBtn(modalResult)]);
}

QString standardCheckCaption() { return QStringLiteral("Don't show this dialog again"); }

int ShowMessageDlgCheck(const QString &title, const QString &text, TMsgDlgType kind,
                        TMsgDlgButtons buttons, int defaultResult, int,
                        bool &checked, const QString &checkCaption) {
  // Already checked: nothing is shown and checked stays true.
  if (checked) return defaultResult;
  MessageRequest request;
  request.kind = kind;
  request.caption = title;
  // Two CR LF are added below the text.
  request.text = text + QStringLiteral("\r\n\r\n");
  request.buttons = buttons;
  request.defaultResult = defaultResult;
  // Captions for every modal result from mrNone to mrYesToAll go into the request; each value in
  // that range goes through ModalResultToBtn, which raises for one it does not map.
  for (int result = mrNone; result <= mrYesToAll; ++result)
    request.buttonCaptions.insert(result, buttonCaption(result));
  request.checkCaption = checkCaption.isEmpty() ? standardCheckCaption() : checkCaption;
  // The check box always starts unticked; checked then receives what the user left it at. The help
  // context parameter is not used.
  request.checked = false;
  const MessageAnswer answer = uiService().messageBox(request);
  checked = answer.checked;
  return answer.result;
}
