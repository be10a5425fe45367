// TnmqCustomIO (console), TnmqWinIO (boxes and the debug window) and the
// global instance.
#include "foundation/message_output.h"

#include <QByteArray>
#include <cstdio>
#include <memory>

#include "platform/exceptions.h"
#include "platform/ui_service.h"

namespace {

// Owns the single TnmqWinIO that nmqWinIO() hands out; it stays null until CreateWinIO runs and
// again after FreeWinIO.
std::unique_ptr<TnmqWinIO> globalIO;

// A function-local static, built on the first call, that setMessageWindowProcs writes and
// messageWindowProcs reads.
TMessageWindowProcs &installedWindow() {
  static TMessageWindowProcs procs;
  return procs;
}

// Maps a message mode to the box kind of a question: warnings become warning boxes, both error
// levels become error boxes, and any other number (mmDebug included) becomes information.
TMsgDlgType questionKind(int mode) {
  switch (mode) {
    case mmWarning:
    case mmInternalWarning: return mtWarning;
    case mmError:
    case mmSevereError: return mtError;
    default: return mtInformation;
  }
}

int askBox(int mode, const QString &text, TMsgDlgButtons buttons) {
  MessageRequest request;
  request.kind = questionKind(mode);
  request.text = text;
  request.buttons = buttons;
  // Hands back the UI service's raw result code, which AskYesNo and AskYesNoCancel compare with
  // mrYes, mrNo and mrCancel.
  return uiService().messageBox(request).result;
}

void showBox(TMsgDlgType kind, const QString &text, TMsgDlgButtons buttons) {
  MessageRequest request;
  request.kind = kind;
  request.text = text;
  request.buttons = buttons;
  uiService().messageBox(request);
}

}  // namespace

// ---- console ----

void TnmqCustomIO::writeConsoleLine(const QString &line) {
  // Writes the line in the local 8-bit encoding with the newline appended, and flushes so each
  // line appears at once even when stdout is buffered, for example when piped.
  const QByteArray bytes = line.toLocal8Bit() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

void TnmqCustomIO::Info(const QString &text, const QString &) {
  writeConsoleLine(QStringLiteral("Info : ") + text);
}

void TnmqCustomIO::Warning(const QString &text, const QString &) {
  writeConsoleLine(QStringLiteral("Warnung : ") + text);
}

void TnmqCustomIO::InternalWarning(const QString &text, const QString &, const QString &,
                                   const void *, bool) {
  writeConsoleLine(QStringLiteral("IntWarnung : ") + text);
}

void TnmqCustomIO::Error(const QString &text, const QString &, const QString &, const void *,
                         bool) {
  writeConsoleLine(QStringLiteral("Fehler : ") + text);
}

void TnmqCustomIO::DebugLine(const QString &text, const QString &, const QString &,
                             const QString &) {
  writeConsoleLine(text);
}

// There is no one to ask on the console: AskYesNo always answers yes and AskYesNoCancel always
// answers 99, the Cancel code.
bool TnmqCustomIO::AskYesNo(const QString &, const QString &, int) { return true; }

int TnmqCustomIO::AskYesNoCancel(const QString &, const QString &, int) { return 99; }

void TnmqCustomIO::BatchBegin() { ++BatchDepth; }

// At depth 0 the depth stays 0 and the call is reported through the virtual InternalWarning, so a
// TnmqWinIO sends the report to the debug window.
void TnmqCustomIO::BatchEnd() {
  if (BatchDepth > 0) {
    --BatchDepth;
    return;
  }
  InternalWarning(QStringLiteral("Unzulaessiger Aufruf von BatchEnd"),
                  QStringLiteral("TnmqCustomIO.BatchEnd"));
}

// The console has no message window, so these three do nothing and lines sent here are dropped.
void TnmqCustomIO::MessageWindowLine(const QString &, int) {}
void TnmqCustomIO::ClearMessageWindow() {}
void TnmqCustomIO::ShowMessageWindow() {}

// ---- window ----

void TnmqWinIO::MessageIntern(int mode, const QString &text) {
  // Inside a batch every mode becomes a debug-window line, so a run of operations never stops on a
  // box; internal warnings always go there.
  if (InBatch() || mode == mmInternalWarning) {
    MessageWindowLine(text, mode);
    return;
  }
  switch (mode) {
    case mmInfo: showBox(mtInformation, text, mbOK); return;
    case mmWarning: showBox(mtWarning, text, mbOK); return;
    case mmError:
    // The box offers Cancel, but its result is discarded.
    case mmSevereError: showBox(mtError, text, mbOK | mbCancel); return;
    default:
      // An unknown mode, such as mmDebug (6), is first reported as an internal warning and then
      // shown as information. This cannot recurse, because mode 3 returns early.
      InternalWarning(QStringLiteral("Modus nicht definiert in MessageIntern : ") +
                      QString::number(mode));
      showBox(mtInformation, text, mbOK);
  }
}

void TnmqWinIO::Info(const QString &text, const QString &) { MessageIntern(mmInfo, text); }

void TnmqWinIO::Warning(const QString &text, const QString &) { MessageIntern(mmWarning, text); }

void TnmqWinIO::InternalWarning(const QString &text, const QString &, const QString &,
                                const void *, bool) {
  MessageIntern(mmInternalWarning, text);
}

void TnmqWinIO::Error(const QString &text, const QString &, const QString &, const void *,
                      bool raise) {
  MessageIntern(mmError, text);
  // The message is shown, or written as a line during a batch, before the throw, so it reaches the
  // user even when a caller swallows the exception.
  if (raise) throw Exception(text);
}

void TnmqWinIO::DebugLine(const QString &text, const QString &, const QString &,
                          const QString &) {
  MessageWindowLine(text, mmDebug);
}

bool TnmqWinIO::AskYesNo(const QString &text, const QString &, int mode) {
  // Any result other than mrYes, a closed box included, counts as No.
  return askBox(mode, text, mbYes | mbNo) == mrYes;
}

int TnmqWinIO::AskYesNoCancel(const QString &text, const QString &, int mode) {
  switch (askBox(mode, text, mbYes | mbNo | mbCancel)) {
    case mrYes: return 0;
    case mrNo: return 1;
    case mrCancel: return 99;
    default:
      InternalWarning(QStringLiteral("unerwarteter Rueckgabewert der Funktion MessageDlg"));
      return 99;
  }
}

void TnmqWinIO::MessageWindowLine(const QString &text, int) {
  // With no showLine installed the line is dropped without notice. forcedDisplay is always true,
  // and the other flags come from this object's settings.
  if (messageWindowProcs().showLine)
    messageWindowProcs().showLine(text, DebugFolder, true, StopOnDebugLine, ShowWindowEachLine);
}

void TnmqWinIO::ClearMessageWindow() {
  // A missing callback and a false return are treated alike. The warning itself goes through
  // MessageWindowLine, so it is also lost when no window is installed.
  if (messageWindowProcs().clear && messageWindowProcs().clear()) return;
  InternalWarning(QStringLiteral("TnmqWinIO.ClearMessageWindow : Message-Fenster ist nicht aktiv"),
                  QStringLiteral("ClearMessageWindow"), QStringLiteral("ClearMessageWindow"), this);
}

void TnmqWinIO::ShowMessageWindow() {
  // The lambda rereads the callbacks on each call, so a window that the empty line below brings up
  // is seen on the second check.
  const auto shown = [] { return messageWindowProcs().show && messageWindowProcs().show(); };
  if (shown()) return;
  // An empty line opens the window.
  MessageWindowLine(QString(), mmInfo);
  if (shown()) return;
  InternalWarning(QStringLiteral("TnmqWinIO.ShowMessageWindow : Message-Fenster ist nicht aktiv"),
                  QStringLiteral("ShowMessageWindow"), QStringLiteral("ShowMessageWindow"), this);
}

// Replaces all three callbacks at once; a callback left empty disables that operation.
void setMessageWindowProcs(TMessageWindowProcs procs) { installedWindow() = std::move(procs); }

const TMessageWindowProcs &messageWindowProcs() { return installedWindow(); }

// ---- global instance ----

void CreateWinIO() {
  // A second call destroys the previous instance and replaces it, so pointers taken earlier from
  // nmqWinIO() dangle.
  globalIO = std::make_unique<TnmqWinIO>();
  setInternalWarningSink(&messageOutputWarningSink());
}

void FreeWinIO() { globalIO.reset(); }

TnmqWinIO *nmqWinIO() { return globalIO.get(); }
