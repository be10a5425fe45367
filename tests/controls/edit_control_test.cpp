// The behaviour object: named parameters, enabling with kept states and
// colours, the one-way lock, and the caption label.
#include "controls/edit_control.h"

#include <QLabel>
#include <QLineEdit>

#include "controls/panels.h"
#include "tests/controls/controls_fixture.h"

namespace {

// Wraps a QLineEdit on the form in a TnmqEditControl, with global disabled back and text colours
// set, and checks its named parameters and object lookup. Other tests cover enabling and disabling
// with saved read-only, tab-stop and colour states, the lock an enabling call can take, and
// behaviour without the global context. The caption label's lifetime and the colour-mode warnings
// are checked too. A last fixture leaves the global colours unset to check the colours used in
// their place.
class EditControlTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    setGlo("GloColor_Ctrl_Disable_Back", 0x00C0C0C0);
    setGlo("GloColor_Ctrl_Disable_Text", 0x00404040);
    edit = new QLineEdit(&form);
    control = new TnmqEditControl(edit);
  }
  QLineEdit *edit = nullptr;
  TnmqEditControl *control = nullptr;
};

// Names match only in upper case: "is_nmqedit" gives a null result and an unknown object name
// gives nullptr, each with one warning. The known names warn nothing.
TEST_F(EditControlTest, NamedParametersAnswerExactNamesAndWarnOnOthers) {
  control->Table_Name = QStringLiteral("KVD_S1722");
  control->Field_Name = QStringLiteral("CODE");
  control->FieldCode = QStringLiteral("F1");
  control->CanBeBlank = false;
  EXPECT_EQ(control->ParamByName(QStringLiteral("TABLE_NAME")).ToString(), "KVD_S1722");
  EXPECT_EQ(control->ParamByName(QStringLiteral("FIELD_NAME")).ToString(), "CODE");
  EXPECT_EQ(control->ParamByName(QStringLiteral("FIELD_CODE")).ToString(), "F1");
  EXPECT_FALSE(control->ParamByName(QStringLiteral("CAN_BE_BLANK")).ToBool());
  EXPECT_TRUE(control->ParamByName(QStringLiteral("IS_NMQEDIT")).ToBool());
  EXPECT_TRUE(warnings.lines.isEmpty());
  EXPECT_TRUE(control->ParamByName(QStringLiteral("is_nmqedit")).IsNull());
  EXPECT_EQ(control->ObjByName(QStringLiteral("EDIT_CONTROL")), control);
  EXPECT_EQ(control->ObjByName(QStringLiteral("LABEL")), nullptr);
  ASSERT_EQ(warnings.lines.size(), 2);
  EXPECT_TRUE(warnings.lines[0].startsWith("TnmqEditControl.ParamByName : _ParamName not defined is_nmqedit"));
  EXPECT_TRUE(warnings.lines[1].startsWith("TnmqEditControl.ObjByName : _ParamName not defined LABEL"));
}

TEST_F(EditControlTest, DisablingTwiceThenEnablingRestoresTheStatesBeforeTheFirstDisable) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::StrongFocus);
  // Disabling makes the edit read-only, drops tab focus and paints the global disabled colours.
  control->enable(edit, false, false);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_FALSE(edit->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(widgetColor(edit), 0x00C0C0C0);
  EXPECT_EQ(widgetFontColor(edit), 0x00404040);
  control->enable(edit, false, false);  // must not remember the disabled states
  // The states saved at the first disable come back: the edit was read-only before, so it stays
  // read-only, and tab focus returns.
  control->enable(edit, true, false);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(edit->focusPolicy() & Qt::TabFocus);
  // The window colour was saved as its explicit value and comes back so.
  EXPECT_EQ(widgetColor(edit), ColorToRGB(clWindow));
  EXPECT_GE(widgetColor(edit), 0);
}

TEST_F(EditControlTest, AnEnablingCallWithLockKeepsTheControlEnabledForGood) {
  // Enabling with lock set keeps later disables from taking effect.
  control->enable(edit, true, true);
  control->enable(edit, false, false);
  EXPECT_TRUE(control->Enabled());
  EXPECT_FALSE(edit->isReadOnly());
  EXPECT_TRUE(control->Locked());
}

TEST_F(EditControlTest, WithoutAGlobalContextDisablingChangesFlagsButPaintsNothing) {
  // Without the global context, disabling still changes the flags but leaves the set colour alone.
  FreeNmqContext();
  setWidgetColor(edit, 0x00112233);
  control->enable(edit, false, false);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(widgetColor(edit), 0x00112233);
}

TEST_F(EditControlTest, AFreedCaptionLabelIsForgottenAndVisibilityThenMovesOnlyTheControl) {
  auto *label = new QLabel(&form);
  control->LabelControl = label;
  control->SetVisible(false);
  EXPECT_TRUE(edit->isHidden());
  EXPECT_TRUE(label->isHidden());
  // Deleting the label clears the control's pointer to it, so SetVisible then touches only the
  // edit.
  delete label;
  EXPECT_EQ(control->LabelControl, nullptr);
  control->SetVisible(true);
  EXPECT_FALSE(edit->isHidden());
}

TEST_F(EditControlTest, APanelIsNoEditorItsReadOnlyAndTabStopStayUntouched) {
  auto *panel = new TnmqPanel(&form);
  panel->setFocusPolicy(Qt::StrongFocus);
  // A panel keeps its tab focus when disabled but still takes the disabled background.
  panel->EditControl()->enable(panel, false, false);
  EXPECT_TRUE(panel->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(widgetColor(panel), 0x00C0C0C0);
}

TEST_F(EditControlTest, ColourModeOneWithoutSubControlsWarnsAndPaintsNothing) {
  // Colour mode 1 with an empty sub-control list gives -1 and a warning; mode 3 is refused with a
  // warning naming it.
  control->ColorMode = 1;
  EXPECT_EQ(control->InternGetColor(), -1);
  control->ColorMode = 3;
  control->InternSetColor(clRed, clBlack);
  ASSERT_EQ(warnings.lines.size(), 2);
  EXPECT_TRUE(warnings.lines[0].startsWith("TnmqEditControl.InternGetColor : SubControlList is empty"));
  EXPECT_TRUE(warnings.lines[1].startsWith("TnmqEditControl.InternSetColor : invalid iColorMode : 3"));
}

}  // namespace

namespace {

class EditControlColoursUnset : public ControlsTest {};

TEST_F(EditControlColoursUnset, ADisabledEditorTakesButtonFaceAndWindowText) {
  auto *edit = new QLineEdit(&form);
  TnmqEditControl control(edit);
  control.enable(edit, false, false);
  // Without the global disabled colours, a disabled editor takes clBtnFace behind clWindowText.
  EXPECT_EQ(widgetColor(edit), clBtnFace);
  EXPECT_EQ(widgetFontColor(edit), clWindowText);
}

}  // namespace
