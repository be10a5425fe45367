// TnmqTimeEdit, the framework's time edit: a time of day or nothing (Null,
// an empty text), shown as "hh:nn:ss", "hh:nn" or "hh" by its format, with
// spin buttons that step the part under the caret. The buttons show only
// while the edit is enabled.
#pragma once

#include <QAbstractSpinBox>
#include <functional>

#include "controls/nmq_edit_base.h"
#include "platform/date_time.h"
#include "platform/variant.h"

enum TTimeEditFormat { tfHourMinSec, tfHourMin, tfHour };

class TnmqTimeEdit : public TnmqEditBase<QAbstractSpinBox> {
  Q_OBJECT

 public:
  // The validate event: the display value (the typed text, as a text
  // variant), the error text and the error flag. A handler may set the
  // display value to Null (the edit is emptied) or set the error flag (the
  // last valid value is shown again).
  using ValidateHandler =
      std::function<void(TnmqTimeEdit *sender, Variant &displayValue, QString &errorText, bool &error)>;

  explicit TnmqTimeEdit(QWidget *parent = nullptr);

  TTimeEditFormat TimeFormat() const { return format_; }
  void SetTimeFormat(TTimeEditFormat format);

  // Null, or the time of day as a fraction of a day.
  Variant EditValue() const;
  void SetEditValue(const Variant &value);
  bool IsNull() const { return null_; }
  // The time of day; 0 when Null.
  TDateTime Time() const;
  // Sets the time of day of value (its absolute fraction).
  void SetTime(TDateTime value);
  void Clear();

  // Interprets the typed text (after OnValidate); false when it was no time
  // and the last valid value came back.
  bool ValidateEdit();
  // A text as the edit reads it ("h", "h:n", "h:n:s"); false when it is no
  // time of day. An empty text is Null.
  static bool ParseTime(const QString &text, bool &isNull, int &msecs);

  virtual void enable(bool value);

  // Fired after every change of the value, by the person or by code.
  std::function<void(TnmqTimeEdit *sender)> OnChange;
  ValidateHandler OnValidate;

  // The inner line edit (its typed text and caret).
  using QAbstractSpinBox::lineEdit;

  void stepBy(int steps) override;
  QValidator::State validate(QString &input, int &pos) const override;

 protected:
  void enableControl(bool value, bool) override { enable(value); }
  StepEnabled stepEnabled() const override;
  void changeEvent(QEvent *event) override;

 private:
  // The minimum width that shows any time of the format whole.
  void keepTimeWhole();
  void setValue(bool isNull, int msecs);
  void showValue();
  QString format() const;

  TTimeEditFormat format_ = tfHourMinSec;
  bool null_ = true;
  int msecs_ = 0;  // milliseconds of the day
};
