// TnmqDateEdit, the framework's date edit: a line edit that shows
// "dd.mm.yyyy" or nothing, with a calendar drop-down, arrow-key stepping of
// day, month or year and the shorthand date texts of date_text.h, read when
// the edit is validated (on leaving it). Its properties object,
// TnmqDateEditProperties, holds that validation so grid columns share it
// through TnmqEditRepositoryDateItem.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>

#include "controls/control_interfaces.h"
#include "controls/edit_repository.h"
#include "platform/date_time.h"
#include "platform/variant.h"

class QAction;
class QCalendarWidget;
class QFrame;
class TnmqEditControl;

enum TcxInputKind { ikStandard, ikMask, ikRegExpr };

// The validation of a date edit's display text, and the change and
// validate events of the edit.
class TnmqDateEditProperties {
 public:
  // Sender, display value, error text, error flag: the platform's validate
  // event, run after the date interpretation has accepted the text.
  using TValidateEvent = std::function<void(QObject *sender, Variant &displayValue,
                                            QString &errorText, bool &error)>;

  bool SaveTime = false;
  TcxInputKind InputKind = ikStandard;
  TValidateEvent OnValidate;
  std::function<void(QObject *sender)> OnChange;

  // Reads the edit's typed text. Refused: errorText is the help text with
  // the date 14 days ahead and error is set; the text stays. Accepted:
  // displayValue becomes the text "dd.mm.yyyy" (or an empty text for no
  // date), a shorthand is written into the edit at once (as the user's
  // change), and OnValidate runs. Raises EnmqException when edit is no
  // date edit.
  void ValidateDisplayValue(QObject *edit, Variant &displayValue, QString &errorText, bool &error) const;
};

// A grid column's editor settings that use the date edit's properties.
class TnmqEditRepositoryDateItem : public TnmqEditRepositoryItem {
  Q_OBJECT

 public:
  explicit TnmqEditRepositoryDateItem(QObject *owner = nullptr, const QString &name = {})
      : TnmqEditRepositoryItem(cekDate, owner, name) {}
  TnmqDateEditProperties Properties;
};

class TnmqDateEdit : public QLineEdit, public TnmqEnableControl {
  Q_OBJECT

 public:
  explicit TnmqDateEdit(QWidget *parent = nullptr);
  ~TnmqDateEdit() override;

  TnmqEditControl *EditControl() const { return editControl_; }
  TnmqDateEditProperties &Properties() { return properties_; }

  bool WithTime = false;
  QString Caption = QStringLiteral("Datum/Uhrzeit");
  bool NormalDialog = true;
  TDateTime NewDate = 0.0, NewDate1 = 0.0;
  QString NewText0, NewText1;

  // The date shown; NullDate (-700000) while the edit is empty.
  TDateTime Date() const { return date_; }
  // Shows the date ("dd.mm.yyyy"); NullDate or a date outside the years
  // 1..9999 empties the edit. Without Properties().SaveTime the time of
  // day is dropped.
  void SetDate(TDateTime date);
  // The calendar's limits (whole days, 0: none).
  TDateTime MinDate = 0.0, MaxDate = 0.0;

  // The behaviour object's enable, then the drop-down button follows it.
  virtual void enable(bool value, bool lock);
  // The form-wide enable dispatcher's call: enable without a lock.
  void SetControlEnabled(bool enabled) override { enable(enabled, false); }
  // Sets the date to 0, then empties the edit.
  void Clear();
  // Shows Date when it lies strictly between 31.12.1920 and 01.01.9999
  // (cut to whole days without WithTime) and answers true; otherwise
  // empties the edit and answers false. Works on a read-only edit too.
  bool SetDateValue(TDateTime date);

  // Runs the properties' validation. Refused: the help text goes through
  // the message output (when report is set) and false is answered. While
  // that box is open (Reporting), a validation answers false at once: the
  // box taking the focus reports nothing a second time.
  bool ValidateEdit(bool report = true);
  bool Reporting() const { return reporting_; }

  // Opens the calendar below the edit while the behaviour object is enabled.
  void DropDown();
  bool DroppedDown() const;
  QCalendarWidget *Calendar() const { return calendar_; }
  QAction *DropDownButton() const { return button_; }

 signals:
  void dateChanged();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  // The minimum width that shows any date whole beside the button.
  void keepDateWhole();
  bool handleKey(QKeyEvent *event);
  void pickDate();
  void showDate(TDateTime date);
  void textEdited();

  TnmqEditControl *editControl_;
  TnmqDateEditProperties properties_;
  TDateTime date_;
  QAction *button_;
  QFrame *popup_ = nullptr;
  QCalendarWidget *calendar_ = nullptr;
  bool showing_ = false;
  bool reporting_ = false;
};
