// Three small frames that place a caption with one or two edits as one
// unit: a compare condition (operator and number), a date range whose
// caption button opens the date-range dialog, and a lookup whose lookup
// runs under the frame's control (a typed term is looked up on leaving the
// edit, F2 or Enter run it, F8 clears a read-only one). They know nothing
// of filters.
#pragma once

#include <QFrame>
#include <QString>
#include <functional>

#include "data/match_control.h"
#include "platform/date_time.h"

class TnmqBitBtn;
class TnmqDateEdit;
class TnmqEditControl;
class TnmqLabel;
class TnmqMatchEdit;
class TnmqSpinEdit;
class TnmqCustomConnection;

enum TCompareOperatorType {
  cotNoOperator, cotEqual, cotGreaterThan, cotGreaterThanOrEqual, cotLessThan, cotLessThanOrEqual, cotNotequal
};

class TfCompareeditFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TfCompareeditFrame(QWidget *parent = nullptr);
  ~TfCompareeditFrame() override;

  TnmqLabel *lblTitle;
  TnmqMatchEdit *edOperator;
  TnmqSpinEdit *edValue;

  QString nmqCaptionLabel() const;
  void SetnmqCaptionLabel(const QString &caption);
  // The operator's caption as the edit shows it.
  QString nmqOperator() const;
  TCompareOperatorType OperatorType() const;
  void SetOperatorType(TCompareOperatorType type);
  // The number with the user's decimal separator; an empty text sets 0.
  QString Value() const;
  void SetValue(const QString &value);

  std::function<void()> OnOperatorChange, OnValueChange;
};

class TfDateeditFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TfDateeditFrame(QWidget *parent = nullptr);
  ~TfDateeditFrame() override;

  TnmqBitBtn *btn1;
  TnmqBitBtn *btnPop;
  TnmqDateEdit *edZRVon;
  TnmqLabel *nmqLabel1;
  TnmqDateEdit *edZRBis;

  bool SingleDateEditMode() const { return singleDateMode_; }
  // Hides "bis" and the last day when on.
  void SetSingleDateEditMode(bool on);
  QString nmqCaptionLabel() const;
  void SetnmqCaptionLabel(const QString &caption);
  // 0 when the edit holds no date.
  TDateTime nmqZRVon() const;
  TDateTime nmqZRBis() const;
  void SetnmqZRVon(TDateTime date);
  // Ignored in single-date mode.
  void SetnmqZRBis(TDateTime date);
  // Opens the date-range dialog on the two dates (today as last day in
  // single-date mode) and takes the chosen period on Ok.
  void btn1Click();

  std::function<void()> OnDateChange;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  // Lines the row up from the right edge with the edits at the width their
  // dates need; the caption button gives way down to its own width, then
  // the frame grows.
  void placeRow();
  bool singleDateMode_ = false;
};

class TfMatcheditFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TfMatcheditFrame(QWidget *parent = nullptr);
  ~TfMatcheditFrame() override;

  TnmqBitBtn *btn1;
  TnmqBitBtn *btnPop;
  TnmqMatchEdit *ed1;

  int nmqLeftEdit() const;
  void SetnmqLeftEdit(int left);
  int nmqLeftLabel() const;
  void SetnmqLeftLabel(int left);
  QString nmqCaptionLabel() const;
  void SetnmqCaptionLabel(const QString &caption);
  TnmqCustomConnection *Connection() const;
  void SetConnection(TnmqCustomConnection *connection);
  TnmqEditControl *EditControl() const;
  TMatchControl *MatchControl() const;
  // The lookup's result value.
  QString Value() const;
  QString Text() const;
  void SetMatchDefinitionCode(const QString &code);
  void SetFocus();

  TMatchFilterEvent OnBeforeMatch;
  TMatchFilterEvent OnAfterMatch;
  // The edit's text was left changed without a completed lookup.
  std::function<void()> OnEditChange;

  bool Matching = false;
  bool SavedModified = false;
  QString TypedText;
  bool EnteredViaFrame = false;
  bool MatchedByUser = false;

  // Runs the lookup with the edit's text.
  void btn1Click();
  // Focus came into the frame from another widget of its window; runs
  // before ed1Enter when that widget is the edit.
  void FrameEnter();
  // Focus came into the edit.
  void ed1Enter() { EnteredViaFrame = false; }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void ed1BeforeMatch(QObject *sender, TField *field, TMatchControl *mc, int code, bool &go);
  void ed1AfterMatch(QObject *sender, TField *field, TMatchControl *mc, int code, bool &go);
  void ed1Exit();
  // True when the key was consumed.
  bool ed1KeyDown(int key);
  // Watches the application's focus: a frame gets no enter event of its own.
  void focusMoved(QWidget *now);

  // The focus is on one of the frame's widgets (or went to another window
  // from there, which is no leaving).
  bool focusInside_ = false;
};
