// The spin edit: limits, Null and the number texts.
#include "controls/spin_edit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

// The upper bound is at least MinValue, so qBound never gets a maximum below its minimum: with
// MinValue 5 and MaxValue 2, Clamp(9) gives 5.
double TnmqSpinEditProperties::Clamp(double value) const {
  return LimitsInForce() ? qBound(MinValue, value, qMax(MinValue, MaxValue)) : value;
}

bool TnmqSpinEditProperties::DisplayToValue(const QString &text, Variant &value) const {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    // An empty text without AllowNull is 0 pulled into the limits: with MinValue 10 and MaxValue
    // 20 it becomes 10.
    const double zero = Clamp(0);
    value = AllowNull ? Variant::Null() : ValueType == vtInt ? Variant(qint64(zero)) : Variant(zero);
    return true;
  }
  static const QRegularExpression integer(QStringLiteral(R"(^[+-]?\d+$)"));
  // The decimal pattern also takes a comma with no digits after it, "3,", or a leading comma,
  // ",5".
  static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+(,\d*)?|,\d+)$)"));
  if (!(ValueType == vtInt ? integer : decimal).match(trimmed).hasMatch()) return false;
  QString number = trimmed;
  number.replace(u',', u'.');
  bool ok = false;
  const double parsed = number.toDouble(&ok);
  // The limits are checked here, not applied, so a typed number outside them is refused rather
  // than corrected.
  if (!ok || !InRange(parsed)) return false;
  value = ValueType == vtInt ? Variant(qint64(parsed)) : Variant(parsed);
  return true;
}

QString TnmqSpinEditProperties::ValueToDisplay(const Variant &value) const {
  if (value.IsNull() || value.IsEmpty()) return QString();
  if (ValueType == vtInt) return QString::number(value.ToInt64());
  // The value is written with up to fifteen significant digits and its dot turned back into a
  // comma, so the text reads back through DisplayToValue: 0.1 shows as "0,1".
  return QString::number(value.ToDouble(), 'g', 15).replace(u'.', u',');
}

TnmqSpinEdit::TnmqSpinEdit(QWidget *parent) : TnmqEditBase(parent) {
  setKeyboardTracking(false);
  lineEdit()->setText(properties_.ValueToDisplay(value_));
  connect(this, &QAbstractSpinBox::editingFinished, this, [this] { ValidateEdit(); });
}

void TnmqSpinEdit::SetValue(const Variant &value) {
  if (value.IsNull() || value.IsEmpty()) {
    Variant empty;
    // An empty text through DisplayToValue gives Null with AllowNull, else the clamped 0.
    properties_.DisplayToValue(QString(), empty);
    setValue(empty);
    return;
  }
  const double number = properties_.Clamp(value.ToDouble());
  // Integer edits truncate toward zero after clamping: 2.9 becomes 2 and -2.9 becomes -2.
  setValue(properties_.ValueType == vtInt ? Variant(qint64(std::trunc(number))) : Variant(number));
}

void TnmqSpinEdit::setValue(const Variant &value) {
  // Setting the same value again still rewrites the text but fires no OnChange.
  const bool changed = value.IsNull() != value_.IsNull() || (!value.IsNull() && value.ToDouble() != value_.ToDouble());
  value_ = value;
  lineEdit()->setText(properties_.ValueToDisplay(value_));
  if (changed && OnChange) OnChange(this);
}

bool TnmqSpinEdit::ValidateEdit() {
  Variant typed;
  if (properties_.DisplayToValue(lineEdit()->text(), typed)) {
    setValue(typed);
    return true;
  }
  lineEdit()->setText(properties_.ValueToDisplay(value_));
  return false;
}

QValidator::State TnmqSpinEdit::validate(QString &input, int &) const {
  static const QRegularExpression typing(QStringLiteral(R"(^[+-]?\d*(,\d*)?$)"));
  // Invalid refuses the keystroke. "-" or "," pass this check, but DisplayToValue refuses them, so
  // they are Intermediate, as are numbers outside the limits.
  if (!typing.match(input).hasMatch() || (properties_.ValueType == vtInt && input.contains(u','))) return QValidator::Invalid;
  Variant value;
  return properties_.DisplayToValue(input, value) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TnmqSpinEdit::stepBy(int steps) {
  if (!ValidateEdit()) return;
  // From Null, stepping lands on the clamped 0 instead of moving; otherwise SetValue clamps and
  // truncates the stepped value.
  SetValue(value_.IsNull() ? properties_.Clamp(0) : value_.ToDouble() + steps * properties_.Increment);
}

QAbstractSpinBox::StepEnabled TnmqSpinEdit::stepEnabled() const {
  return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

void TnmqSpinEdit::enable(bool value) {
  EditControl()->enable(this, value, false);
  setButtonSymbols(value ? UpDownArrows : NoButtons);
}
