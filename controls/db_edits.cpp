// The data-aware text edits.
#include "controls/db_edits.h"

#include <QFocusEvent>

#include "controls/edit_control.h"

TnmqDBEdit::TnmqDBEdit(QWidget *parent) : QLineEdit(parent), editControl_(new TnmqEditControl(this)), binding_(this) {
  editControl_->SetOwner(this);
  binding_.BindText([this] { return text(); }, [this](const QString &value) { setText(value); });
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!binding_.TextEdited() && binding_.Field()) binding_.Link().OnDataChange();  // refused: the field's text again
  });
}

void TnmqDBEdit::enable(bool value, bool lock) { editControl_->enable(this, value, lock); }

void TnmqDBEdit::focusOutEvent(QFocusEvent *event) {
  deselect();
  editControl_->FocusExit(this);
  binding_.Leave();
  QLineEdit::focusOutEvent(event);
}
