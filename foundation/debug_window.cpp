// The debug window and ShowDebugLine.
#include "foundation/debug_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/error_number_text.h"
#include "foundation/file_dialogs.h"
#include "foundation/message_output.h"
#include "foundation/named_button.h"
#include "foundation/small_text_routines.h"
#include "platform/ui_service.h"

// While false, ShowDebugLine does nothing unless the call forces the display.
bool TfrmDebugDlg::DebugSwitch = false;

namespace {

// The one window is shared by debugWindow, FreeDebugWindow and ShowDebugLine; it has no parent and
// is deleted only by FreeDebugWindow.
TfrmDebugDlg *instance = nullptr;

QString withTrailingSeparator(const QString &folder) {
  QString f = folder;
  // Backslashes become "/" and exactly one "/" is added when missing: "C:\logs" becomes
  // "C:/logs/".
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

QString saveFolderFor(const QString &folder) {
  // A blank folder falls back to the application's folder.
  if (isEmpty(folder)) return withTrailingSeparator(QCoreApplication::applicationDirPath());
  return withTrailingSeparator(folder);
}

}  // namespace

TfrmDebugDlg::TfrmDebugDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmDebugDlg"));
  setWindowTitle(QStringLiteral("Debug"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  btnStop = makeButton(QStringLiteral("btnStop"), QStringLiteral("Stop"), this);
  // The checked state decides in ShowDebugLine whether the window is run modally or shown
  // modeless.
  btnStop->setCheckable(true);
  btnOk = makeButton(QStringLiteral("btnOk"), QStringLiteral("OK"), this);
  btnSave = makeButton(QStringLiteral("btnSave"), QStringLiteral("&Sichern"), this);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnStop);
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnOk);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addLayout(buttons);
  resize(600, 400);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnSave, &QPushButton::clicked, this, &TfrmDebugDlg::btnSaveClick);
}

void TfrmDebugDlg::btnSaveClick() {
  const QString name = selectFileToSave(this, QStringLiteral("DebugProtokoll sichern"), SaveFolder,
                                        QString(), QStringLiteral("Protokolldatei"),
                                        QStringLiteral("log"));
  // A cancelled dialog gives an empty name and nothing is written.
  if (name.isEmpty()) return;
  QFile file(name);
  const QByteArray bytes = Memo1->toPlainText().toUtf8();
  // The memo is written as UTF-8 over any old content; a failed open or a short write shows error
  // 101 with the file name.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    showError(ErrorNumberText(101) + QStringLiteral(": ") + name);
}

TfrmDebugDlg *debugWindow() { return instance; }

void FreeDebugWindow() {
  delete instance;
  // Resetting the pointer makes the next ShowDebugLine create a fresh window.
  instance = nullptr;
}

void ShowDebugLine(const QString &text, const QString &folder, bool forcedDisplay,
                   bool stopEachLine, bool showEachLine) {
  if (!forcedDisplay && !TfrmDebugDlg::DebugSwitch) return;
  const bool created = instance == nullptr;
  if (created) {
    instance = new TfrmDebugDlg;
    // The memo is cleared only on creation, so lines gather while the window lives.
    instance->Memo1->clear();
  }
  instance->ForcedDisplay = forcedDisplay;
  instance->StopEachLine = stopEachLine;
  instance->ShowEachLine = showEachLine;
  // Each call resets the Stop state to stopEachLine, so the test below follows this call's
  // argument.
  instance->btnStop->setChecked(stopEachLine);
  instance->SaveFolder = saveFolderFor(folder);
  instance->Memo1->appendPlainText(text);
  if (instance->btnStop->isChecked()) {
    instance->btnOk->setEnabled(true);
    instance->btnSave->setEnabled(true);
    uiService().execDialog(*instance);
    // After the modal run the window is freed, so the next line starts in a new, empty window.
    FreeDebugWindow();
    return;
  }
  // Saving is offered only in the modal run.
  instance->btnSave->setEnabled(false);
  // An existing window that is not asked to show each line receives the text silently.
  if (created || showEachLine) uiService().showModeless(*instance);
}
