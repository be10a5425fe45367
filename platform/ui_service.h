// The seam through which the system shows message boxes, file dialogs and
// modal forms. The system's code never calls a box or exec() itself: it asks
// the installed UiService, so a test can script the answers and an
// unattended run can take the documented defaults without waiting. This
// part links no widgets: the Qt service (platform/ui/qt_ui_service.h) is
// installed by the program's start-up.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QObject;
class QWidget;

// Kinds of message box.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message box; a set of them is an or-ed mask of mbXxx bits.
enum TMsgDlgBtn {
  mbYes = 0x001, mbNo = 0x002, mbOK = 0x004, mbCancel = 0x008, mbAbort = 0x010,
  mbRetry = 0x020, mbIgnore = 0x040, mbAll = 0x080, mbNoToAll = 0x100,
  mbYesToAll = 0x200, mbHelp = 0x400
};
using TMsgDlgButtons = int;

// Modal results, as the class library numbers them. mrNone is what a box
// closed by its window button gives when it has no Cancel button.
enum TModalResult {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
  mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

// The modal result that a button gives, and back (mbHelp gives mrNone).
int modalResultOfButton(TMsgDlgBtn button);

// One message box. An empty caption means the standard title of the kind
// (standardMessageCaption). With a non-empty checkCaption the box carries a
// check box below the text, initially `checked`.
struct MessageRequest {
  TMsgDlgType kind = mtInformation;
  QString caption;
  QString text;
  TMsgDlgButtons buttons = mbOK;
  int defaultResult = mrNone;      // the default (focused) button's result
  QMap<int, QString> buttonCaptions;  // modal result -> caption, optional
  QString checkCaption;
  bool checked = false;
};

// What the person did: the modal result and the check box's final state.
struct MessageAnswer {
  int result = mrNone;
  bool checked = false;
};

// One open or save dialog. `filter` is in the class library's form
// "description|mask|description|mask"; masks may hold several patterns
// separated by ";".
struct FileDialogRequest {
  bool save = false;
  QString title;
  QString folder;
  QString fileName;
  QString filter;
  QString defaultExt;
  bool multiSelect = false;
  bool detailView = false;
  bool chooseFolder = false;  // a folder below `folder` instead of a file
};

// "Information", "Warning", ... : the class library's standard box titles.
// mtCustom answers the application's title.
QString standardMessageCaption(TMsgDlgType kind);

// The answer that changes nothing: Cancel when offered, else No, Abort,
// NoToAll, Ignore, OK, in that order; mrNone when none of these is offered.
int safeDefaultResult(TMsgDlgButtons buttons);

class UiService {
 public:
  virtual ~UiService() = default;
  // Shows a box and waits for the answer.
  virtual MessageAnswer messageBox(const MessageRequest &request) = 0;
  // Shows a file dialog; answers the chosen names, none when cancelled.
  virtual QStringList fileDialog(const FileDialogRequest &request) = 0;
  // Runs a dialog modally; answers its result code (QDialog::Accepted = mrOk,
  // QDialog::Rejected = mrNone, or what the dialog passed to done()).
  virtual int execDialog(QDialog &dialog) = 0;
  // Shows a window without waiting.
  virtual void showModeless(QWidget &window) = 0;
  // Whether a person can answer a dialog now. Callers that would only ask
  // for a decision take their documented default without building the
  // dialog when nobody can answer.
  virtual bool canPersonAnswer() const { return true; }
  // Whether boxes and dialogs appear on a screen (the Qt service).
  virtual bool showsWindows() const { return false; }
};

// The installed service. Until one is installed, the unattended service
// writing to standard error: a program with windows installs the Qt
// service (platform/ui/qt_ui_service.h) at start-up.
UiService &uiService();
// Paints a window now (a long loop's owner form between its steps); null
// paints nothing. Callers below the UI keep the window as an opaque pointer.
void repaintWindow(QWidget *window);
// The window as the object it is (for reports naming it); null for null.
const QObject *windowObject(const QWidget *window);

// Installs a service and answers the one it replaces (null for the built-in
// default). Passing null reinstates the built-in default.
std::unique_ptr<UiService> installUiService(std::unique_ptr<UiService> service);

// What this part asks of a window it holds only as a pointer. The widget
// library sets the routines at start-up (installPlatformUi); until then no window
// exists to ask about, and the answers are null, empty or nothing done.
struct TWindowProcs {
  const QObject *(*object)(const QWidget *window) = nullptr;
  QWidget *(*dialogWindow)(QDialog *dialog) = nullptr;
  QString (*caption)(const QWidget *window) = nullptr;
  void (*repaint)(QWidget *window) = nullptr;
  void (*setDialogResult)(QDialog *dialog, int result) = nullptr;
};
void setWindowProcs(const TWindowProcs &procs);
const TWindowProcs &windowProcs();

// Nobody is watching: nothing is shown and nothing waits. Each box's caption
// and text go to the sink (standard error when none is given); boxes answer
// safeDefaultResult with the check box unchanged, file dialogs answer
// nothing, dialogs answer mrNone (cancelled).
class UnattendedUiService : public UiService {
 public:
  using Sink = std::function<void(const QString &line)>;
  explicit UnattendedUiService(Sink sink = {});
  MessageAnswer messageBox(const MessageRequest &request) override;
  QStringList fileDialog(const FileDialogRequest &request) override;
  int execDialog(QDialog &dialog) override;
  void showModeless(QWidget &window) override;
  bool canPersonAnswer() const override { return false; }

 private:
  void emitLine(const QString &line) const;
  Sink sink_;
};

// Answers given in advance, for tests. Every request is recorded. A request
// for which no answer is queued is recorded with `unanswered` set and gets
// the unattended default, so a missing answer never blocks a test.
class ScriptedUiService : public UiService {
 public:
  struct Record {
    enum Kind { Box, File, Dialog, Modeless } kind = Box;
    MessageRequest message;     // Box
    FileDialogRequest file;     // File
    QString objectName;         // Dialog, Modeless
    QString caption;            // Dialog, Modeless: window title
    bool unanswered = false;
  };
  using DialogHandler = std::function<int(QDialog &dialog)>;

  void queueAnswer(int modalResult, bool checked = false);
  void queueFiles(const QStringList &names);
  void queueDialog(DialogHandler handler);

  const QList<Record> &records() const { return records_; }
  int pending() const;
  void clear();

  MessageAnswer messageBox(const MessageRequest &request) override;
  QStringList fileDialog(const FileDialogRequest &request) override;
  int execDialog(QDialog &dialog) override;
  void showModeless(QWidget &window) override;

 private:
  QList<MessageAnswer> answers_;
  QList<QStringList> files_;
  QList<DialogHandler> dialogs_;
  QList<Record> records_;
};

// Installs a ScriptedUiService for the lifetime of the guard (tests).
class ScriptedUiGuard {
 public:
  ScriptedUiGuard();
  ~ScriptedUiGuard();
  ScriptedUiGuard(const ScriptedUiGuard &) = delete;
  ScriptedUiGuard &operator=(const ScriptedUiGuard &) = delete;
  ScriptedUiService &ui() { return *scripted_; }
  ScriptedUiService *operator->() { return scripted_; }

 private:
  ScriptedUiService *scripted_;
  std::unique_ptr<UiService> previous_;
};
