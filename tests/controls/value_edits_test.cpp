// The spin, currency, button and mask edits: limits and Null, the currency
// texts, the default button's keys and the platform mask syntax.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "controls/button_edit.h"
#include "controls/control_walkers.h"
#include "controls/currency_edit.h"
#include "controls/mask_edit.h"
#include "controls/spin_edit.h"
#include "platform/ui/beep.h"
#include "platform/edit_mask.h"
#include "tests/controls/controls_fixture.h"
#include "tests/controls/edit_events.h"
#include "tests/box_texts.h"

namespace {

using ValueEdits = ControlsTest;

// Sets the line edit's text directly and then runs the edit's own validation, so each check covers
// ValidateEdit rather than key handling. A refused text is expected to be replaced by the last
// accepted value.
void typeInto(TnmqSpinEdit &edit, const QString &text) {
  edit.lineEdit()->setText(text);
  edit.ValidateEdit();
}

// Only MaxValue is set, yet values below 0 are refused and SetValue(-3) ends at 0. So one limit
// turns on both, with the lower one at 0.
TEST_F(ValueEdits, ASpinEditWithOneLimitSetEnforcesBothAndWithNoneHasNoLimit) {
  TnmqSpinEdit edit(&form);
  edit.Properties().MaxValue = 10;
  edit.SetValue(5);
  // Each text is refused and the edit keeps 5 and shows "5": 11 is above the maximum, -1 is below
  // 0, "1,5" is a fraction in an edit of the default value type, and "x" is no number.
  for (const char *refused : {"11", "-1", "1,5", "x"}) {
    typeInto(edit, QLatin1String(refused));
    EXPECT_EQ(edit.Value().ToInt(), 5) << refused;
    EXPECT_EQ(edit.lineEdit()->text(), QStringLiteral("5")) << refused;
  }
  typeInto(edit, QStringLiteral("10"));
  EXPECT_EQ(edit.Value().ToInt(), 10);
  // Stepping at the upper limit stays at 10 instead of wrapping round.
  edit.stepBy(1);
  EXPECT_EQ(edit.Value().ToInt(), 10);
  // Values set from code are clamped like typed ones: -3 becomes 0.
  edit.SetValue(-3);
  EXPECT_EQ(edit.Value().ToInt(), 0);
  // A MaxValue of 0 means no limits at all, so -1234 is taken even though it is below 0.
  edit.Properties().MaxValue = 0;
  typeInto(edit, QStringLiteral("-1234"));
  EXPECT_EQ(edit.Value().ToInt(), -1234);
}

TEST_F(ValueEdits, ASpinEditWithAllowNullTakesAnEmptyTextAsNullWithoutItAsZero) {
  TnmqSpinEdit edit(&form);
  // With vtFloat the text is read with a decimal comma, so "2,5" gives 2.5.
  edit.Properties().ValueType = vtFloat;
  typeInto(edit, QStringLiteral("2,5"));
  EXPECT_DOUBLE_EQ(edit.Value().ToDouble(), 2.5);
  // Without AllowNull an empty text is read as 0.0, not as Null.
  typeInto(edit, QString());
  EXPECT_FALSE(edit.Value().IsNull());
  EXPECT_EQ(edit.Value().ToDouble(), 0.0);
  edit.Properties().AllowNull = true;
  // With AllowNull the same empty text gives Null, and the line edit stays empty instead of
  // showing 0.
  typeInto(edit, QString());
  EXPECT_TRUE(edit.Value().IsNull());
  EXPECT_TRUE(edit.lineEdit()->text().isEmpty());
  edit.SetValue(Variant::Null());
  EXPECT_TRUE(edit.Value().IsNull());
}

// When disabled, the arrows are hidden, the text is read-only and stepEnabled reports no
// direction, so stepping is off as well. Enabling shows the arrows again.
TEST_F(ValueEdits, ASpinEditShowsItsButtonsOnlyWhenEnabled) {
  TnmqSpinEdit edit(&form);
  edit.SetControlEnabled(false);
  EXPECT_EQ(edit.buttonSymbols(), QAbstractSpinBox::NoButtons);
  EXPECT_TRUE(edit.isReadOnly());
  EXPECT_EQ(edit.stepEnabled(), QAbstractSpinBox::StepNone);
  edit.SetControlEnabled(true);
  EXPECT_EQ(edit.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
}

TEST_F(ValueEdits, ACurrencyEditShowsGermanAmountsAndMayBeEmpty) {
  // Display form: dots between thousands, a comma before exactly two decimals and a trailing " €".
  // Rounding comes before grouping, so 999.999 becomes "1.000,00 €". The edit form drops the
  // grouping and the sign, so 1234.5 becomes "1234,50".
  EXPECT_EQ(TnmqCurrencyEdit::DisplayText(1234567.891), QStringLiteral("1.234.567,89 €"));
  EXPECT_EQ(TnmqCurrencyEdit::DisplayText(-12.5), QStringLiteral("-12,50 €"));
  EXPECT_EQ(TnmqCurrencyEdit::DisplayText(0), QStringLiteral("0,00 €"));
  EXPECT_EQ(TnmqCurrencyEdit::DisplayText(999.999), QStringLiteral("1.000,00 €"));
  EXPECT_EQ(TnmqCurrencyEdit::EditText(1234.5), QStringLiteral("1234,50"));
  TnmqCurrencyEdit edit(&form);
  // A new currency edit starts as Null with an empty text, not as 0,00 €.
  EXPECT_TRUE(edit.Value().IsNull());
  EXPECT_TRUE(edit.text().isEmpty());
  sendFocus(&edit, true);
  // While focused, the letter is dropped and the third decimal is refused, so "12a,345" becomes
  // "12,34". Leaving focus parses the text and switches it to the display form.
  typeText(&edit, QStringLiteral("12a,345"));
  EXPECT_EQ(edit.text(), QStringLiteral("12,34"));
  sendFocus(&edit, false);
  EXPECT_DOUBLE_EQ(edit.Value().ToDouble(), 12.34);
  EXPECT_EQ(edit.text(), QStringLiteral("12,34 €"));
  edit.SetValue(Variant::Null());
  EXPECT_TRUE(edit.text().isEmpty());
}

// Each case uses a new edit that starts at 7.00, with its text selected so the input replaces it.
// A refused input leaves 7,00 € on leaving. A pasted "abc" never enters the edit, so it shows no
// message. A pasted "1.23" does enter and is refused only on leaving, with the message.
TEST_F(ValueEdits, ACurrencyEditReadsTypedAndPastedAmountsInEachOfItsForms) {
  ScriptedUiGuard ui;
  struct Case {
    const char *input;
    bool pasted;
    double amount;  // the old 7.00 when the input is refused
    const char *shownAfter;
    bool box;  // refused on leaving, with the message
  } cases[] = {
      {"1.234,50", true, 1234.5, "1.234,50 €", false},   // its own display form without the sign
      {"1.234,50 €", true, 1234.5, "1.234,50 €", false}, // its display form
      {"12,5 €", true, 12.5, "12,50 €", false},
      {" -1.000.000 ", true, -1000000, "-1.000.000,00 €", false},
      {"1234,5", false, 1234.5, "1.234,50 €", false},
      {"1.234,5", false, 1234.5, "1.234,50 €", false},
      {"12,", false, 12, "12,00 €", false},
      {"abc", true, 7, "7,00 €", false},     // not even taken into the edit
      {"12.5", false, 7, "7,00 €", true},   // a dot is no decimal comma
      {"1.23", true, 7, "7,00 €", true},
      {"1..2", false, 7, "7,00 €", true},
      {"-", false, 7, "7,00 €", true},
  };
  for (const Case &c : cases) {
    TnmqCurrencyEdit edit(&form);
    edit.SetValue(7.0);
    sendFocus(&edit, true);
    edit.selectAll();
    if (c.pasted) {
      QApplication::clipboard()->setText(QString::fromUtf8(c.input));
      edit.paste();
    } else {
      typeText(&edit, QString::fromUtf8(c.input));
    }
    // Leaving focus is the point where the text is parsed and, if refused, the message box
    // appears.
    sendFocus(&edit, false);
    EXPECT_DOUBLE_EQ(edit.Value().ToDouble(), c.amount) << c.input;
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.shownAfter)) << c.input;
    const QStringList boxes = boxTexts(ui.ui());
    EXPECT_EQ(boxes.size(), c.box ? 1 : 0) << c.input;
    if (c.box && !boxes.isEmpty()) {
      // The message quotes the input with surrounding spaces trimmed.
      EXPECT_EQ(boxes.first(), QStringLiteral("\"%1\" ist kein gültiger Betrag. Beträge werden zum Beispiel als "
                                              "1234,5 oder 1.234,50 € eingegeben.")
                                   .arg(QString::fromUtf8(c.input).trimmed()))
          << c.input;
    }
    // Clears the recorded boxes so that each case counts only its own message.
    ui->clear();
  }
}

// After AddButton there is a button at index 1 next to button 0, and it is made the default. F2
// and Shift+F4 each click the default button (1, 1). Triggering button 0's action directly reports
// 0. Typing "x" clicks nothing and goes into the text.
TEST_F(ValueEdits, F2AndF4ClickTheDefaultButtonOfAButtonEdit) {
  TnmqButtonEdit edit(&form);
  edit.AddButton(QIcon());
  edit.DefaultButtonIndex = 1;
  QList<int> clicks;
  edit.OnButtonClick = [&](TnmqButtonEdit *, int index) { clicks << index; };
  sendKey(&edit, Qt::Key_F2);
  sendKey(&edit, Qt::Key_F4, Qt::ShiftModifier);
  edit.Button(0)->trigger();
  typeText(&edit, QStringLiteral("x"));
  EXPECT_EQ(clicks, QList<int>({1, 1, 0}));
  EXPECT_EQ(edit.text(), QStringLiteral("x"));
}

// --- Platform masks --------------------------------------------------------------

TEST(EditMask, ReadsTheThreeFieldsAndConvertsBetweenTextAndValue) {
  // A definition has three fields split by ';': the mask, whether literals stay in the value (1)
  // or are dropped (0), and the blank character. In these cases '/' shows as '.', '>' and '<'
  // switch to upper and lower case (abCD becomes ABcd), '\' makes the next character a literal,
  // '_' in the mask shows as a space, and an empty definition passes text through unchanged.
  // Blanks read back as spaces ("12." gives "12 "), but an all-blank text gives "".
  const struct {
    const char *definition;
    const char *empty;
    const char *value;
    const char *edit;
    const char *readBack;
  } cases[] = {
      {"000;1;.", "...", "12", "12.", "12 "},
      {"000;1;.", "...", "", "...", ""},
      {"!99/99/9999;1;_", "__.__.____", "15.02.2026", "15.02.2026", "15.02.2026"},
      {"99/99/9999;0;_", "__.__.____", "15022026", "15.02.2026", "15022026"},
      {">LL<ll;1;_", "____", "abCD", "ABcd", "ABcd"},
      {R"(\A-00;1;_)", "A-__", "A-42", "A-42", "A-42"},
      {"L_l;1;*", "* *", "x y", "x y", "x y"},
      {"", "", "frei", "frei", "frei"},
  };
  for (const auto &c : cases) {
    const TEditMask mask{QLatin1String(c.definition)};
    EXPECT_EQ(mask.EmptyText(), QLatin1String(c.empty)) << c.definition;
    // An empty mask has no edit form, so the value is used as the edit text directly.
    const QString edit = mask.IsEmpty() ? QLatin1String(c.value) : mask.EditTextOf(QLatin1String(c.value));
    EXPECT_EQ(edit, QLatin1String(c.edit)) << c.definition;
    EXPECT_EQ(mask.ValueOf(edit), QLatin1String(c.readBack)) << c.definition;
  }
  // '0' is a required digit and '9' an optional one. So "1_" is incomplete under "00", while "__"
  // is complete under "99".
  const TEditMask required{QStringLiteral("00;1;_")};
  EXPECT_FALSE(required.IsComplete(QStringLiteral("1_")));
  EXPECT_TRUE(required.IsComplete(QStringLiteral("12")));
  EXPECT_TRUE(TEditMask(QStringLiteral("99;1;_")).IsComplete(QStringLiteral("__")));
}

TEST_F(ValueEdits, AMaskEditOverwritesSkipsLiteralsBeepsOnRefusalAndDropsItsMaskOnCtrlArrows) {
  int beeps = 0;
  // Counts beeps through a replaced handler. The previous handler is restored at the end so that
  // other tests keep theirs.
  const auto before = setBeepHandler([&] { ++beeps; });
  TnmqMaskEdit edit(&form);
  edit.SetEditMask(QStringLiteral("99/99;1;_"));
  EXPECT_EQ(edit.text(), QStringLiteral("__.__"));
  edit.setCursorPosition(0);
  // "1x502": 1 is taken, x is refused with one beep, 5 fills the first field, the cursor skips the
  // literal '.', and 0 and 2 fill the rest, giving "15.02".
  typeText(&edit, QStringLiteral("1x502"));
  EXPECT_EQ(edit.text(), QStringLiteral("15.02"));
  EXPECT_EQ(beeps, 1);
  sendKey(&edit, Qt::Key_Backspace);
  // Backspace and Delete blank a position instead of shifting the text. Literals stay in place,
  // and EditValue turns blanks into spaces.
  EXPECT_EQ(edit.text(), QStringLiteral("15.0_"));
  edit.setCursorPosition(0);
  sendKey(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), QStringLiteral("_5.0_"));
  EXPECT_EQ(edit.EditValue(), QStringLiteral(" 5.0 "));
  QApplication::clipboard()->setText(QStringLiteral("3112"));
  edit.selectAll();
  // Ctrl+V over the whole selection fills the digits around the literal: "3112" becomes "31.12".
  sendKey(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("31.12"));
  // Ctrl+Left removes the mask but keeps the text, so later typing is free and is appended:
  // "31.12ab".
  sendKey(&edit, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_TRUE(edit.EditMask().isEmpty());
  EXPECT_EQ(edit.text(), QStringLiteral("31.12"));
  typeText(&edit, QStringLiteral("ab"));
  EXPECT_EQ(edit.text(), QStringLiteral("31.12ab"));
  setBeepHandler(before);
}

// enable(false, true) disables the edit with a lock. A later unlocked ctrlEnable(true) is then
// ignored: the edit stays read-only, and neither typing nor Delete changes "...".
TEST_F(ValueEdits, AMaskEditEnablesThroughItsBehaviourObjectWithALock) {
  TnmqMaskEdit edit(&form);
  edit.SetEditMask(QStringLiteral("000;1;."));
  edit.enable(false, true);
  ctrlEnable(&edit, true, false);
  EXPECT_TRUE(edit.isReadOnly());
  typeText(&edit, QStringLiteral("1"));
  sendKey(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), QStringLiteral("..."));
}

// ctrlEnable calls each class's own enable: the spin edit loses its arrows and its EditControl
// reports disabled, while the currency and button edits become read-only.
TEST_F(ValueEdits, TheEnableDispatcherReachesEachClasssOwnEnable) {
  TnmqSpinEdit spin(&form);
  TnmqCurrencyEdit currency(&form);
  TnmqButtonEdit button(&form);
  ctrlEnable(&spin, false, false);
  ctrlEnable(&currency, false, false);
  ctrlEnable(&button, false, false);
  EXPECT_EQ(spin.buttonSymbols(), QAbstractSpinBox::NoButtons);
  EXPECT_TRUE(currency.isReadOnly());
  EXPECT_TRUE(button.isReadOnly());
  EXPECT_FALSE(spin.EditControl()->Enabled());
}

}  // namespace
