// The data-aware check box and radio button.
#include "controls/db_check_radio.h"

#include <QEvent>

#include "controls/edit_control.h"
#include "platform/dataset/field.h"

// ---- TnmqDBCheckEdit -----------------------------------------------------------

TnmqDBCheckEdit::TnmqDBCheckEdit(QWidget *parent)
    : QCheckBox(parent), editControl_(new TnmqEditControl(this)), binding_(this) {
  editControl_->SetOwner(this);
  binding_.Link().OnDataChange = [this] { refresh(); };
  connect(this, &QCheckBox::toggled, this, [this](bool checked) {
    if (refreshing_) return;
    stateToField(checked);
    if (userAction_ > 0 && mayModify() && OnUserClick) OnUserClick(this);
  });
}

bool TnmqDBCheckEdit::mayModify() const {
  if (readOnly_ || !isEnabled()) return false;
  const TFieldDataLink &link = binding_.Link();
  return link.DataSource() == nullptr || link.CanModify();
}

void TnmqDBCheckEdit::refresh() {
  refreshing_ = true;
  setChecked(binding_.FieldText() == ValueChecked);
  refreshing_ = false;
}

void TnmqDBCheckEdit::stateToField(bool checked) {
  if (binding_.Field()) binding_.SetFieldText(checked ? ValueChecked : ValueUnchecked);
}

void TnmqDBCheckEdit::enable(bool value, bool) {
  editControl_->enable(this, value, false);
  setEnabled(!readOnly_);
}

template <typename Handler>
void TnmqDBCheckEdit::asUser(Handler handler) {
  ++userAction_;
  handler();
  --userAction_;
}

void TnmqDBCheckEdit::mouseReleaseEvent(QMouseEvent *event) {
  asUser([&] { QCheckBox::mouseReleaseEvent(event); });
}

void TnmqDBCheckEdit::keyPressEvent(QKeyEvent *event) {
  asUser([&] { QCheckBox::keyPressEvent(event); });
}

void TnmqDBCheckEdit::keyReleaseEvent(QKeyEvent *event) {
  asUser([&] { QCheckBox::keyReleaseEvent(event); });
}

bool TnmqDBCheckEdit::event(QEvent *event) {
  if (event->type() != QEvent::Shortcut) return QCheckBox::event(event);
  bool handled = false;
  asUser([&] { handled = QCheckBox::event(event); });
  return handled;
}

// A read-only box does not toggle.
void TnmqDBCheckEdit::nextCheckState() {
  if (!readOnly_) QCheckBox::nextCheckState();
}

// ---- TnmqDBRadioButton ---------------------------------------------------------

TnmqDBRadioButton::TnmqDBRadioButton(QWidget *parent) : QRadioButton(parent), binding_(this) {
  binding_.Link().OnDataChange = [this] { refresh(); };
  binding_.Link().OnActiveChange = [this] { refresh(); };
  connect(this, &QRadioButton::toggled, this, &TnmqDBRadioButton::checkedChanged);
}

void TnmqDBRadioButton::refresh() {
  const TFieldDataLink &link = binding_.Link();
  const bool checked = link.Active() && link.Field() && binding_.FieldText() == nmqValueChecked;
  refreshing_ = true;
  // An exclusive button could not be unchecked by code otherwise.
  const bool exclusive = autoExclusive();
  setAutoExclusive(false);
  setChecked(checked);
  setAutoExclusive(exclusive);
  refreshing_ = false;
}

void TnmqDBRadioButton::checkedChanged(bool checked) {
  if (refreshing_ || !checked || !binding_.Link().Active()) return;
  binding_.SetFieldText(nmqValueChecked);
}
