// The date-time edit pair: its parts, modes, value, validation and layout.
#include "controls/date_time_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/edit_control.h"
#include "controls/date_text.h"
#include "foundation/library_routines.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time_format.h"

TnmqCustomDateTimeEdit::TnmqCustomDateTimeEdit(QWidget *parent)
    : QWidget(parent), date_(new TnmqdteDateEdit(this)), time_(new TnmqdteTimeEdit(this)),
      editControl_(new TnmqEditControl(this)) {
  date_->setObjectName(QStringLiteral("DatePart"));
  time_->setObjectName(QStringLiteral("TimePart"));
  editControl_->SetOwner(this);
  editControl_->AddSubControl(date_);
  editControl_->AddSubControl(time_);
  editControl_->ColorMode = 1;
  time_->SetTimeFormat(tfHourMin);
  // Both parts report changes through partChanged, so BeginUpdate/EndUpdate can merge several part
  // changes into one Change.
  date_->Properties().OnChange = [this](QObject *) { partChanged(); };
  time_->OnChange = [this](TnmqTimeEdit *) { partChanged(); };
  // Each part's validation is routed through the pair's validators, which call validate_ with the
  // pair's value.
  date_->Properties().OnValidate = [this](QObject *, Variant &display, QString &errorText, bool &error) {
    validateDatePart(display, errorText, error);
  };
  time_->OnValidate = [this](TnmqTimeEdit *, Variant &display, QString &errorText, bool &error) {
    validateTimePart(display, errorText, error);
  };
  // The filter passes the parts' key and mouse events on to the pair's handlers, without consuming
  // them.
  for (QWidget *part : {static_cast<QWidget *>(date_), static_cast<QWidget *>(time_)}) part->installEventFilter(this);
  // Focus is tracked application-wide: DoEnter runs only when focus comes into the pair from
  // outside, DoExit only when it leaves. Moving between the date part and the time part fires
  // neither.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    const bool wasIn = old && isAncestorOf(old), isIn = now && isAncestorOf(now);
    if (!wasIn && isIn) DoEnter();
    if (wasIn && !isIn) DoExit();
  });
  setFixedHeight(DateTimePairHeight);
  keepPartsWhole();
  resize(145, DateTimePairHeight);
  layoutParts();
}

TnmqCustomDateTimeEdit::~TnmqCustomDateTimeEdit() {
  // Part teardown happens in QWidget's destructor, after this body has run, so the handlers are
  // cleared first to keep a part from calling back into the pair.
  date_->Properties().OnChange = nullptr;
  time_->OnChange = nullptr;
}

// ---- Modes ----------------------------------------------------------------------

void TnmqCustomDateTimeEdit::enable(bool value) {
  enabled_ = value;
  // A part is enabled only if the pair is enabled and the part lies in nmqEnabledMode_. Read-only,
  // colour and minimum widths follow from the new state.
  date_->enable(value && modeHasDate(nmqEnabledMode_), false);
  time_->enable(value && modeHasTime(nmqEnabledMode_));
  applyReadOnly();
  applyEditColor();
  keepPartsWhole();
}

void TnmqCustomDateTimeEdit::SetnmqEnabledMode(TnmqDateTimeMode mode) {
  nmqEnabledMode_ = mode;
  // The new mode is applied with the last enable state.
  enable(enabled_);
}

void TnmqCustomDateTimeEdit::SetEnabledMode(TnmqDateTimeMode mode) {
  enabledMode_ = mode;
  // This uses Qt's own enabled flag, which is separate from the behaviour object's enable path in
  // enable().
  date_->setEnabled(modeHasDate(mode));
  time_->setEnabled(modeHasTime(mode));
}

void TnmqCustomDateTimeEdit::SetEnabled(bool value) {
  setEnabled(value);
  // Disabling turns off both parts whatever the mode; enabling restores the parts from
  // enabledMode_.
  if (value) {
    SetEnabledMode(enabledMode_);
  } else {
    date_->setEnabled(false);
    time_->setEnabled(false);
  }
}

void TnmqCustomDateTimeEdit::applyReadOnly() {
  // A part is writable only if all of these hold: the pair is enabled, the part is in
  // nmqEnabledMode_, the pair is not read-only, and the part is outside readOnlyMode_.
  const auto writable = [this](bool partInMode, bool partReadOnlyMode) {
    return enabled_ && partInMode && !readOnly_ && !partReadOnlyMode;
  };
  setControlReadOnly(date_, !writable(modeHasDate(nmqEnabledMode_), modeHasDate(readOnlyMode_)));
  setControlReadOnly(time_, !writable(modeHasTime(nmqEnabledMode_), modeHasTime(readOnlyMode_)));
}

void TnmqCustomDateTimeEdit::SetReadOnly(bool value) {
  readOnly_ = value;
  applyReadOnly();
}

void TnmqCustomDateTimeEdit::SetReadOnlyMode(TnmqDateTimeMode mode) {
  readOnlyMode_ = mode;
  // The mode is applied to the parts directly; the next applyReadOnly combines it with the other
  // conditions.
  setControlReadOnly(date_, modeHasDate(mode));
  setControlReadOnly(time_, modeHasTime(mode));
}

void TnmqCustomDateTimeEdit::SetTabStop(bool value) {
  tabStop_ = value;
  // A part is a tab stop only if the pair is one and the part is in tabStopMode_.
  setControlTabStop(date_, value && modeHasDate(tabStopMode_));
  setControlTabStop(time_, value && modeHasTime(tabStopMode_));
}

void TnmqCustomDateTimeEdit::SetTabStopMode(TnmqDateTimeMode mode) {
  tabStopMode_ = mode;
  SetTabStop(tabStop_);
}

void TnmqCustomDateTimeEdit::SetVisibleMode(TnmqDateTimeMode mode) {
  visibleMode_ = mode;
  date_->setHidden(!modeHasDate(mode));
  time_->setHidden(!modeHasTime(mode));
  keepPartsWhole();
}

void TnmqCustomDateTimeEdit::SetEditColor(TColor color) {
  editColor_ = color;
  applyEditColor();
}

void TnmqCustomDateTimeEdit::applyEditColor() {
  // Nothing is recoloured while the pair is disabled, and only parts in nmqEnabledMode_ receive
  // the colour.
  if (!enabled_) return;
  if (modeHasDate(nmqEnabledMode_)) setWidgetColor(date_, editColor_);
  if (modeHasTime(nmqEnabledMode_)) setWidgetColor(time_, editColor_);
}

TTimeEditFormat TnmqCustomDateTimeEdit::TimeEditFormat() const { return time_->TimeFormat(); }
void TnmqCustomDateTimeEdit::SetTimeEditFormat(TTimeEditFormat format) {
  time_->SetTimeFormat(format);
  keepPartsWhole();
}

// ---- The value --------------------------------------------------------------------

void TnmqCustomDateTimeEdit::BeginUpdate() { ++updateCount_; }

void TnmqCustomDateTimeEdit::EndUpdate() {
  // Nested updates: Begin, Begin, End, End runs Change once, on the last End. Resetting to 0 keeps
  // an extra EndUpdate from leaving a negative count.
  if (--updateCount_ > 0) return;
  updateCount_ = 0;
  Change();
}

void TnmqCustomDateTimeEdit::ClearAll() {
  // Both parts are cleared under one update, so listeners hear a single Change.
  BeginUpdate();
  date_->Clear();
  time_->Clear();
  EndUpdate();
}

void TnmqCustomDateTimeEdit::ClearDate() {
  BeginUpdate();
  date_->Clear();
  EndUpdate();
}

void TnmqCustomDateTimeEdit::ClearTime() {
  BeginUpdate();
  time_->Clear();
  EndUpdate();
}

void TnmqCustomDateTimeEdit::partChanged() {
  // Part changes inside an update are held back; EndUpdate runs Change for them.
  if (updateCount_ == 0) Change();
}

void TnmqCustomDateTimeEdit::Change() {
  // The pair's value is always rebuilt from the parts: the date part's day with the time part's
  // time of day.
  dateTime_ = ReplaceTimeOf(date_->Date(), time_->Time());
  if (OnChange) OnChange(this);
}

void TnmqCustomDateTimeEdit::SetDateTime(TDateTime value) {
  // Zero means empty unless midnight is shown, in which case it clears everything.
  if (value == 0.0 && !showMidnight_) {
    ClearAll();
    return;
  }
  // The parts are made writable for the update; applyReadOnly restores the combined state before
  // the single Change.
  setControlReadOnly(date_, false);
  setControlReadOnly(time_, false);
  BeginUpdate();
  const TDateTime days = double(value.DayNumber());
  // A day number equal to NullDate empties the date part.
  if (days == NullDate)
    date_->Clear();
  else
    date_->SetDate(days);
  const double timeOfDay = value.TimeFraction();
  // A zero time of day empties the time part unless midnight is shown.
  if (timeOfDay != 0.0 || showMidnight_)
    time_->SetTime(timeOfDay);
  else
    time_->Clear();
  applyReadOnly();
  EndUpdate();
}

void TnmqCustomDateTimeEdit::SetShowMidnight(bool value) {
  showMidnight_ = value;
  // Only a zero time is affected: it is either shown as 00:00 or cleared.
  if (time_->Time() != 0.0) return;
  if (value)
    time_->SetTime(0.0);
  else
    ClearTime();
}

void TnmqCustomDateTimeEdit::SetMaxValue(TDateTime value) {
  setDateTimeMax(value, min_, max_);
  applyLimits();
}

void TnmqCustomDateTimeEdit::SetMinValue(TDateTime value) {
  setDateTimeMin(value, min_, max_);
  applyLimits();
}

void TnmqCustomDateTimeEdit::applyLimits() {
  // The calendar gets whole days, then the current value is set again, which ends with a Change.
  date_->MaxDate = DateOf(max_);
  date_->MinDate = DateOf(min_);
  SetDateTime(dateTime_);
}

// ---- Validation ---------------------------------------------------------------------

void TnmqCustomDateTimeEdit::validatePart(QString &errorText, bool &error) {
  if (!validate_) return;
  // The validator sees dateTime_, the value from the last Change, not the part's new text. Its
  // valid flag is inverted into error, and error stays untouched when there is no validator.
  Variant display(dateTime_.Value());
  bool valid = true;
  validate_(this, display, errorText, valid);
  error = !valid;
}

void TnmqCustomDateTimeEdit::validateDatePart(Variant &displayValue, QString &errorText, bool &error) {
  validatePart(errorText, error);
  TDateTime date;
  // The date part's validated text is read back into the part. Change then recomputes the pair
  // after validation.
  if (!displayValue.IsNull() && TryStrToDate(displayValue.ToString(), date)) date_->SetDate(date);
  Change();
}

void TnmqCustomDateTimeEdit::validateTimePart(Variant &displayValue, QString &errorText, bool &error) {
  TDateTime time;
  // A time text that does not parse is passed on as Null.
  if (displayValue.IsNull() || !TryStrToTime(displayValue.ToString(), time)) displayValue = Variant::Null();
  validatePart(errorText, error);
}

// ---- Focus, layout and events ---------------------------------------------------------

void TnmqCustomDateTimeEdit::SetFocus() {
  // The time part gets focus when the visible mode is time-only or none.
  if (visibleMode_ == dtmTime || visibleMode_ == dtmNone)
    FocusTimePart();
  else
    FocusDatePart();
}

void TnmqCustomDateTimeEdit::FocusDatePart() { date_->setFocus(); }
void TnmqCustomDateTimeEdit::FocusTimePart() { time_->setFocus(); }

void TnmqCustomDateTimeEdit::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TnmqCustomDateTimeEdit::DoExit() {
  if (OnExit) OnExit(this);
}

void TnmqCustomDateTimeEdit::SetCenter(int value) {
  // The centre is clamped to 0..width() before the parts are laid out again.
  center_ = qBound(0, value, width());
  layoutParts();
}

void TnmqCustomDateTimeEdit::SetGap(int value) {
  gap_ = qMax(0, value);
  keepPartsWhole();
}

void TnmqCustomDateTimeEdit::keepPartsWhole() {
  const bool dateShown = !date_->isHidden(), timeShown = !time_->isHidden();
  const int parts = (dateShown ? date_->minimumWidth() : 0) + (dateShown && timeShown ? gap_ : 0) +
                    (timeShown ? time_->minimumWidth() : 0);
  // The minimum width is the widths of the shown parts plus the gap when both are shown, and never
  // less than gap + 44.
  setMinimumWidth(qMax(gap_ + 44, parts));
  layoutParts();
}

void TnmqCustomDateTimeEdit::layoutParts() {
  const bool both = !date_->isHidden() && !time_->isHidden();
  TDateTimePairLayout layout = dateTimePairLayout(width(), center_, gap_, !date_->isHidden(), !time_->isHidden());
  // With both parts shown, the date part is widened so it never falls below its own minimum width.
  if (both) widenDatePart(layout, date_->minimumWidth());
  date_->setGeometry(layout.dateLeft, 0, layout.dateWidth, DateTimePairHeight);
  time_->setGeometry(layout.timeLeft, 0, layout.timeWidth, DateTimePairHeight);
}

void TnmqCustomDateTimeEdit::resizeEvent(QResizeEvent *event) {
  int width = this->width();
  boundDateTimePairWidth(width, center_, gap_);
  QWidget::resizeEvent(event);
  // The layout uses the new width() once the base handling has run.
  layoutParts();
}

void TnmqCustomDateTimeEdit::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // The parts heard of the change first.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) keepPartsWhole();
}

bool TnmqCustomDateTimeEdit::eventFilter(QObject *watched, QEvent *event) {
  if (watched != date_ && watched != time_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto *key = static_cast<QKeyEvent *>(event);
      if (OnKeyDown) OnKeyDown(this, key);
      // OnKeyDown sees every key; OnKeyPress sees only keys that produce text.
      if (OnKeyPress && !key->text().isEmpty()) OnKeyPress(this, key);
      break;
    }
    case QEvent::KeyRelease:
      if (OnKeyUp) OnKeyUp(this, static_cast<QKeyEvent *>(event));
      break;
    case QEvent::MouseButtonPress:
      if (OnMouseDown) OnMouseDown(this, static_cast<QMouseEvent *>(event));
      break;
    case QEvent::MouseMove:
      if (OnMouseMove) OnMouseMove(this, static_cast<QMouseEvent *>(event));
      break;
    case QEvent::MouseButtonRelease:
      if (OnMouseUp) OnMouseUp(this, static_cast<QMouseEvent *>(event));
      break;
    default:
      break;
  }
  // Events always go on to the part itself.
  return false;
}

// ---- The data-aware pair ------------------------------------------------------------

class TnmqDBDateTimeEdit::FieldLink : public TDataLink {
 public:
  explicit FieldLink(TnmqDBDateTimeEdit *owner) : owner_(owner) {}
  void DataEvent(TDataEvent event, TField *field) override { owner_->dataEvent(event, field); }

 private:
  TnmqDBDateTimeEdit *owner_;
};

TnmqDBDateTimeEdit::TnmqDBDateTimeEdit(QWidget *parent)
    : TnmqCustomDateTimeEdit(parent), link_(std::make_unique<FieldLink>(this)) {
  // Without a data source the link is inactive, so the pair starts read-only.
  applyLinkReadOnly();
}

TnmqDBDateTimeEdit::~TnmqDBDateTimeEdit() { link_->SetDataSource(nullptr); }

TDataSource *TnmqDBDateTimeEdit::DataSource() const { return link_->DataSource(); }

void TnmqDBDateTimeEdit::SetDataSource(TDataSource *source) {
  link_->SetDataSource(source);
  refresh();
}

void TnmqDBDateTimeEdit::SetDataField(const QString &name) {
  dataField_ = name;
  refresh();
}

bool TnmqDBDateTimeEdit::linkActive() const {
  const TDataSource *source = link_->DataSource();
  // The link is active only if there is a source with a dataset whose state is not dsInactive.
  return source && source->DataSet() && source->State() != dsInactive;
}

TField *TnmqDBDateTimeEdit::Field() const {
  if (!linkActive() || dataField_.isEmpty()) return nullptr;
  return link_->DataSource()->DataSet()->FindField(dataField_);
}

void TnmqDBDateTimeEdit::SetDBReadOnly(bool value) {
  dbReadOnly_ = value;
  applyLinkReadOnly();
}

// The pair is read-only when it is set DB read-only or has no active link.
void TnmqDBDateTimeEdit::applyLinkReadOnly() { SetReadOnly(dbReadOnly_ || !linkActive()); }

void TnmqDBDateTimeEdit::refresh() {
  applyLinkReadOnly();
  // refreshing_ stops Change from putting the dataset into edit while the field's value is being
  // loaded.
  refreshing_ = true;
  const TField *field = Field();
  if (field && !field->IsNull())
    SetDateTime(field->AsDateTime());
  else
    ClearAll();
  refreshing_ = false;
}

void TnmqDBDateTimeEdit::dataEvent(int event, TField *field) {
  switch (event) {
    case deUpdateRecord:
      // The pending edit is written into the field when the dataset asks for the record.
      UpdateRecord();
      break;
    case deUpdateState:
      applyLinkReadOnly();
      // When the link becomes inactive, refresh empties the pair.
      if (!linkActive()) refresh();
      break;
    case deFieldChange:
      // writing_ keeps the pair's own writes from coming back as a refresh that would overwrite
      // the typed value.
      if (!writing_ && field == Field()) refresh();
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
      if (!writing_) refresh();
      break;
    default:
      break;
  }
}

void TnmqDBDateTimeEdit::Change() {
  // A user change on a non-empty, writable, linked dataset puts it from browse into edit; writing_
  // stops the data events this raises from refreshing the pair.
  if (!refreshing_ && linkActive() && !link_->DataSource()->DataSet()->IsEmpty() && !dbReadOnly_) {
    writing_ = true;
    TDataSet *dataSet = link_->DataSource()->DataSet();
    if (dataSet->State() == dsBrowse) dataSet->Edit();
    writing_ = false;
  }
  TnmqCustomDateTimeEdit::Change();
}

void TnmqDBDateTimeEdit::UpdateRecord() {
  TField *field = Field();
  if (dbReadOnly_ || !field) return;
  // The date part's pending text is validated quietly first, so a typed but not yet validated date
  // is written too.
  DatePart()->ValidateEdit(false);
  const TDateTime value = DateTime();
  // The write is skipped when the field already matches. A value of 0 or below counts as empty,
  // and a null field matches it.
  const bool same = value > 0 ? !field->IsNull() && field->AsDateTime() == value : field->IsNull();
  if (same) return;
  writing_ = true;
  if (value > 0)
    field->SetAsDateTime(value);
  else
    field->Clear();
  writing_ = false;
}

void TnmqDBDateTimeEdit::Reset() { refresh(); }

void TnmqDBDateTimeEdit::DoExit() {
  // A negative day number keeps only the time of day before the value is written.
  if (DateTime().DayNumber() < 0) SetDateTime(TimeOf(DateTime()));
  TDataSet *dataSet = linkActive() ? link_->DataSource()->DataSet() : nullptr;
  // The record is written only while the dataset is being edited or inserted.
  if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) UpdateRecord();
  TnmqCustomDateTimeEdit::DoExit();
}

bool TnmqDBDateTimeEdit::eventFilter(QObject *watched, QEvent *event) {
  // Escape in either part reloads the field's value and is consumed.
  if ((watched == DatePart() || watched == TimePart()) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    Reset();
    return true;
  }
  return TnmqCustomDateTimeEdit::eventFilter(watched, event);
}
