// The labels and bars the core hands to the engine: plain values, so the
// engine always has something to write to, with or without a window.
#pragma once

#include "replication/progress_controls.h"

class TCoreProgressBar : public TnmqProgressBar {
 public:
  int Min() const override { return 0; }
  int Max() const override { return max_; }
  void SetMax(int value) override { max_ = value; }
  int Position() const override { return position_; }
  void SetPosition(int value) override { position_ = value; }
  void StepIt() override { ++position_; }
  void SetHint(const QString &) override {}

 private:
  int max_ = 100;
  int position_ = 0;
};

class TCoreLabel : public TnmqLabel {
 public:
  explicit TCoreLabel(const QString &caption = {}) : caption_(caption) {}
  QString Caption() const override { return caption_; }
  void SetCaption(const QString &text) override { caption_ = text; }

 private:
  QString caption_;
};
