// The data-aware text edits of the framework: each shows its bound field's
// text, puts the dataset into edit state when the user types and writes the
// text back before the record is posted or when it is left.
#pragma once

#include <QLineEdit>

#include "controls/currency_edit.h"
#include "controls/date_edit.h"
#include "controls/mask_edit.h"
#include "controls/mask_engine.h"
#include "controls/spin_edit.h"
#include "controls/time_edit.h"

#include "controls/control_interfaces.h"
#include "controls/db_field_binding.h"

class TnmqEditControl;

// The data-aware text edit. Leaving it drops the selection and tells the
// behaviour object (the only data-aware edit that reports its exit). Its
// mask engine is kept for the walkers and stored, but typing does not go
// through it.
class TnmqDBEdit : public TnmqDBBound<QLineEdit>, public TnmqEnableControl {
  Q_OBJECT

 public:
  explicit TnmqDBEdit(QWidget *parent = nullptr);

  TnmqEditControl *EditControl() const { return editControl_; }
  TnmqMaskEditor &MaskEditor() { return maskEditor_; }
  virtual void enable(bool value, bool lock);
  void SetControlEnabled(bool enabled) override { enable(enabled, false); }

 protected:
  void focusOutEvent(QFocusEvent *event) override;

 private:
  TnmqEditControl *editControl_;
  TnmqMaskEditor maskEditor_;
};

// The data-aware edit with the platform's edit masks; Ctrl+Left and
// Ctrl+Right remove the mask as in TnmqMaskEdit. It shows the stored value
// itself while it has no focus.
class TnmqDBMaskEdit : public TnmqDBBound<TnmqMaskEdit> {
  Q_OBJECT

 public:
  explicit TnmqDBMaskEdit(QWidget *parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
};

// The data-aware spin edit: both limits in force when one is set, AllowNull
// in its properties; its enable leaves the spin buttons as they are.
class TnmqDBSpinEdit : public TnmqDBBound<TnmqSpinEdit> {
  Q_OBJECT

 public:
  explicit TnmqDBSpinEdit(QWidget *parent = nullptr);
  void enable(bool value) override { enable(value, false); }
  void enable(bool value, bool lock) { EditControl()->enable(this, value, lock); }

 protected:
  void focusInEvent(QFocusEvent *event) override { QAbstractSpinBox::focusInEvent(event); }
  void focusOutEvent(QFocusEvent *event) override;
};

class TnmqDBCurrencyEdit : public TnmqDBBound<TnmqCurrencyEdit> {
  Q_OBJECT

 public:
  explicit TnmqDBCurrencyEdit(QWidget *parent = nullptr);

 protected:
  void focusOutEvent(QFocusEvent *event) override;
};

class TnmqDBTimeEdit : public TnmqDBBound<TnmqTimeEdit> {
  Q_OBJECT

 public:
  explicit TnmqDBTimeEdit(QWidget *parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent *event) override { QAbstractSpinBox::focusInEvent(event); }
  void focusOutEvent(QFocusEvent *event) override;
};

// The data-aware date edit: the date texts, keys and drop-down of the
// framework's date edit; its empty date writes Null.
class TnmqDBDateEdit : public TnmqDBBound<TnmqDateEdit> {
  Q_OBJECT

 public:
  explicit TnmqDBDateEdit(QWidget *parent = nullptr);

 protected:
  void focusOutEvent(QFocusEvent *event) override;
};
