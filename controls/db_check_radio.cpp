// The data-aware check box and radio button.
#include "controls/db_check_radio.h"

#include "controls/edit_control.h"
#include "platform/dataset/field.h"

// ---- TnmqDBCheckEdit -----------------------------------------------------------

TnmqDBCheckEdit::TnmqDBCheckEdit(QWidget *parent) : TnmqDBBound(parent) {
  // Any data change of the link sets the box again from the field.
  binding_.Link().OnDataChange = [this] { refresh(); };
  connect(this, &QCheckBox::toggled, this, [this](bool checked) {
    // The refreshing_ guard keeps refresh from writing the shown value back. A person's toggle
    // writes ValueChecked or ValueUnchecked only when the link accepts the edit.
    if (!refreshing_ && binding_.Field()) binding_.SetFieldText(checked ? ValueChecked : ValueUnchecked);
  });
}

void TnmqDBCheckEdit::refresh() {
  refreshing_ = true;
  // Only text equal to ValueChecked checks the box. Any other text, including the empty text of an
  // inactive link, unchecks it.
  setChecked(binding_.FieldText() == ValueChecked);
  refreshing_ = false;
}

void TnmqDBCheckEdit::nextCheckState() {
  const TFieldDataLink &link = binding_.Link();
  // Without a data source the box toggles freely. With one, it toggles only while the link can
  // modify.
  if (link.DataSource() && !link.CanModify()) return;
  TnmqCheckEdit::nextCheckState();
}

// ---- TnmqDBRadioButton ---------------------------------------------------------

TnmqDBRadioButton::TnmqDBRadioButton(QWidget *parent) : TnmqDBBound(parent) {
  binding_.Link().OnDataChange = [this] { refresh(); };
  // An active change also refreshes, so a link that goes inactive unchecks the button.
  binding_.Link().OnActiveChange = [this] { refresh(); };
  connect(this, &QRadioButton::toggled, this, &TnmqDBRadioButton::checkedChanged);
}

void TnmqDBRadioButton::refresh() {
  const TFieldDataLink &link = binding_.Link();
  const bool checked = link.Active() && link.Field() && binding_.FieldText() == nmqValueChecked;
  refreshing_ = true;
  // An exclusive button could not be unchecked by code otherwise.
  const bool exclusive = autoExclusive();
  // Exclusivity is restored afterwards, whatever it was before.
  setAutoExclusive(false);
  setChecked(checked);
  setAutoExclusive(exclusive);
  refreshing_ = false;
}

void TnmqDBRadioButton::checkedChanged(bool checked) {
  // Only a button becoming checked writes its value. Unchecking writes nothing, and neither does
  // refresh or an inactive link.
  if (refreshing_ || !checked || !binding_.Link().Active()) return;
  binding_.SetFieldText(nmqValueChecked);
}
