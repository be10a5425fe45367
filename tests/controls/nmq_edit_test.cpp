// The text edit with and without a mask, and the time edit: keys, clicks,
// focus, clearing and enabling through the behaviour object.
#include <QLineEdit>
#include <QPushButton>

#include "controls/nmq_edit.h"
#include "controls/time_edit.h"
#include "platform/clock.h"
#include "tests/controls/controls_fixture.h"
#include "tests/controls/edit_events.h"

namespace {

class NmqEditTest : public ControlsTest {
 protected:
  // Each test runs against a pinned clock, which ScopedClock installs for the fixture's lifetime.
  PinnedClock clock{EncodeDate(2026, 2, 15) + EncodeTime(13, 45, 30, 0)};
  ScopedClock scoped{clock};
};

TEST_F(NmqEditTest, WithoutAMaskItEditsLikeALineEditButLeavingDropsTheSelection) {
  TnmqEdit edit(&form);
  EXPECT_TRUE(edit.text().isEmpty());
  // Typing "ab", moving left once and typing "x" inserts the x between the two letters, giving
  // "axb".
  typeText(&edit, QStringLiteral("ab"));
  sendKey(&edit, Qt::Key_Left);
  typeText(&edit, QStringLiteral("x"));
  EXPECT_EQ(edit.text(), QStringLiteral("axb"));
  edit.selectAll();
  // Losing focus clears the selection, puts the cursor at 0 and makes the behaviour object report
  // no focus.
  sendFocus(&edit, false);
  EXPECT_FALSE(edit.hasSelectedText());
  EXPECT_EQ(edit.cursorPosition(), 0);
  EXPECT_FALSE(edit.EditControl()->Focused());
}

TEST_F(NmqEditTest, AMaskRebuildsTheTextAndTypingGoesThroughTheEngine) {
  TnmqEdit edit(&form);
  // Each "9" is one digit position and the quoted dots are fixed characters. The empty text is
  // therefore ten characters, with underscores for the eight digits.
  edit.MaskEditor().SetEditMask(QStringLiteral(R"(99"."99"."9999)"));
  EXPECT_EQ(edit.text(), QStringLiteral("__.__.____"));
  sendFocus(&edit, true);
  EXPECT_TRUE(edit.EditControl()->Focused());
  edit.selectAll();  // as a Tab entry leaves it
  // The "x" is rejected and the dots are skipped over, so the eight digits fill the mask in order.
  typeText(&edit, QStringLiteral("1502x2026"));
  EXPECT_EQ(edit.text(), QStringLiteral("15.02.2026"));
  // Home selects the first editable position, one character wide. Two Right steps then go from 0
  // to 1 to 3, jumping over the dot at 2.
  sendKey(&edit, Qt::Key_Home);
  EXPECT_EQ(edit.selectionStart(), 0);
  EXPECT_EQ(edit.selectedText(), QStringLiteral("1"));
  sendKey(&edit, Qt::Key_Right);
  sendKey(&edit, Qt::Key_Right);
  EXPECT_EQ(edit.selectionStart(), 3);
  // Backspace from position 3 clears the digit at 1, the editable position before the dot, and
  // leaves an underscore there.
  sendKey(&edit, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  EXPECT_EQ(edit.text(), QStringLiteral("1_.02.2026"));
  // Shortcuts of the line edit are consumed too.
  sendKey(&edit, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
  EXPECT_EQ(edit.text(), QStringLiteral("1_.02.2026"));
}

TEST_F(NmqEditTest, EnterAndEscapeStillReachTheDialog) {
  TnmqEdit edit(&form);
  QPushButton ok(&form);
  ok.setDefault(true);
  int okClicks = 0, rejects = 0;
  QObject::connect(&ok, &QPushButton::clicked, [&] { ++okClicks; });
  QObject::connect(&form, &QDialog::rejected, [&] { ++rejects; });
  edit.MaskEditor().SetEditMask(QStringLiteral("99"));
  form.show();
  // Return reaches the default button and Escape rejects the dialog, even while the masked edit
  // receives the keys.
  sendKey(&edit, Qt::Key_Return);
  EXPECT_EQ(okClicks, 1);
  form.show();
  sendKey(&edit, Qt::Key_Escape);
  EXPECT_EQ(rejects, 1);
  form.hide();
}

TEST_F(NmqEditTest, AClickSelectsTheNextEditablePosition) {
  TnmqEdit edit(&form);
  edit.resize(200, 24);
  edit.MaskEditor().SetEditMask(QStringLiteral(R"(99"."99)"));
  form.show();
  // A click next to the dot.
  int x = 0;
  while (x < edit.width() && edit.cursorPositionAt(QPoint(x, 5)) < 2) ++x;
  sendClick(&edit, QPoint(x, edit.height() / 2));
  EXPECT_EQ(edit.selectionStart(), 3);
  EXPECT_EQ(edit.selectedText().size(), 1);
  form.hide();
}

TEST_F(NmqEditTest, ClearingBuildsTheInitialTextAgainSoACounterAdvances) {
  TnmqEdit edit(&form);
  // A "ZZZZ" mask starts at "0001", and Clear builds the text anew, taking "0002".
  edit.MaskEditor().SetEditMask(QStringLiteral("ZZZZ"));
  EXPECT_EQ(edit.text(), QStringLiteral("0001"));
  edit.Clear();
  EXPECT_EQ(edit.text(), QStringLiteral("0002"));
}

TEST_F(NmqEditTest, ADisabledMaskedEditMovesTheCaretButTakesNoEditingKey) {
  TnmqEdit edit(&form);
  edit.MaskEditor().SetEditMask(QStringLiteral(R"(99"."99)"));
  sendKey(&edit, Qt::Key_Home);
  typeText(&edit, QStringLiteral("12"));
  // While disabled, the typed digits, Backspace and Delete are all ignored, so "12.__" stays. Home
  // still moves the caret.
  edit.SetControlEnabled(false);
  typeText(&edit, QStringLiteral("34"));
  sendKey(&edit, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  sendKey(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), QStringLiteral("12.__"));
  sendKey(&edit, Qt::Key_Home);
  EXPECT_EQ(edit.selectionStart(), 0);
}

TEST_F(NmqEditTest, EnableGoesThroughTheBehaviourObjectAndHonoursTheLock) {
  TnmqEdit edit(&form);
  edit.SetControlEnabled(false);
  EXPECT_TRUE(edit.isReadOnly());
  // enable(true, true) sets the lock, after which SetControlEnabled(false) no longer makes the
  // edit read-only.
  edit.enable(true, true);
  EXPECT_FALSE(edit.isReadOnly());
  edit.SetControlEnabled(false);
  EXPECT_FALSE(edit.isReadOnly());
  // The behaviour object carries the parameter IS_NMQEDIT with the value true.
  EXPECT_EQ(edit.EditControl()->ParamByName(QStringLiteral("IS_NMQEDIT")).ToBool(), true);
}

// --- Time edit ---------------------------------------------------------------

TEST_F(NmqEditTest, ATimeEditIsEmptyUntilSetAndShowsItsFormat) {
  TnmqTimeEdit edit(&form);
  // A new time edit holds a null value and shows no text.
  EXPECT_TRUE(edit.EditValue().IsNull());
  EXPECT_TRUE(edit.lineEdit()->text().isEmpty());
  int changes = 0;
  edit.OnChange = [&](TnmqTimeEdit *) { ++changes; };
  // The date part is dropped on display. "07:05:09" keeps its seconds until the hour-minute format
  // hides them.
  edit.SetTime(EncodeDate(2026, 2, 15) + EncodeTime(7, 5, 9, 0));
  EXPECT_EQ(edit.lineEdit()->text(), QStringLiteral("07:05:09"));
  edit.SetTimeFormat(tfHourMin);
  EXPECT_EQ(edit.lineEdit()->text(), QStringLiteral("07:05"));
  // Time() still returns 7:05:09, seconds included, after the format change; only the display is
  // shortened.
  EXPECT_DOUBLE_EQ(edit.Time(), double(EncodeTime(7, 5, 9, 0)));
  // After Clear the value is null and Time() reads 0. Two change notifications are counted across
  // SetTime, SetTimeFormat and Clear.
  edit.Clear();
  EXPECT_TRUE(edit.IsNull());
  EXPECT_EQ(edit.Time(), 0.0);
  EXPECT_EQ(changes, 2);
}

TEST_F(NmqEditTest, ATimeEditInterpretsTypedTextAndRefusesNonsense) {
  const struct {
    const char *typed;
    bool valid;
    bool null;
    int msecs;
  } cases[] = {{"", true, true, 0},         {"7", true, false, 7 * 3600000},
               {"7:5", true, false, 7 * 3600000 + 5 * 60000},
               {"23:59:59", true, false, 86399000}, {"24:00", false, false, 0},
               {"12:60", false, false, 0},  {"a", false, false, 0}};
  for (const auto &c : cases) {
    bool isNull = false;
    int msecs = -1;
    // Empty text is valid and null. "7" is 7 hours, "7:5" adds 5 minutes, and "23:59:59" is
    // 86400000 - 1000 ms. Hour 24, minute 60 and letters are refused.
    EXPECT_EQ(TnmqTimeEdit::ParseTime(QLatin1String(c.typed), isNull, msecs), c.valid) << c.typed;
    if (c.valid) {
      EXPECT_EQ(isNull, c.null) << c.typed;
      EXPECT_EQ(msecs, c.msecs) << c.typed;
    }
  }
  TnmqTimeEdit edit(&form);
  edit.SetTime(EncodeTime(8, 0, 0, 0));
  // The invalid "25" makes ValidateEdit return false and puts back the last valid time,
  // "08:00:00".
  edit.lineEdit()->setText(QStringLiteral("25"));
  EXPECT_FALSE(edit.ValidateEdit());
  EXPECT_EQ(edit.lineEdit()->text(), QStringLiteral("08:00:00"));
  edit.lineEdit()->setText(QStringLiteral("9:30"));
  EXPECT_TRUE(edit.ValidateEdit());
  EXPECT_DOUBLE_EQ(edit.Time(), double(EncodeTime(9, 30, 0, 0)));
}

TEST_F(NmqEditTest, ATimeEditsValidateHandlerCanEmptyIt) {
  TnmqTimeEdit edit(&form);
  edit.SetTime(EncodeTime(8, 0, 0, 0));
  // The handler may replace the display value. Unparsable text becomes null, so ValidateEdit
  // accepts "99" and empties the edit.
  edit.OnValidate = [](TnmqTimeEdit *, Variant &display, QString &, bool &) {
    bool isNull = false;
    int msecs = 0;
    if (!TnmqTimeEdit::ParseTime(display.ToString(), isNull, msecs)) display = Variant::Null();
  };
  edit.lineEdit()->setText(QStringLiteral("99"));
  EXPECT_TRUE(edit.ValidateEdit());
  EXPECT_TRUE(edit.IsNull());
  EXPECT_TRUE(edit.lineEdit()->text().isEmpty());
}

TEST_F(NmqEditTest, ATimeEditStepsThePartUnderTheCaretAndShowsButtonsOnlyWhenEnabled) {
  TnmqTimeEdit edit(&form);
  edit.SetTimeFormat(tfHourMin);
  edit.SetTime(EncodeTime(23, 59, 0, 0));
  // Caret position 4 lies in the minutes of "23:59". One step up wraps to "00:00", with the hour
  // rolling over as well.
  edit.lineEdit()->setCursorPosition(4);
  edit.stepBy(1);
  EXPECT_EQ(edit.lineEdit()->text(), QStringLiteral("00:00"));
  // At position 0 the hours step down from 00 to 23, and the minutes stay at 00.
  edit.lineEdit()->setCursorPosition(0);
  edit.stepBy(-1);
  EXPECT_EQ(edit.lineEdit()->text(), QStringLiteral("23:00"));
  // When disabled, the spin buttons vanish and the edit is read-only. SetControlEnabled(true)
  // restores both.
  edit.enable(false);
  EXPECT_EQ(edit.buttonSymbols(), QAbstractSpinBox::NoButtons);
  EXPECT_TRUE(edit.isReadOnly());
  edit.SetControlEnabled(true);
  EXPECT_EQ(edit.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
  EXPECT_FALSE(edit.isReadOnly());
}

}  // namespace
