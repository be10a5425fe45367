// The installed UI service, the unattended (nothing shown, defaults taken)
// and the scripted (tests) services, and the window routines' seam.
#include "platform/ui_service.h"

#include <QGuiApplication>
#include <cstdio>

namespace {

// The installed service sits in a function-local static, so it is built on first use whatever the
// static initialisation order; it stays empty until uiService or installUiService fills it.
std::unique_ptr<UiService> &installed() {
  static std::unique_ptr<UiService> service;
  return service;
}

// Every routine starts null, so each helper below checks its routine before calling it.
TWindowProcs &installedWindowProcs() {
  static TWindowProcs procs;
  return procs;
}

struct ButtonInfo {
  TMsgDlgBtn button;
  int result;
};

// In the order the class library places them.
const ButtonInfo kButtons[] = {
    {mbYes, mrYes},       {mbNo, mrNo},         {mbOK, mrOk},           {mbCancel, mrCancel},
    {mbAbort, mrAbort},   {mbRetry, mrRetry},   {mbIgnore, mrIgnore},   {mbAll, mrAll},
    {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}, {mbHelp, mrNone},
};

// Without a dialogWindow routine this gives null, which windowCaption and windowName turn into
// empty texts.
QWidget *asWindow(QDialog &dialog) {
  return windowProcs().dialogWindow ? windowProcs().dialogWindow(&dialog) : nullptr;
}

QString windowCaption(const QWidget *window) {
  return window && windowProcs().caption ? windowProcs().caption(window) : QString();
}

// Goes through windowObject, so a null window or a missing object routine gives an empty name.
QString windowName(const QWidget *window) {
  const QObject *object = windowObject(window);
  return object ? object->objectName() : QString();
}

// The check box state goes back unchanged; for example, buttons mbYes|mbNo answer mrNo.
MessageAnswer unattendedAnswer(const MessageRequest &request) {
  return {safeDefaultResult(request.buttons), request.checked};
}

}  // namespace

// Linear scan of kButtons; a value that is not a single listed button, such as mbYes|mbNo, gives
// mrNone.
int modalResultOfButton(TMsgDlgBtn button) {
  for (const ButtonInfo &info : kButtons)
    if (info.button == button) return info.result;
  return mrNone;
}

// mtCustom and any value not listed fall to the application's display name.
QString standardMessageCaption(TMsgDlgType kind) {
  switch (kind) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    default: return QGuiApplication::applicationDisplayName();
  }
}

// The first listed bit present wins whatever else is set: mbOK|mbCancel gives mrCancel (2), while
// mbYes|mbRetry holds none of the listed bits and gives mrNone.
int safeDefaultResult(TMsgDlgButtons buttons) {
  static const TMsgDlgBtn order[] = {mbCancel, mbNo, mbAbort, mbNoToAll, mbIgnore, mbOK};
  for (TMsgDlgBtn b : order)
    if (buttons & b) return modalResultOfButton(b);
  return mrNone;
}

void repaintWindow(QWidget *window) {
  if (window && windowProcs().repaint) windowProcs().repaint(window);
}

const QObject *windowObject(const QWidget *window) {
  return window && windowProcs().object ? windowProcs().object(window) : nullptr;
}

// Replaces all routines at once; any routine left null in procs turns its helper into a no-op or
// empty answer.
void setWindowProcs(const TWindowProcs &procs) { installedWindowProcs() = procs; }

const TWindowProcs &windowProcs() { return installedWindowProcs(); }

// Builds an unattended service writing to standard error when none is installed, so callers always
// get a service; the reference is valid only until installUiService replaces it.
UiService &uiService() {
  std::unique_ptr<UiService> &service = installed();
  if (!service) service = std::make_unique<UnattendedUiService>();
  return *service;
}

// The previous pointer is null when uiService was never called; installing null leaves the slot
// empty, and the next uiService call builds a fresh unattended default.
std::unique_ptr<UiService> installUiService(std::unique_ptr<UiService> service) {
  std::unique_ptr<UiService> previous = std::move(installed());
  installed() = std::move(service);
  return previous;
}

// ---- unattended ----

UnattendedUiService::UnattendedUiService(Sink sink) : sink_(std::move(sink)) {}

// A given sink takes every line, and nothing goes to standard error; otherwise each line is
// written in the local 8-bit encoding and flushed at once.
void UnattendedUiService::emitLine(const QString &line) const {
  if (sink_) {
    sink_(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

// An empty caption takes the kind's standard title, so an mtError box without caption writes
// "Error: " followed by its text.
MessageAnswer UnattendedUiService::messageBox(const MessageRequest &request) {
  const QString caption =
      request.caption.isEmpty() ? standardMessageCaption(request.kind) : request.caption;
  emitLine(caption + QStringLiteral(": ") + request.text);
  return unattendedAnswer(request);
}

// Only the title and a note are written; the empty list reads as a cancelled dialog.
QStringList UnattendedUiService::fileDialog(const FileDialogRequest &request) {
  emitLine(request.title + QStringLiteral(": (keine Dateiauswahl im unbeaufsichtigten Lauf)"));
  return {};
}

// The dialog is never run; mrNone is the result a rejected dialog gives under the UiService
// contract.
int UnattendedUiService::execDialog(QDialog &dialog) {
  emitLine(windowCaption(asWindow(dialog)) + QStringLiteral(": (Dialog im unbeaufsichtigten Lauf abgebrochen)"));
  return mrNone;
}

// Modeless windows are neither shown nor written anywhere.
void UnattendedUiService::showModeless(QWidget &) {}

// ---- scripted ----

void ScriptedUiService::queueAnswer(int modalResult, bool checked) {
  answers_.append({modalResult, checked});
}

void ScriptedUiService::queueFiles(const QStringList &names) { files_.append(names); }

void ScriptedUiService::queueDialog(DialogHandler handler) { dialogs_.append(std::move(handler)); }

// Counts answers still queued in the three queues (records are not counted), so a test can check
// for zero after its run.
int ScriptedUiService::pending() const {
  return static_cast<int>(answers_.size() + files_.size() + dialogs_.size());
}

// Drops the records as well, so earlier requests can no longer be inspected.
void ScriptedUiService::clear() {
  answers_.clear();
  files_.clear();
  dialogs_.clear();
  records_.clear();
}

// The record is taken before the queue is consumed, so `unanswered` tells whether this very
// request got a scripted answer; answers are taken in queue order whatever buttons the box offers.
MessageAnswer ScriptedUiService::messageBox(const MessageRequest &request) {
  Record record;
  record.kind = Record::Box;
  record.message = request;
  record.unanswered = answers_.isEmpty();
  records_.append(record);
  if (answers_.isEmpty()) return unattendedAnswer(request);
  return answers_.takeFirst();
}

// An empty list when nothing is queued, the same as a cancelled dialog.
QStringList ScriptedUiService::fileDialog(const FileDialogRequest &request) {
  Record record;
  record.kind = Record::File;
  record.file = request;
  record.unanswered = files_.isEmpty();
  records_.append(record);
  return files_.isEmpty() ? QStringList() : files_.takeFirst();
}

// Name and caption are read before the handler runs, so they describe the dialog as opened; when
// setDialogResult is set, the handler's result is passed on to the dialog.
int ScriptedUiService::execDialog(QDialog &dialog) {
  Record record;
  record.kind = Record::Dialog;
  record.objectName = windowName(asWindow(dialog));
  record.caption = windowCaption(asWindow(dialog));
  record.unanswered = dialogs_.isEmpty();
  records_.append(record);
  if (dialogs_.isEmpty()) return mrNone;
  const int result = dialogs_.takeFirst()(dialog);
  if (windowProcs().setDialogResult) windowProcs().setDialogResult(&dialog, result);
  return result;
}

// Recorded only; `unanswered` stays false because nothing waits for an answer.
void ScriptedUiService::showModeless(QWidget &window) {
  Record record;
  record.kind = Record::Modeless;
  record.objectName = windowName(&window);
  record.caption = windowCaption(&window);
  records_.append(record);
}

// The raw pointer is taken before ownership moves into the installed slot; it stays valid only
// while that service remains installed.
ScriptedUiGuard::ScriptedUiGuard() {
  auto scripted = std::make_unique<ScriptedUiService>();
  scripted_ = scripted.get();
  previous_ = installUiService(std::move(scripted));
}

// Reinstates the previous service (null restores the lazy default); the scripted service is
// destroyed here, so ui() must not be used afterwards.
ScriptedUiGuard::~ScriptedUiGuard() { installUiService(std::move(previous_)); }
