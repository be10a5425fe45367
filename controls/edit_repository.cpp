// The edit repository's items: the check box's states and the texts each
// kind of cell shows.
#include "controls/edit_repository.h"

#include "controls/currency_edit.h"
#include "platform/date_time_format.h"
#include "platform/variant.h"

// An empty text counts as null unless a state stores the empty text: an empty ValueChecked makes
// it checked, then an empty ValueUnchecked makes it unchecked. Otherwise NullStyleGrayed chooses
// grayed over unchecked. With the defaults "1"/"0", "" reads as Unchecked, or as Grayed when
// NullStyleGrayed is set.
TnmqCheckBoxProperties::State TnmqCheckBoxProperties::StateOf(const QString &text) const {
  if (text.isEmpty()) {
    if (ValueChecked.isEmpty()) return Checked;
    if (ValueUnchecked.isEmpty()) return Unchecked;
    return NullStyleGrayed ? Grayed : Unchecked;
  }
  if (text == ValueChecked) return Checked;
  // Without AllowGrayed, a text equal to ValueGrayed reads as unchecked like any other unmatched
  // text.
  if (AllowGrayed && text == ValueGrayed) return Grayed;
  return Unchecked;
}

QString TnmqCheckBoxProperties::ValueOf(State state) const {
  switch (state) {
    case Checked: return ValueChecked;
    case Grayed: return ValueGrayed;
    default: return ValueUnchecked;
  }
}

TnmqCheckBoxProperties::State TnmqCheckBoxProperties::Next(State state) const {
  switch (state) {
    case Unchecked: return Checked;
    case Checked: return AllowGrayed ? Grayed : Unchecked;
    // Grayed, or any other state, goes back to unchecked.
    default: return Unchecked;
  }
}

QString TnmqCheckBoxProperties::DisplayText(State state) const {
  switch (state) {
    case Checked: return DisplayChecked;
    case Grayed: return DisplayGrayed;
    default: return DisplayUnchecked;
  }
}

TnmqEditRepositoryItem::TnmqEditRepositoryItem(TnmqCellEditKind kind, QObject *owner, const QString &name)
    : QObject(owner), kind_(kind) {
  setObjectName(name);
}

namespace {

bool isDate(const Variant &value) { return value.VarType() == varDate; }

}  // namespace

// Non-text values convert directly. A text is trimmed and its first decimal comma made a point
// before parsing, so " 12,50 " gives 12.5, while "1.234,5" becomes "1.234.5" and is not read.
bool cellAmountOf(const Variant &value, double &amount) {
  if (value.IsNull() || value.IsEmpty()) return false;
  if (!value.IsText()) {
    amount = value.ToDouble();
    return true;
  }
  bool ok = false;
  amount = value.ToString().trimmed().replace(u',', u'.').toDouble(&ok);
  return ok;
}

QString TnmqEditRepositoryItem::DisplayText(const Variant &value, const QString &text) const {
  switch (kind_) {
    case cekCheckBox:
      return CheckBox.DisplayText(CheckBox.StateOf(text));
    case cekDate:
      // Composing the day number with a zero time drops the time of day, so a date holding an
      // afternoon time shows only its day. A non-date value shows the field's text unchanged.
      return isDate(value) ? DateToStr(TDateTime::Compose(TDateTime(value.ToDouble()).DayNumber(), 0.0)) : text;
    case cekDateTime:
      return isDate(value) ? DateTimeToStr(TDateTime(value.ToDouble())) : text;
    case cekCurrency: {
      double amount = 0;
      // A null value, or a text that does not read as a number, falls back to the field's text.
      return cellAmountOf(value, amount) ? TnmqCurrencyEdit::DisplayText(amount) : text;
    }
    default:
      return text;
  }
}
