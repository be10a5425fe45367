// The date-time edit pair: one control holding a date edit and a time edit
// side by side, presented as one date-time value. Modes choose which part
// is visible, enabled, read-only and a tab stop. TnmqDateTimeEdit adds the
// value's limits; the input dialog creates it at run time.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "controls/control_interfaces.h"
#include "controls/date_edit.h"
#include "controls/date_time_layout.h"
#include "controls/time_edit.h"
#include "platform/ui/tcolor.h"
#include "platform/variant.h"

class QKeyEvent;
class TDataSource;
class TField;
class QMouseEvent;
class TnmqEditControl;

// The parts, named for the pair; nothing added.
class TnmqdteDateEdit : public TnmqDateEdit {
  Q_OBJECT

 public:
  using TnmqDateEdit::TnmqDateEdit;
};

class TnmqdteTimeEdit : public TnmqTimeEdit {
  Q_OBJECT

 public:
  using TnmqTimeEdit::TnmqTimeEdit;
};

class TnmqCustomDateTimeEdit : public QWidget, public TnmqEnableControl {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject *sender)>;
  using TKeyEvent = std::function<void(QObject *sender, QKeyEvent *event)>;
  using TMouseEvent = std::function<void(QObject *sender, QMouseEvent *event)>;
  // Sender (the pair), display value (the current DateTime), error text and
  // a flag that starts true; the value is valid while the flag stays true.
  using TValidateEvent = std::function<void(QObject *sender, Variant &displayValue, QString &errorText, bool &valid)>;

  // Creates both parts; 145 by 21 pixels, the time part as "hh:nn".
  explicit TnmqCustomDateTimeEdit(QWidget *parent = nullptr);
  ~TnmqCustomDateTimeEdit() override;

  TnmqdteDateEdit *DatePart() const { return date_; }
  TnmqdteTimeEdit *TimePart() const { return time_; }
  TnmqEditControl *EditControl() const { return editControl_; }

  // The dispatcher's enable: each part through its own behaviour object,
  // as nmqEnabledMode allows; then ReadOnly and EditColor again.
  virtual void enable(bool value);
  void SetControlEnabled(bool enabled) override { enable(enabled); }

  TnmqDateTimeMode nmqEnabledMode() const { return nmqEnabledMode_; }
  void SetnmqEnabledMode(TnmqDateTimeMode mode);
  TnmqDateTimeMode EnabledMode() const { return enabledMode_; }
  void SetEnabledMode(TnmqDateTimeMode mode);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  TnmqDateTimeMode ReadOnlyMode() const { return readOnlyMode_; }
  void SetReadOnlyMode(TnmqDateTimeMode mode);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value);
  TnmqDateTimeMode TabStopMode() const { return tabStopMode_; }
  void SetTabStopMode(TnmqDateTimeMode mode);
  TnmqDateTimeMode VisibleMode() const { return visibleMode_; }
  void SetVisibleMode(TnmqDateTimeMode mode);
  TColor EditColor() const { return editColor_; }
  void SetEditColor(TColor color);
  int Center() const { return center_; }
  void SetCenter(int value);  // clamped to 0..width
  int Gap() const { return gap_; }
  void SetGap(int value);  // 0 or more
  bool ShowMidnight() const { return showMidnight_; }
  void SetShowMidnight(bool value);
  TTimeEditFormat TimeEditFormat() const;
  void SetTimeEditFormat(TTimeEditFormat format);

  // The date part's date with the time part's time of day.
  TDateTime DateTime() const { return dateTime_; }
  // 0 without ShowMidnight empties both parts; otherwise the whole days go
  // to the date part (the empty date empties it) and the time of day to
  // the time part (emptied when 0 unless ShowMidnight).
  void SetDateTime(TDateTime value);

  void BeginUpdate();
  // Runs Change when the last bracket closes.
  void EndUpdate();
  void ClearAll();
  void ClearDate();
  void ClearTime();

  // The time part when VisibleMode is dtmTime or dtmNone, else the date part.
  void SetFocus();

  TNotifyEvent OnChange, OnEnter, OnExit;
  TKeyEvent OnKeyDown, OnKeyPress, OnKeyUp;
  TMouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  virtual void Change();
  virtual void FocusDatePart();
  virtual void FocusTimePart();
  // Focus entering and leaving the pair as a whole.
  virtual void DoEnter();
  virtual void DoExit();

  // The limits shared by the descendants (0: none).
  TDateTime max_ = 0.0, min_ = 0.0;
  void SetMaxValue(TDateTime value);
  void SetMinValue(TDateTime value);
  TValidateEvent validate_;

  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The pair's minimum width: the shown parts at their minimum (each
  // showing its text whole) and the gap, never below gap + 44.
  void keepPartsWhole();
  void applyReadOnly();
  void applyEditColor();
  void applyLimits();
  void layoutParts();
  void partChanged();
  void validatePart(QString &errorText, bool &error);
  void validateDatePart(Variant &displayValue, QString &errorText, bool &error);
  void validateTimePart(Variant &displayValue, QString &errorText, bool &error);

  TnmqdteDateEdit *date_;
  TnmqdteTimeEdit *time_;
  TnmqEditControl *editControl_;
  int updateCount_ = 0;
  bool enabled_ = true;
  TDateTime dateTime_ = 0.0;
  TnmqDateTimeMode nmqEnabledMode_ = dtmDateTime;
  TnmqDateTimeMode enabledMode_ = dtmDateTime;
  TnmqDateTimeMode readOnlyMode_ = dtmNone;
  TnmqDateTimeMode tabStopMode_ = dtmDateTime;
  TnmqDateTimeMode visibleMode_ = dtmDateTime;
  bool readOnly_ = false;
  bool tabStop_ = true;
  bool showMidnight_ = false;
  TColor editColor_ = clWindow;
  int center_ = 88;
  int gap_ = 4;
};

// The pair with its value's limits and validate event published.
class TnmqDateTimeEdit : public TnmqCustomDateTimeEdit {
  Q_OBJECT

 public:
  using TnmqCustomDateTimeEdit::TnmqCustomDateTimeEdit;

  TDateTime Max() const { return max_; }
  // Stores the limit, pulls the other one when they cross, limits the
  // calendar to the whole days and sets DateTime again.
  void SetMax(TDateTime value) { SetMaxValue(value); }
  TDateTime Min() const { return min_; }
  void SetMin(TDateTime value) { SetMinValue(value); }
  TValidateEvent &OnValidate() { return validate_; }
};

// The pair bound to a date-time field of a data source. Read-only while
// the link is inactive or read-only; writes the field when the record is
// updated; Escape reloads the field's value.
class TnmqDBDateTimeEdit : public TnmqCustomDateTimeEdit, public TnmqFieldBoundControl {
  Q_OBJECT

 public:
  explicit TnmqDBDateTimeEdit(QWidget *parent = nullptr);
  ~TnmqDBDateTimeEdit() override;

  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *source);
  QString DataField() const { return dataField_; }
  void SetDataField(const QString &name);
  // The bound field; null while the link is inactive or the field missing.
  TField *Field() const;
  QString ControlFieldName() const override { return dataField_; }

  bool DBReadOnly() const { return dbReadOnly_; }
  // The link's read-only state; the pair is read-only when set or while
  // the link is inactive.
  void SetDBReadOnly(bool value);

  TDateTime Max() const { return max_; }
  void SetMax(TDateTime value) { SetMaxValue(value); }
  TDateTime Min() const { return min_; }
  void SetMin(TDateTime value) { SetMinValue(value); }
  TValidateEvent &OnValidate() { return validate_; }

  // Reloads the field's value.
  virtual void Reset();
  // Writes DateTime into the field (Null when not above 0) when it differs;
  // the typed date is validated first, without a message.
  void UpdateRecord();

 protected:
  void Change() override;
  void DoExit() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  class FieldLink;
  friend class FieldLink;
  bool linkActive() const;
  void dataEvent(int event, TField *field);
  void refresh();
  void applyLinkReadOnly();

  std::unique_ptr<FieldLink> link_;
  QString dataField_;
  bool dbReadOnly_ = false;
  bool refreshing_ = false;
  bool writing_ = false;
};
