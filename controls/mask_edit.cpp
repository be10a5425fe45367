// The mask edit's typing, deleting and pasting under a platform mask.
#include "controls/mask_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "platform/ui/beep.h"

TnmqMaskEdit::TnmqMaskEdit(QWidget *parent) : TnmqEditBase(parent) {}

// Reads the value under the old mask before replacing it, then writes it back under the new one,
// so the value survives rather than the display text.
void TnmqMaskEdit::SetEditMask(const QString &mask) {
  const QString value = EditValue();
  mask_.SetDefinition(mask);
  // Drops would put text past the mask's check.
  setAcceptDrops(!masked());
  SetEditValue(value);
}

QString TnmqMaskEdit::EditValue() const { return masked() ? mask_.ValueOf(text()) : text(); }

void TnmqMaskEdit::SetEditValue(const QString &value) { setText(masked() ? mask_.EditTextOf(value) : value); }

void TnmqMaskEdit::keyPressEvent(QKeyEvent *event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // Ctrl+Left and Ctrl+Right clear the mask through SetEditMask, so the value stays and is then
  // shown unmasked. The key is consumed, and the caret does not move by word.
  if (ctrl && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    SetEditMask(QString());
    event->accept();
    return;
  }
  if (masked() && maskedKey(event)) {
    event->accept();
    return;
  }
  TnmqEditBase::keyPressEvent(event);
}

bool TnmqMaskEdit::maskedKey(QKeyEvent *event) {
  // A read-only edit leaves every key to the line edit, which edits nothing.
  if (isReadOnly()) return false;
  // Blanks the selection first, then types each clipboard character through typeChar. Literals are
  // stepped over and refused characters beep and are skipped, so pasted text always passes the
  // mask's check.
  if (event->matches(QKeySequence::Paste)) {
    blankSelection();
    for (QChar c : QApplication::clipboard()->text()) typeChar(c);
    return true;
  }
  // Copies the whole selection, literals included, then blanks only the non-literal positions, so
  // the text keeps its length.
  if (event->matches(QKeySequence::Cut)) {
    copy();
    blankSelection();
    return true;
  }
  // Undo and Redo are swallowed, so the line edit's own history never rewrites the masked text.
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) return true;
  const int key = event->key();
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (hasSelectedText()) {
      blankSelection();
    } else if (key == Qt::Key_Backspace) {
      const int pos = mask_.PrevEditable(cursorPosition());
      if (pos >= 0) blankAt(pos);
    } else {
      // blankAt moves the caret onto the blanked position, so the caret is put back where it was,
      // as Delete leaves it.
      const int pos = mask_.NextEditable(cursorPosition());
      const int keep = cursorPosition();
      if (pos < mask_.Length()) blankAt(pos);
      setCursorPosition(keep);
    }
    return true;
  }
  const QString chars = event->text();
  // Keys without printable text, such as arrows, Home or F-keys, go to the line edit. Ctrl or Meta
  // with a printable character is swallowed, so shortcuts never type.
  if (chars.isEmpty() || !chars.at(0).isPrint()) return false;
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return true;
  blankSelection();
  typeChar(chars.at(0));
  return true;
}

// Overwrites rather than inserts, so the text length stays. A null answer from Accept, or a
// position at or past the text's end, beeps and changes nothing. The caret then goes to the next
// editable position after pos, capped at the mask's length.
void TnmqMaskEdit::typeChar(QChar c) {
  const int pos = mask_.NextEditable(cursorPosition());
  const QChar taken = mask_.Accept(pos, c);
  if (taken.isNull() || pos >= text().size()) {
    MessageBeep();
    return;
  }
  QString shown = text();
  shown[pos] = taken;
  setText(shown);
  setCursorPosition(qMin(mask_.NextEditable(pos + 1), int(mask_.Length())));
}

void TnmqMaskEdit::blankSelection() {
  if (!hasSelectedText()) return;
  const int start = selectionStart();
  // The end is derived from the selected text's length; literal positions inside the range keep
  // their characters.
  const int end = start + selectedText().size();
  for (int i = start; i < end; ++i)
    if (!mask_.IsLiteral(i)) blankAt(i);
  setCursorPosition(start);
}

void TnmqMaskEdit::blankAt(int pos) {
  QString shown = text();
  // A position at or past the end is ignored. The caret lands on pos, so callers that want it
  // elsewhere reset it afterwards.
  if (pos >= shown.size()) return;
  shown[pos] = mask_.Blank();
  setText(shown);
  setCursorPosition(pos);
}
