// TnmqSpinEdit, the framework's spin edit for integer or floating-point
// values, with TnmqSpinEditProperties (its limits, step and AllowNull, also
// used by grid columns through TnmqEditRepositorySpinItem). Both limits are
// in force as soon as one of them is not 0; with both 0 there is none. With
// AllowNull an empty text is the value Null instead of 0.
#pragma once

#include <QAbstractSpinBox>
#include <functional>

#include "controls/nmq_edit_base.h"
#include "platform/variant.h"

enum TcxSpinEditValueType { vtInt, vtFloat };

class TnmqSpinEditProperties {
 public:
  double MinValue = 0;
  double MaxValue = 0;
  double Increment = 1;
  TcxSpinEditValueType ValueType = vtInt;
  bool AllowNull = false;

  bool LimitsInForce() const { return MinValue != 0 || MaxValue != 0; }
  bool InRange(double value) const { return !LimitsInForce() || (value >= MinValue && value <= MaxValue); }
  double Clamp(double value) const;
  // The value of a display text (decimal comma): Null for an empty text
  // with AllowNull, else 0 for it; false for a text that is no number of
  // the value type or lies outside the limits.
  bool DisplayToValue(const QString &text, Variant &value) const;
  // The text of a value: empty for Null.
  QString ValueToDisplay(const Variant &value) const;
};

class TnmqSpinEdit : public TnmqEditBase<QAbstractSpinBox> {
  Q_OBJECT

 public:
  explicit TnmqSpinEdit(QWidget *parent = nullptr);

  TnmqSpinEditProperties &Properties() { return properties_; }
  const TnmqSpinEditProperties &Properties() const { return properties_; }

  // Null (only with AllowNull) or the number.
  Variant Value() const { return value_; }
  // Sets a number (held within the limits) or Null (0 without AllowNull).
  void SetValue(const Variant &value);
  // Interprets the typed text; false when it was refused and the last
  // value came back.
  bool ValidateEdit();

  // Through the behaviour object; the spin buttons show only when enabled.
  virtual void enable(bool value);

  // Fired after every change of the value.
  std::function<void(TnmqSpinEdit *sender)> OnChange;

  // The inner line edit (its typed text and caret).
  using QAbstractSpinBox::lineEdit;

  void stepBy(int steps) override;
  QValidator::State validate(QString &input, int &pos) const override;
  StepEnabled stepEnabled() const override;

 protected:
  void enableControl(bool value, bool) override { enable(value); }

 private:
  void setValue(const Variant &value);

  TnmqSpinEditProperties properties_;
  Variant value_ = 0;
};

// An edit-repository item that lets grid columns use the spin properties.
class TnmqEditRepositorySpinItem {
 public:
  TnmqSpinEditProperties Properties;
};
