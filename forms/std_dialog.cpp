// The standard dialog's layout, keys, placement and button images.
#include "forms/std_dialog.h"

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_walkers.h"
#include "forms/std_form.h"
#include "foundation/clipboard.h"
#include "foundation/context_values.h"
#include "foundation/ui/form_placement.h"
#include "foundation/message_output.h"
#include "platform/ui/control_align.h"
#include "platform/image_list.h"
#include "platform/ui_service.h"

namespace {

// Each button is 91 by 25 pixels at left 6, which fits the 102-wide button panel. The caller
// chooses the top.
TnmqBitBtn *newButton(QWidget *parent, const char *name, const char *caption, int top) {
  auto *button = new TnmqBitBtn(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QString::fromLatin1(caption));
  button->setGeometry(6, top, 91, 25);
  return button;
}

// Used by the F7 keys: the text goes to the clipboard and is also shown, so the developer sees
// what was copied.
void copyAndShow(const QString &text) {
  copyToClipboard(text);
  showInfo(text);
}

}  // namespace

// The dialog's font is fixed at Tahoma 8 point.
TfrmnmqStdDialog::TfrmnmqStdDialog(QWidget *owner) : QDialog(owner) {
  setProperty("BorderStyle", QStringLiteral("bsDialog"));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  setFont(tahoma);
  resize(598, 373);
  panelButtons = new TnmqPanel(this);
  panelButtons->setObjectName(QStringLiteral("panelButtons"));
  panelButtons->resize(102, height());
  setAlign(panelButtons, alRight);
  // The button tops come from the height set by resize just above: 373 - 64 = 309 for Ok and 373 -
  // 33 = 340 for Cancel. Resizing after this line would not move them here.
  btnOk = newButton(panelButtons, "btnOk", "Ok", height() - 64);
  btnCancel = newButton(panelButtons, "btnCancel", "Abbrechen", height() - 33);
  panelMain = new TnmqPanel(this);
  panelMain->setObjectName(QStringLiteral("panelMain"));
  panelMain->setFrameStyle(QFrame::NoFrame);
  setAlign(panelMain, alClient);
  nmqActionList1 = new TnmqActionList(this);
  nmqActionList1->setObjectName(QStringLiteral("nmqActionList1"));
  // Ctrl+Return is bound to the action, and btnOk triggers the same action, so the button and the
  // key both end in actOkExecute.
  actOk = new TnmqAction(this, Qt::ControlModifier, Qt::Key_Return, nmqActionList1,
                         [this](TnmqAction *) { actOkExecute(); }, -1, QString(), QStringLiteral("Ok"),
                         QStringLiteral("Ok"), QStringLiteral("actOk"));
  connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmnmqStdDialog::reject);
  // PlacementIniFile is still empty here, so it always starts as the global ini file.
  if (PlacementIniFile.isEmpty()) PlacementIniFile = gloParamStr(QStringLiteral("GloInifile"));
  // Called last, because it sets icons on buttons that must already exist.
  takeButtonImages(owner);
}

// Removes the application-wide filter in case the dialog is destroyed while still shown.
TfrmnmqStdDialog::~TfrmnmqStdDialog() { qApp->removeEventFilter(this); }

// Tries the owner, then the owner's parent. The first one that is a standard form with a
// TImageList as its small icons supplies image 27 for Ok and image 1 for Cancel. The loop stops at
// that form even if neither bitmap exists, and with a null owner nothing happens.
void TfrmnmqStdDialog::takeButtonImages(QWidget *owner) {
  for (QWidget *candidate : {owner, owner ? owner->parentWidget() : nullptr}) {
    auto *form = dynamic_cast<TfrmnmqStdForm *>(candidate);
    auto *images = form ? qobject_cast<TImageList *>(form->nmqStdFormParamsObj().IconsSmall) : nullptr;
    if (!images) continue;
    QPixmap ok, cancel;
    if (images->GetBitmap(27, ok)) btnOk->setIcon(ok);
    if (images->GetBitmap(1, cancel)) btnCancel->setIcon(cancel);
    return;
  }
}

// An exact match against the four centred names; any other text, the designed and default
// positions included, keeps the placement.
bool TfrmnmqStdDialog::remembersPlacement() const {
  static const QStringList centred = {QStringLiteral("poScreenCenter"), QStringLiteral("poDesktopCenter"),
                                      QStringLiteral("poMainFormCenter"), QStringLiteral("poOwnerFormCenter")};
  return !centred.contains(Position);
}

// Only shows the program asks for, not spontaneous ones from the window system. Removing the
// filter before installing it keeps a single installation across repeated shows.
void TfrmnmqStdDialog::showEvent(QShowEvent *event) {
  if (!event->spontaneous()) {
    if (remembersPlacement()) restoreFormPlacement(this, PlacementIniFile, objectName(), QString(), false);
    InitEditStyleController(this);
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
  }
  QDialog::showEvent(event);
}

// On hide the filter goes away and the placement is saved.
void TfrmnmqStdDialog::hideEvent(QHideEvent *event) {
  if (!event->spontaneous()) {
    qApp->removeEventFilter(this);
    if (remembersPlacement()) saveFormPlacement(this, PlacementIniFile, objectName());
  }
  QDialog::hideEvent(event);
}

// The placement is saved while the dialog is still visible, before QDialog::done hides it;
// hideEvent then saves it a second time.
void TfrmnmqStdDialog::done(int result) {
  if (remembersPlacement() && isVisible()) saveFormPlacement(this, PlacementIniFile, objectName());
  QDialog::done(result);
}

// Goes through done so that Cancel and Esc also save the placement.
void TfrmnmqStdDialog::reject() { done(mrCancel); }

void TfrmnmqStdDialog::actOkExecute() {
  focus(btnOk);
  done(mrOk);
}

// The filter sees the key presses of the whole application, so it lets through (returns false)
// events of widgets in other windows. Masking the keypad modifier makes Ctrl with the keypad Enter
// count the same as Ctrl+Return.
bool TfrmnmqStdDialog::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto *widget = qobject_cast<QWidget *>(watched);
  if (!widget || widget->window() != this) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  const Qt::KeyboardModifiers shift = key->modifiers() & ~Qt::KeypadModifier;
  if (shift == Qt::ControlModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    actOk->trigger();
    return true;
  }
  return FormKeyDown(key->key(), shift);
}

// Shift+Alt+F7 copies the dialog's name. Every F7 is consumed, whatever the modifiers: without an
// active control, a message is shown for any combination other than Shift+Alt, and modifiers that
// match nothing do nothing.
bool TfrmnmqStdDialog::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (key != Qt::Key_F7) return false;
  if (shift == (Qt::ShiftModifier | Qt::AltModifier)) {
    if (!objectName().isEmpty()) copyAndShow(objectName());
    return true;
  }
  QWidget *active = GetActiveControl(this);
  if (!active) {
    showInfo(QStringLiteral("Es konnte kein aktuelles Eingabeelement ermittelt werden"));
    return true;
  }
  if (shift == Qt::AltModifier) {
    const QString bound = GetControlFieldName(active);
    if (!bound.isEmpty()) copyAndShow(fieldNameForDisplay(bound));
  } else if (shift == (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier) && !active->objectName().isEmpty()) {
    copyAndShow(active->objectName());
  }
  return true;
}
