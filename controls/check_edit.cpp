// The check edit's buddy and group rules and its user-click event.
#include "controls/check_edit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/small_controls.h"

namespace {

// Sets a flag for the lifetime of the object and gives it back its value
// at the end, also when an exception passes.
class FlagScope {
 public:
  // Remembering the old value lets nested scopes on the same flag each restore what they found.
  explicit FlagScope(bool &flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = before_; }
  FlagScope(const FlagScope &) = delete;
  FlagScope &operator=(const FlagScope &) = delete;

 private:
  bool &flag_;
  bool before_;
};

}  // namespace

TnmqCheckEdit::TnmqCheckEdit(QWidget *parent) : TnmqEditBase(parent) {
  // stateChanged also fires for states set from code, so the buddy and group rules and OnClick run
  // for those too.
  connect(this, &QCheckBox::stateChanged, this, [this] { Click(); });
}

template <class Handling>
void TnmqCheckEdit::asUserAction(Handling handling) {
  FlagScope userAction(userAction_);
  handling();
}

void TnmqCheckEdit::nextCheckState() {
  // When read-only, the base toggle is skipped and the state stays. OnUserClick fires only while
  // asUserAction has raised userAction_.
  if (readOnly_) return;
  QCheckBox::nextCheckState();
  if (userAction_ && OnUserClick) OnUserClick(this);
}

void TnmqCheckEdit::Click() {
  // Unchecking the buddy or the group members can change state again while this call runs; a
  // nested call returns here.
  if (inClick_) return;
  inClick_ = true;
  try {
    if (isChecked() && Buddy) Buddy->setChecked(false);
    if (isChecked() && GroupPanel) GroupPanel->UncheckOthers(this);
  } catch (...) {
    inClick_ = false;
    if (OnClick) OnClick(this);
    throw;
  }
  inClick_ = false;
  if (OnClick) OnClick(this);
}

bool TnmqCheckEdit::event(QEvent *event) {
  // The accelerator toggles at once (not after the platform's animation),
  // so the toggle counts as the person's.
  if (event->type() == QEvent::Shortcut && isEnabled()) {
    asUserAction([this] {
      setFocus(Qt::ShortcutFocusReason);
      click();
    });
    // Returning true keeps the base class from handling the shortcut a second time.
    return true;
  }
  if (isCaption(text())) fitCaptionOnEvent(this, event, Qt::AlignLeft);
  return TnmqEditBase::event(event);
}

void TnmqCheckEdit::paintEvent(QPaintEvent *event) {
  TnmqEditBase::paintEvent(event);
  if (isCaption(text())) fitCaptionAfterPaint(this, Qt::AlignLeft);
}

void TnmqCheckEdit::keyPressEvent(QKeyEvent *event) {
  // Any toggle that the base key and mouse handlers cause runs inside asUserAction, so it counts
  // as a person's.
  asUserAction([&] { TnmqEditBase::keyPressEvent(event); });
}

void TnmqCheckEdit::keyReleaseEvent(QKeyEvent *event) {
  asUserAction([&] { TnmqEditBase::keyReleaseEvent(event); });
}

void TnmqCheckEdit::mouseReleaseEvent(QMouseEvent *event) {
  asUserAction([&] { TnmqEditBase::mouseReleaseEvent(event); });
}

void TnmqCheckEdit::enable(bool value) {
  EditControl()->enable(this, value, false);
  setEnabled(!readOnly_);
}

void TnmqCheckPanel::UncheckOthers(QCheckBox *asking) {
  // Fired OnClick handlers and buddy changes may lead back here; the nested call returns at once.
  if (inGroupRule_) return;
  FlagScope guard(inGroupRule_);
  const QList<QPointer<QCheckBox>> members{CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5,
                                           CheckBox6, CheckBox7, CheckBox8, CheckBox9};
  for (const QPointer<QCheckBox> &box : members) {
    // A null pointer (an unset or deleted member) is skipped.
    if (!box || box == asking) continue;
    box->setChecked(false);
    auto *edit = qobject_cast<TnmqCheckEdit *>(box.data());
    if (!edit) continue;
    if (edit->OnClick) edit->OnClick(this);
    // The box is now unchecked, so its buddy is checked.
    if (edit->Buddy) edit->Buddy->setChecked(!edit->isChecked());
  }
}
