// The progress dialog where nobody watches a screen: begin, message and end
// lines and at most one position line a second on the debug channel.
#pragma once

#include <QElapsedTimer>
#include <functional>

#include "foundation/progress_dialog.h"

class TProgressHeadlessView : public TProgressView {
 public:
  using Sink = std::function<void(const QString &line)>;
  // Without a sink the lines go to LogDebugLine.
  explicit TProgressHeadlessView(Sink sink = {});

  void LevelOpened(const TfrmProgressDlg &dialog) override;
  void LevelClosed(const TfrmProgressDlg &dialog) override;
  void Refresh(const TfrmProgressDlg &dialog) override;
  void MessageChanged(const TfrmProgressDlg &dialog) override;
  void SetCancelEnabled(bool) override {}
  void ProcessMessages() override {}
  // A cancel requested without a person stands.
  bool ConfirmCancel() override { return true; }

 private:
  void emitLine(const QString &line) const;
  Sink sink_;
  QElapsedTimer sincePosition_;
  QString lastPosition_;
};
