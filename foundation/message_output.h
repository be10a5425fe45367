// Message output: the channel through which the framework talks to the user
// and the developer (TnmqCustomIO, its windowed descendant TnmqWinIO and the
// one global instance), the base library's direct message and question
// boxes, reports of caught exceptions, the sink of internal warnings,
// internal errors, debug lines, and the nested wait cursor.
#pragma once

#include <QString>
#include <functional>

#include "foundation/internal_warning.h"
#include "platform/screen_cursor.h"

class QObject;
class Exception;

// Levels of a message; the run protocol uses the same numbers.
enum TnmqMessageMode {
  mmInfo = 1, mmWarning = 2, mmInternalWarning = 3, mmError = 4,
  mmSevereError = 5, mmDebug = 6
};

// The console channel: every message is one line on standard output, every
// question answers its default without asking. The operation names and the
// sender that callers hand to InternalWarning and Error are carried, never
// shown; neither class reads the extra arguments.
class TnmqCustomIO {
 public:
  virtual ~TnmqCustomIO() = default;

  bool ShowDebugInfos = false;      // debug lines even without a debugger
  bool StopOnDebugLine = false;     // debug window: modal after each line
  bool ShowWindowEachLine = false;  // debug window: bring up for every line
  QString DebugFolder;              // debug window: folder for saving its log
  int BatchDepth = 0;               // open batches

  virtual void Info(const QString &text, const QString &extra = {});
  virtual void Warning(const QString &text, const QString &extra = {});
  virtual void InternalWarning(const QString &text, const QString &operation = {},
                               const QString &operation2 = {},
                               const void *sender = nullptr, bool flag = false);
  // With raise, an Exception carrying the text follows the message.
  virtual void Error(const QString &text, const QString &operation = {},
                     const QString &operation2 = {}, const void *sender = nullptr,
                     bool raise = false);
  virtual void DebugLine(const QString &text, const QString &extra1 = {},
                         const QString &extra2 = {}, const QString &extra3 = {});
  virtual bool AskYesNo(const QString &text, const QString &extra = {}, int mode = mmInfo);
  // 0 Yes, 1 No, 99 Cancel.
  virtual int AskYesNoCancel(const QString &text, const QString &extra = {},
                             int mode = mmInfo);
  virtual void BatchBegin();
  // Unbalanced calls keep the depth and report an internal warning.
  virtual void BatchEnd();
  virtual void MessageWindowLine(const QString &text, int mode);
  virtual void ClearMessageWindow();
  virtual void ShowMessageWindow();

  bool InBatch() const { return BatchDepth > 0; }

 protected:
  static void writeConsoleLine(const QString &line);
};

// The windowed channel: boxes through the UI service, internal warnings and
// everything inside a batch as lines of the debug window.
class TnmqWinIO : public TnmqCustomIO {
 public:
  void Info(const QString &text, const QString &extra = {}) override;
  void Warning(const QString &text, const QString &extra = {}) override;
  void InternalWarning(const QString &text, const QString &operation = {},
                       const QString &operation2 = {}, const void *sender = nullptr,
                       bool flag = false) override;
  void Error(const QString &text, const QString &operation = {},
             const QString &operation2 = {}, const void *sender = nullptr,
             bool raise = false) override;
  void DebugLine(const QString &text, const QString &extra1 = {},
                 const QString &extra2 = {}, const QString &extra3 = {}) override;
  bool AskYesNo(const QString &text, const QString &extra = {}, int mode = mmInfo) override;
  int AskYesNoCancel(const QString &text, const QString &extra = {},
                     int mode = mmInfo) override;
  void MessageWindowLine(const QString &text, int mode) override;
  void ClearMessageWindow() override;
  void ShowMessageWindow() override;

 protected:
  // Batch or mode 3: a debug-window line; otherwise a box of the mode's kind.
  virtual void MessageIntern(int mode, const QString &text);
};

// The debug window behind TnmqWinIO's message window: the widget library's
// (foundation/ui/debug_window.h), installed at start-up. Without it lines
// are shown nowhere and clearing or showing the window reports that it is
// not active.
struct TMessageWindowProcs {
  // Appends a line (the contract is ShowDebugLine's).
  std::function<void(const QString &text, const QString &folder, bool forcedDisplay,
                     bool stopEachLine, bool showEachLine)>
      showLine;
  // Clear or show the window; False when there is none.
  std::function<bool()> clear;
  std::function<bool()> show;
};
void setMessageWindowProcs(TMessageWindowProcs procs);
const TMessageWindowProcs &messageWindowProcs();

// The global instance: created first thing in the program's main block,
// freed after the message loop. nmqWinIO() is null before and after.
void CreateWinIO();
void FreeWinIO();
TnmqWinIO *nmqWinIO();

// The base library's own boxes. They never pass through TnmqWinIO, so a
// batch does not silence them.
bool showInfo(const QString &text, const QString &detail = {});
bool showError(const QString &text);          // blank text: nothing, False
bool showWarning(const QString &text);        // blank text: nothing, False
bool askYesNo(const QString &text);           // True for Yes
bool askOkCancel(const QString &text);        // True for OK
int askYesNoCancel(const QString &text);      // 0 Yes, 1 No, 99 anything else
// Information with a check box; answers the check box's final state.
bool showInfoOnce(const QString &text, const QString &checkCaption = {});
void showNotAvailable();

// Reports a caught exception (class, control, place, message) with
// showError unless it is an EAbort, stores its message for
// takeLastExceptionMessage, then rethrows the current exception when
// reraise is set (call it only inside a catch block in that case).
void ReportException(const Exception &e, const QObject *control = nullptr,
                     const QString &where = {}, const QString &detail = {},
                     bool reraise = false);
// The report text alone, as ReportException shows it.
QString exceptionReportText(const Exception &e, const QObject *control,
                            const QString &where);
QString takeLastExceptionMessage();

// The message output's sink for LogInternalWarning (internal_warning.h):
// forced or under a debugger, and with the global object, an internal
// warning of that object (a debug-window line); otherwise "interne Warnung: "
// + line goes to the SQL-log window, and is lost when none is running.
// CreateWinIO installs it; it stays installed after FreeWinIO, so late
// warnings still reach the SQL-log window.
TInternalWarningSink &messageOutputWarningSink();
// An error of the global object; with raise, then an "InternalError : "
// exception reported and raised. Needs the global object.
void LogInternalError(const QString &text, bool raise = false);
// A debug line when a debugger is attached or ShowDebugInfos is on.
void LogDebugLine(const QString &text, const QObject *component = nullptr);
void traceIfDebugging(const Exception &e, const QString &where = {},
                      const QString &detail = {});
// Hands the text to the operating system's debugger output (standard error).
void debugOutput(const QString &text);

// The nested wait cursor: on/off in pairs; each answers the cursor before
// the call (arrowCursor the new one).
TCursor hourGlassOn();
TCursor hourGlassOff();
TCursor hourGlassReset();
TCursor arrowCursor();
// Suspends the wait cursor, in pairs: while suspended, hourGlassOn and
// hourGlassOff change neither the cursor nor the counter, so that a batch
// of operations that each switch it does not flicker.
void hourGlassSuspend();
void hourGlassResume();

// The wait cursor on for a scope, off however the scope is left.
class THourGlass {
 public:
  THourGlass() { hourGlassOn(); }
  ~THourGlass() { hourGlassOff(); }
  THourGlass(const THourGlass &) = delete;
  THourGlass &operator=(const THourGlass &) = delete;
};

// The wait cursor suspended for a scope.
class THourGlassSuspended {
 public:
  THourGlassSuspended() { hourGlassSuspend(); }
  ~THourGlassSuspended() { hourGlassResume(); }
  THourGlassSuspended(const THourGlassSuspended &) = delete;
  THourGlassSuspended &operator=(const THourGlassSuspended &) = delete;
};
