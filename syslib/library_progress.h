// The library's short forms of the progress dialog and the progress
// operations of its message-output object. Where nobody watches a screen
// the dialog's headless view shows nothing, and nothing is cancelled.
#pragma once

#include <QString>

#include "foundation/message_output.h"

class TfrmProgressDlg;

// Opens a level of the global progress dialog without an owner form, with
// Cancel enabled. Answers the dialog; null while the dialog is locked.
TfrmProgressDlg *BeginProgressSimple(const QString &caption, const QString &message, int maximum);
// Steps the global dialog by increment. False once after the operator
// pressed Cancel; True when no dialog is open.
bool StepProgress(int increment);

// The library's message-output object: the windowed channel plus the
// progress operations, which only the library fills in.
class TnmqLibraryWinIO : public TnmqWinIO {
 public:
  // Opens a dialog when this object has none open, and shows it (step 0).
  void ProgressBegin(int maximum, const QString &caption, const QString &message);
  // Closes the level this object opened and forgets the dialog.
  void ProgressEnd();
  // StepProgress(1) while a dialog is open, else True.
  bool ProgressStep();

 private:
  TfrmProgressDlg *dialog_ = nullptr;
};
