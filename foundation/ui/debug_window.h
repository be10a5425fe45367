// The debug window: a memo of lines that internal warnings and debug lines
// are appended to, with a stop-after-each-line switch, clear, save and close
// buttons. Its placement lives in "debug.ini" of its folder.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmDebugDlg : public QDialog {
 public:
  explicit TfrmDebugDlg(QWidget *parent = nullptr);

  // The window's own switch: lines are shown even when the caller did not
  // force the display. Off in this program.
  static bool DebugSwitch;

  // The three values a caller hands over before each line.
  bool ForcedDisplay = false;
  bool StopEachLine = false;
  bool ShowEachLine = false;
  QString SaveFolder;

  QPlainTextEdit *Memo1;
  QPushButton *btnStop;
  QPushButton *btnOk;
  QPushButton *BitBtnClear;
  QPushButton *BtnSichern;
  QPushButton *btnCancel;

  // Whether the window was shown since the start or since "S&chließen".
  static bool Shown;

  // "&Sichern": saves the memo to a file the user chooses.
  void BtnSichernClick();
  // "S&chließen": clears the shown mark, so the next line shows it again.
  void btnCancelClick();
  // "debug.ini" in the window's folder.
  QString PlacementFile() const;

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
};

// The one instance, absent until the first ShowDebugLine.
TfrmDebugDlg *debugWindow();

// Appends the text as a line of the debug window (created on first use),
// shows it modally when its stop button is down (and frees it afterwards),
// otherwise non-modally the first time and again when ShowEachLine is set.
// Shows nothing unless DebugSwitch or the forced-display flag is on.
void ShowDebugLine(const QString &text, const QString &folder, bool forcedDisplay,
                   bool stopEachLine, bool showEachLine);
// Frees the window (end of the program, tests).
void FreeDebugWindow();
// Makes the window the message output's (TMessageWindowProcs); the
// program's start-up does.
void installDebugWindow();
