// The data-aware text edits of the framework: each shows its bound field's
// text, puts the dataset into edit state when the user types and writes the
// text back before the record is posted or when it is left.
#pragma once

#include <QLineEdit>

#include "controls/control_interfaces.h"
#include "controls/db_field_binding.h"

class TnmqEditControl;

// The data-aware text edit. Leaving it drops the selection and tells the
// behaviour object (the only data-aware edit that reports its exit).
class TnmqDBEdit : public QLineEdit, public TnmqFieldBoundControl, public TnmqEnableControl {
  Q_OBJECT

 public:
  explicit TnmqDBEdit(QWidget *parent = nullptr);

  TnmqEditControl *EditControl() const { return editControl_; }
  TnmqDBBinding &Binding() { return binding_; }
  virtual void enable(bool value, bool lock);
  void SetControlEnabled(bool enabled) override { enable(enabled, false); }
  QString ControlFieldName() const override { return binding_.ControlFieldName(); }

 protected:
  void focusOutEvent(QFocusEvent *event) override;

 private:
  TnmqEditControl *editControl_;
  TnmqDBBinding binding_;
};
