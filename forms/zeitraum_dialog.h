// TfrmZeitraum, the date-range dialog: a free from-to range, a preset
// (yesterday, today, a calendar week, a month, a quarter, a tertial, a half
// year, a whole year, each optionally cumulative from 1 January) or a
// relative period (the last or the next N units). The preset check boxes
// act as one radio group that remembers the box chosen last.
#pragma once

#include <QString>

#include "forms/relative_period.h"
#include "forms/std_dialog.h"
#include "platform/date_time.h"

class TnmqCheckEdit;
class TnmqDateEdit;
class TnmqEdit;
class TnmqLabel;
class TnmqMatchEdit;
class TnmqRadioButton;
class TnmqSpinEdit;

class TfrmZeitraum : public TfrmnmqStdDialog {
  Q_OBJECT

 public:
  explicit TfrmZeitraum(QWidget *owner = nullptr);
  ~TfrmZeitraum() override;

  TnmqLabel *labelZeitraum;
  TnmqEdit *edZeitraum;
  TnmqDateEdit *edVon, *edBis;
  TnmqPanel *pnVorgaben;
  TnmqCheckEdit *rbGest, *rbHeut, *rbKW, *rbJahr, *rbH1, *rbH2, *rbT1, *rbT2, *rbT3, *rbQ1, *rbQ2, *rbQ3, *rbQ4,
      *rbMon;
  TnmqSpinEdit *edKW, *edJahr;
  TnmqMatchEdit *edMon;
  TnmqRadioButton *rbVorlaufZRMode0, *rbVorlaufZRMode1, *rbVorlaufZRMode2;
  TnmqSpinEdit *edZR_anz;
  TnmqMatchEdit *edZR_art;
  TnmqCheckEdit *rbSeit;
  TnmqBitBtn *btnJahr, *btnVorjahr;

  // Opening: takes the dates, period text, mode, unit and count, and
  // checks the preset that produced the dates.
  void SetUp(TDateTime from, TDateTime to, const QString &periodText, int mode, const QString &unit, int count);
  TDateTime DateFrom() const;
  TDateTime DateTo() const;
  QString PeriodText() const;
  int Mode() const { return mode_; }
  QString Unit() const;
  int Count() const;
  // The preset box chosen last (none: null).
  TnmqCheckEdit *LastChosen() const { return last_; }

  // Checks the box of a preset (unchecking the one chosen before) and runs
  // the preset.
  void ChoosePreset(TPeriodPreset preset);
  void SetYear(int year);
  void SetMode(int mode);

 private:
  void buildRangeControls();
  void buildPresetPanel();
  void buildRelativeControls();
  void connectPresets();
  void connectRelative();
  TnmqCheckEdit *box(TPeriodPreset preset) const;
  TPeriodPreset presetOf(const TnmqCheckEdit *box) const;
  void boxChanged(TnmqCheckEdit *box);
  void runPreset(TPeriodPreset preset);
  void rerun(TnmqCheckEdit *box);
  void yearChanged();
  void enableForMode();
  void recognize();
  void computeRelative();
  void setDates(TDateTime from, TDateTime to);
  int spinInt(const TnmqSpinEdit *edit) const;
  void setSpin(TnmqSpinEdit *edit, int value);

  int mode_ = 0;
  bool cumulative_ = false;
  TnmqCheckEdit *last_ = nullptr;
  bool guard_ = false;      // the dialog writes the dates
  bool yearGuard_ = false;  // the dialog writes the year
  bool settingUp_ = false;
};

// Runs the dialog modally. On Ok: True and the two dates (0: none), the
// period text, the mode (0 from-to, 1 the last N, 2 the next N), the unit
// letter and the count written back; on Cancel False and nothing changed.
bool ShowZeitraumDialog(QWidget *owner, TDateTime &from, TDateTime &to, QString &periodText, int &mode,
                        QString &unit, int &count);
// The same with mode 0, no unit and count 0.
bool ShowZeitraumDialog(QWidget *owner, TDateTime &from, TDateTime &to, QString &periodText);
