// What the manager's window shows of the core: the caption, the status
// text, the lock during a run and the error state. Unattended there is no
// window and the core holds none.
#pragma once

#include <QString>

class InmqSyncomatView {
 public:
  virtual ~InmqSyncomatView() = default;
  virtual void SetCaption(const QString &caption) = 0;
  virtual void ShowStatusText(const QString &text) = 0;
  // True while a run goes on: everything but the cancel button is locked.
  virtual void SetLocked(bool locked) = 0;
  // On: the title blinks until the operator resets the state.
  virtual void SetErrorState(bool on) = 0;
  // The timer switch's check mark, whenever the core switches the timer.
  virtual void ShowTimerSwitch(bool /*checked*/) {}
  // The operator switched the timer: the label that says whether it runs.
  virtual void ShowTimerLabel(bool /*on*/) {}
};
