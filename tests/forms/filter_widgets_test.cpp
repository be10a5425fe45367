// The filter dialog's widgets: the compare, date and lookup frames, the
// date-range dialog on a pinned today, and a whole run of the filter dialog
// over definitions stored in the embedded engine, answered by the scripted
// UI service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "controls/bit_btn.h"
#include "controls/check_edit.h"
#include "controls/control_walkers.h"
#include "controls/date_edit.h"
#include "controls/date_text.h"
#include "controls/match_edit.h"
#include "controls/page_control.h"
#include "controls/program_bitmaps.h"
#include "controls/small_controls.h"
#include "controls/spin_edit.h"
#include "data/dataset_lookup_routines.h"
#include "data/match_control.h"
#include "forms/dynamic_form.h"
#include "forms/edit_frames.h"
#include "forms/filter_dynamic_controls.h"
#include "forms/filter_widget_controls.h"
#include "forms/zeitraum_dialog.h"
#include "foundation/date_routines.h"
#include "platform/clock.h"
#include "platform/shell_start.h"
#include "platform/string_list.h"
#include "tests/forms/forms_db_fixture.h"
#include "tests/text_in_view.h"

namespace {

// Adds a pinned clock on top of the database fixture. SetUp installs the clock after the base
// setup, and TearDown restores the previous clock before the base teardown, so the two run in
// reverse order.
class FilterWidgetsTest : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    // installClock hands back the clock that was active, which is kept so TearDown can put it
    // back.
    before = installClock(&clock);
  }
  void TearDown() override {
    installClock(before);
    FormsDbTest::TearDown();
  }
  // The fraction 0.5 puts the pinned time at noon. Dialog defaults that depend on today, such as
  // the whole year 2026 or "Vorjahr" giving 2025, depend on this value.
  PinnedClock clock{EncodeDate(2026, 12, 13) + 0.5};  // today is 13.12.2026
  const Clock *before = nullptr;
};

// A zero date maps to an empty string, so an unset date compares as "" rather than as a formatted
// day zero.
QString d(TDateTime date) { return date == 0 ? QString() : dateToStr(date); }
TDateTime date(int y, int m, int day) { return EncodeDate(y, m, day); }

// Only a key press is sent, with no release, and the F8 check below expects its effect after this
// press alone.
void sendKey(QWidget *widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// Covers the compare frame's operator as an enum, as its display text and as its number, along
// with the value's round trip.
TEST_F(FilterWidgetsTest, CompareFrameReadsOperatorCodesAndNumbers) {
  TfCompareeditFrame frame;
  EXPECT_EQ(frame.edOperator->objectName(), "edOperator");
  frame.SetOperatorType(cotGreaterThanOrEqual);
  EXPECT_EQ(frame.nmqOperator(), "ist größer gleich");
  EXPECT_EQ(frame.OperatorType(), cotGreaterThanOrEqual);
  // Pins the ordinal of cotGreaterThanOrEqual at 3, so reordering the enum breaks this test.
  EXPECT_EQ(static_cast<int>(frame.OperatorType()), 3);
  frame.SetOperatorType(cotNoOperator);
  EXPECT_EQ(frame.OperatorType(), cotNoOperator);
  // An empty value reads back as "0", while the comma decimal "1,5" is kept exactly as entered.
  frame.SetValue(QString());
  EXPECT_EQ(frame.Value(), "0");
  frame.SetValue(QStringLiteral("1,5"));
  EXPECT_EQ(frame.Value(), "1,5");
}

TEST_F(FilterWidgetsTest, DateFrameShowsBothDatesWholeBesideTheirCaptionAndLabel) {
  // The same layout checks run for three font sizes, because the widths must follow the font.
  for (const int pointSize : {8, 9, 12}) {
    QWidget form;
    form.setFont(QFont(QStringLiteral("Tahoma"), 8));
    auto *frame = new TfDateeditFrame(&form);
    // The font changes after the frame was built with 8 pt, so the frame has to lay itself out
    // again at the new size.
    form.setFont(QFont(QStringLiteral("Tahoma"), pointSize));  // a font set after the frame was built
    frame->SetnmqZRVon(date(2024, 1, 1));
    frame->SetnmqZRBis(date(2024, 12, 31));
    EXPECT_EQ(textInView(frame->edZRVon), "01.01.2024") << pointSize;
    EXPECT_EQ(textInView(frame->edZRBis), "31.12.2024") << pointSize;
    // One after the other, none over the next, the last at the right edge.
    EXPECT_GE(frame->btn1->width(), 85) << pointSize;
    EXPECT_LT(frame->btn1->geometry().right(), frame->edZRVon->x()) << pointSize;
    EXPECT_LT(frame->edZRVon->geometry().right(), frame->nmqLabel1->x()) << pointSize;
    EXPECT_LT(frame->nmqLabel1->geometry().right(), frame->edZRBis->x()) << pointSize;
    // The to-date edit ends exactly at the frame's last pixel column, which means it is aligned to
    // the right edge.
    EXPECT_EQ(frame->edZRBis->geometry().right(), frame->width() - 1) << pointSize;
    // A wider frame moves the dates along with its right edge.
    form.show();
    const int bis = frame->edZRBis->x();
    // Widening the frame by 40 px must move edZRBis by exactly 40 px, so the edit is anchored to
    // the right.
    frame->resize(frame->width() + 40, frame->height());
    EXPECT_EQ(frame->edZRBis->x(), bis + 40) << pointSize;
  }
}

// In single-date mode the to-date edit and its label are hidden, and the to-date is never kept.
TEST_F(FilterWidgetsTest, DateFrameInSingleDateModeAsksWithTodayAndEmptiesTheLastDay) {
  TfDateeditFrame frame;
  frame.SetSingleDateEditMode(true);
  EXPECT_TRUE(frame.edZRBis->isHidden());
  EXPECT_TRUE(frame.nmqLabel1->isHidden());
  frame.SetnmqZRVon(date(2026, 12, 1));
  frame.SetnmqZRBis(date(2026, 12, 5));  // ignored in single-date mode
  EXPECT_EQ(frame.edZRBis->text(), "");
  TDateTime shownTo = 0;
  // The scripted UI service runs this callback on the next dialog, and the callback's return value
  // becomes that dialog's result.
  ui->queueDialog([&](QDialog &dialog) {
    auto &form = static_cast<TfrmZeitraum &>(dialog);
    // Records the to-date the dialog opened with, which must be today (13.12.2026) even though the
    // frame holds no to-date.
    shownTo = form.DateTo();
    form.edVon->SetDateValue(date(2026, 11, 2));
    return int(mrOk);
  });
  frame.btn1Click();
  EXPECT_EQ(d(shownTo), "13.12.2026");
  EXPECT_EQ(d(frame.nmqZRVon()), "02.11.2026");
  EXPECT_EQ(frame.edZRBis->text(), "");
  EXPECT_EQ(frame.nmqZRBis(), TDateTime(0.0));

  // Cancel changes nothing.
  ui->queueDialog([](QDialog &) { return int(mrCancel); });
  frame.btn1Click();
  EXPECT_EQ(d(frame.nmqZRVon()), "02.11.2026");
}

// A from-date cleared in the dialog shows two kinds of empty: NullDate in the edit and 0 at the
// frame's nmqZRVon.
TEST_F(FilterWidgetsTest, DateFrameEmptiesAnEditWhoseConfirmedDayIsNone) {
  TfDateeditFrame frame;
  frame.SetnmqZRVon(date(2026, 12, 1));
  frame.SetnmqZRBis(date(2026, 12, 5));
  ui->queueDialog([&](QDialog &dialog) {
    auto &form = static_cast<TfrmZeitraum &>(dialog);
    form.edVon->Clear();
    form.edBis->SetDateValue(date(2026, 12, 20));
    return int(mrOk);
  });
  frame.btn1Click();
  EXPECT_EQ(frame.edZRVon->text(), "");
  EXPECT_EQ(frame.edZRVon->Date(), TDateTime(NullDate));
  EXPECT_EQ(frame.nmqZRVon(), TDateTime(0.0));
  EXPECT_EQ(frame.edZRBis->text(), "20.12.2026");
}

// A frame gets no enter event of its own: focus coming from another widget
// of the window enters it, moving inside it or to another window does not.
TEST_F(FilterWidgetsTest, LookupFrameIsEnteredWhenTheFocusComesFromOutside) {
  // A window with a plain edit above the frame, so focus can come into the frame from outside it.
  QWidget window;
  auto *outside = new QLineEdit(&window);
  auto *frame = new TfMatcheditFrame(&window);
  frame->move(0, 30);
  TMatchControl *mc = frame->MatchControl();
  window.show();
  // The window is made active because Qt only gives keyboard focus to widgets in the active
  // window, and the ASSERT depends on that.
  QApplication::setActiveWindow(&window);
  outside->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), outside);

  // AllSelectable is reset before each step so that only that step's effect is observed.
  mc->AllSelectable = false;
  // Focus moving from the outside edit to btn1 enters the frame, which sets both flags.
  frame->btn1->setFocus();
  EXPECT_TRUE(frame->EnteredViaFrame);
  EXPECT_TRUE(mc->AllSelectable);

  mc->AllSelectable = false;
  // Moving from btn1 to ed1 stays inside the frame, so it clears EnteredViaFrame and leaves
  // AllSelectable untouched.
  frame->ed1->setFocus();
  EXPECT_FALSE(frame->EnteredViaFrame);
  EXPECT_FALSE(mc->AllSelectable);

  // Straight into the edit: the frame is entered first, then the edit.
  outside->setFocus();
  // Here the frame entry sets AllSelectable, and the edit's own focus handling then clears
  // EnteredViaFrame.
  frame->ed1->setFocus();
  EXPECT_TRUE(mc->AllSelectable);
  EXPECT_FALSE(frame->EnteredViaFrame);

  mc->AllSelectable = false;
  // EnteredViaFrame is forced on so the check can show that getting focus back through window
  // activation does not count as entering the frame.
  frame->EnteredViaFrame = true;
  QWidget other;
  auto *otherEdit = new QLineEdit(&other);
  other.show();
  QApplication::setActiveWindow(&other);
  otherEdit->setFocus();
  QApplication::setActiveWindow(&window);
  EXPECT_EQ(QApplication::focusWidget(), frame->ed1);
  EXPECT_FALSE(mc->AllSelectable);
}

TEST_F(FilterWidgetsTest, LookupFrameLooksUpTheTypedTermOnLeavingAndClearsWithF8) {
  TfMatcheditFrame frame;
  // Two rows, code 1 with text Eins and code 2 with text Zwei, one row per CRLF line with ';'
  // between code and text.
  frame.MatchControl()->InitPickList(QStringLiteral("1;Eins\r\n2;Zwei"), QStringLiteral("Zahl"),
                                     QStringLiteral("Code"), QStringLiteral("Bezeichnung"), false, false);
  frame.MatchControl()->CheckMatchDataSet();
  QTest::keyClicks(frame.ed1, QStringLiteral("Drei"));
  EXPECT_TRUE(frame.ed1->TextTyped());
  // A focus-out is sent straight to the edit, without moving focus, and this alone runs the lookup
  // of the typed term.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(frame.ed1, &out);
  EXPECT_EQ(frame.TypedText, "Drei");
  EXPECT_EQ(boxes(), QStringList({"Der Suchbegriff \"Drei\" wurde nicht gefunden."}));
  // "-1" is the value when nothing matched, and F8 sets the same value below.
  EXPECT_EQ(frame.ed1->Value(), "-1");
  EXPECT_FALSE(frame.MatchedByUser);

  frame.ed1->SetValue(QStringLiteral("2"));
  EXPECT_EQ(frame.ed1->text(), "Zwei");
  // The edit is made read-only first, to show that F8 still clears it.
  frame.ed1->setReadOnly(true);
  sendKey(frame.ed1, Qt::Key_F8);
  EXPECT_EQ(frame.ed1->Value(), "-1");
  EXPECT_EQ(frame.ed1->text(), "");
}

TEST_F(FilterWidgetsTest, DateRangeDialogOpensOnTheWholeYearOrTheRelativePeriod) {
  TfrmZeitraum form;
  // With every argument zero, the dialog opens on the whole current year, taken from the pinned
  // clock.
  form.SetUp(0, 0, QString(), 0, QString(), 0);
  EXPECT_EQ(form.PeriodText(), "Gesamtes Jahr 2026");
  EXPECT_EQ(d(form.DateFrom()) + "-" + d(form.DateTo()), "01.01.2026-31.12.2026");
  EXPECT_EQ(form.LastChosen(), form.rbJahr);

  TfrmZeitraum relative;
  // A relative text with unit "M" and count 3 opens in mode 1 and disables the presets. The
  // from-date lies 3 months before 31.03.2004, which is 31.12.2003.
  relative.SetUp(0, date(2004, 3, 31), QStringLiteral("Für die letzten 3 Monate"), 0, QStringLiteral("M"), 3);
  EXPECT_EQ(relative.Mode(), 1);
  EXPECT_TRUE(relative.rbVorlaufZRMode1->isChecked());
  EXPECT_EQ(d(relative.DateFrom()), "31.12.2003");
  EXPECT_EQ(relative.PeriodText(), "für die letzten 3 Monate");
  EXPECT_FALSE(relative.pnVorgaben->isEnabled());
  // One month back from 31.03. ends in February.
  relative.edZR_anz->SetValue(Variant(qint64(1)));
  EXPECT_EQ(d(relative.DateFrom()) + "-" + d(relative.DateTo()), "29.02.2004-31.03.2004");
  // The next two weeks count from the from date.
  relative.SetMode(2);
  relative.edZR_art->SetValue(QStringLiteral("W"));
  relative.edZR_anz->SetValue(Variant(qint64(2)));
  EXPECT_EQ(d(relative.DateFrom()) + "-" + d(relative.DateTo()), "29.02.2004-14.03.2004");
  EXPECT_EQ(relative.PeriodText(), "für die nächsten 2 Wochen");
}

TEST_F(FilterWidgetsTest, DateRangeDialogPresetsActAsOneGroupWithCumulativeAndYearChange) {
  TfrmZeitraum form;
  // 01.04.–29.04. matches no preset, so LastChosen is null. 01.04.–30.06. is then recognised as
  // the second quarter.
  form.SetUp(date(2004, 4, 1), date(2004, 4, 29), QString(), 0, QString(), 0);
  EXPECT_EQ(form.LastChosen(), nullptr);  // no preset
  form.SetUp(date(2004, 4, 1), date(2004, 6, 30), QString(), 0, QString(), 0);
  EXPECT_TRUE(form.rbQ2->isChecked());
  EXPECT_EQ(form.PeriodText(), "II. Quartal 2004");
  // A click on rbSeit turns on cumulative: the from-date moves to 01.01. and the text gains "
  // kumulativ". The second click below turns it off again.
  QTest::mouseClick(form.rbSeit, Qt::LeftButton);
  EXPECT_EQ(d(form.DateFrom()) + "-" + d(form.DateTo()), "01.01.2004-30.06.2004");
  EXPECT_EQ(form.PeriodText(), "II. Quartal 2004 kumulativ");
  QTest::mouseClick(form.rbSeit, Qt::LeftButton);

  // Choosing another box unchecks the one chosen before.
  form.ChoosePreset(ppH1);
  EXPECT_FALSE(form.rbQ2->isChecked());
  EXPECT_TRUE(form.rbH1->isChecked());
  // A year change recomputes the chosen preset, here the first half, for 2005.
  form.SetYear(2005);
  EXPECT_EQ(d(form.DateFrom()) + "-" + d(form.DateTo()), "01.01.2005-30.06.2005");
  EXPECT_EQ(form.PeriodText(), "1. Halbjahr 2005");

  // Week 1 of 2010 starts on 04.01.2010; the year change re-runs the week.
  form.ChoosePreset(ppKW);
  // The week number is set before the year changes, so the year change recomputes week 1 within
  // 2010.
  form.edKW->SetValue(Variant(qint64(1)));
  form.SetYear(2010);
  EXPECT_FALSE(form.rbH1->isChecked());
  EXPECT_EQ(d(form.DateFrom()) + "-" + d(form.DateTo()), "04.01.2010-10.01.2010");
  EXPECT_EQ(form.PeriodText(), "1. KW 2010");

  // "Vorjahr" takes the year before today's.
  form.ChoosePreset(ppT3);
  // Today's year 2026 drives this, not the 2010 set before, so the third tertial is given for
  // 2025.
  form.btnVorjahr->click();
  EXPECT_EQ(form.PeriodText(), "3. Tertial 2025");
}

TEST_F(FilterWidgetsTest, DateRangeDialogReopensWeeksAcrossTheTurnOfTheYearAndShortMonths) {
  struct Case {
    TDateTime from, to;
    const char *text, *wantDates, *wantText;
    // A pointer to member that names which preset box each case must report as LastChosen.
    TnmqCheckEdit *TfrmZeitraum::*box;
  } cases[] = {
      {date(2021, 12, 27), date(2022, 1, 2), "52. KW 2021", "27.12.2021-02.01.2022", "52. KW 2021", &TfrmZeitraum::rbKW},
      {date(2020, 12, 28), date(2021, 1, 3), "53. KW 2020", "28.12.2020-03.01.2021", "53. KW 2020", &TfrmZeitraum::rbKW},
      {date(2019, 12, 30), date(2020, 1, 5), "1. KW 2020", "30.12.2019-05.01.2020", "1. KW 2020", &TfrmZeitraum::rbKW},
      {date(2004, 4, 1), date(2004, 4, 30), "April 2004", "01.04.2004-30.04.2004", "April 2004", &TfrmZeitraum::rbMon},
      {date(2024, 2, 1), date(2024, 2, 29), "", "01.02.2024-29.02.2024", "Februar 2024", &TfrmZeitraum::rbMon},
      {date(2004, 1, 1), date(2004, 11, 30), "November 2004 kumulativ", "01.01.2004-30.11.2004",
       "November 2004 kumulativ", &TfrmZeitraum::rbMon},
  };
  // Each case covers an edge: week 52 of 2021 ending in 2022, week 53 of 2020, week 1 of 2020
  // starting in 2019, February 2024 with its 29 days and no text, and January to November
  // recognised as November cumulative.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    TfrmZeitraum form;
    // The February case passes an empty text, so its "Februar 2024" comes from the dates alone.
    form.SetUp(c.from, c.to, QString::fromUtf8(c.text), 0, QString(), 0);
    EXPECT_EQ(form.LastChosen(), form.*c.box);
    EXPECT_EQ(d(form.DateFrom()) + "-" + d(form.DateTo()), c.wantDates);
    EXPECT_EQ(form.PeriodText(), QString::fromUtf8(c.wantText));
  }
}

TEST_F(FilterWidgetsTest, ShowZeitraumDialogWritesBackOnlyOnOk) {
  TDateTime from = date(2004, 1, 1), to = date(2004, 12, 31);
  QString text = QStringLiteral("Gesamtes Jahr 2004");
  int mode = 0, count = 0;
  QString unit;
  ui->queueDialog([](QDialog &) { return int(mrCancel); });
  // A cancel returns false and leaves from, to and text exactly as they were passed in.
  EXPECT_FALSE(ShowZeitraumDialog(nullptr, from, to, text, mode, unit, count));
  EXPECT_EQ(d(from) + "-" + d(to) + " " + text, "01.01.2004-31.12.2004 Gesamtes Jahr 2004");
  ui->queueDialog([](QDialog &dialog) {
    auto &form = static_cast<TfrmZeitraum &>(dialog);
    // Q1 uses the year of the dates passed in (2004), which gives 01.01.2004–31.03.2004.
    form.ChoosePreset(ppQ1);
    return int(mrOk);
  });
  EXPECT_TRUE(ShowZeitraumDialog(nullptr, from, to, text, mode, unit, count));
  EXPECT_EQ(d(from) + "-" + d(to) + " " + text, "01.01.2004-31.03.2004 I. Quartal 2004");
}

TEST_F(FilterWidgetsTest, WidgetControlsMapTheirValues) {
  TDynamicForm form;
  // Builds a control from a spec, with its parent given as a dynamic control, and registers it in
  // the form's Controls list.
  const auto make = [&](TDynamicKind kind, const char *name, TDynamicControl *parent = nullptr, bool threeState = false) {
    TDynamicControlSpec spec;
    spec.kind = kind;
    spec.name = QString::fromLatin1(name);
    spec.parent = parent;
    spec.caption = QStringLiteral("Beschriftung");
    spec.bounds = QRect(8, 16, 200, 24);
    spec.threeState = threeState;
    spec.radioIndex = 0;
    TDynamicControl *control = form.CreateControl(spec);
    form.Controls().Add(control);
    return control;
  };
  TDynamicControl *sheet = make(dkTabSheet, "D.sheet1");
  TDynamicControl *group = make(dkGroupBox, "D.group1", sheet);
  EXPECT_EQ(sheet->PropertyText(QStringLiteral("caption")), "Beschriftung");
  TDynamicControl *box = make(dkCheckBox, "D.box", group, true);
  EXPECT_TRUE(box->IsEmpty());  // three-state starts undetermined
  const struct {
    const char *set;
    const char *reads;
  } boxCases[] = {{"2", "1"}, {"-3", "-1"}, {"0", "0"}, {"nein", "0"}};
  for (const auto &c : boxCases) {
    box->SetProperty(QStringLiteral("value"), Variant(QString::fromLatin1(c.set)));
    EXPECT_EQ(box->PropertyText(QStringLiteral("value")), c.reads) << c.set;
  }
  TDynamicControl *radio = make(dkRadioButton, "D.radio", group);
  radio->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("0")));
  EXPECT_EQ(radio->PropertyText(QStringLiteral("value")), "0");
  radio->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("-1")));
  // Writing "-1" reads back as "-2", so the radio's value is not returned as written.
  EXPECT_EQ(radio->PropertyText(QStringLiteral("value")), "-2");
  TDynamicControl *dates = make(dkDateFrame, "D.datum", group);
  // The date frame's value is the from-date and the to-date joined by ';'. With both empty, only
  // the separator is left.
  EXPECT_EQ(dates->PropertyText(QStringLiteral("value")), ";");
  EXPECT_TRUE(dates->IsEmpty());
  // The half that does not parse, "kein Datum", becomes empty while the valid half is kept.
  dates->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("01.02.2004;kein Datum")));
  EXPECT_EQ(dates->PropertyText(QStringLiteral("value")), "01.02.2004;");
  // The frame's widget is named after the part of the control name that follows "D.", and it sits
  // inside the group control's widget.
  EXPECT_EQ(form.findChild<QWidget *>(QStringLiteral("dateeditframedatum"))->parentWidget()->objectName(), "D.group1");
  TDynamicControl *compare = make(dkCompareFrame, "D.n", group);
  compare->SetProperty(QStringLiteral("compareoperator"), Variant(QStringLiteral("<>")));
  compare->SetProperty(QStringLiteral("value"), Variant(QString()));
  EXPECT_EQ(compare->PropertyText(QStringLiteral("compareoperator")), "<>");
  EXPECT_EQ(compare->PropertyText(QStringLiteral("value")), "0");
  // "ist" is not taken as an operator, so the operator reads back empty.
  compare->SetProperty(QStringLiteral("compareoperator"), Variant(QStringLiteral("ist")));
  EXPECT_EQ(compare->PropertyText(QStringLiteral("compareoperator")), "");
  // A label in front of an edit follows its visibility.
  TDynamicControl *label = make(dkLabel, "D.lbl_name", group);
  TDynamicControl *edit = make(dkEdit, "D.name", group);
  EXPECT_EQ(edit->PropertyText(QStringLiteral("label")), "Beschriftung");
  edit->SetVisible(false);
  EXPECT_FALSE(label->Visible());
}

// The class name is what stored entries carry.
TEST_F(FilterWidgetsTest, EachKindIsAClassOfItsOwnOnItsControl) {
  // The form serves only as a factory here, and no control is added to its Controls list.
  TDynamicForm form;
  const struct {
    TDynamicKind kind;
    const char *control;
  } kinds[] = {{dkTabSheet, "QWidget"},          {dkGroupBox, "QGroupBox"},
               {dkPanel, "QPlainTextEdit"},      {dkLabel, "TnmqLabel"},
               {dkRadioButton, "TnmqRadioButton"}, {dkCheckBox, "TnmqCheckEdit"},
               {dkEdit, "TnmqEdit"},             {dkMaskEdit, "TnmqMaskEdit"},
               {dkSpinEdit, "TnmqSpinEdit"},     {dkDateFrame, "TfDateeditFrame"},
               {dkCompareFrame, "TfCompareeditFrame"}, {dkMatchEdit, "TfMatcheditFrame"}};
  for (const auto &k : kinds) {
    TDynamicControlSpec spec;
    spec.kind = k.kind;
    spec.name = QStringLiteral("D.x");
    // Each control is destroyed at the end of its iteration, which leaves the form without any of
    // them.
    std::unique_ptr<TDynamicControl> control(form.CreateControl(spec));
    auto *onWidget = dynamic_cast<TWidgetDynamicControl *>(control.get());
    ASSERT_NE(onWidget, nullptr) << k.control;
    EXPECT_EQ(control->ClassName(), dynamicClassName(k.kind));
    // The Qt meta-object class of the underlying widget; for example, a panel is a QPlainTextEdit.
    EXPECT_STREQ(onWidget->Widget()->metaObject()->className(), k.control);
  }
  // Destroying the tab-sheet control also removed its page from pcMain.
  EXPECT_EQ(form.pcMain->count(), 0);  // the sheet went with its control
}

// Definitions of kind 10 in kvd_s5010 over a small table t.
class FilterDialogTest : public FilterWidgetsTest {
 protected:
  // Creates the definition table and a table t with two rows, then stores one kind-10 definition,
  // KUNDEN, with one sheet and one group of four fields.
  void SetUp() override {
    FilterWidgetsTest::SetUp();
    openDatabase(QStringLiteral(
        "create table kvd_s5010 (id varchar2(32), sid number(10) primary key, skz number(5), code varchar2(40),"
        " bez varchar2(40), layout varchar2(4000), deleted number(5) default 0);\r\n"
        "create table t (id varchar2(32), f varchar2(40), n number, aktiv number(1), datum date, deleted number);\r\n"
        "insert into t values ('1', 'Meier', 2, 0, '2004-02-01', 0);\r\n"
        "insert into t values ('2', 'O''Brien', 3, 1, '2004-05-01', 0);\r\n"));
    // empty_Mess on the name field is the message shown when OK is pressed while that field is
    // empty.
    const char *layout =
        "[sheets]\r\ncount=1\r\nsheet1=Allgemein\r\n"
        "[groups]\r\ncount=1\r\n"
        "[group1]\r\nowner=1\r\nfields=4\r\ncaption=Kunde\r\nwidth=500\r\n"
        "[1field1]\r\ntyp=2\r\nname=name\r\nlabel=Name\r\nFieldname=f\r\nTablename=t\r\n"
        "empty_Mess=Bitte einen Namen eingeben\r\n"
        "[1field2]\r\ntyp=3\r\nname=n\r\nlabel=Anzahl\r\nFieldname=n\r\nTablename=t\r\n"
        "[1field3]\r\ntyp=5\r\nname=datum\r\nlabel=Datum\r\nFieldname=datum\r\nTablename=t\r\n"
        "[1field4]\r\ntyp=1\r\nname=aktiv\r\nlabel=nur aktive\r\nFieldname=aktiv\r\nTablename=t\r\n";
    // The layout is spliced into a quoted SQL literal, which holds only because the layout
    // contains no single quote. An empty string back from exec_sql means success.
    ASSERT_EQ(connection
                  ->exec_sql(QStringLiteral("insert into kvd_s5010 (sid, skz, code, bez, layout) values "
                                            "(1, 10, 'KUNDEN', 'Kunden', '%1')")
                                 .arg(QString::fromUtf8(layout)))
                  .toStdString(),
              "");
  }
  static TDynamicControl *control(QDialog &dialog, const char *name) {
    return static_cast<TDynamicForm &>(dialog).DynamicControls().FindByName(QString::fromLatin1(name), false);
  }
};

TEST_F(FilterDialogTest, TheHelpMenuNamesEachDefinitionAndOpensItsDocument) {
  // Rows with an id: the look-up keeps the standard filters.
  ASSERT_EQ(connection->exec_script(QStringLiteral("update kvd_s5010 set id = 'K' where sid = 1;\r\n"
                                                   "insert into kvd_s5010 (id, sid, skz, code, bez) values "
                                                   "('L', 2, 10, 'LIEFER', 'Lieferanten');\r\n"))
                .toStdString(),
            "");
  TDynamicForm form;
  // "kunden.cfg" and "Liefer" appear in the menu under the descriptions of their rows, Kunden and
  // Lieferanten. The tags give each item's position.
  form.Definitions().Add(QStringLiteral("kunden.cfg"));
  form.Definitions().Add(QStringLiteral("Liefer"));
  form.BuildHelpMenu();
  // Building twice still gives four items, so a rebuild replaces the menu instead of adding to it.
  form.BuildHelpMenu();
  QStringList items;
  for (QAction *item : form.popHelpMenu->actions())
    items << (item->isSeparator() ? QStringLiteral("-") : item->text()) + QLatin1Char('/') +
                 QString::number(menuItemTag(item));
  EXPECT_EQ(items, QStringList({"Kunden/0", "Lieferanten/1", "-/2", "Bedienungshinweise für Filter/3"}));

  const QString help = dir.path() + QStringLiteral("/help/");
  ASSERT_TRUE(QDir().mkpath(help + QStringLiteral("Filter")));
  for (const char *name : {"kunden.pdf", "Bedienungshinweise_fuer_Filter.pdf"}) {
    QFile file(help + QStringLiteral("Filter/") + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  setGlo("GloHelpPath", help);
  QStringList opened;
  // The hook records each file opened, with the help folder stripped, and restores the previous
  // hook afterwards.
  ShellStartHook before = installShellStartHook([&](const QString &, const QString &file, const QString &, const QString &) {
    opened << file.mid(help.size());
    return 42;
  });
  // In order: btnHelp opens kunden.pdf, item 3 and OpenHelp(7) both open the filter instructions,
  // and item 1 looks for Liefer.pdf, finds no file and shows a box instead.
  form.btnHelp->click();
  form.popHelpMenu->actions().at(3)->trigger();
  form.OpenHelp(7);
  form.popHelpMenu->actions().at(1)->trigger();
  installShellStartHook(before);
  EXPECT_EQ(opened, QStringList({"Filter/kunden.pdf", "Filter/Bedienungshinweise_fuer_Filter.pdf",
                                 "Filter/Bedienungshinweise_fuer_Filter.pdf"}));
  EXPECT_EQ(boxes(), QStringList({"Die Datei " + help + "Filter/Liefer.pdf wurde nicht gefunden."}));
}

TEST_F(FilterDialogTest, CancelAnswersNoneAndLeavesTheValues) {
  TStringList values;
  values.SetValues(QStringLiteral("ANDOR"), QStringLiteral("1"));
  QString where;
  ui->queueDialog([](QDialog &dialog) {
    auto &form = static_cast<TDynamicForm &>(dialog);
    EXPECT_EQ(form.sbDynForm->PanelText(0), "Filterdefintion: [kunden]");
    // Captions and the status text are shown whole; the help menu's button
    // shows its arrow.
    EXPECT_GE(form.sbDynForm->PanelWidth(0),
              form.sbDynForm->fontMetrics().horizontalAdvance(form.sbDynForm->PanelText(0)));
    EXPECT_GE(form.btnOptions->width(), form.btnOptions->sizeHint().width());
    EXPECT_GT(form.btnOptionsMenu->x(), form.btnOptions->geometry().right());
    EXPECT_FALSE(form.btnHelpMenu->icon().isNull());
    // The ANDOR=1 passed in checks the and-query box.
    EXPECT_TRUE(form.cbxAndQuery->isChecked());
    EXPECT_FALSE(form.cbxAndQuery->isHidden());
    EXPECT_NE(form.findChild<QWidget *>(QStringLiteral("compareeditframen")), nullptr);
    EXPECT_EQ(form.imgFavoriten->geometry(), QRect(0, 37, 16, 16));
    EXPECT_EQ(form.imgFavoriten->pixmap().toImage(), favouritesSymbol().toImage());
    return int(mrCancel);
  });
  ShowFilterDialog(QStringLiteral("kunden.cfg"), values, nullptr, nullptr, where);
  // Cancel reports "NONE" as the where text and writes nothing into values.
  EXPECT_EQ(where, "NONE");
  EXPECT_EQ(values.toQStringList(), QStringList({"ANDOR=1"}));
}

TEST_F(FilterDialogTest, OkWithARequiredFieldEmptyStaysOpenThenWritesTheResults) {
  TStringList values, params;
  QString where;
  bool stayedOpen = false;
  ui->queueDialog([&](QDialog &dialog) {
    auto &form = static_cast<TDynamicForm &>(dialog);
    form.btnOK->click();
    // The first OK, with the required name still empty, leaves the dialog without the OK result.
    stayedOpen = form.result() != mrOk;
    control(dialog, "KUNDEN.name")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("O'Brien")));
    control(dialog, "KUNDEN.n")->SetProperty(QStringLiteral("compareoperator"), Variant(QStringLiteral(">=")));
    // The comma decimal "2,5" shows up in the where text as "2.5".
    control(dialog, "KUNDEN.n")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("2,5")));
    control(dialog, "KUNDEN.datum")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("01.01.2004;31.12.2004")));
    form.chkFavoriten->setChecked(true);
    form.btnOK->click();
    return form.result();
  });
  ShowFilterDialog(QStringLiteral("KUNDEN"), values, &params, nullptr, where);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(boxes(), QStringList({"Bitte einen Namen eingeben"}));
  ASSERT_NE(where, "NONE");
  EXPECT_TRUE(where.contains("2.5")) << where.toStdString();
  EXPECT_EQ(values.Values(QStringLiteral("FILTER_WHERE")), where);
  // No ANDOR was passed in, and it is written back as "0".
  EXPECT_EQ(values.Values(QStringLiteral("ANDOR")), "0");
  EXPECT_EQ(values.Values(QStringLiteral("FAVORITEN")), "1");
  EXPECT_EQ(values.Values(QStringLiteral("DESCRIPTION")), "");
  EXPECT_TRUE(values.Values(QStringLiteral("PROPERTY_STORE_XML")).contains("<KUNDEN.name classname=\"TDynamicEdit\">"));
  // The parameter value is the name in upper case.
  EXPECT_TRUE(params.toQStringList().contains("KUNDEN.name=O'BRIEN")) << params.Text().toStdString();
  // Running the where text against t finds O'Brien, so the apostrophe ends up in SQL that runs.
  EXPECT_EQ(LookupValueStr(connection.get(), "select max(f) as f from t where " + where, "f"), "O'Brien")
      << where.toStdString();

  // The next run offers the stored entries again.
  TStringList next;
  // Only the stored XML is carried over, not the where text.
  next.SetValues(QStringLiteral("PROPERTY_STORE_XML"), values.Values(QStringLiteral("PROPERTY_STORE_XML")));
  ui->queueDialog([&](QDialog &dialog) {
    auto &form = static_cast<TDynamicForm &>(dialog);
    // Stored entries are not applied when the dialog opens; clicking btnOptions loads them.
    EXPECT_EQ(control(dialog, "KUNDEN.name")->PropertyText(QStringLiteral("value")), "");
    form.btnOptions->click();
    EXPECT_EQ(control(dialog, "KUNDEN.name")->PropertyText(QStringLiteral("value")), "O'Brien");
    EXPECT_EQ(control(dialog, "KUNDEN.n")->PropertyText(QStringLiteral("compareoperator")), ">=");
    EXPECT_EQ(control(dialog, "KUNDEN.datum")->PropertyText(QStringLiteral("value")), "01.01.2004;31.12.2004");
    form.btnOK->click();
    return form.result();
  });
  QString again;
  ShowFilterDialog(QStringLiteral("KUNDEN"), next, nullptr, nullptr, again);
  EXPECT_EQ(again, where);
}

TEST_F(FilterDialogTest, TheLookupEditUsesTheDialogsWhereText) {
  // Hooks the filter dialog into match edits. The last line removes the hook so that later tests
  // do not see it.
  installFilterDialogForLookups();
  TnmqMatchEdit edit;
  edit.MatchControl()->FilterDialog = QStringLiteral("KUNDEN");
  // With blanks disallowed and the text marked as typed, PrepareMatch opens the filter dialog
  // named KUNDEN.
  edit.EditControl()->CanBeBlank = false;
  edit.SetTextTyped(true);
  ui->queueDialog([](QDialog &dialog) {
    control(dialog, "KUNDEN.name")->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("Meier")));
    static_cast<TDynamicForm &>(dialog).btnOK->click();
    return dialog.result();
  });
  edit.PrepareMatch();
  const QString where = edit.MatchControl()->DialogFilter;
  EXPECT_NE(where, "");
  // Only one row of t has the name Meier.
  EXPECT_EQ(LookupValueStr(connection.get(), "select count(*) as n from t where " + where, "n"), "1");
  // A cancel clears DialogFilter to "" rather than setting it to "NONE".
  ui->queueDialog([](QDialog &) { return int(mrCancel); });
  edit.SetTextTyped(true);
  edit.PrepareMatch();
  EXPECT_EQ(edit.MatchControl()->DialogFilter, "");
  setMatchFilterDialog(nullptr);
}

}  // namespace
