// The installed UI service and its three implementations: Qt widgets,
// unattended (nothing shown, defaults taken) and scripted (tests).
#include "platform/ui_service.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace {

std::unique_ptr<UiService> &installed() {
  static std::unique_ptr<UiService> service;
  return service;
}

struct ButtonInfo {
  TMsgDlgBtn button;
  int result;
  QMessageBox::StandardButton qt;
};

// In the order the class library places them.
const ButtonInfo kButtons[] = {
    {mbYes, mrYes, QMessageBox::Yes},          {mbNo, mrNo, QMessageBox::No},
    {mbOK, mrOk, QMessageBox::Ok},             {mbCancel, mrCancel, QMessageBox::Cancel},
    {mbAbort, mrAbort, QMessageBox::Abort},    {mbRetry, mrRetry, QMessageBox::Retry},
    {mbIgnore, mrIgnore, QMessageBox::Ignore}, {mbAll, mrAll, QMessageBox::NoButton},
    {mbNoToAll, mrNoToAll, QMessageBox::NoToAll},
    {mbYesToAll, mrYesToAll, QMessageBox::YesToAll},
    {mbHelp, mrNone, QMessageBox::Help},
};

QMessageBox::Icon iconOf(TMsgDlgType kind) {
  switch (kind) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

// "desc|mask|desc|mask" -> "desc (mask1 mask2);;desc (mask)".
QString qtFilter(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    entries << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

void placeDetailView(QFileDialog &dialog) {
  dialog.setViewMode(QFileDialog::Detail);
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  dialog.setGeometry(area.width() / 2 - 370, area.height() / 2 - 200, 740, 400);
}

MessageAnswer unattendedAnswer(const MessageRequest &request) {
  return {safeDefaultResult(request.buttons), request.checked};
}

}  // namespace

int modalResultOfButton(TMsgDlgBtn button) {
  for (const ButtonInfo &info : kButtons)
    if (info.button == button) return info.result;
  return mrNone;
}

QString standardMessageCaption(TMsgDlgType kind) {
  switch (kind) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    default: return QGuiApplication::applicationDisplayName();
  }
}

int safeDefaultResult(TMsgDlgButtons buttons) {
  static const TMsgDlgBtn order[] = {mbCancel, mbNo, mbAbort, mbNoToAll, mbIgnore, mbOK};
  for (TMsgDlgBtn b : order)
    if (buttons & b) return modalResultOfButton(b);
  return mrNone;
}

void repaintWindow(QWidget *window) {
  if (window) window->repaint();
}

const QObject *windowObject(const QWidget *window) { return window; }

UiService &uiService() {
  std::unique_ptr<UiService> &service = installed();
  if (!service) service = std::make_unique<QtUiService>();
  return *service;
}

std::unique_ptr<UiService> installUiService(std::unique_ptr<UiService> service) {
  std::unique_ptr<UiService> previous = std::move(installed());
  installed() = std::move(service);
  return previous;
}

// ---- Qt widgets ----

MessageAnswer QtUiService::messageBox(const MessageRequest &request) {
  QMessageBox box(iconOf(request.kind), request.caption.isEmpty()
                                            ? standardMessageCaption(request.kind)
                                            : request.caption,
                  request.text);
  QMap<QAbstractButton *, int> results;
  for (const ButtonInfo &info : kButtons) {
    if (!(request.buttons & info.button)) continue;
    // "All" has no standard button of its own.
    QPushButton *button = info.qt == QMessageBox::NoButton
                              ? box.addButton(QStringLiteral("&All"), QMessageBox::YesRole)
                              : box.addButton(info.qt);
    if (request.buttonCaptions.contains(info.result) && info.button != mbHelp)
      button->setText(request.buttonCaptions.value(info.result));
    if (info.result == request.defaultResult && info.result != mrNone) box.setDefaultButton(button);
    results.insert(button, info.result);
  }
  QCheckBox *check = nullptr;
  if (!request.checkCaption.isEmpty()) {
    check = new QCheckBox(request.checkCaption, &box);
    check->setChecked(request.checked);
    box.setCheckBox(check);
  }
  box.exec();
  const int result = results.value(box.clickedButton(), request.buttons & mbCancel ? mrCancel : mrNone);
  return {result, check ? check->isChecked() : request.checked};
}

QStringList QtUiService::fileDialog(const FileDialogRequest &request) {
  QFileDialog dialog(nullptr, request.title, request.folder, qtFilter(request.filter));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.chooseFolder  ? QFileDialog::Directory
                     : request.save        ? QFileDialog::AnyFile
                     : request.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
  if (request.chooseFolder) dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // Overwriting is asked by the caller, not by the dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDefaultSuffix(request.defaultExt);
  if (!request.fileName.contains(QLatin1Char('*'))) dialog.selectFile(request.fileName);
  if (request.detailView) placeDetailView(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

int QtUiService::execDialog(QDialog &dialog) { return dialog.exec(); }

void QtUiService::showModeless(QWidget &window) {
  window.show();
  window.raise();
}

// ---- unattended ----

UnattendedUiService::UnattendedUiService(Sink sink) : sink_(std::move(sink)) {}

void UnattendedUiService::emitLine(const QString &line) const {
  if (sink_) {
    sink_(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

MessageAnswer UnattendedUiService::messageBox(const MessageRequest &request) {
  const QString caption =
      request.caption.isEmpty() ? standardMessageCaption(request.kind) : request.caption;
  emitLine(caption + QStringLiteral(": ") + request.text);
  return unattendedAnswer(request);
}

QStringList UnattendedUiService::fileDialog(const FileDialogRequest &request) {
  emitLine(request.title + QStringLiteral(": (keine Dateiauswahl im unbeaufsichtigten Lauf)"));
  return {};
}

int UnattendedUiService::execDialog(QDialog &dialog) {
  emitLine(dialog.windowTitle() + QStringLiteral(": (Dialog im unbeaufsichtigten Lauf abgebrochen)"));
  return mrNone;
}

void UnattendedUiService::showModeless(QWidget &) {}

// ---- scripted ----

void ScriptedUiService::queueAnswer(int modalResult, bool checked) {
  answers_.append({modalResult, checked});
}

void ScriptedUiService::queueFiles(const QStringList &names) { files_.append(names); }

void ScriptedUiService::queueDialog(DialogHandler handler) { dialogs_.append(std::move(handler)); }

int ScriptedUiService::pending() const {
  return static_cast<int>(answers_.size() + files_.size() + dialogs_.size());
}

void ScriptedUiService::clear() {
  answers_.clear();
  files_.clear();
  dialogs_.clear();
  records_.clear();
}

MessageAnswer ScriptedUiService::messageBox(const MessageRequest &request) {
  Record record;
  record.kind = Record::Box;
  record.message = request;
  record.unanswered = answers_.isEmpty();
  records_.append(record);
  if (answers_.isEmpty()) return unattendedAnswer(request);
  return answers_.takeFirst();
}

QStringList ScriptedUiService::fileDialog(const FileDialogRequest &request) {
  Record record;
  record.kind = Record::File;
  record.file = request;
  record.unanswered = files_.isEmpty();
  records_.append(record);
  return files_.isEmpty() ? QStringList() : files_.takeFirst();
}

int ScriptedUiService::execDialog(QDialog &dialog) {
  Record record;
  record.kind = Record::Dialog;
  record.objectName = dialog.objectName();
  record.caption = dialog.windowTitle();
  record.unanswered = dialogs_.isEmpty();
  records_.append(record);
  if (dialogs_.isEmpty()) return mrNone;
  const int result = dialogs_.takeFirst()(dialog);
  dialog.setResult(result);
  return result;
}

void ScriptedUiService::showModeless(QWidget &window) {
  Record record;
  record.kind = Record::Modeless;
  record.objectName = window.objectName();
  record.caption = window.windowTitle();
  records_.append(record);
}

ScriptedUiGuard::ScriptedUiGuard() {
  auto scripted = std::make_unique<ScriptedUiService>();
  scripted_ = scripted.get();
  previous_ = installUiService(std::move(scripted));
}

ScriptedUiGuard::~ScriptedUiGuard() { installUiService(std::move(previous_)); }
