// The text edit and its calling protocol for the mask engine.
#include "controls/nmq_edit.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Keys that leave the edit to the dialog.
bool isDialogKey(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
         key == Qt::Key_Escape;
}

}  // namespace

TnmqEdit::TnmqEdit(QWidget *parent) : TnmqEditBase(parent), mask_(this) {
  mask_.OnChange = [this] { MaskChanged(); };
  setText(mask_.InitialText());
}

void TnmqEdit::MaskChanged() { Clear(); }

void TnmqEdit::Clear() {
  clear();
  setText(mask_.InitialText());
}

template <class Call>
void TnmqEdit::withEngine(Call call) {
  int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
  int selLength = selectedText().size();
  QString value = text();
  call(selLength, selStart, value);
  if (value != text()) setText(value);
  if (selLength > 0)
    setSelection(selStart, selLength);
  else
    setCursorPosition(selStart);
}

void TnmqEdit::focusInEvent(QFocusEvent *event) {
  if (masked()) mask_.DoEnter();
  EditControl()->FocusEnter(this);
  QLineEdit::focusInEvent(event);
}

void TnmqEdit::focusOutEvent(QFocusEvent *event) {
  if (masked()) mask_.DoExit();
  // Leaving the edit always drops the selection, with or without a mask.
  setSelection(0, 0);
  setCursorPosition(0);
  EditControl()->FocusExit(this);
  QLineEdit::focusOutEvent(event);
}

void TnmqEdit::keyPressEvent(QKeyEvent *event) {
  if (!masked() || isDialogKey(event->key())) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // A key the engine takes never reaches the line edit's own editing.
  event->accept();
  // A read-only edit takes no editing key, as the line edit's own handling
  // would drop it.
  const bool deleting = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  int key = isReadOnly() && deleting ? 0 : event->key();
  withEngine([&](int &selLength, int &selStart, QString &value) {
    mask_.KeyDown(key, event->modifiers(), selLength, selStart, value);
  });
  QChar typed = event->key() == Qt::Key_Backspace ? QChar(u'\b') : event->text().isEmpty() ? QChar() : event->text().at(0);
  if (isReadOnly() || typed.isNull() || (typed < u' ' && typed != u'\b')) return;
  withEngine([&](int &selLength, int &selStart, QString &value) { mask_.KeyPress(typed, value, selLength, selStart); });
}

void TnmqEdit::keyReleaseEvent(QKeyEvent *event) {
  QLineEdit::keyReleaseEvent(event);
  if (!masked()) return;
  int key = event->key();
  withEngine([&](int &selLength, int &selStart, QString &value) {
    mask_.KeyUp(key, event->modifiers(), selLength, selStart, value);
  });
}

void TnmqEdit::mousePressEvent(QMouseEvent *event) {
  if (!masked()) {
    QLineEdit::mousePressEvent(event);
    return;
  }
  // Only the caret moves to the click; the line edit's selection handling
  // is left out, so the release finds a plain click.
  mask_.MouseDown();
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  setCursorPosition(cursorPositionAt(event->position().toPoint()));
  event->accept();
}

void TnmqEdit::mouseReleaseEvent(QMouseEvent *event) {
  if (!masked()) {
    QLineEdit::mouseReleaseEvent(event);
    return;
  }
  withEngine([&](int &selLength, int &selStart, QString &value) {
    const QPoint at = event->position().toPoint();
    mask_.MouseUp(event->button(), event->modifiers(), selLength, selStart, value, at.x(), at.y());
  });
  event->accept();
}
