// The caller's own progress bar and label as long operations step them:
// small interfaces so the engine never touches a widget; null means none.
#pragma once

#include <QString>

class TnmqProgressBar {
 public:
  virtual ~TnmqProgressBar() = default;
  virtual int Min() const = 0;
  virtual int Max() const = 0;
  virtual void SetMax(int value) = 0;
  virtual int Position() const = 0;
  virtual void SetPosition(int value) = 0;
  // Advances the position by the bar's step (1 unless set).
  virtual void StepIt() = 0;
  virtual void SetHint(const QString &text) = 0;
};

// Named apart from the framework's label widget (controls/small_controls.h):
// both live in one program.
class TnmqProgressLabel {
 public:
  virtual ~TnmqProgressLabel() = default;
  virtual QString Caption() const = 0;
  virtual void SetCaption(const QString &text) = 0;
};
