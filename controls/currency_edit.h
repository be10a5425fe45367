// TnmqCurrencyEdit, the framework's currency edit: a value with two
// decimals or nothing (Null, an empty text). Without the focus it shows the
// German currency format ("1.234,56 €"), while typing the plain number
// ("1234,56"). It reads an amount in either form, typed or pasted, with or
// without thousands dots and the euro sign.
#pragma once

#include <QLineEdit>
#include <functional>

#include "controls/nmq_edit_base.h"
#include "platform/variant.h"

class TnmqCurrencyEdit : public TnmqEditBase<QLineEdit> {
  Q_OBJECT

 public:
  explicit TnmqCurrencyEdit(QWidget *parent = nullptr);

  // Null or the amount.
  Variant Value() const { return value_; }
  void SetValue(const Variant &value);
  // Interprets the typed text; false when it was no amount: the last value
  // comes back and, with report, the message says what an amount looks like.
  bool ValidateEdit(bool report = true);

  // The amount as shown without the focus, and as typed.
  static QString DisplayText(double value);
  static QString EditText(double value);
  // Reads "1234,5", "1.234,50", "-12,5 €" and the like (a comma before at
  // most two decimals, dots between groups of three digits, a euro sign at
  // the end); false for anything else. Blanks around the parts count not.
  static bool ReadAmount(const QString &text, double &amount);

  virtual void enable(bool value) { EditControl()->enable(this, value, false); }

  std::function<void(TnmqCurrencyEdit *sender)> OnChange;

 protected:
  void enableControl(bool value, bool) override { enable(value); }
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  void setValue(const Variant &value);
  void showValue();

  Variant value_ = Variant::Null();
};
