// The currency edit's texts and value.
#include "controls/currency_edit.h"

#include <QRegularExpression>
#include <QValidator>
#include <cmath>

#include "foundation/message_output.h"

namespace {

// The %1 receives the trimmed text that ValidateEdit could not read.
const QString kNoAmount = QStringLiteral("\"%1\" ist kein gültiger Betrag. Beträge werden zum Beispiel als "
                                         "1234,5 oder 1.234,50 € eingegeben.");

// Typing passes what can still become an amount: digits and dots, a comma
// before at most two decimals, a euro sign; whether it is one is read on
// leaving.
class AmountValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Shape only checks characters and their order, so the answer is Acceptable only for a blank
  // text or one ReadAmount reads. For example, "1.23" matches shape but fails ReadAmount because a
  // dot must be followed by three digits, so it stays Intermediate.
  State validate(QString &input, int &) const override {
    static const QRegularExpression shape(QStringLiteral(R"(^\s*-?[\d.]*(,\d{0,2})?\s*€?\s*$)"));
    if (!shape.match(input).hasMatch()) return Invalid;
    double amount = 0;
    return input.trimmed().isEmpty() || TnmqCurrencyEdit::ReadAmount(input, amount) ? Acceptable : Intermediate;
  }
};

}  // namespace

TnmqCurrencyEdit::TnmqCurrencyEdit(QWidget *parent) : TnmqEditBase(parent) {
  // The validator is parented to the edit. It refuses keystrokes that could never lead to an
  // amount.
  setValidator(new AmountValidator(this));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Rebuilds the match as a C-locale number: the sign, the digits with dots removed, '.', the
// decimals, then a trailing '0' so empty decimals still parse. For example, "-1.234,5 €" becomes
// "-1234.50" and gives -1234.5, and "12" becomes "12.0".
bool TnmqCurrencyEdit::ReadAmount(const QString &text, double &amount) {
  static const QRegularExpression form(
      QStringLiteral(R"(^\s*(-?)\s*(\d+|\d{1,3}(?:\.\d{3})+)(?:,(\d{0,2}))?\s*(?:€\s*)?$)"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return false;
  const QString number = m.captured(1) + m.captured(2).remove(u'.') + u'.' + m.captured(3) + u'0';
  bool ok = false;
  amount = number.toDouble(&ok);
  return ok;
}

// Uses fixed two decimals, a comma, no grouping and no euro sign: 1234.5 gives "1234,50".
QString TnmqCurrencyEdit::EditText(double value) { return QString::number(value, 'f', 2).replace(u'.', u','); }

// Works in whole cents of the absolute value: 1234.567 becomes 123457 cents, which gives "1.234,57
// €". The minus is kept only when some cents remain, so -0.004 shows as "0,00 €".
QString TnmqCurrencyEdit::DisplayText(double value) {
  const qint64 cents = std::llround(std::abs(value) * 100);
  QString whole = QString::number(cents / 100);
  // Dots are inserted from the right so earlier indices stay valid: "1234567" takes a dot at 4,
  // then at 1, and becomes "1.234.567".
  for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u'.');
  const QString sign = value < 0 && cents > 0 ? QStringLiteral("-") : QString();
  return sign + whole + u',' + QString::number(cents % 100).rightJustified(2, u'0') + QStringLiteral(" €");
}

// A null or empty Variant becomes Null. Any other value is rounded to two decimals before it is
// stored, for example 1.006 becomes 1.01.
void TnmqCurrencyEdit::SetValue(const Variant &value) {
  setValue(value.IsNull() || value.IsEmpty() ? Variant::Null() : Variant(std::round(value.ToDouble() * 100) / 100));
}

// The text is refreshed even when nothing changed, so a retyped form of the same amount is
// normalised. OnChange fires only when the null state or the number differs, and only after the
// new text is shown.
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

bool TnmqCurrencyEdit::ValidateEdit(bool report) {
  const QString typed = text().trimmed();
  if (typed.isEmpty()) {
    setValue(Variant::Null());
    return true;
  }
  double amount = 0;
  if (ReadAmount(typed, amount)) {
    SetValue(amount);
    return true;
  }
  // The last value first, so that the box taking the focus finds an amount.
  showValue();
  // With report false, a caller can test the text without any message appearing.
  if (report) showError(kNoAmount.arg(typed));
  return false;
}

void TnmqCurrencyEdit::focusInEvent(QFocusEvent *event) {
  TnmqEditBase::focusInEvent(event);
  // A Null value keeps the empty text. Otherwise the display form is replaced by the plain editing
  // form.
  if (!value_.IsNull()) setText(EditText(value_.ToDouble()));
}

void TnmqCurrencyEdit::focusOutEvent(QFocusEvent *event) {
  TnmqEditBase::focusOutEvent(event);
  // Validation here reports errors. The following showValue then sets the text from value_ for
  // whatever focus state holds after any message.
  ValidateEdit();
  showValue();
}
