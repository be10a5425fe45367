// The debug window and ShowDebugLine.
#include "foundation/ui/debug_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/error_number_text.h"
#include "foundation/file_dialogs.h"
#include "foundation/ui/form_placement.h"
#include "foundation/message_output.h"
#include "foundation/ui/named_button.h"
#include "foundation/small_text_routines.h"
#include "platform/durable_file.h"
#include "platform/ui_service.h"

// Static for the process; no code here sets DebugSwitch, so only forced lines are shown unless
// something else turns it on.
bool TfrmDebugDlg::DebugSwitch = false;
bool TfrmDebugDlg::Shown = false;

namespace {

// The single window. It has no parent, so it is deleted only through freeInstance.
TfrmDebugDlg *instance = nullptr;

// Makes separators forward slashes and ensures a trailing one, e.g. "C:\log" becomes "C:/log/".
QString withTrailingSeparator(const QString &folder) {
  QString f = folder;
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

QString saveFolderFor(const QString &folder) {
  if (isEmpty(folder)) return withTrailingSeparator(QCoreApplication::applicationDirPath());
  return withTrailingSeparator(folder);
}

}  // namespace

TfrmDebugDlg::TfrmDebugDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmDebugDlg"));
  setWindowTitle(QStringLiteral("Debug"));
  setFont(QFont(QStringLiteral("Tahoma")));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setFixedPitch(true);
  fixed.setStyleHint(QFont::TypeWriter);
  Memo1->setFont(fixed);
  btnStop = makeButton(QStringLiteral("btnStop"), QStringLiteral("&Anhalten"), this);
  // A checkable button; ShowDebugLine reads its checked state to choose a modal show.
  btnStop->setCheckable(true);
  btnOk = makeButton(QStringLiteral("btnOk"), QStringLiteral("&Weiter"), this);
  btnOk->setDefault(true);
  BitBtnClear = makeButton(QStringLiteral("BitBtnClear"), QStringLiteral("&Löschen"), this);
  BtnSichern = makeButton(QStringLiteral("BtnSichern"), QStringLiteral("&Sichern"), this);
  btnCancel = makeButton(QStringLiteral("btnCancel"), QStringLiteral("S&chließen"), this);
  auto *buttons = new QHBoxLayout;
  for (QPushButton *button : {btnStop, btnOk, BitBtnClear, BtnSichern}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addLayout(buttons);
  // Gives about 128 pixels to the memo above the button row.
  resize(627, 128 + buttons->sizeHint().height());
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnClear, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
  connect(BtnSichern, &QPushButton::clicked, this, &TfrmDebugDlg::BtnSichernClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmDebugDlg::btnCancelClick);
}

// Cancelling the file selection gives an empty name and saves nothing. The memo is written as
// UTF-8 through writeFileDurably, and a failure shows error text 101 with the name and the
// system's reason.
void TfrmDebugDlg::BtnSichernClick() {
  const QString name = selectFileToSave(this, QStringLiteral("DebugProtokoll sichern"), SaveFolder,
                                        QString(), QStringLiteral("Protokolldatei"),
                                        QStringLiteral("log"));
  if (name.isEmpty()) return;
  QString reason;
  if (!writeFileDurably(name, Memo1->toPlainText().toUtf8(), reason))
    showError(ErrorNumberText(101) + QStringLiteral(": ") + name + QStringLiteral(" (") + reason + QLatin1Char(')'));
}

void TfrmDebugDlg::btnCancelClick() {
  // Clearing Shown makes the next line show the window again; close() then triggers closeEvent,
  // which saves the placement.
  Shown = false;
  close();
}

// SaveFolder is set on each ShowDebugLine; before the first, the application's folder is used.
QString TfrmDebugDlg::PlacementFile() const {
  return (SaveFolder.isEmpty() ? saveFolderFor(QString()) : SaveFolder) + QStringLiteral("debug.ini");
}

void TfrmDebugDlg::showEvent(QShowEvent *event) {
  restoreFormPlacement(this, PlacementFile(), QStringLiteral("Debug"), QString(), false);
  QDialog::showEvent(event);
}

void TfrmDebugDlg::closeEvent(QCloseEvent *event) {
  saveFormPlacement(this, PlacementFile(), QStringLiteral("Debug"));
  QDialog::closeEvent(event);
}

void TfrmDebugDlg::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  // Only visible resizes are saved, so sizing before the window is shown does not overwrite the
  // stored placement.
  if (isVisible()) saveFormPlacement(this, PlacementFile(), QStringLiteral("Debug"));
}

TfrmDebugDlg *debugWindow() { return instance; }

namespace {
void freeInstance() {
  delete instance;
  instance = nullptr;
}
}  // namespace

// Also clears Shown, so a window created later is shown on its first line.
void FreeDebugWindow() {
  freeInstance();
  TfrmDebugDlg::Shown = false;
}

void ShowDebugLine(const QString &text, const QString &folder, bool forcedDisplay,
                   bool stopEachLine, bool showEachLine) {
  if (!forcedDisplay && !TfrmDebugDlg::DebugSwitch) return;
  if (!instance) {
    instance = new TfrmDebugDlg;
    instance->Memo1->clear();
  }
  // Each call overwrites the flags, the stop button and the folder with this caller's values, so a
  // stop state the user set is replaced.
  instance->ForcedDisplay = forcedDisplay;
  instance->StopEachLine = stopEachLine;
  instance->ShowEachLine = showEachLine;
  instance->btnStop->setChecked(stopEachLine);
  instance->SaveFolder = saveFolderFor(folder);
  instance->Memo1->appendPlainText(text);
  if (instance->btnStop->isChecked()) {
    instance->btnOk->setEnabled(true);
    instance->BtnSichern->setEnabled(true);
    // Blocks until the window closes. Freeing it afterwards means the next line starts a new,
    // empty window.
    uiService().execDialog(*instance);
    freeInstance();
    return;
  }
  // Saving is enabled only in the modal stop mode.
  instance->BtnSichern->setEnabled(false);
  // Once shown, later lines are only appended, unless showEachLine brings the window up again.
  if (TfrmDebugDlg::Shown && !showEachLine) return;
  TfrmDebugDlg::Shown = true;
  uiService().showModeless(*instance);
}

void installDebugWindow() {
  TMessageWindowProcs procs;
  procs.showLine = ShowDebugLine;
  // Clear and show answer false while no window exists yet.
  procs.clear = [] {
    if (!instance) return false;
    instance->Memo1->clear();
    return true;
  };
  procs.show = [] {
    if (!instance) return false;
    uiService().showModeless(*instance);
    return true;
  };
  setMessageWindowProcs(std::move(procs));
}
