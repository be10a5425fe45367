// The caller's progress bar and label over Qt widgets.
#pragma once

#include "foundation/progress_controls.h"

class QLabel;
class QProgressBar;

class TQtProgressBar : public TnmqProgressBar {
 public:
  // The bar must outlive the adapter.
  explicit TQtProgressBar(QProgressBar &bar, int step = 1) : bar_(bar), step_(step) {}
  int Min() const override;
  int Max() const override;
  void SetMax(int value) override;
  int Position() const override;
  void SetPosition(int value) override;
  void StepIt() override;
  // The bar's tool tip.
  void SetHint(const QString &text) override;

 private:
  QProgressBar &bar_;
  int step_;
};

class TQtLabel : public TnmqProgressLabel {
 public:
  explicit TQtLabel(QLabel &label) : label_(label) {}
  QString Caption() const override;
  void SetCaption(const QString &text) override;

 private:
  QLabel &label_;
};
