// The library's progress short forms and its message-output progress
// operations, over the one global progress dialog.
#include "syslib/library_progress.h"

#include "foundation/progress_dialog.h"

TfrmProgressDlg *BeginProgressSimple(const QString &caption, const QString &message, int maximum) {
  return BeginProgress(nullptr, caption, message, maximum, true);
}

bool StepProgress(int increment) { return !frmProgressDlg || frmProgressDlg->Step(increment); }

void TnmqLibraryWinIO::ProgressBegin(int maximum, const QString &caption, const QString &message) {
  if (dialog_) return;
  dialog_ = BeginProgressSimple(caption, message, maximum);
  if (dialog_) dialog_->Step(0);
}

void TnmqLibraryWinIO::ProgressEnd() {
  if (!dialog_) return;
  dialog_ = nullptr;
  if (frmProgressDlg) frmProgressDlg->EndProgress();
}

bool TnmqLibraryWinIO::ProgressStep() { return !dialog_ || StepProgress(1); }
