// The currency edit's texts and value.
#include "controls/currency_edit.h"

#include <QRegularExpressionValidator>
#include <cmath>

TnmqCurrencyEdit::TnmqCurrencyEdit(QWidget *parent) : TnmqEditBase(parent) {
  setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(^-?\d*(,\d{0,2})?$)")), this));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString TnmqCurrencyEdit::EditText(double value) { return QString::number(value, 'f', 2).replace(u'.', u','); }

QString TnmqCurrencyEdit::DisplayText(double value) {
  const qint64 cents = std::llround(std::abs(value) * 100);
  QString whole = QString::number(cents / 100);
  for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u'.');
  const QString sign = value < 0 && cents > 0 ? QStringLiteral("-") : QString();
  return sign + whole + u',' + QString::number(cents % 100).rightJustified(2, u'0') + QStringLiteral(" €");
}

void TnmqCurrencyEdit::SetValue(const Variant &value) {
  setValue(value.IsNull() || value.IsEmpty() ? Variant::Null() : Variant(std::round(value.ToDouble() * 100) / 100));
}

void TnmqCurrencyEdit::setValue(const Variant &value) {
  const bool changed = value.IsNull() != value_.IsNull() || (!value.IsNull() && value.ToDouble() != value_.ToDouble());
  value_ = value;
  showValue();
  if (changed && OnChange) OnChange(this);
}

void TnmqCurrencyEdit::showValue() {
  if (value_.IsNull())
    setText(QString());
  else
    setText(hasFocus() ? EditText(value_.ToDouble()) : DisplayText(value_.ToDouble()));
}

bool TnmqCurrencyEdit::ValidateEdit() {
  const QString typed = text().trimmed();
  if (typed.isEmpty()) {
    setValue(Variant::Null());
    return true;
  }
  bool ok = false;
  const double amount = QString(typed).replace(u',', u'.').toDouble(&ok);
  if (ok && typed != QLatin1String("-")) {
    SetValue(amount);
    return true;
  }
  showValue();
  return false;
}

void TnmqCurrencyEdit::focusInEvent(QFocusEvent *event) {
  TnmqEditBase::focusInEvent(event);
  if (!value_.IsNull()) setText(EditText(value_.ToDouble()));
}

void TnmqCurrencyEdit::focusOutEvent(QFocusEvent *event) {
  TnmqEditBase::focusOutEvent(event);
  ValidateEdit();
  showValue();
}
