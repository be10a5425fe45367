// The data-aware text edits.
#include "controls/db_edits.h"

#include <QFocusEvent>

#include "controls/date_text.h"
#include "controls/edit_control.h"

TnmqDBEdit::TnmqDBEdit(QWidget *parent)
    : TnmqDBBound(parent), editControl_(new TnmqEditControl(this)), maskEditor_(this) {
  // The behaviour object is given this edit as its owner before the binding is set up.
  editControl_->SetOwner(this);
  binding_.BindText([this] { return text(); }, [this](const QString &value) { setText(value); });
  connect(this, &QLineEdit::textEdited, this, [this] {
    // TextEdited is false when the link refuses to start editing. The field's text is then shown
    // again, which takes back the typed change.
    if (!binding_.TextEdited() && binding_.Field()) binding_.Link().OnDataChange();  // refused: the field's text again
  });
}

// Both the value and the lock go to the behaviour object, which acts on this edit.
void TnmqDBEdit::enable(bool value, bool lock) { editControl_->enable(this, value, lock); }

void TnmqDBEdit::focusOutEvent(QFocusEvent *event) {
  deselect();
  editControl_->FocusExit(this);
  // The selection is dropped and the behaviour object told before the binding is left.
  binding_.Leave();
  QLineEdit::focusOutEvent(event);
}

// ---- Masked, numeric, time and date edits -----------------------------------------

namespace {

// A value counts only when it is neither empty nor Null. Anything else clears a time edit or sets
// the empty date.
bool assigned(const Variant &value) { return !value.IsEmpty() && !value.IsNull(); }

}  // namespace

TnmqDBMaskEdit::TnmqDBMaskEdit(QWidget *parent) : TnmqDBBound(parent) {
  binding_.BindText([this] { return EditValue(); },
                    [this](const QString &value) {
                      // With focus, the value goes in through SetEditValue, under the mask.
                      if (hasFocus()) SetEditValue(value);
                      else setText(value);  // the stored value itself, without the mask
                    });
  connect(this, &QLineEdit::textChanged, this, [this] {
    // textChanged fires for code as well. Changes made while the binding shows the field are
    // skipped, and a refused edit shows the field again.
    if (!binding_.Showing() && !binding_.TextEdited() && binding_.Field()) binding_.Link().OnDataChange();
  });
}

void TnmqDBMaskEdit::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  // The field is shown again so that, with focus, the text comes under the mask.
  if (binding_.Field()) binding_.Link().OnDataChange();  // now under the mask
}

void TnmqDBMaskEdit::focusOutEvent(QFocusEvent *event) {
  binding_.Leave();
  QLineEdit::focusOutEvent(event);
  // Shown again after the base handler, so without focus the stored value appears without the
  // mask.
  if (binding_.Field()) binding_.Link().OnDataChange();
}

TnmqDBSpinEdit::TnmqDBSpinEdit(QWidget *parent) : TnmqDBBound(parent) {
  binding_.BindValue([this] { return Value(); }, [this](const Variant &value) { SetValue(value); });
  OnChange = [this](TnmqSpinEdit *) { binding_.ValueEdited(); };
}

void TnmqDBSpinEdit::focusOutEvent(QFocusEvent *event) {
  // The typed text is validated before the binding is left.
  ValidateEdit();
  binding_.Leave();
  QAbstractSpinBox::focusOutEvent(event);
}

TnmqDBCurrencyEdit::TnmqDBCurrencyEdit(QWidget *parent) : TnmqDBBound(parent) {
  binding_.BindValue([this] { return Value(); }, [this](const Variant &value) { SetValue(value); });
  OnChange = [this](TnmqCurrencyEdit *) { binding_.ValueEdited(); };
}

void TnmqDBCurrencyEdit::focusOutEvent(QFocusEvent *event) {
  TnmqCurrencyEdit::focusOutEvent(event);
  binding_.Leave();
}

TnmqDBTimeEdit::TnmqDBTimeEdit(QWidget *parent) : TnmqDBBound(parent) {
  // An empty time edit reads as Null, so Null is what the field gets.
  binding_.BindValue([this] { return IsNull() ? Variant::Null() : Variant(Time()); },
                     [this](const Variant &value) {
                       if (assigned(value)) SetTime(value.ToDouble());
                       else Clear();
                     });
  OnChange = [this](TnmqTimeEdit *) { binding_.ValueEdited(); };
}

void TnmqDBTimeEdit::focusOutEvent(QFocusEvent *event) {
  ValidateEdit();
  binding_.Leave();
  QAbstractSpinBox::focusOutEvent(event);
}

TnmqDBDateEdit::TnmqDBDateEdit(QWidget *parent) : TnmqDBBound(parent) {
  // NullDate and Null map to each other in both directions.
  binding_.BindValue([this] { return Date() == NullDate ? Variant::Null() : Variant(Date()); },
                     [this](const Variant &value) { SetDate(assigned(value) ? TDateTime(value.ToDouble()) : TDateTime(NullDate)); });
  connect(this, &TnmqDateEdit::dateChanged, this, [this] { binding_.ValueEdited(); });
}

void TnmqDBDateEdit::focusOutEvent(QFocusEvent *event) {
  // Unlike the spin and time edits, the base handler runs first and the binding is left after it.
  TnmqDateEdit::focusOutEvent(event);
  binding_.Leave();
}
