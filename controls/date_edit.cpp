// The date edit: its value, validation, keys and calendar drop-down.
#include "controls/date_edit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "controls/date_text.h"
#include "controls/edit_control.h"
#include "controls/edit_width.h"
#include "controls/program_bitmaps.h"
#include "foundation/date_routines.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"

namespace {

// This is the single text form the edit shows, and showDate compares the current text against it.
QString dateText(TDateTime date) { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), date); }

// Rejects NullDate and any value QDate cannot represent. SetDate and showDate empty the edit for
// both.
bool showable(TDateTime date) { return date != NullDate && date.ToQDate().isValid(); }

}  // namespace

// ---- Properties ---------------------------------------------------------------

void TnmqDateEditProperties::ValidateDisplayValue(QObject *edit, Variant &displayValue,
                                                  QString &errorText, bool &error) const {
  auto *dateEdit = qobject_cast<TnmqDateEdit *>(edit);
  // Any object other than a date edit raises EnmqException; the properties serve date edits only.
  if (!dateEdit) throw EnmqException(QStringLiteral("TnmqDateEditProperties nicht mit TcxCustomDateEdit verwendet."));
  const TDateTextResult result = interpretDateText(dateEdit->text());
  // A refused text stays in the edit unchanged; only the help text and the error flag are set.
  if (result.kind == TDateTextResult::Refused) {
    errorText = dateHelpText();
    error = true;
    return;
  }
  if (!result.replacement.isEmpty()) {
    // The shorthand's full text is written back and marked as a user change.
    dateEdit->setText(result.replacement);
    dateEdit->setModified(true);
  }
  // NoDate gives an empty text. OnValidate can still rewrite the value or set the error after
  // this.
  displayValue = Variant(result.kind == TDateTextResult::Accepted ? dateText(result.date) : QString());
  if (OnValidate) OnValidate(edit, displayValue, errorText, error);
}

// ---- The edit -----------------------------------------------------------------

TnmqDateEdit::TnmqDateEdit(QWidget *parent)
    : QLineEdit(parent), editControl_(new TnmqEditControl(this)), date_(NullDate) {
  editControl_->SetOwner(this);
  button_ = addAction(QIcon(programBitmap(QStringLiteral("MATCH_DATEEDIT"))), QLineEdit::TrailingPosition);
  button_->setObjectName(QStringLiteral("DropDownButton"));
  connect(button_, &QAction::triggered, this, &TnmqDateEdit::DropDown);
  // textEdited fires only for user typing, not for setText, so texts set in code reach the
  // listeners through showDate instead.
  connect(this, &QLineEdit::textEdited, this, &TnmqDateEdit::textEdited);
  keepDateWhole();
}

TnmqDateEdit::~TnmqDateEdit() = default;

void TnmqDateEdit::SetDate(TDateTime date) {
  if (!properties_.SaveTime && showable(date)) date = DateOf(date);
  showDate(showable(date) ? date : TDateTime(NullDate));
}

void TnmqDateEdit::showDate(TDateTime date) {
  // The text is compared as well as date_. If date_ is unchanged but the user typed something
  // else, restoring the text still counts as a change and fires the events.
  const bool changed = date != date_ || text() != (showable(date) ? dateText(date) : QString());
  date_ = date;
  setText(showable(date) ? dateText(date) : QString());
  if (!changed) return;
  emit dateChanged();
  if (properties_.OnChange) properties_.OnChange(this);
}

// Listeners hear every keystroke, even though date_ keeps its old value until the edit is
// validated.
void TnmqDateEdit::textEdited() {
  emit dateChanged();
  if (properties_.OnChange) properties_.OnChange(this);
}

void TnmqDateEdit::enable(bool value, bool lock) {
  editControl_->enable(this, value, lock);
  // The drop-down button is hidden whenever the behaviour object reports the edit as disabled.
  button_->setVisible(editControl_->Enabled());
  keepDateWhole();
}

void TnmqDateEdit::keepDateWhole() {
  // The width is based on the widest digits, so any date fits; it is recomputed on enable and on
  // font or style changes.
  setMinimumWidth(lineEditWidthFor(*this, widestDigitText(fontMetrics(), QStringLiteral("00.00.0000"))));
}

void TnmqDateEdit::changeEvent(QEvent *event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) keepDateWhole();
}

void TnmqDateEdit::Clear() {
  // Each of the two steps goes through showDate, so OnChange can fire twice: once for day 0 when
  // it differs from the current date, and once for the empty edit.
  SetDate(0.0);
  showDate(NullDate);
}

bool TnmqDateEdit::SetDateValue(TDateTime date) {
  // The read-only state is lifted for the update and restored at the end.
  const bool wasReadOnly = isReadOnly();
  setReadOnly(false);
  TDateTime value = validDate(date);
  if (!WithTime) value = DateOf(value);
  // The edit is emptied first, so a value of 0 or below leaves it empty and the method answers
  // false.
  Clear();
  const bool result = value > 0;
  // SetDate would cut the time of day unless SaveTime is set.
  if (result) WithTime ? showDate(value) : SetDate(value);
  // Anything that ended at 0 or below, including NullDate, is emptied once more.
  if (!(date_ > 0)) Clear();
  setReadOnly(wasReadOnly);
  return result;
}

bool TnmqDateEdit::ValidateEdit(bool report) {
  // While the message box is open, a focus change can call this again; the answer is false at
  // once, without a second report.
  if (reporting_) return false;
  Variant display(text());
  QString errorText;
  bool error = false;
  properties_.ValidateDisplayValue(this, display, errorText, error);
  if (error) {
    if (report) {
      // The rollback resets reporting_ when showError returns, or when it throws.
      const QScopedValueRollback<bool> reporting(reporting_, true);
      showError(errorText.isEmpty() ? dateHelpText() : errorText);
    }
    return false;
  }
  TDateTime date = NullDate;
  if (display.IsNull() || !TryStrToDate(display.ToString(), date)) date = NullDate;
  // With SaveTime, the new day keeps the old time of day: 14:30 on the old date plus a typed
  // "03.04.2004" gives 03.04.2004 14:30.
  if (properties_.SaveTime && showable(date_) && showable(date)) date = date + TimeOf(date_);
  // setText in showDate clears the modified flag, so the flag is saved here and put back
  // afterwards.
  const bool modified = isModified();
  showDate(date);
  setModified(modified);
  return true;
}

void TnmqDateEdit::focusOutEvent(QFocusEvent *event) {
  if (!reporting_ && !isReadOnly() && isModified()) {
    ValidateEdit();
    // The flag is cleared after validating, so the next focus-out does not validate the same text
    // again.
    setModified(false);
  }
  QLineEdit::focusOutEvent(event);
}

// ---- Keys and the drop-down ---------------------------------------------------

bool TnmqDateEdit::handleKey(QKeyEvent *event) {
  // The keypad modifier is masked out so keypad arrows count as plain arrows.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && modifiers == Qt::NoModifier) {
    if (isReadOnly()) return true;
    // The step position is the start of the selection if there is one, otherwise the caret: a
    // caret at 4 in "02.04.2004" steps the month.
    const int pos = selectionStart() >= 0 ? selectionStart() : cursorPosition();
    const QString stepped = stepDateText(text(), pos, event->key() == Qt::Key_Up ? 1 : -1);
    if (stepped != text()) {
      setText(stepped);
      setModified(true);
      textEdited();
    }
    // setText moves the caret to the end, so it is put back where it was.
    setCursorPosition(pos);
    return true;
  }
  if ((event->key() == Qt::Key_Down && modifiers == Qt::AltModifier) ||
      (event->key() == Qt::Key_F2 && modifiers == Qt::NoModifier)) {
    DropDown();
    return true;
  }
  return false;
}

void TnmqDateEdit::keyPressEvent(QKeyEvent *event) {
  if (!handleKey(event)) QLineEdit::keyPressEvent(event);
}

void TnmqDateEdit::DropDown() {
  if (!editControl_->Enabled() || !isEnabled() || isReadOnly()) return;
  // The popup and its calendar are built on the first open and reused after that.
  if (!popup_) {
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("DropDown"));
    popup_->setFrameShape(QFrame::Box);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("Calendar"));
    calendar_->setGridVisible(true);
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setLocale(QLocale(QLocale::German, QLocale::Germany));
    auto *layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, &TnmqDateEdit::pickDate);
    connect(calendar_, &QCalendarWidget::activated, this, &TnmqDateEdit::pickDate);
  }
  // The limits are reapplied on every open; a limit of 0 falls back to QDate's 100..9999 range.
  calendar_->setMinimumDate(MinDate > 0 ? DateOf(MinDate).ToQDate() : QDate(100, 1, 1));
  calendar_->setMaximumDate(MaxDate > 0 ? DateOf(MaxDate).ToQDate() : QDate(9999, 12, 31));
  // The calendar selects the current date, or today when the edit is empty.
  calendar_->setSelectedDate(showable(date_) ? date_.ToQDate() : ::Date().ToQDate());
  popup_->adjustSize();
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
  calendar_->setFocus();
}

bool TnmqDateEdit::DroppedDown() const { return popup_ && popup_->isVisible(); }

// Both clicked and activated land here. setModified(true) makes the next focus-out validate the
// picked date the same way as a typed one.
void TnmqDateEdit::pickDate() {
  popup_->hide();
  TDateTime picked = TDateTime::FromQDate(calendar_->selectedDate());
  if (properties_.SaveTime && showable(date_)) picked = picked + TimeOf(date_);
  showDate(picked);
  setModified(true);
  setFocus();
}
