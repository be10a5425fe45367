// The progress dialog on the screen: a modeless window with the message,
// the main bar, its percent and position, the elapsed time, the second bar
// and the Cancel button, which calls the dialog's cancel request.
#pragma once

#include <QPointer>
#include <QWidget>

#include "foundation/progress_dialog.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

class TProgressDialogView : public TProgressView {
 public:
  explicit TProgressDialogView(TfrmProgressDlg &model);
  ~TProgressDialogView() override;

  void LevelOpened(const TfrmProgressDlg &dialog) override;
  void LevelClosed(const TfrmProgressDlg &dialog) override;
  void Refresh(const TfrmProgressDlg &dialog) override;
  void MessageChanged(const TfrmProgressDlg &dialog) override;
  void SetCancelEnabled(bool enabled) override;
  void ProcessMessages() override;
  // Asks "Wollen Sie den Vorgang abbrechen?".
  bool ConfirmCancel() override;

  QDialog *window() const { return window_; }

 private:
  void build();
  void applyLayout(const TfrmProgressDlg &dialog);
  void disableOtherWindows();
  void enableWindows(int level);

  TfrmProgressDlg &model_;
  QDialog *window_ = nullptr;
  QLabel *labelMessage_ = nullptr, *labelProz1_ = nullptr, *labelPos_ = nullptr;
  QLabel *labelTime_ = nullptr, *labelTime1_ = nullptr, *labelProz2_ = nullptr;
  QLabel *labelProgress_ = nullptr;
  QProgressBar *progressBar1_ = nullptr, *progressBar2_ = nullptr;
  QPushButton *btnCancel_ = nullptr;
  QString lastElapsed_;
  // Per level: the windows that the level disabled.
  std::vector<std::vector<QPointer<QWidget>>> disabled_;
};

// Lets new progress dialogs show on the screen (called at program start).
void installQtProgressView();
