// The time edit: parsing, showing and stepping a nullable time of day.
#include "controls/time_edit.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyleOptionSpinBox>
#include <QTime>

#include "controls/edit_width.h"

namespace {

// Times are held as milliseconds from midnight, from 0 up to one less than this.
constexpr int kMsecsPerDay = 86400000;

// Gives 3, 2 or 1 parts. validate uses it to cap the colons, and stepBy uses it to cap the stepped
// part.
int partCount(TTimeEditFormat format) { return format == tfHourMinSec ? 3 : format == tfHourMin ? 2 : 1; }

}  // namespace

TnmqTimeEdit::TnmqTimeEdit(QWidget *parent) : TnmqEditBase(parent) {
  setKeyboardTracking(false);
  connect(this, &QAbstractSpinBox::editingFinished, this, [this] { ValidateEdit(); });
  keepTimeWhole();
}

void TnmqTimeEdit::SetTimeFormat(TTimeEditFormat format) {
  format_ = format;
  showValue();
  keepTimeWhole();
}

void TnmqTimeEdit::keepTimeWhole() {
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  // Each format letter becomes 0, so "hh:mm" becomes "00:00". The width is that of the widest
  // digits in the current font, so any time fits.
  const QString shape = QString(format()).replace(u'h', u'0').replace(u'm', u'0').replace(u's', u'0');
  setMinimumWidth(spinBoxWidthFor(*this, option, widestDigitText(fontMetrics(), shape)));
}

void TnmqTimeEdit::changeEvent(QEvent *event) {
  TnmqEditBase::changeEvent(event);
  // Font and style changes alter the needed width, so it is measured again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) keepTimeWhole();
}

QString TnmqTimeEdit::format() const {
  return format_ == tfHourMinSec ? QStringLiteral("hh:mm:ss") : format_ == tfHourMin ? QStringLiteral("hh:mm") : QStringLiteral("hh");
}

// The fraction of a day: 06:00 is 21600000 ms, giving 0.25.
Variant TnmqTimeEdit::EditValue() const { return null_ ? Variant::Null() : Variant(double(msecs_) / kMsecsPerDay); }

void TnmqTimeEdit::SetEditValue(const Variant &value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetTime(value.ToDouble());
}

TDateTime TnmqTimeEdit::Time() const { return null_ ? 0.0 : double(msecs_) / kMsecsPerDay; }

void TnmqTimeEdit::SetTime(TDateTime value) {
  // Only the time part of value is kept. A time that QTime rejects gives midnight, not Null.
  const QTime time = TDateTime(TimeOf(value)).ToQTime();
  setValue(false, time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

void TnmqTimeEdit::Clear() { setValue(true, 0); }

void TnmqTimeEdit::setValue(bool isNull, int msecs) {
  // Setting the same value fires no OnChange, so Clear on an empty edit is silent.
  const bool changed = isNull != null_ || (!isNull && msecs != msecs_);
  null_ = isNull;
  msecs_ = isNull ? 0 : msecs;
  showValue();
  if (changed && OnChange) OnChange(this);
}

void TnmqTimeEdit::showValue() {
  lineEdit()->setText(null_ ? QString() : QTime::fromMSecsSinceStartOfDay(msecs_).toString(format()));
}

bool TnmqTimeEdit::ParseTime(const QString &text, bool &isNull, int &msecs) {
  const QString trimmed = text.trimmed();
  isNull = trimmed.isEmpty();
  msecs = 0;
  if (isNull) return true;
  // A text matches with one or two digits per part, colon separated, at most three parts. A
  // missing part reads as 0, so "7" is 07:00:00 and "7:5" is 07:05:00.
  static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,2})(?::(\d{1,2}))?(?::(\d{1,2}))?$)"));
  const QRegularExpressionMatch match = pattern.match(trimmed);
  if (!match.hasMatch()) return false;
  const int hour = match.captured(1).toInt();
  const int minute = match.captured(2).toInt();
  const int second = match.captured(3).toInt();
  if (hour > 23 || minute > 59 || second > 59) return false;
  // For "1:02:03": ((1*60+2)*60+3)*1000 = 3723000.
  msecs = ((hour * 60 + minute) * 60 + second) * 1000;
  return true;
}

bool TnmqTimeEdit::ValidateEdit() {
  Variant display = lineEdit()->text();
  QString errorText;
  bool error = false;
  // The handler sees the typed text first. A handler error skips parsing, and a Null it sets
  // empties the edit.
  if (OnValidate) OnValidate(this, display, errorText, error);
  bool isNull = false;
  int msecs = 0;
  if (!error && (display.IsNull() || ParseTime(display.ToString(), isNull, msecs))) {
    setValue(display.IsNull() || isNull, msecs);
    return true;
  }
  showValue();
  return false;
}

QValidator::State TnmqTimeEdit::validate(QString &input, int &) const {
  static const QRegularExpression typing(QStringLiteral(R"(^\d{0,2}(:\d{0,2}){0,2}$)"));
  // A colon count at or above the part count is Invalid, so "12:30:" cannot be typed in hh:mm. An
  // out-of-range number such as "25" stays Intermediate.
  if (!typing.match(input).hasMatch() || input.count(u':') >= partCount(format_)) return QValidator::Invalid;
  bool isNull = false;
  int msecs = 0;
  return ParseTime(input, isNull, msecs) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TnmqTimeEdit::stepBy(int steps) {
  // Step the part under the caret: hours, minutes or seconds.
  const int cursor = lineEdit()->cursorPosition();
  if (!ValidateEdit()) return;
  // Each part with its colon takes three characters: caret 0 to 2 is hours, 3 to 5 minutes and 6
  // on seconds, capped at the format's last part.
  const int part = qMin(cursor / 3, partCount(format_) - 1);
  const int unit = part == 0 ? 3600000 : part == 1 ? 60000 : 1000;
  // The result wraps around the day both ways: 00:10 minus one hour is ((600000-3600000) % day +
  // day) % day = 83400000, that is 23:10. An empty edit steps from 00:00.
  setValue(false, ((msecs_ + steps * unit) % kMsecsPerDay + kMsecsPerDay) % kMsecsPerDay);
  // The caret goes back to the part being stepped.
  lineEdit()->setCursorPosition(cursor);
}

QAbstractSpinBox::StepEnabled TnmqTimeEdit::stepEnabled() const {
  return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

void TnmqTimeEdit::enable(bool value) {
  EditControl()->enable(this, value, false);
  setButtonSymbols(value ? UpDownArrows : NoButtons);
  keepTimeWhole();
}
