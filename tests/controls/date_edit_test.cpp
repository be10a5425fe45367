// The date edit offscreen: validation of typed texts through the scripted
// UI service, arrow keys, the drop-down, SetDateValue and enabling.
#include "controls/date_edit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "controls/date_text.h"
#include "controls/edit_control.h"
#include "foundation/nmq_exceptions.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/ui_service.h"
#include "tests/controls/controls_fixture.h"
#include "tests/text_in_view.h"

namespace {

class DateEditTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    edit = new TnmqDateEdit(&form);
    edit->setObjectName(QStringLiteral("edDatum"));
  }
  // Formats the accepted Date(), not the text, so it shows what validation took.
  QString shown() const { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), edit->Date()); }
  // What typing leaves: the text, modified by the user.
  void type(const QString &text) {
    edit->setText(text);
    edit->setModified(true);
  }
  // Sends only the key press, straight to the edit.
  void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(edit, &event);
  }

  // clock is declared before pinned, which takes it, so it is built first; it reads 15.02.2026 at
  // midday, the base of every relative date below.
  PinnedClock clock{EncodeDate(2026, 2, 15) + 0.5};
  ScopedClock pinned{clock};
  ScriptedUiGuard ui;
  TnmqDateEdit *edit = nullptr;
};

TEST_F(DateEditTest, ShowsTheWholeDateHoweverNarrowlyAFormPlacesIt) {
  struct Case {
    const char *name;
    int pointSize, width;
  } cases[] = {{"the dialogs' font", 8, 84}, {"the default font", 9, 84}, {"a large font", 14, 84},
               {"hardly any room", 9, 20}, {"room to spare", 9, 200}};
  // Each font size and width, enabled or disabled, must show all of 31.12.2024; the edit may widen
  // itself past the given width but never stays narrower.
  for (const Case &c : cases) {
    form.setFont(QFont(QStringLiteral("Tahoma"), c.pointSize));
    edit->setGeometry(0, 0, c.width, 21);
    for (const bool enabled : {true, false}) {
      edit->enable(enabled, false);
      edit->SetDate(EncodeDate(2024, 12, 31));
      EXPECT_EQ(textInView(edit), QStringLiteral("31.12.2024")) << c.name << (enabled ? "" : ", disabled");
    }
    EXPECT_GE(edit->width(), c.width) << c.name;
  }
}

TEST_F(DateEditTest, StartsEmptyWithTheNullDate) {
  EXPECT_EQ(edit->Date(), NullDate);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(edit->Caption, "Datum/Uhrzeit");
  EXPECT_NE(editControlOf(edit), nullptr);
}

TEST_F(DateEditTest, ShorthandIsReplacedAndTakenOnValidation) {
  int changes = 0;
  edit->Properties().OnChange = [&changes](QObject *) { ++changes; };
  // "+14" counts from the pinned 15.02.2026: 15 + 14 gives 29 February, which 2026 lacks, so
  // 01.03.2026; the text is rewritten, the edit stays modified, OnChange fires and no box appears.
  type(QStringLiteral("+14"));
  EXPECT_TRUE(edit->ValidateEdit());
  EXPECT_EQ(edit->text(), "01.03.2026");
  EXPECT_EQ(shown(), "01.03.2026");
  EXPECT_TRUE(edit->isModified());
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(ui->records().isEmpty());
  // An empty text is accepted as the null date.
  type(QString());
  EXPECT_TRUE(edit->ValidateEdit());
  EXPECT_EQ(edit->Date(), NullDate);
}

TEST_F(DateEditTest, RefusedTextKeepsTheTextAndShowsTheHelp) {
  edit->SetDate(EncodeDate(2026, 1, 1));
  // "31" is refused: the typed text stays for correction, Date keeps 01.01.2026 and a single box
  // shows the date help.
  type(QStringLiteral("31"));
  EXPECT_FALSE(edit->ValidateEdit());
  EXPECT_EQ(edit->text(), "31");
  EXPECT_EQ(shown(), "01.01.2026");
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records().first().message.text, dateHelpText());
}

TEST_F(DateEditTest, LeavingTheEditValidatesWhatWasTyped) {
  // Focus-out alone runs validation: "g" is taken as 14.02.2026, the day before the pinned date.
  type(QStringLiteral("g"));
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &leave);
  EXPECT_EQ(shown(), "14.02.2026");
}

TEST_F(DateEditTest, ValidateEventCanRefuseAnAcceptedDate) {
  QString seen;
  // The handler gets the display of the date already accepted, here the pinned day for "h";
  // setting error with a text refuses it and shows that text in a box.
  edit->Properties().OnValidate = [&seen](QObject *, Variant &display, QString &errorText, bool &error) {
    seen = display.ToString();
    errorText = QStringLiteral("zu früh");
    error = true;
  };
  type(QStringLiteral("h"));
  EXPECT_FALSE(edit->ValidateEdit());
  EXPECT_EQ(seen, "15.02.2026");
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records().first().message.text, "zu früh");
}

TEST_F(DateEditTest, PropertiesRefuseAnotherEditor) {
  TnmqDateEditProperties properties;
  QLineEdit other;
  Variant display;
  QString errorText;
  bool error = false;
  // With an editor that is not a date edit, validation throws; the catch then checks the message.
  EXPECT_THROW(properties.ValidateDisplayValue(&other, display, errorText, error), EnmqException);
  try {
    properties.ValidateDisplayValue(&other, display, errorText, error);
  } catch (const EnmqException &e) {
    EXPECT_EQ(e.Message(), "TnmqDateEditProperties nicht mit TcxCustomDateEdit verwendet.");
  }
}

TEST_F(DateEditTest, ArrowKeysStepThePartUnderTheCaret) {
  edit->setText(QStringLiteral("31.01.2026"));
  edit->setCursorPosition(4);
  // In "31.01.2026" position 4 lies in the month: Up gives 31.02, kept as 28.02.2026, and the
  // caret stays; at position 2, right after the day, Down changes nothing; at 7, in the year, it
  // gives 2025.
  key(Qt::Key_Up);
  EXPECT_EQ(edit->text(), "28.02.2026");
  EXPECT_EQ(edit->cursorPosition(), 4);
  edit->setCursorPosition(2);
  key(Qt::Key_Down);
  EXPECT_EQ(edit->text(), "28.02.2026");
  edit->setCursorPosition(7);
  key(Qt::Key_Down);
  EXPECT_EQ(edit->text(), "28.02.2025");
}

TEST_F(DateEditTest, DropDownOnlyWhileEnabledAndPickingSetsTheDate) {
  // The form is shown since isVisible is false for any widget of a hidden window; F2 opens the
  // calendar on the current date, and clicking a date closes it and takes that date.
  form.show();
  edit->SetDate(EncodeDate(2026, 2, 10));
  key(Qt::Key_F2);
  ASSERT_TRUE(edit->DroppedDown());
  EXPECT_EQ(edit->Calendar()->selectedDate(), QDate(2026, 2, 10));
  edit->Calendar()->setSelectedDate(QDate(2026, 2, 20));
  emit edit->Calendar()->clicked(QDate(2026, 2, 20));
  EXPECT_FALSE(edit->DroppedDown());
  EXPECT_EQ(shown(), "20.02.2026");

  // Disabled, the drop-down button is hidden and Alt+Down does not open; enabled again, both work.
  edit->enable(false, false);
  EXPECT_FALSE(edit->DropDownButton()->isVisible());
  key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(edit->DroppedDown());
  edit->enable(true, false);
  EXPECT_TRUE(edit->DropDownButton()->isVisible());
  key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(edit->DroppedDown());
}

TEST_F(DateEditTest, SetDateValueTakesOnlyOpenDates) {
  edit->setReadOnly(true);
  // A read-only edit still takes the value; the 0.75 is the time of day, dropped without WithTime,
  // so only 03.02.2026 remains.
  EXPECT_TRUE(edit->SetDateValue(EncodeDate(2026, 2, 3) + 0.75));
  EXPECT_EQ(edit->Date(), EncodeDate(2026, 2, 3));
  EXPECT_TRUE(edit->isReadOnly());
  // Each of these dates, 0 included, is refused and leaves the edit empty with the null date.
  for (const TDateTime outside : {EncodeDate(1920, 12, 31), EncodeDate(9999, 1, 1), TDateTime(0.0)}) {
    EXPECT_FALSE(edit->SetDateValue(outside));
    EXPECT_EQ(edit->Date(), NullDate);
    EXPECT_TRUE(edit->text().isEmpty());
  }
  // WithTime keeps the time of day, whatever SaveTime says.
  edit->WithTime = true;
  for (const bool saveTime : {false, true}) {
    edit->Properties().SaveTime = saveTime;
    EXPECT_TRUE(edit->SetDateValue(EncodeDate(2026, 2, 3) + 0.75));
    EXPECT_EQ(edit->Date(), EncodeDate(2026, 2, 3) + 0.75) << saveTime;
  }
}

TEST_F(DateEditTest, ClearEmptiesTheEdit) {
  // SetDate takes 0 as 30.12.1899, a value SetDateValue refuses; Clear returns to the null date
  // and an empty text.
  edit->SetDate(0.0);
  EXPECT_EQ(edit->text(), "30.12.1899");
  edit->Clear();
  EXPECT_EQ(edit->Date(), NullDate);
  EXPECT_TRUE(edit->text().isEmpty());
}

}  // namespace
