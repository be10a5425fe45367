// The common pattern of the framework's edits: each owns one behaviour
// object (its EditControl, created with the edit as owner and freed with
// it), tells it about focus entry and exit before the platform's own
// handling, and answers the form-wide enable dispatcher through its class's
// enable operation.
#pragma once

#include <QFocusEvent>

#include "controls/control_interfaces.h"
#include "controls/edit_control.h"

template <class Base>
class TnmqEditBase : public Base, public TnmqEnableControl {
 public:
  explicit TnmqEditBase(QWidget *parent = nullptr) : Base(parent), editControl_(new TnmqEditControl(this)) {}

  TnmqEditControl *EditControl() const { return editControl_; }
  // The dispatcher's call: the class's enable without a lock.
  void SetControlEnabled(bool enabled) override { enableControl(enabled, false); }

 protected:
  // The class's enable operation.
  virtual void enableControl(bool value, bool lock) { editControl_->enable(this, value, lock); }

  void focusInEvent(QFocusEvent *event) override {
    editControl_->FocusEnter(this);
    Base::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent *event) override {
    editControl_->FocusExit(this);
    Base::focusOutEvent(event);
  }

 private:
  TnmqEditControl *editControl_;
};
