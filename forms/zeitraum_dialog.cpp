// The date-range dialog.
#include "forms/zeitraum_dialog.h"

#include "controls/check_edit.h"
#include "controls/date_edit.h"
#include "controls/match_edit.h"
#include "controls/nmq_edit.h"
#include "controls/small_controls.h"
#include "controls/spin_edit.h"
#include "data/match_control.h"
#include "forms/widget_place.h"
#include "foundation/calendar_routines.h"
#include "foundation/date_routines.h"
#include "platform/clock.h"
#include "platform/ui/tcolor.h"
#include "platform/ui_service.h"

namespace {

// The spin edit is 21 pixels high and bounded to min..max. edKW, for example, gets 1..53.
TnmqSpinEdit *spin(QWidget *parent, const char *name, int left, int top, int width, int min, int max) {
  auto *e = placeWidget(new TnmqSpinEdit(parent), name, left, top, width, 21);
  e->Properties().MinValue = min;
  e->Properties().MaxValue = max;
  return e;
}

// The same day and month in another year, the day clamped to the month's
// length; unchanged when the year is out of range.
TDateTime withYear(TDateTime date, int year) { return IncYear(date, year - yearOfDate(date)); }

// DateFrom and DateTo both pass through this, so an entry that validDate rejects is read back as
// its result rather than as typed.
TDateTime shownDate(const TnmqDateEdit *edit) {
  const TDateTime d = edit->Date();
  return validDate(d);
}

}  // namespace

// The buttons are placed from the new height: with 348, Ok sits at 284 and Cancel at 315. The
// connect steps come last because their handlers use the widgets the build steps create.
TfrmZeitraum::TfrmZeitraum(QWidget *owner) : TfrmnmqStdDialog(owner) {
  setObjectName(QStringLiteral("frmZeitraum"));
  setWindowTitle(QStringLiteral("Zeitraum auswählen"));
  resize(399, 348);
  btnOk->move(btnOk->x(), height() - 64);
  btnCancel->move(btnCancel->x(), height() - 33);
  buildRangeControls();
  buildPresetPanel();
  buildRelativeControls();
  connectPresets();
  connectRelative();
}

void TfrmZeitraum::buildRangeControls() {
  QWidget *m = panelMain;
  labelZeitraum = placeWidget(new TnmqLabel(m), "labelZeitraum", 8, 12, 50, 13);
  labelZeitraum->setText(QStringLiteral("Zeitraum"));
  edZeitraum = placeWidget(new TnmqEdit(m), "edZeitraum", 60, 8, 225, 21);
  // The edit only shows the period text that the dialog writes. It is read-only, takes no focus
  // and is drawn bold on the button face colour.
  edZeitraum->setReadOnly(true);
  edZeitraum->setFocusPolicy(Qt::NoFocus);
  QFont bold = edZeitraum->font();
  bold.setBold(true);
  edZeitraum->setFont(bold);
  setWidgetColor(edZeitraum, clBtnFace);

  rbVorlaufZRMode0 = placeWidget(new TnmqRadioButton(m), "rbVorlaufZRMode0", 8, 36, 70, 17);
  rbVorlaufZRMode0->setText(QStringLiteral("von-bis"));
  rbVorlaufZRMode1 = placeWidget(new TnmqRadioButton(m), "rbVorlaufZRMode1", 8, 270, 130, 17);
  rbVorlaufZRMode1->setText(QStringLiteral("für die letzten..."));
  rbVorlaufZRMode2 = placeWidget(new TnmqRadioButton(m), "rbVorlaufZRMode2", 150, 270, 130, 17);
  rbVorlaufZRMode2->setText(QStringLiteral("für die nächsten..."));
  // Mode 0 is checked before connectRelative wires the toggled signals, so this does not call
  // SetMode.
  rbVorlaufZRMode0->setChecked(true);

  edVon = placeWidget(new TnmqDateEdit(m), "edVon", 80, 34, 100, 21);
  edBis = placeWidget(new TnmqDateEdit(m), "edBis", 185, 34, 100, 21);
  for (TnmqDateEdit *e : {edVon, edBis}) e->WithTime = false;
}

void TfrmZeitraum::buildPresetPanel() {
  pnVorgaben = placeWidget(new TnmqPanel(panelMain), "pnVorgaben", 8, 62, 280, 200);
  QWidget *p = pnVorgaben;
  const auto check = [p](const char *name, const char *caption, int left, int top, int width) {
    auto *b = placeWidget(new TnmqCheckEdit(p), name, left, top, width, 17);
    b->setText(QString::fromUtf8(caption));
    return b;
  };
  rbGest = check("rbGest", "Gestern", 8, 6, 90);
  rbHeut = check("rbHeut", "Heute", 140, 6, 90);
  rbKW = check("rbKW", "KW", 8, 30, 60);
  // The week spin allows 1..53 and the year spin below allows 1000..3000.
  edKW = spin(p, "edKW", 140, 28, 60, 1, 53);
  rbJahr = check("rbJahr", "Gesamtes Jahr", 8, 54, 120);
  edJahr = spin(p, "edJahr", 140, 52, 60, 1000, 3000);
  rbH1 = check("rbH1", "1. Halbjahr", 8, 78, 90);
  rbH2 = check("rbH2", "2. Halbjahr", 140, 78, 90);
  rbT1 = check("rbT1", "1. Tertial", 8, 100, 80);
  rbT2 = check("rbT2", "2. Tertial", 95, 100, 80);
  rbT3 = check("rbT3", "3. Tertial", 185, 100, 80);
  rbQ1 = check("rbQ1", "  I. Quartal", 8, 124, 120);
  rbQ2 = check("rbQ2", " II. Quartal", 140, 124, 120);
  rbQ3 = check("rbQ3", "III. Quartal", 8, 146, 120);
  rbQ4 = check("rbQ4", "IV. Quartal", 140, 146, 120);
  rbMon = check("rbMon", "Monat", 8, 172, 80);
  edMon = placeWidget(new TnmqMatchEdit(p), "edMon", 140, 170, 120, 21);
  // The pick list pairs the month number 1..12 with its name. runPreset and recognize read that
  // number through Value().
  edMon->MatchControl()->InitPickList(
      QStringLiteral("1;Januar\r\n2;Februar\r\n3;März\r\n4;April\r\n5;Mai\r\n6;Juni\r\n7;Juli\r\n8;August\r\n"
                     "9;September\r\n10;Oktober\r\n11;November\r\n12;Dezember"),
      QStringLiteral("Monat"), QStringLiteral("wert"), QStringLiteral("bez"), false, false);
}

void TfrmZeitraum::buildRelativeControls() {
  edZR_anz = spin(panelMain, "edZR_anz", 8, 294, 60, 0, 0);
  edZR_art = placeWidget(new TnmqMatchEdit(panelMain), "edZR_art", 75, 294, 210, 21);
  edZR_art->MatchControl()->InitPickList(
      QStringLiteral("T;Tage\r\nW;Wochen\r\nM;Monate\r\nQ;Quartale\r\nD;Tertiale (Dritteljahre)\r\nH;Halbjahre\r\nJ;Jahre"),
      QStringLiteral("Zeitraum"), QStringLiteral("wert"), QStringLiteral("bez"), false, false);

  rbSeit = placeWidget(new TnmqCheckEdit(panelButtons), "rbSeit", 6, 8, 91, 17);
  rbSeit->setText(QStringLiteral("kumulativ"));
  btnJahr = placeWidget(new TnmqBitBtn(panelButtons), "btnJahr", 6, 32, 91, 25);
  btnJahr->setText(QStringLiteral("aktuelles Jahr"));
  btnVorjahr = placeWidget(new TnmqBitBtn(panelButtons), "btnVorjahr", 6, 60, 91, 25);
  btnVorjahr->setText(QStringLiteral("Vorjahr"));
}

// The check boxes act as one radio group through boxChanged and last_. A change of week or month
// re-runs its own preset even when another box was checked. Both are skipped while SetUp runs or
// while runPreset writes the year.
void TfrmZeitraum::connectPresets() {
  for (TnmqCheckEdit *b : {rbGest, rbHeut, rbKW, rbJahr, rbH1, rbH2, rbT1, rbT2, rbT3, rbQ1, rbQ2, rbQ3, rbQ4, rbMon})
    b->OnClick = [this, b](QObject *) { boxChanged(b); };
  // Toggling kumulativ re-runs the preset chosen last, so its dates are computed again with or
  // without the start on 1 January.
  rbSeit->OnUserClick = [this](TnmqCheckEdit *) {
    if (last_) rerun(last_);
  };
  edKW->OnChange = [this](TnmqSpinEdit *) {
    if (!settingUp_ && !yearGuard_) rerun(rbKW);
  };
  connect(edMon, &QLineEdit::textChanged, this, [this] {
    if (!settingUp_ && !yearGuard_) rerun(rbMon);
  });
  // yearGuard_ keeps the year that runPreset writes from reaching yearChanged. Otherwise that call
  // would re-run the week or month preset and write the year again.
  edJahr->OnChange = [this](TnmqSpinEdit *) {
    if (!yearGuard_ && !settingUp_) yearChanged();
  };
  // This is ignored while the period text names Heute or Gestern, so a day preset is not moved
  // into another year. The year is taken from today.
  connect(btnJahr, &QPushButton::clicked, this, [this] {
    if (!PeriodText().contains(QStringLiteral("Heute")) && !PeriodText().contains(QStringLiteral("Gestern")))
      SetYear(yearOfDate(Date()));
  });
  connect(btnVorjahr, &QPushButton::clicked, this, [this] {
    if (!PeriodText().contains(QStringLiteral("Heute")) && !PeriodText().contains(QStringLiteral("Gestern")))
      SetYear(yearOfDate(Date()) - 1);
  });
}

void TfrmZeitraum::connectRelative() {
  int index = 0;
  for (TnmqRadioButton *r : {rbVorlaufZRMode0, rbVorlaufZRMode1, rbVorlaufZRMode2}) {
    // index is captured by value, so the three buttons call SetMode with 0, 1 and 2 in that order.
    connect(r, &QRadioButton::toggled, this, [this, index](bool on) {
      if (on && !settingUp_) SetMode(index);
    });
    ++index;
  }
  edZR_anz->OnChange = [this](TnmqSpinEdit *) {
    if (!settingUp_) computeRelative();
  };
  connect(edZR_art, &QLineEdit::textChanged, this, [this] {
    if (!settingUp_) computeRelative();
  });
  // Only date edits made by the user recompute a relative period. setDates raises guard_ while the
  // dialog writes the dates itself.
  for (TnmqDateEdit *e : {edVon, edBis})
    connect(e, &TnmqDateEdit::dateChanged, this, [this] {
      if (!guard_ && !settingUp_) computeRelative();
    });
}

TfrmZeitraum::~TfrmZeitraum() {
  // The edits must not reach the dialog while they are freed.
  for (QObject *child : findChildren<QObject *>()) child->disconnect(this);
  // These callbacks are assigned members, not Qt connections, so disconnect above does not clear
  // them.
  edKW->OnChange = edJahr->OnChange = edZR_anz->OnChange = nullptr;
  for (TnmqCheckEdit *b : findChildren<TnmqCheckEdit *>()) b->OnClick = nullptr, b->OnUserClick = nullptr;
}

// The table is indexed by the enum value, so its order must follow TPeriodPreset. Slot 0 holds
// null, and ChoosePreset then checks nothing. A value above 14 reads past the table.
TnmqCheckEdit *TfrmZeitraum::box(TPeriodPreset preset) const {
  TnmqCheckEdit *const boxes[] = {nullptr, rbGest, rbHeut, rbKW, rbJahr, rbH1, rbH2, rbT1,
                                  rbT2,    rbT3,   rbQ1,   rbQ2, rbQ3,   rbQ4, rbMon};
  return boxes[preset];
}

// This is the reverse of box by a linear search. A box not in the table gives ppNone.
TPeriodPreset TfrmZeitraum::presetOf(const TnmqCheckEdit *b) const {
  for (int p = ppGestern; p <= ppMonat; ++p)
    if (box(static_cast<TPeriodPreset>(p)) == b) return static_cast<TPeriodPreset>(p);
  return ppNone;
}

// An empty spin reads as 0, and any other value is truncated to an int, so 2024.0 becomes 2024.
int TfrmZeitraum::spinInt(const TnmqSpinEdit *edit) const {
  return edit->Value().IsNull() ? 0 : static_cast<int>(edit->Value().ToDouble());
}

void TfrmZeitraum::setSpin(TnmqSpinEdit *edit, int value) { edit->SetValue(Variant(qint64(value))); }

TDateTime TfrmZeitraum::DateFrom() const { return shownDate(edVon); }
TDateTime TfrmZeitraum::DateTo() const { return shownDate(edBis); }
QString TfrmZeitraum::PeriodText() const { return edZeitraum->text(); }
QString TfrmZeitraum::Unit() const { return edZR_art->Value(); }
int TfrmZeitraum::Count() const { return spinInt(edZR_anz); }

// guard_ stays raised for both writes, so neither dateChanged signal recomputes a relative period.
void TfrmZeitraum::setDates(TDateTime from, TDateTime to) {
  guard_ = true;
  edVon->SetDateValue(from);
  edBis->SetDateValue(to);
  guard_ = false;
}

// An already checked box is toggled off and on through rerun, so choosing it again still
// recomputes its dates.
void TfrmZeitraum::ChoosePreset(TPeriodPreset preset) {
  if (TnmqCheckEdit *b = box(preset)) {
    if (b->isChecked()) rerun(b);
    else b->setChecked(true);
  }
}

void TfrmZeitraum::boxChanged(TnmqCheckEdit *b) {
  // Unchecking a box, including the uncheck below and the first half of rerun, ends here without
  // running a preset.
  if (!b->isChecked()) return;
  // One radio group: the box chosen before is unchecked.
  if (last_ && last_ != b) {
    TnmqCheckEdit *before = last_;
    last_ = b;
    before->setChecked(false);
  }
  last_ = b;
  runPreset(presetOf(b));
}

void TfrmZeitraum::rerun(TnmqCheckEdit *b) {
  b->setChecked(false);
  b->setChecked(true);
}

// A month that does not parse becomes 1. presetPeriod gives the dates, the text and the year. The
// year is written back under yearGuard_ so that edJahr's handler does not start yearChanged.
void TfrmZeitraum::runPreset(TPeriodPreset preset) {
  bool ok = false;
  const int month = edMon->Value().toInt(&ok);
  const TPresetPeriod p = presetPeriod(preset, spinInt(edJahr), spinInt(edKW), ok ? month : 1, rbSeit->isChecked());
  setDates(p.from, p.to);
  edZeitraum->setText(p.text);
  yearGuard_ = true;
  setSpin(edJahr, p.year);
  yearGuard_ = false;
}

void TfrmZeitraum::SetYear(int year) { setSpin(edJahr, year); }

// Week and month presets are recomputed from the year. Other ranges keep day and month and change
// only the year. For example, 01.04.2023–30.06.2023 becomes 01.04.2024–30.06.2024, and "1.
// Halbjahr 2023" becomes "1. Halbjahr 2024". A side that is 0 stays 0. When cumulative, the start
// moves to 1 January.
void TfrmZeitraum::yearChanged() {
  if (rbMon->isChecked()) return rerun(rbMon);
  if (rbKW->isChecked()) return rerun(rbKW);
  const int year = spinInt(edJahr);
  TDateTime from = DateFrom() ? withYear(DateFrom(), year) : TDateTime(0.0);
  const TDateTime to = DateTo() ? withYear(DateTo(), year) : TDateTime(0.0);
  QString text = PeriodText().remove(QStringLiteral(" kumulativ")).trimmed();
  // The text must end in the four-digit year. qMax keeps text shorter than four characters from
  // giving a negative length.
  text = text.left(qMax(0, text.size() - 4)) + QString::number(year);
  if (rbSeit->isChecked()) {
    from = firstDayOfYear(year);
    text += QStringLiteral(" kumulativ");
  }
  setDates(from, to);
  edZeitraum->setText(text);
}

// Mode 1 computes the start, so edVon is disabled. Mode 2 computes the end, so edBis is disabled.
// Mode 0 enables both dates and the preset panel and disables the count and the unit.
void TfrmZeitraum::enableForMode() {
  const bool relative = mode_ != 0;
  edVon->enable(mode_ != 1, false);
  edBis->enable(mode_ != 2, false);
  edZR_anz->enable(relative);
  edZR_art->enable(relative, false);
  pnVorgaben->setEnabled(!relative);
}

void TfrmZeitraum::SetMode(int mode) {
  mode_ = mode;
  TnmqRadioButton *r = mode == 1 ? rbVorlaufZRMode1 : mode == 2 ? rbVorlaufZRMode2 : rbVorlaufZRMode0;
  // settingUp_ is raised so that the button's toggled handler does not call SetMode again. The
  // caller's value is restored afterwards.
  if (!r->isChecked()) {
    const bool before = settingUp_;
    settingUp_ = true;
    r->setChecked(true);
    settingUp_ = before;
  }
  enableForMode();
  if (mode == 0)
    recognize();
  else
    computeRelative();
}

// Here a month that does not parse becomes 0, not 1 as in runPreset. kumulativ is checked before
// the preset runs, so runPreset passes it on. When the dates match no preset, the free range
// stays.
void TfrmZeitraum::recognize() {
  bool ok = false;
  const int month = edMon->Value().toInt(&ok);
  bool cumulative = false;
  const TPeriodPreset preset = recognizePreset(DateFrom(), DateTo(), PeriodText(), ok ? month : 0, cumulative);
  if (preset == ppNone) return;
  if (cumulative) rbSeit->setChecked(true);
  ChoosePreset(preset);
}

void TfrmZeitraum::computeRelative() {
  if (mode_ != 1 && mode_ != 2) return;
  TDateTime from = DateFrom(), to = DateTo();
  // Mode 0 returns at once. When CalcRelativePeriod fails, the dates and the text stay unchanged.
  if (!CalcRelativePeriod(mode_, edZR_art->Value(), Count(), rbSeit->isChecked(), from, to)) return;
  setDates(from, to);
  // With mode 1 and count 3, the text is "für die letzten 3 " followed by the unit edit's shown
  // text.
  edZeitraum->setText((mode_ == 1 ? QStringLiteral("für die letzten") : QStringLiteral("für die nächsten")) +
                      QLatin1Char(' ') + QString::number(Count()) + QLatin1Char(' ') + edZR_art->text());
}

void TfrmZeitraum::SetUp(TDateTime from, TDateTime to, const QString &periodText, int mode, const QString &unit,
                         int count) {
  // settingUp_ keeps every handler quiet while the given values are written. A period text that
  // names the last or next N overrides the mode passed in. Times are cut from both dates.
  settingUp_ = true;
  edZeitraum->setText(periodText);
  if (periodText.contains(QStringLiteral("für die letzten"), Qt::CaseInsensitive))
    mode = 1;
  else if (periodText.contains(QStringLiteral("für die nächsten"), Qt::CaseInsensitive))
    mode = 2;
  cumulative_ = periodText.contains(QStringLiteral(" kumulativ"));
  mode_ = mode;
  edZR_art->SetValue(unit);
  setSpin(edZR_anz, count);
  from = DateOf(from);
  to = DateOf(to);
  setDates(from, to);
  settingUp_ = false;
  // With no dates at all, the whole current year is chosen. settingUp_ is already lowered here so
  // the preset's handlers run. The dates it produced are then used.
  if (from <= 0 && to <= 0) {
    SetYear(yearOfDate(Date()));
    ChoosePreset(ppJahr);
    from = DateFrom();
    to = DateTo();
  }
  settingUp_ = true;
  // The end date is preferred, and the start is used when there is no end. The year, week and
  // month spins are set from it.
  const TDateTime ref = to > 0 ? to : from;
  if (ref > 0) {
    // A week that ends in January belongs to the year of its Thursday.
    const bool week = periodText.contains(QStringLiteral(". KW "));
    SetYear(week ? weekYearOf(ref) : yearOfDate(ref));
    setSpin(edKW, weekOfYear(ref));
    edMon->SetValue(QString::number(monthOfDate(ref)));
  }
  rbSeit->setChecked(cumulative_);
  setDates(from, to);
  settingUp_ = false;
  // SetMode runs with the handlers active, so mode 0 recognizes a preset and the other modes
  // compute the relative range. A side given as 0 is then emptied again, because a recognized
  // preset may have filled it.
  SetMode(mode_);
  if (from <= 0) edVon->SetDateValue(0);
  if (to <= 0) edBis->SetDateValue(0);
}

bool ShowZeitraumDialog(QWidget *owner, TDateTime &from, TDateTime &to, QString &periodText, int &mode,
                        QString &unit, int &count) {
  // The form lives on the stack. Its values are read back only after Ok, so Cancel leaves every
  // argument as it was.
  TfrmZeitraum form(owner);
  form.SetUp(from, to, periodText, mode, unit, count);
  if (uiService().execDialog(form) != mrOk) return false;
  from = form.DateFrom();
  to = form.DateTo();
  periodText = form.PeriodText();
  mode = form.Mode();
  unit = form.Unit();
  count = form.Count();
  return true;
}

// Mode, unit and count start as 0, empty and 0, and their results are dropped. SetUp can still
// switch the mode from the period text.
bool ShowZeitraumDialog(QWidget *owner, TDateTime &from, TDateTime &to, QString &periodText) {
  int mode = 0, count = 0;
  QString unit;
  return ShowZeitraumDialog(owner, from, to, periodText, mode, unit, count);
}
