// The data-aware memo and memo pop-up.
#include "controls/db_memos.h"

#include <QAction>
#include <QKeyEvent>

#include "controls/control_walkers.h"
#include "controls/edit_control.h"
#include "controls/program_bitmaps.h"
#include "data/datasource.h"
#include "controls/form_dialogs.h"
#include "foundation/context_values.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

// Answers an empty name when no parent form is found; the popup's editor then turns off its
// form-dependent option.
QString parentFormName(const QWidget *control) {
  const QWidget *form = FindParentForm(control);
  return form ? form->objectName() : QString();
}

// Writes a confirmed editor text into the bound field, through the
// framework's datasource when it is one.
void writeEditedText(TnmqDBBinding &binding, const QString &text) {
  // A framework datasource gets the text by field name through asString; any other source is
  // written through the binding itself.
  if (auto *datasource = qobject_cast<TnmqDatasource *>(binding.DataSource()))
    datasource->asString(binding.DataField(), text);
  else
    binding.SetFieldText(text);
}

}  // namespace

// ---- TnmqDBMemo ---------------------------------------------------------------------

TnmqDBMemo::TnmqDBMemo(QWidget *parent) : TnmqDBBound(parent) {
  binding_.BindText([this] { return Text(); }, [this](const QString &value) { SetText(value); });
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // Reports a change to the link only for text typed by the user: not while the binding is
    // showing the field's value, not when an edit is already flagged, and only with a bound field.
    if (!binding_.Showing() && !binding_.TextEdited() && binding_.Field()) binding_.Link().OnDataChange();
  });
}

void TnmqDBMemo::enable(bool value, bool lock) { EditControl()->enable(this, value, lock); }

void TnmqDBMemo::OpenEditor() {
  const bool editable = !ReadOnly();
  // A Courier font marks the memo as plain text, which the editor receives as plainOnly.
  const bool plainOnly = font().family().contains(QStringLiteral("Courier"), Qt::CaseInsensitive);
  QString result;
  // A cancelled editor answers false and the field is left untouched.
  if (!openMemoEditor(QStringLiteral("Texteingabe"), Text(), result, editable, true, editable, parentFormName(this),
                      TextSavemode, plainOnly, binding_.FieldSize()))
    return;
  writeEditedText(binding_, result);
}

bool TnmqDBMemo::MemoKey(int key, Qt::KeyboardModifiers shift) {
  if (key == Qt::Key_F2 && shift == Qt::NoModifier) {
    OpenEditor();
    return true;
  }
  if (isLessGreaterKey(key) && shift == (Qt::ControlModifier | Qt::ShiftModifier))
    LastSearchForward = true;  // the data-aware memo searches forward only
  return TnmqMemoBasic::MemoKey(key, shift);
}

void TnmqDBMemo::mouseDoubleClickEvent(QMouseEvent *event) {
  // The editor opens only when both this control's flag and the global EditOnDblClick parameter
  // (default false) are on; otherwise the double-click keeps the memo's own handling.
  if (nmqEditOnDblClick && gloParamBool(QStringLiteral("EditOnDblClick"), false)) return OpenEditor();
  TnmqMemoBasic::mouseDoubleClickEvent(event);
}

void TnmqDBMemo::focusOutEvent(QFocusEvent *event) {
  // The binding handles the leave before the base focus-out runs.
  binding_.Leave();
  QPlainTextEdit::focusOutEvent(event);
}

// ---- TnmqDBMemoPopup ----------------------------------------------------------------

TnmqDBMemoPopup::TnmqDBMemoPopup(QWidget *parent)
    : TnmqDBBound(parent), editControl_(new TnmqEditControl(this)) {
  editControl_->SetOwner(this);
  setAutoFillBackground(true);  // its own colour, not the parent's
  setReadOnly(true);            // the text is edited in the text editor only
  button_ = addAction(QIcon(programBitmap(QStringLiteral("MATCH_MEMOEDIT"))), QLineEdit::TrailingPosition);
  connect(button_, &QAction::triggered, this, [this] {
    if (OnButtonClick) OnButtonClick(this, 0);
    OpenEditor();
  });
  // Shows only the field's first line with carriage returns removed: "A\r\nB" shows "A". Reading
  // the text back answers that single line.
  binding_.BindText([this] { return text(); },
                    [this](const QString &value) { setText(value.section(QStringLiteral("\n"), 0, 0).remove(u'\r')); });
}

void TnmqDBMemoPopup::enable(bool value, bool lock) {
  editControl_->enable(this, value, lock);
  // The button follows the edit control's resulting state, not value, so a lock that keeps the
  // control disabled also hides the button.
  button_->setVisible(editControl_->Enabled());
}

void TnmqDBMemoPopup::OpenEditor() {
  // Pending changes are posted first so the editor starts from the stored field text; a plain data
  // set is posted only while its link is editing.
  if (auto *datasource = qobject_cast<TnmqDatasource *>(binding_.DataSource())) datasource->post();
  else if (binding_.Link().Editing()) binding_.DataSource()->DataSet()->Post();
  const QString text = binding_.FieldText();
  const bool editable = editControl_->Enabled() && binding_.Link().CanModify();
  const QString formName = parentFormName(this);
  // The PARAMS field is always edited as plain text.
  const bool plainOnly = binding_.DataField() == QStringLiteral("PARAMS");
  QString result;
  // The form-dependent option also needs a parent form name.
  if (!openMemoEditor(QStringLiteral("Texteingabe"), text, result, editable, true, editable && !formName.isEmpty(),
                      formName, TextSavemode, plainOnly, binding_.FieldSize()))
    return;
  writeEditedText(binding_, result);
}

void TnmqDBMemoPopup::keyPressEvent(QKeyEvent *event) {
  // The keypad modifier is masked out so that keypad keys count as unmodified.
  const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
  // Alt+Down, the usual drop-down request, opens the editor just like F2.
  const bool dropDown = shift == Qt::AltModifier && event->key() == Qt::Key_Down;
  if ((event->key() == Qt::Key_F2 && shift == Qt::NoModifier) || dropDown) {
    event->accept();
    return OpenEditor();
  }
  QLineEdit::keyPressEvent(event);
}
