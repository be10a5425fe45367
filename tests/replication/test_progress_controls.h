// A caller's progress bar and label for the tests: they keep what they are
// given and call a hook with each position or caption, so a test can
// cancel or stop the process at a chosen moment.
#pragma once

#include <functional>

#include "foundation/progress_controls.h"

class TestBar : public TnmqProgressBar {
 public:
  int Min() const override { return 0; }
  int Max() const override { return max; }
  void SetMax(int value) override { max = value; }
  int Position() const override { return position; }
  void SetPosition(int value) override {
    position = value;
    ++given;
    if (onPosition) onPosition(given);
  }
  void StepIt() override { SetPosition(position + 1); }
  void SetHint(const QString &) override {}

  int max = 0;
  int position = 0;
  int given = 0;  // positions given so far
  std::function<void(int given)> onPosition;
};

class TestLabel : public TnmqProgressLabel {
 public:
  QString Caption() const override { return caption; }
  void SetCaption(const QString &text) override {
    caption = text;
    if (onCaption) onCaption(text);
  }

  QString caption;
  std::function<void(const QString &)> onCaption;
};
