// The check edit: OnUserClick only for a person's toggles, buddies, the
// check panel's group rule and enabling; the radio button's name.
#include "controls/check_edit.h"
#include "controls/control_walkers.h"
#include "tests/controls/controls_fixture.h"
#include "tests/controls/edit_events.h"

namespace {

class CheckEditTest : public ControlsTest {
 protected:
  // Clicks 8 pixels from the left edge at half height, a spot the first test shows toggles the
  // box.
  void click(TnmqCheckEdit &box) { sendClick(&box, QPoint(8, box.height() / 2)); }
};

TEST_F(CheckEditTest, OnUserClickFiresForAPersonsTogglesOnlyOncePerToggle) {
  TnmqCheckEdit box(&form);
  box.setText(QStringLiteral("&Favoriten"));
  box.resize(120, 20);
  form.show();
  QStringList events;
  box.OnUserClick = [&](TnmqCheckEdit *sender) { events << QStringLiteral("user %1").arg(sender->isChecked()); };
  box.OnClick = [&](QObject *sender) { events << QStringLiteral("click %1").arg(sender == &box); };
  // Changes made from code raise OnClick each time but never OnUserClick.
  box.setChecked(true);
  box.setChecked(false);
  EXPECT_EQ(events, QStringList({"click 1", "click 1"}));
  events.clear();
  // A mouse click, the space key and a Shortcut event each toggle once and raise OnClick, then
  // OnUserClick, by which time isChecked already holds the new state: 1, 0, 1.
  click(box);
  sendKey(&box, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QEvent shortcut(QEvent::Shortcut);
  QApplication::sendEvent(&box, &shortcut);
  EXPECT_EQ(events, QStringList({"click 1", "user 1", "click 1", "user 0", "click 1", "user 1"}));
  form.hide();
}

TEST_F(CheckEditTest, BuddiesUncheckEachOther) {
  TnmqCheckEdit keep(&form), andQuery(&form);
  keep.Buddy = &andQuery;
  andQuery.Buddy = &keep;
  // Checking the second box unchecks its buddy; unchecking one leaves the other unchecked rather
  // than checking it.
  keep.setChecked(true);
  andQuery.setChecked(true);
  EXPECT_FALSE(keep.isChecked());
  keep.setChecked(true);
  EXPECT_FALSE(andQuery.isChecked());
  keep.setChecked(false);
  EXPECT_FALSE(andQuery.isChecked());
}

TEST_F(CheckEditTest, TheCheckPanelUnchecksTheOtherMembersAndChecksTheirBuddies) {
  TnmqCheckPanel panel(&form);
  TnmqCheckEdit a(&panel), b(&panel), buddyOfB(&form);
  QCheckBox plain(&panel);
  panel.CheckBox1 = &a;
  panel.CheckBox2 = &b;
  panel.CheckBox5 = &plain;
  a.GroupPanel = &panel;
  b.GroupPanel = &panel;
  b.Buddy = &buddyOfB;
  QList<QObject *> senders;
  b.OnClick = [&](QObject *sender) { senders << sender; };
  // b and the plain box start checked and senders is cleared, so only what checking a sets off is
  // recorded: b's OnClick fires once with b and once with the panel as sender.
  b.setChecked(true);
  plain.setChecked(true);
  senders.clear();
  a.setChecked(true);
  EXPECT_FALSE(b.isChecked());
  EXPECT_FALSE(plain.isChecked());
  EXPECT_TRUE(a.isChecked());
  EXPECT_TRUE(buddyOfB.isChecked());
  EXPECT_EQ(senders, QList<QObject *>({&b, &panel}));
}

TEST_F(CheckEditTest, ADisabledBoxIsGreyedAndCannotBeToggled) {
  TnmqCheckEdit box(&form);
  // With both flags false the box becomes read-only as well as disabled; SetControlEnabled(true)
  // lifts both, and read-only alone still keeps a click from checking it.
  ctrlEnable(&box, false, false);
  EXPECT_TRUE(box.isReadOnly());
  EXPECT_FALSE(box.isEnabled());
  box.SetControlEnabled(true);
  EXPECT_FALSE(box.isReadOnly());
  EXPECT_TRUE(box.isEnabled());
  box.setReadOnly(true);
  box.click();
  EXPECT_FALSE(box.isChecked());
}

}  // namespace
