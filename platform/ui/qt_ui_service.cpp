// The Qt UI service and the window routines it installs.
#include "platform/ui/qt_ui_service.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "platform/ui/input_query_dialog.h"

namespace {

// Pairs a class-library button flag with its Qt standard button; messageBox adds buttons in the
// array's order.
struct QtButton {
  TMsgDlgBtn button;
  QMessageBox::StandardButton qt;
};

// In the order the class library places them.
const QtButton kButtons[] = {
    {mbYes, QMessageBox::Yes},         {mbNo, QMessageBox::No},
    {mbOK, QMessageBox::Ok},           {mbCancel, QMessageBox::Cancel},
    {mbAbort, QMessageBox::Abort},     {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore},   {mbAll, QMessageBox::NoButton},
    {mbNoToAll, QMessageBox::NoToAll}, {mbYesToAll, QMessageBox::YesToAll},
    {mbHelp, QMessageBox::Help},
};

// Any other kind shows no icon.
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
  // Reads description and mask pairs; a trailing description without masks is dropped.
  // "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log);;All (*.*)".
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
  // Centres a 740×400 dialog on the primary screen's size: on 1920×1080 it goes to 590, 340.
  // Without a screen the dialog keeps Qt's placement.
  dialog.setGeometry(area.width() / 2 - 370, area.height() / 2 - 200, 740, 400);
}

// These are the routines through which headless layers reach a window: under Qt the window is the
// widget itself, and a dialog is its own window.
TWindowProcs qtWindowProcs() {
  TWindowProcs procs;
  procs.object = [](const QWidget *window) -> const QObject * { return window; };
  procs.dialogWindow = [](QDialog *dialog) -> QWidget * { return dialog; };
  procs.caption = [](const QWidget *window) { return window->windowTitle(); };
  procs.repaint = [](QWidget *window) { window->repaint(); };
  procs.setDialogResult = [](QDialog *dialog, int result) { dialog->setResult(result); };
  return procs;
}

}  // namespace

void installPlatformUi() {
  // Installed whichever UI service answers.
  setWindowProcs(qtWindowProcs());
  installInputQueryDialog();
}

MessageAnswer QtUiService::messageBox(const MessageRequest &request) {
  // An empty caption takes the standard caption of the message kind.
  QMessageBox box(iconOf(request.kind), request.caption.isEmpty()
                                            ? standardMessageCaption(request.kind)
                                            : request.caption,
                  request.text);
  // Maps each added button to the modal result it answers.
  QMap<QAbstractButton *, int> results;
  for (const QtButton &info : kButtons) {
    if (!(request.buttons & info.button)) continue;
    const int result = modalResultOfButton(info.button);
    // "All" has no standard button of its own.
    QPushButton *button = info.qt == QMessageBox::NoButton
                              ? box.addButton(QStringLiteral("&Alle"), QMessageBox::YesRole)
                              : box.addButton(info.qt);
    // Help keeps Qt's own text even when a caption is given for its result.
    if (request.buttonCaptions.contains(result) && info.button != mbHelp)
      button->setText(request.buttonCaptions.value(result));
    // A default result of mrNone sets no default button.
    if (result == request.defaultResult && result != mrNone) box.setDefaultButton(button);
    results.insert(button, result);
  }
  QCheckBox *check = nullptr;
  if (!request.checkCaption.isEmpty()) {
    // The box owns the check box.
    check = new QCheckBox(request.checkCaption, &box);
    check->setChecked(request.checked);
    box.setCheckBox(check);
  }
  box.exec();
  // If no mapped button was clicked, the answer is mrCancel when Cancel was offered, else mrNone.
  const int result = results.value(box.clickedButton(), request.buttons & mbCancel ? mrCancel : mrNone);
  // Without a check box, the request's checked state comes back unchanged.
  return {result, check ? check->isChecked() : request.checked};
}

QStringList QtUiService::fileDialog(const FileDialogRequest &request) {
  QFileDialog dialog(nullptr, request.title, request.folder, qtFilter(request.filter));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Choosing a folder takes precedence over save, and save over multi-select.
  dialog.setFileMode(request.chooseFolder  ? QFileDialog::Directory
                     : request.save        ? QFileDialog::AnyFile
                     : request.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
  if (request.chooseFolder) dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // Overwriting is asked by the caller, not by the dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDefaultSuffix(request.defaultExt);
  // A name containing "*" is a mask, not a file to preselect.
  if (!request.fileName.contains(QLatin1Char('*'))) dialog.selectFile(request.fileName);
  if (request.detailView) placeDetailView(dialog);
  // A cancelled dialog answers an empty list.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

// Returns exec's result as is.
int QtUiService::execDialog(QDialog &dialog) { return dialog.exec(); }

void QtUiService::showModeless(QWidget &window) {
  window.show();
  // raise also brings an already shown window to the front.
  window.raise();
}
