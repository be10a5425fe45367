// The memo edits: CR LF positions over the widget's text, search, zoom and
// the memo keys, the text editor of TnmqMemo and the properties list.
#include "controls/memo_controls.h"

#include <QKeyEvent>
#include <QStringList>
#include <QTextBlock>

#include "controls/control_walkers.h"
#include "controls/edit_control.h"
#include "controls/form_dialogs.h"
#include "foundation/context_values.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"
#include "platform/input_query.h"

namespace {

// Position in the CR LF text of a position in the widget's text ("\n").
int textPos(const QString &plain, int docPos) {
  // Counts the line breaks before docPos and adds one for each, because every "\n" stands for two
  // characters (CR LF) in Text(); e.g. in "ab\ncd", widget position 4 ('d') becomes 5, its index
  // in "ab\r\ncd".
  return docPos + int(plain.left(docPos).count(QLatin1Char('\n')));
}

// Position in the widget's text of a position in the CR LF text; a
// position inside a CR LF pair lands after the break.
int docPos(const QString &plain, int pos) {
  // Walks the widget's text and keeps the matching CR LF position in text; the first index whose
  // CR LF position reaches pos is returned. E.g. in "ab\ncd", pos 5 returns 4, and pos 3 (between
  // CR and LF) returns 3, after the break.
  int text = 0;
  for (int i = 0; i < plain.size(); ++i) {
    if (text >= pos) return i;
    text += plain[i] == QLatin1Char('\n') ? 2 : 1;
  }
  // A pos at or past the end of the CR LF text maps to the end of the widget's text.
  return int(plain.size());
}

QString widgetText(const QString &text) {
  // CR LF pairs are turned into "\n" before lone CRs, so one "\r\n" gives one break and not two.
  QString plain = text;
  plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return plain;
}

void notFound(const QString &text) {
  showInfo(QStringLiteral("Der Text '") + text + QStringLiteral("' wurde nicht gefunden."));
}

QStringList &editPropertiesList() {
  // A function-local static, built at first use and shared by every registration.
  static QStringList list;
  return list;
}

}  // namespace

bool isLessGreaterKey(int key) { return key == Qt::Key_Less || key == Qt::Key_Greater || key == Qt::Key_Bar; }

// --- TnmqMemoBasic ------------------------------------------------------------

TnmqMemoBasic::TnmqMemoBasic(QWidget *parent) : QPlainTextEdit(parent), editControl_(new TnmqEditControl(this)) {}

void TnmqMemoBasic::enable(bool value) { editControl_->enable(this, value, false); }

// The widget keeps one "\n" per break; each is widened to CR LF, so the positions of SelStart,
// SelLength and findText fit this text.
QString TnmqMemoBasic::Text() const {
  QString text = toPlainText();
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return text;
}

void TnmqMemoBasic::SetText(const QString &text) { setPlainText(widgetText(text)); }

int TnmqMemoBasic::SelStart() const { return textPos(toPlainText(), textCursor().selectionStart()); }

int TnmqMemoBasic::SelLength() const {
  const QString plain = toPlainText();
  const QTextCursor cursor = textCursor();
  // Both ends are converted, so each line break inside the selection counts two characters.
  return textPos(plain, cursor.selectionEnd()) - textPos(plain, cursor.selectionStart());
}

void TnmqMemoBasic::Select(int start, int length) {
  const QString plain = toPlainText();
  QTextCursor cursor = textCursor();
  // Negative start and length are treated as 0; the end is taken from start plus length in CR LF
  // positions before it is mapped back.
  cursor.setPosition(docPos(plain, qMax(0, start)));
  cursor.setPosition(docPos(plain, qMax(0, start) + qMax(0, length)), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void TnmqMemoBasic::SetSelStart(int start) { Select(start, 0); }
// Keeps the current start and changes only the length.
void TnmqMemoBasic::SetSelLength(int length) { Select(SelStart(), length); }

QString TnmqMemoBasic::SelText() const {
  QString text = textCursor().selectedText();
  // The cursor returns block breaks as U+2029; they become CR LF to fit Text().
  text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
  return text;
}

void TnmqMemoBasic::SetSelText(const QString &text) { insertPlainText(widgetText(text)); }

bool TnmqMemoBasic::Modified() const { return document()->isModified(); }
void TnmqMemoBasic::SetModified(bool modified) { document()->setModified(modified); }
int TnmqMemoBasic::CaretLine() const { return textCursor().blockNumber(); }

bool TnmqMemoBasic::findText(const QString &text, bool forward) {
  LastSearchForward = forward;
  hourGlassOn();
  int found = -1;
  try {
    // Both texts are lowered, so the search ignores case, and the index found is a CR LF position
    // that Select takes as it is.
    const QString haystack = Text().toLower();
    const QString needle = text.toLower();
    const int start = SelStart();
    // Forward starts after the end of the selection, so a match that is already selected is
    // skipped.
    if (forward) found = int(haystack.indexOf(needle, start + SelLength()));
    else if (start == 0) found = int(haystack.lastIndexOf(needle));
    else found = int(haystack.lastIndexOf(needle, start - 1));
    // The selection is as long as the search text; the lowered haystack is only used to find the
    // position.
    if (found >= 0) Select(found, int(text.size()));
  } catch (const Exception &e) {
    found = -1;
    ReportException(e, this, QStringLiteral("TnmqMemoBasic.findText()"));
  }
  // Runs after the catch too, so a reported Exception does not leave the hour glass on.
  hourGlassOff();
  return found >= 0;
}

bool TnmqMemoBasic::Find(bool forward) {
  // An existing selection is offered as the search text; otherwise the last one.
  QString text = SelLength() > 0 ? SelText() : LastSearchText;
  const QString caption = QStringLiteral("Text suchen") + (forward ? QString() : QStringLiteral(" (rückwärts)"));
  // A cancelled query returns False and leaves LastSearchText unchanged.
  if (!InputQuery(caption, QStringLiteral("Suchtext:"), text)) return false;
  LastSearchText = text;
  if (findText(text, forward)) return true;
  notFound(text);
  return false;
}

bool TnmqMemoBasic::FindNext() {
  if (LastSearchText.isEmpty()) {
    // The result of that search is not passed on; FindNext answers False here even when Find
    // selects a match.
    Find(true);
    return false;
  }
  if (findText(LastSearchText, LastSearchForward)) return true;
  notFound(LastSearchText);
  return false;
}

void TnmqMemoBasic::zoom(int step) {
  QFont changed = font();
  // A font set in pixels has no point size (pointSize() is -1), so the pixel size is changed
  // instead; either size stays at least 1.
  if (changed.pointSize() > 0) changed.setPointSize(qMax(1, changed.pointSize() + step));
  else changed.setPixelSize(qMax(1, changed.pixelSize() + step));
  setFont(changed);
}

bool TnmqMemoBasic::MemoKey(int key, Qt::KeyboardModifiers shift) {
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  // Modifiers are compared exactly: Ctrl+Shift+Up zooms in and Ctrl+Shift+Down zooms out, while
  // Ctrl+Up alone passes through.
  if (shift == ctrlShift && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    zoom(key == Qt::Key_Up ? 1 : -1);
    return true;
  }
  // Ctrl with the key of "<", ">" or "|" asks for a new search forward; Ctrl+Shift with it repeats
  // the last one.
  if (isLessGreaterKey(key) && shift == Qt::ControlModifier) {
    Find(true);
    return true;
  }
  if (isLessGreaterKey(key) && shift == ctrlShift) {
    FindNext();
    return true;
  }
  return false;
}

void TnmqMemoBasic::keyPressEvent(QKeyEvent *event) {
  // The keypad flag is dropped so that keys from the number pad match the same modifier tests.
  const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
  if (MemoKey(event->key(), shift)) return event->accept();
  int key = event->key();
  // The handler gets a copy of the key; setting it to 0 stops the widget's editing.
  if (OnKeyDown) OnKeyDown(this, key, shift);
  if (key == 0) return event->accept();
  QPlainTextEdit::keyPressEvent(event);
}

void TnmqMemoBasic::focusInEvent(QFocusEvent *event) {
  // The behaviour object is told before the widget's own focus handling runs.
  editControl_->FocusEnter(this);
  QPlainTextEdit::focusInEvent(event);
}

void TnmqMemoBasic::focusOutEvent(QFocusEvent *event) {
  editControl_->FocusExit(this);
  QPlainTextEdit::focusOutEvent(event);
}

// --- TnmqMemo -----------------------------------------------------------------

TnmqMemo::TnmqMemo(QWidget *parent) : TnmqMemoBasic(parent) {}

void TnmqMemo::OpenEditor() {
  nmqEditOnDblClick = true;
  // Read only once, before the editor opens; whether the result is applied is checked again after
  // it closes.
  const bool editable = !ReadOnly();
  const QWidget *form = FindParentForm(this);
  const QString formName = form ? form->objectName() : QString();
  const QString text = Text();
  QString result;
  // A cancelled editor (or none installed) leaves the text and selection alone.
  if (!openMemoEditor(QStringLiteral("Texteingabe"), text, result, editable, true, editable && !formName.isEmpty(),
                      formName, 1, false, 0))
    return;
  if (result == text || ReadOnly()) return;
  // Replacing the whole text through a selection keeps the change undoable and marks the memo
  // modified.
  selectAll();
  SetSelText(result);
}

bool TnmqMemo::MemoKey(int key, Qt::KeyboardModifiers shift) {
  if (key == Qt::Key_F2 && shift == Qt::NoModifier) {
    OpenEditor();
    // F2 opens the editor but reports the key as not consumed, so it still reaches OnKeyDown and
    // the widget.
    return false;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && shift == Qt::AltModifier) {
    // The CR LF becomes one widget break through SetSelText; the key is consumed even when the
    // memo is read-only.
    if (!ReadOnly()) SetSelText(QStringLiteral("\r\n"));
    return true;
  }
  return TnmqMemoBasic::MemoKey(key, shift);
}

void TnmqMemo::mouseDoubleClickEvent(QMouseEvent *event) {
  // Both the flag and the global parameter are needed; F2 sets the flag, so after the editor has
  // been used once, a double click opens it when the parameter is on.
  if (nmqEditOnDblClick && gloParamBool(QStringLiteral("EditOnDblClick"), false)) return OpenEditor();
  TnmqMemoBasic::mouseDoubleClickEvent(event);
}

// --- Properties list ------------------------------------------------------------

void RegisterEditProperties(const QString &className, const QString &description) {
  const QString entry = className + QLatin1Char('=') + description;
  // Duplicates are found by the whole "class=description" entry, so the same class with another
  // description adds a second entry.
  if (!editPropertiesList().contains(entry)) editPropertiesList().append(entry);
}

// Returns the list by value, so callers cannot change the registry through it.
QStringList RegisteredEditProperties() { return editPropertiesList(); }

void registerMemoProperties() {
  RegisterEditProperties(QStringLiteral("TnmqMemoProperties"), QStringLiteral("nmqMemo|Erweitertes KAVOR-MemoEdit"));
}
