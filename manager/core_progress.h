// The labels and bars the core hands to the engine: plain values, so the
// engine always has something to write to, with or without a window. A
// window mirrors them onto its own widgets.
#pragma once

#include "foundation/progress_controls.h"

class TCoreProgressBar : public TnmqProgressBar {
 public:
  int Min() const override { return 0; }
  int Max() const override { return max_; }
  void SetMax(int value) override {
    max_ = value;
    if (mirror_) mirror_->SetMax(value);
  }
  int Position() const override { return position_; }
  void SetPosition(int value) override {
    position_ = value;
    if (mirror_) mirror_->SetPosition(value);
  }
  void StepIt() override { SetPosition(position_ + 1); }
  void SetHint(const QString &text) override {
    if (mirror_) mirror_->SetHint(text);
  }
  // Every later change is also written to the mirror (null: none), which
  // must outlive the bar or be taken away first.
  void SetMirror(TnmqProgressBar *mirror) {
    mirror_ = mirror;
    if (mirror_) {
      mirror_->SetMax(max_);
      mirror_->SetPosition(position_);
    }
  }

 private:
  int max_ = 100;
  int position_ = 0;
  TnmqProgressBar *mirror_ = nullptr;
};

class TCoreLabel : public TnmqProgressLabel {
 public:
  explicit TCoreLabel(const QString &caption = {}) : caption_(caption) {}
  QString Caption() const override { return caption_; }
  void SetCaption(const QString &text) override {
    caption_ = text;
    if (mirror_) mirror_->SetCaption(text);
  }
  // As TCoreProgressBar::SetMirror.
  void SetMirror(TnmqProgressLabel *mirror) {
    mirror_ = mirror;
    if (mirror_) mirror_->SetCaption(caption_);
  }

 private:
  QString caption_;
  TnmqProgressLabel *mirror_ = nullptr;
};
