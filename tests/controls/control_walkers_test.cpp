// The walkers: property lines, menus from text, focus rules across pages
// and disabled parents, and enabling that leaves composite parts alone.
#include "controls/control_walkers.h"

#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include "controls/bit_btn.h"
#include "controls/control_interfaces.h"
#include "controls/panels.h"
#include "controls/page_control.h"
#include "tests/controls/controls_fixture.h"

namespace {

// Every walker test starts with edName, 100 pixels wide, inside the panel pnlMain on the form.
class WalkersTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    panel = new TnmqPanel(&form);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setGeometry(0, 0, 300, 200);
    edName = new QLineEdit(panel);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(10, 10, 100, 20);
  }
  TnmqPanel *panel = nullptr;
  QLineEdit *edName = nullptr;
};

// One case: the lines given to SetControlProperties, its expected answer, and the width, enabled
// state and text edName must have afterwards.
struct PropertyCase {
  const char *lines;
  bool answer;
  int width;
  bool enabled;
  QString caption;
};

class PropertyLines : public WalkersTest, public ::testing::WithParamInterface<PropertyCase> {};

// The cases show the rules: the control name ignores letter case; a missing control, a value that
// does not convert, or a property outside the allowed ones (objectName, StyleSheet) makes the
// answer false, yet the other lines still apply; a line without a dot is passed over without
// spoiling the answer; only the first "=" splits, so a caption may hold one.
TEST_P(PropertyLines, SetOnlyTheAllowedPropertiesOfControlsThatExist) {
  const PropertyCase c = GetParam();
  EXPECT_EQ(SetControlProperties(&form, QString::fromUtf8(c.lines)), c.answer);
  EXPECT_EQ(edName->width(), c.width);
  // Qt sets WA_ForceDisabled only on a widget disabled itself rather than through a parent, so its
  // absence means edName is enabled.
  EXPECT_EQ(!edName->testAttribute(Qt::WA_ForceDisabled), c.enabled);
  EXPECT_EQ(edName->text(), c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PropertyLines,
    ::testing::Values(PropertyCase{"edName.Width=120", true, 120, true, ""},
                      PropertyCase{"edMissing.Width=50\r\nedName.Width=120", false, 120, true, ""},
                      PropertyCase{"EDNAME.enabled=0\r\nno dot here", true, 100, false, ""},
                      PropertyCase{"edName.Caption=Größe = 3", true, 100, true, "Größe = 3"},
                      PropertyCase{"edName.Width=breit", false, 100, true, ""},
                      PropertyCase{"edName.objectName=evil", false, 100, true, ""},
                      PropertyCase{"edName.StyleSheet=1", false, 100, true, ""}));

TEST_F(WalkersTest, InitMenuSortsByCaptionAndTagsByCodeIndex) {
  QMenu menu;
  QStringList codes;
  QList<int> clicked;
  // The line without a code is dropped, leaving three items; codes comes out sorted like the
  // items, and each item's tag is its code's position in codes (A 1, B 2), while the "-" caption
  // makes a separator tagged -1.
  const int count = initMenu(&form, codes, QStringLiteral("B;1;Zweites\r\nA;2;Erstes\r\n-;;-\r\n;3;ohne Code"),
                             [&](QAction *item) { clicked << menuItemTag(item); }, &menu);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(codes, QStringList({QStringLiteral("-"), QStringLiteral("A"), QStringLiteral("B")}));
  const QList<QAction *> items = menu.actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[0]->isSeparator());
  EXPECT_EQ(menuItemTag(items[0]), -1);
  EXPECT_EQ(items[1]->text(), "Erstes");
  EXPECT_EQ(menuItemTag(items[1]), 1);
  EXPECT_EQ(items[2]->text(), "Zweites");
  EXPECT_EQ(menuItemTag(items[2]), 2);
  items[2]->trigger();
  EXPECT_EQ(clicked, QList<int>({2}));
}

TEST_F(WalkersTest, AControlUnderADisabledPanelCanTakeFocusOnlyWhenNotForEditing) {
  // The last argument asks for focus to edit: under a disabled panel that is refused, plain focus
  // is still allowed, but not once the panel itself is passed as second argument.
  EXPECT_TRUE(CanFocusControl(edName, nullptr, true));
  panel->setEnabled(false);
  EXPECT_FALSE(CanFocusControl(edName, nullptr, true));
  EXPECT_TRUE(CanFocusControl(edName, nullptr, false));
  EXPECT_FALSE(CanFocusControl(edName, panel, false));
}

TEST_F(WalkersTest, FocusOnAnEditOfAHiddenPageActivatesThatPageFirst) {
  auto *pages = new TnmqPageControl(panel);
  pages->setObjectName(QStringLiteral("pcMain"));
  pages->setGeometry(0, 40, 300, 150);
  pages->addTab(new QWidget, QStringLiteral("Eins"));
  auto *second = new QWidget;
  second->setObjectName(QStringLiteral("tsZwei"));
  pages->addTab(second, QStringLiteral("Zwei"));
  auto *edit = new QLineEdit(second);
  edit->setObjectName(QStringLiteral("edZwei"));
  edit->setGeometry(5, 5, 80, 20);
  // The form is shown because a hidden widget cannot hold focus; focus then makes tsZwei the
  // current page of pcMain.
  form.show();
  EXPECT_EQ(GetParentTabSheet(edit), second);
  EXPECT_TRUE(focus(edit));
  EXPECT_EQ(pages->currentWidget(), second);
  form.hide();
}

TEST_F(WalkersTest, FindControlByNameIgnoresLetterCase) {
  EXPECT_EQ(FindControlByName(&form, QStringLiteral("EDNAME")), edName);
  EXPECT_EQ(FindControlByName(&form, QStringLiteral("nothing")), nullptr);
}

// A line edit with its own enabling, recording each request instead of changing its state.
struct OwnEnabling : QLineEdit, TnmqEnableControl {
  using QLineEdit::QLineEdit;
  void SetControlEnabled(bool enabled) override { calls << enabled; }
  QList<bool> calls;
};

TEST_F(WalkersTest, CtrlEnableUsesTheClassesOwnOperationAndSkipsCompositePartsUnlessForced) {
  auto *own = new OwnEnabling(panel);
  auto *button = new TnmqBitBtn(panel);
  // ctrlEnable calls the class's own SetControlEnabled for own, while the bit button ends up
  // disabled.
  ctrlEnable(own, false);
  ctrlEnable(button, false);
  EXPECT_EQ(own->calls, QList<bool>({false}));
  EXPECT_FALSE(button->isEnabled());
  button->setEnabled(true);
  // As part of a composite the button is skipped by ctrlEnable, unless the third argument forces
  // it.
  button->SetCompositeOwner(own);
  ctrlEnable(button, false);
  EXPECT_TRUE(button->isEnabled());
  ctrlEnable(button, false, true);
  EXPECT_FALSE(button->isEnabled());
  ctrlEnable(panel, false);  // panels are not enabled through the dispatcher
  EXPECT_TRUE(panel->isEnabled());
}

TEST_F(WalkersTest, ToggleDetailPanelSwitchesCaptionPanelAndHeight) {
  QPushButton button(QStringLiteral("<< Details"), panel);
  auto *detail = new QWidget(panel);
  // Each call toggles: the first hides the shown detail, turns "<<" into ">>" and gives the form
  // the smaller height 150; the second reverses all three with height 400.
  ToggleDetailPanel(&form, &button, detail, 400, 150);
  EXPECT_EQ(button.text(), ">> Details");
  EXPECT_TRUE(detail->isHidden());
  EXPECT_EQ(form.height(), 150);
  ToggleDetailPanel(&form, &button, detail, 400, 150);
  EXPECT_EQ(button.text(), "<< Details");
  EXPECT_FALSE(detail->isHidden());
  EXPECT_EQ(form.height(), 400);
}

}  // namespace
